#pragma once

// One save of the signed-in user's profile (a field of the profile editor,
// the signature) from the moment it is sent until its reply. The reply does
// its work whether or not the screen that sent it is still there: an
// accepted value is stored first, then shown on the screen if it is still
// open; a refusal is told where the user is. It is stored only into the
// account that sent it: after a switch of accounts the reply stores nothing.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

struct UserInfo;
namespace ui {
class ViewController;
}

class ProfileFieldSave {
public:
    // A save sent now, by the account signed in now.
    ProfileFieldSave();

    // Whether the account that sent the save is still the one signed in.
    bool sameAccount() const;
    // The stored record of the account that sent the save; null after a
    // switch of accounts.
    std::shared_ptr<UserInfo> record() const;
    // Writes an accepted value into that record and saves the store;
    // false (and nothing written) after a switch of accounts.
    bool store(const std::function<void(UserInfo&)>& write) const;

private:
    qint64 accountId_ = 0;
};

// Tips a refused save's text where the user is: in the screen's view while
// the screen is on screen, else in the window.
void tipWhereTheUserIs(const QString& text, const std::weak_ptr<ui::ViewController>& screen);
