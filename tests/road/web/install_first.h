#pragma once

#include "app/AppShellInstall.h"
#include "ui/QOVAWebViewController.h"

#include <gtest/gtest.h>

namespace roadtest {

// The installs run before the first web view of the process, as at the
// program's start (they register the app's schemes with the engine): once
// for the whole program, whichever of its files include this.
struct InstallFirst : ::testing::Environment {
    void SetUp() override
    {
        QOVAWebViewController::install();
        installAppShell();
    }
};
[[maybe_unused]] inline const auto* const installFirst = ::testing::AddGlobalTestEnvironment(new InstallFirst);

} // namespace roadtest
