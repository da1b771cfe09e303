// A profile save's reply: stored into the account that sent it, told where
// the user is.

#include "account/ProfileFieldSave.h"

#include "api/QOVAAccountStore.h"
#include "core/CommonUtils.h"
#include "core/SignedInUser.h"
#include "platform/views/view.h"
#include "platform/views/view_controller.h"

ProfileFieldSave::ProfileFieldSave()
{
    // Opening the store publishes its account as the signed-in one.
    QOVAAccountStore::defaultStore();
    accountId_ = signedInUserId();
}

bool ProfileFieldSave::sameAccount() const
{
    return signedInUserId() == accountId_;
}

std::shared_ptr<UserInfo> ProfileFieldSave::record() const
{
    if (!sameAccount())
        return nullptr;
    auto store = QOVAAccountStore::defaultStore();
    return store ? store->userInfo() : nullptr;
}

bool ProfileFieldSave::store(const std::function<void(UserInfo&)>& write) const
{
    auto user = record();
    if (!user)
        return false;
    if (write)
        write(*user);
    QOVAAccountStore::defaultStore()->saveChanges();
    return true;
}

void tipWhereTheUserIs(const QString& text, const std::weak_ptr<ui::ViewController>& screen)
{
    auto shown = screen.lock();
    auto view = shown ? shown->viewIfLoaded() : nullptr;
    if (view && view->window())
        CommonUtils::popTipWithMessage(text, view);
    else
        CommonUtils::popTipWithMessage(text);
}
