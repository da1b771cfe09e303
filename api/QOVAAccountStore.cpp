#include "api/QOVAAccountStore.h"

#include "core/CommonUtils.h"
#include "core/SignedInUser.h"
#include "platform/base/lifecycle.h"
#include "platform/base/user_defaults.h"

#include <QHash>

#include <mutex>

namespace {
namespace accountstore {

struct Shared {
    std::mutex mutex;
    QOVAAccountStore::Opener opener;
    std::shared_ptr<QOVAAccountStore> defaultStore;
    QHash<qint64, std::shared_ptr<const UserInfo>> savedInMemory;
    bool closesOnTermination = false; // a termination handler is waiting to close the shared store
};

// Never destroyed: an open store holds a database connection, which must be
// closed on the termination road while Qt is still there, never by static
// destruction after Qt's registries are gone.
Shared& shared()
{
    static Shared* value = new Shared;
    return *value;
}

// Called with the mutex held whenever a shared store is kept.
void closeOnTermination()
{
    if (shared().closesOnTermination)
        return;
    shared().closesOnTermination = true;
    base::addTerminationHandler([] {
        {
            std::lock_guard lock(shared().mutex);
            shared().closesOnTermination = false;
        }
        QOVAAccountStore::emptyDefaultStore();
    });
}

std::shared_ptr<QOVAAccountStore> openInMemory(qint64 userId)
{
    return std::make_shared<QOVAInMemoryAccountStore>(userId);
}

} // namespace accountstore
} // namespace

void UserInfo::setUserHeadPicFromImage(const ui::Image& image)
{
    userHeadPic = CommonUtils::imageDataCompressedWithPrimitiveImage(image);
}

void UserInfo::setUserBgPicFromImage(const ui::Image& image)
{
    userBgPic = CommonUtils::imageDataCompressedWithPrimitiveImage(image);
}

std::shared_ptr<QOVAAccountStore> QOVAAccountStore::defaultStore()
{
    Opener opener;
    {
        std::lock_guard lock(accountstore::shared().mutex);
        if (accountstore::shared().defaultStore)
            return accountstore::shared().defaultStore;
        opener = accountstore::shared().opener ? accountstore::shared().opener : Opener(accountstore::openInMemory);
    }
    const qint64 userId = base::UserDefaults::standard().integerForKey(QStringLiteral("uerId"));
    std::shared_ptr<QOVAAccountStore> store = opener(userId);
    if (!store)
        store = accountstore::openInMemory(userId); // an opener that cannot open still leaves a usable store
    {
        std::lock_guard lock(accountstore::shared().mutex);
        if (accountstore::shared().defaultStore)
            return accountstore::shared().defaultStore;
        accountstore::shared().defaultStore = store;
        accountstore::closeOnTermination();
    }
    setSignedInUserId(userId);
    return store;
}

void QOVAAccountStore::emptyDefaultStore()
{
    std::shared_ptr<QOVAAccountStore> dropped;
    {
        std::lock_guard lock(accountstore::shared().mutex);
        dropped.swap(accountstore::shared().defaultStore);
    }
    // `dropped` goes here, outside the lock: closing a store may take a while.
}

void QOVAAccountStore::setStoreOpener(Opener opener)
{
    std::lock_guard lock(accountstore::shared().mutex);
    accountstore::shared().opener = std::move(opener);
}

std::shared_ptr<const UserInfo> QOVAInMemoryAccountStore::savedUserInfo(qint64 accountId)
{
    std::lock_guard lock(accountstore::shared().mutex);
    return accountstore::shared().savedInMemory.value(accountId);
}

void QOVAInMemoryAccountStore::forgetAll()
{
    std::lock_guard lock(accountstore::shared().mutex);
    accountstore::shared().savedInMemory.clear();
}

std::shared_ptr<UserInfo> QOVAInMemoryAccountStore::userInfo()
{
    if (!userInfo_) {
        const std::shared_ptr<const UserInfo> saved = savedUserInfo(accountId_);
        userInfo_ = saved ? std::make_shared<UserInfo>(*saved) : std::make_shared<UserInfo>();
    }
    return userInfo_;
}

void QOVAInMemoryAccountStore::saveChanges()
{
    if (!userInfo_)
        return;
    auto copy = std::make_shared<const UserInfo>(*userInfo_);
    std::lock_guard lock(accountstore::shared().mutex);
    accountstore::shared().savedInMemory.insert(accountId_, std::move(copy));
}
