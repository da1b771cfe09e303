#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// The service's web sign-in and binding page for an outside account, for
// when the outside app cannot be used.
constexpr int kWeiboAuthLogin = 0;
constexpr int kWeiboAuthBinding = 1;

// The page for a platform code and a type (log-in or binding), to be
// presented; null while the app has no web view to show it in.
std::shared_ptr<ui::ViewController> makeWeiboAuthScreen(int platform, int type);
