#pragma once

// The answer to the picture source sheet of a personal page's own cover or
// avatar ("我的" tab, the own diary).

#include "ui/PickThenCrop.h"

#include "api/QOVADotNetAPIManager.h"
#include "platform/views/alert_view.h"

#include <memory>
#include <optional>

namespace profile {

// The sheet's button `index` chosen: its source's picker opens, then the
// crop (presentPickerThenCrop, into `cropped` and `picker`); an account that
// is not registered goes to the log-in instead. Cancel does nothing.
template <class Screen, class Held>
void pickFromPictureSheet(const std::shared_ptr<Screen>& screen, const ui::ActionSheet& sheet, int index,
                          void (Screen::*cropped)(const ui::Image&), Held Screen::*picker)
{
    const std::optional<int> source = pictureSourceChosen(sheet, index);
    if (!source)
        return;
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        QOVADotNetAPIManager::presentLogin();
        return;
    }
    presentPickerThenCrop(screen, *source, cropped, picker);
}

} // namespace profile
