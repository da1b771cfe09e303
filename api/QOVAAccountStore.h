#pragma once

// The signed-in account's record in the per-user object store, as the account
// operations of the service client keep it.
//
// The per-user object store itself belongs to the storage layer, which comes
// after api/ in the build order. This header is the one seam between them:
// the storage layer implements QOVAAccountStore for its store and installs an
// opener at start-up (setStoreOpener); until then, and in tests, each
// account's store lives in memory for the run of the process
// (QOVAInMemoryAccountStore).
//
// Main thread only. Records that need the signed-in user's id on other threads
// read core/SignedInUser.h, which the account operations keep up to date.

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class Image;
}

// The stored record of the signed-in user. Absent texts are null strings.
struct UserInfo {
    // Bits of userFlags.
    enum Flag : qint64 {
        Registered = 0x1, // a registered account, not the anonymous one of the first launch
        StyleTalent = 0x4,
    };
    // Bits of oAuthInfo: the social accounts bound to this one.
    enum Binding : qint64 {
        BoundMicroblog = 0x1,
        BoundSocialNetwork = 0x2,
        BoundMessagingApp = 0x20,
    };

    qint64 userId = 0;
    QString session;
    QString userEmail;
    QString userPassword;
    QString userNickname;
    QString userSignature;
    QString userLocation;
    QString userHeadPicUrl;
    QString userBgPicUrl;
    QString userJob;
    QString userHomePage;
    int userHeight = 0;
    int userWeight = 0;
    int userGender = 0;
    qint64 userBirthday = 0;
    qint64 userQQ = 0;
    qint64 pfeedCount = 0;
    qint64 commentCount = 0;
    qint64 oAuthInfo = 0;
    qint64 userFlags = 0;
    // JPEG of the avatar and of the personal page's background chosen on
    // this device; null when none was.
    QByteArray userHeadPic;
    QByteArray userBgPic;
    // An empty array once an anonymous account has registered; absent before.
    std::optional<QVariantList> deleteArray;
    // Kept as stored; nothing in the app sets it.
    std::optional<qint64> tagsUpdated;

    bool isRegistered() const { return (userFlags & Registered) != 0; }
    // Store the picture as the compressed JPEG the uploads use
    // (CommonUtils::imageDataCompressedWithPrimitiveImage). Nothing is saved
    // until the store's saveChanges().
    void setUserHeadPicFromImage(const ui::Image& image);
    void setUserBgPicFromImage(const ui::Image& image);
};

// One account's object store, as far as the account operations use it.
class QOVAAccountStore {
public:
    virtual ~QOVAAccountStore() = default;

    // The store's one user record, fetched once and then kept. When the store
    // holds none, a new one (counts and bindings 0) is made and saved with the
    // next saveChanges().
    virtual std::shared_ptr<UserInfo> userInfo() = 0;
    // Saves the pending changes.
    virtual void saveChanges() = 0;

    // The shared store of the signed-in account, opened on first use for the
    // id then stored under "uerId" in the settings (0 when none) and kept
    // until emptyDefaultStore(). Opening publishes that id as the signed-in
    // user's (core/SignedInUser.h).
    static std::shared_ptr<QOVAAccountStore> defaultStore();
    // Forgets the shared store, so that the next defaultStore() opens the
    // store of the account stored then. Nothing happens when none is open.
    static void emptyDefaultStore();

    // Opens the store of an account by its id. Installed by the storage layer;
    // an empty opener restores the in-memory stores.
    using Opener = std::function<std::shared_ptr<QOVAAccountStore>(qint64 userId)>;
    static void setStoreOpener(Opener opener);
};

// Stores kept in memory for the run of the process, one per account id. Each
// opening is a new store object over what was last saved for that account:
// changes not saved are lost when the store is dropped, as with a store on disk.
class QOVAInMemoryAccountStore final : public QOVAAccountStore {
public:
    explicit QOVAInMemoryAccountStore(qint64 accountId) : accountId_(accountId) {}

    // What was last saved for the account; absent when nothing was.
    static std::shared_ptr<const UserInfo> savedUserInfo(qint64 accountId);
    // Forgets every account's saved record.
    static void forgetAll();

    std::shared_ptr<UserInfo> userInfo() override;
    void saveChanges() override;

    qint64 accountId() const { return accountId_; }

private:
    qint64 accountId_;
    std::shared_ptr<UserInfo> userInfo_;
};
