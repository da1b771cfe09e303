// The avatar and cover upload shared by the three screens that change them:
// two overlapping uploads of one field, answered in either order, accepted
// or refused, with or without another account signed in meanwhile: what the
// screen shows, what each account's stored record holds and the shared file.

#include "ui/ProfilePictureUpload.h"

#include "api/QOVAAccountStore.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/SignedInUser.h"
#include "platform/base/dispatch.h"
#include "platform/base/paths.h"
#include "platform/base/user_defaults.h"
#include "platform/views/image.h"
#include "tests/ui/paging_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Field = ProfilePictureUpload::Field;

constexpr qint64 kFirst = 501;  // the account that uploads
constexpr qint64 kSecond = 502; // the account signed in meanwhile

// Result 0 is treated as accepted; the refused message is what a refusal passes to the screen.
const QByteArray kAccepted = R"({"result":0,"msg":"","data":{}})";
const QByteArray kRefused = R"({"result":5,"msg":{"message":"头像上传失败"},"data":{}})";

// What a screen shows of the field: the stored bytes it was handed at the
// start, then whatever the upload put back.
struct ShownPicture {
    // The bytes the screen currently shows; start sets it first, and each put-back replaces it.
    QByteArray shown;
    // Counts put-back calls; refusals collects each refusal message.
    int putBacks = 0;
    QStringList refusals;
};

class ProfilePictureUploadTest : public uitest::ListScreenTest {
protected:
    void SetUp() override
    {
        ListScreenTest::SetUp();
        // The opener is reset and saved records are forgotten, so each test starts with no stored
        // accounts.
        QOVAAccountStore::setStoreOpener({});
        QOVAInMemoryAccountStore::forgetAll();
        // Removed so that tests which write no file can check that none exists.
        QFile::remove(sharedFile(Field::Avatar));
        QFile::remove(sharedFile(Field::Cover));
    }
    void TearDown() override
    {
        QOVAAccountStore::emptyDefaultStore();
        QOVAInMemoryAccountStore::forgetAll();
        base::UserDefaults::standard().removeObjectForKey(QStringLiteral("uerId"));
        setSignedInUserId(0);
        ListScreenTest::TearDown();
    }

    static QString sharedFile(Field field)
    {
        return base::joinPath(base::documentsPath(), ProfilePictureUpload::sharedFileName(field));
    }
    static std::optional<QByteArray> fileBytes(Field field)
    {
        // Reads at most 1 << 24 bytes; an absent file gives nullopt.
        return base::readRegularFile(sharedFile(field), 1 << 24);
    }
    static ui::Image picture(int red) { return ui::Image::fromColor(ui::Color::rgb255(red, 40, 90), {40, 40}); }
    static QByteArray stored(const ui::Image& image)
    {
        // The stored form of a picture, used to compare against saved records and shown bytes.
        return CommonUtils::imageDataCompressedWithPrimitiveImage(image);
    }

    // Signs the account in as the app does: its id stored, its store opened.
    static void signIn(qint64 accountId, const QByteArray& avatar, const QByteArray& cover = {})
    {
        // Emptying the default store makes it open afresh for the new id stored under "uerId".
        QOVAAccountStore::emptyDefaultStore();
        base::UserDefaults::standard().setInteger(QStringLiteral("uerId"), accountId);
        auto store = QOVAAccountStore::defaultStore();
        store->userInfo()->userId = accountId;
        store->userInfo()->userHeadPic = avatar;
        store->userInfo()->userBgPic = cover;
        store->saveChanges();
    }
    static QByteArray savedPicture(qint64 accountId, Field field)
    {
        const auto record = QOVAInMemoryAccountStore::savedUserInfo(accountId);
        // An account with no saved record reads as empty bytes.
        return !record ? QByteArray() : field == Field::Avatar ? record->userHeadPic : record->userBgPic;
    }

    static std::shared_ptr<ShownPicture> startOn(Field field, const ui::Image& image, bool writesFile = true)
    {
        auto screen = std::make_shared<ShownPicture>();
        ProfilePictureUpload::Screen told;
        told.putBack = [screen](const QByteArray& picture) {
            screen->shown = picture;
            ++screen->putBacks;
        };
        told.refused = [screen](const net::Error& error) { screen->refusals << error.message; };
        // start returns the bytes the screen shows first; the two callbacks record later put-backs
        // and refusals.
        screen->shown = ProfilePictureUpload::start(field, image, writesFile, told);
        return screen;
    }

    // Answers the held upload at `index` and runs the loop until the upload
    // has taken its reply. While another upload stays held the loop cannot
    // wait for all outstanding work, so it waits for this reply's own steps.
    void answer(int index, bool accepted, Field field = Field::Avatar)
    {
        // The reply is queued before release so the released request gets it.
        reply(accepted ? kAccepted : kRefused);
        // The count taken before release lets the loop below stop once this upload has taken its
        // reply.
        const int out = ProfilePictureUpload::uploadsOut(kFirst, field);
        transport->release(index);
        if (transport->heldCount() == 0) {
            runUntilIdle();
            return;
        }
        // A limit of 0 keeps runUntilIdle from blocking on the upload still held; 30 is restored
        // afterwards.
        loop().setIdleWaitLimit(0);
        while (ProfilePictureUpload::uploadsOut(kFirst, field) == out) {
            base::waitForBackgroundWork();
            runUntilIdle();
        }
        loop().setIdleWaitLimit(30);
    }
};

TEST_F(ProfilePictureUploadTest, OnlyTheLatestUploadPutsBackAndOnlyIntoItsOwnAccount)
{
    const QByteArray before = stored(picture(10));
    const QByteArray beforeFile = QByteArrayLiteral("the picture kept before");
    const QByteArray secondsOwn = stored(picture(250));
    struct Case {
        const char* name;
        bool latestAnswersFirst; // B's reply comes before A's
        bool acceptA, acceptB;
        bool switchAccount;      // the second account signs in after B started
        char kept;               // what the first account ends with: '0' before, 'a', 'b'
        bool putBack;            // the screen is told to show `kept` again
    };
    const Case cases[] = {
        {"both accepted", false, true, true, false, 'b', false},
        {"both accepted, latest first", true, true, true, false, 'b', false},
        {"latest refused", false, true, false, false, 'a', true},
        {"latest refused first, the older accepted after", true, true, false, false, 'a', true},
        {"older refused", false, false, true, false, 'b', false},
        {"older refused last", true, false, true, false, 'b', false},
        {"both refused", false, false, false, false, '0', true},
        {"both refused, latest first", true, false, false, false, '0', true},
        {"other account: both accepted", false, true, true, true, 'b', false},
        {"other account: latest refused", false, true, false, true, 'a', false},
        {"other account: latest refused first", true, true, false, true, 'a', false},
        {"other account: older refused", true, false, true, true, 'b', false},
        {"other account: both refused", false, false, false, true, '0', false},
        {"other account: both refused, latest first", true, false, false, true, '0', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter->tips.clear();
        transport->clearRequests();
        signIn(kFirst, before);
        ASSERT_EQ(signedInUserId(), kFirst);
        base::writeFileAtomically(sharedFile(Field::Avatar), beforeFile);
        // Cleared so the check below sees only the flag set by this start.
        QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;

        // Holding keeps both uploads out at once, so their replies can be released in either
        // order.
        transport->setHolding(true);
        auto first = startOn(Field::Avatar, picture(100));
        const QByteArray a = stored(picture(100));
        const QByteArray aFile = fileBytes(Field::Avatar).value_or(QByteArray());
        EXPECT_EQ(first->shown, a);
        EXPECT_EQ(savedPicture(kFirst, Field::Avatar), a) << "kept at once";
        EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ChangedAvatar);
        auto second = startOn(Field::Avatar, picture(200));
        const QByteArray b = stored(picture(200));
        const QByteArray bFile = fileBytes(Field::Avatar).value_or(QByteArray());
        // Each start rewrites the shared file, so the before, first and second files all differ.
        ASSERT_NE(aFile, bFile);
        ASSERT_NE(aFile, beforeFile);
        ASSERT_EQ(transport->heldCount(), 2);
        EXPECT_EQ(ProfilePictureUpload::uploadsOut(kFirst, Field::Avatar), 2);
        transport->setHolding(false);
        // The other account signs in after both uploads start but before any reply.
        if (c.switchAccount)
            signIn(kSecond, secondsOwn);

        const bool firstAccepted = c.latestAnswersFirst ? c.acceptB : c.acceptA;
        // Index 1 is the latest upload; it answers first when latestAnswersFirst is set.
        answer(c.latestAnswersFirst ? 1 : 0, firstAccepted);
        // A refusal of the latest upload is told at once; its put-back waits
        // for the older one, whose answer may still change what is kept.
        const bool toldNow = c.latestAnswersFirst && !c.acceptB && !c.switchAccount;
        EXPECT_EQ(second->refusals.size(), toldNow ? 1 : 0);
        EXPECT_EQ(savedPicture(kFirst, Field::Avatar), b) << "nothing put back while an upload is out";
        answer(0, c.latestAnswersFirst ? c.acceptA : c.acceptB);
        EXPECT_EQ(ProfilePictureUpload::uploadsOut(kFirst, Field::Avatar), 0);

        // Maps the case letter to the bytes the first account should end with: '0' is before, 'a'
        // and 'b' the two uploads.
        const QByteArray kept = c.kept == 'a' ? a : c.kept == 'b' ? b : before;
        EXPECT_EQ(savedPicture(kFirst, Field::Avatar), kept);
        EXPECT_TRUE(first->refusals.isEmpty()) << "an older upload never tells";
        EXPECT_EQ(first->putBacks, 0);
        // The latest upload reports a refusal only when it was refused and no other account signed
        // in.
        EXPECT_EQ(second->refusals.size(), !c.acceptB && !c.switchAccount ? 1 : 0);
        EXPECT_EQ(second->putBacks, c.putBack ? 1 : 0);
        EXPECT_EQ(second->shown, c.putBack ? kept : b);
        // After a switch, neither the signed-in account's record nor the shared file follows the
        // first account's uploads.
        if (c.switchAccount) {
            EXPECT_EQ(savedPicture(kSecond, Field::Avatar), secondsOwn) << "the signed-in account is not touched";
            EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->userHeadPic, secondsOwn);
            EXPECT_EQ(fileBytes(Field::Avatar), bFile) << "nor the shared file";
        } else {
            EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->userHeadPic, kept);
            const QByteArray keptFile = c.kept == 'a' ? aFile : c.kept == 'b' ? bFile : beforeFile;
            EXPECT_EQ(fileBytes(Field::Avatar), keptFile);
        }
    }
}

TEST_F(ProfilePictureUploadTest, EachFieldIsItsOwnRunAndAScreenWithoutTheFileLeavesIt)
{
    const QByteArray avatarBefore = stored(picture(10));
    const QByteArray coverBefore = stored(picture(20));
    signIn(kFirst, avatarBefore, coverBefore);
    transport->setHolding(true);
    auto avatar = startOn(Field::Avatar, picture(100), false);
    auto cover = startOn(Field::Cover, picture(150), false);
    ASSERT_EQ(transport->heldCount(), 2);
    const auto sends = [](const net::HttpRequest& request, const char* part) {
        // The marker includes the closing quote and "; filename=", so "userAvatar" does not also
        // match the "userAvatarBackground" part.
        const QString marker = QStringLiteral("name=\"%1\"; filename=").arg(QLatin1String(part));
        return QString::fromUtf8(request.body).contains(marker);
    };
    EXPECT_TRUE(sends(transport->requests().at(0), "userAvatar"));
    EXPECT_FALSE(sends(transport->requests().at(0), "userAvatarBackground"));
    EXPECT_FALSE(sends(transport->requests().at(1), "userAvatar"));
    EXPECT_TRUE(sends(transport->requests().at(1), "userAvatarBackground"));
    transport->setHolding(false);

    // The cover's refusal ends the cover's run at once, putting back coverBefore while the avatar
    // upload is still held.
    answer(1, false, Field::Cover);
    EXPECT_EQ(cover->refusals, QStringList{"头像上传失败"});
    EXPECT_EQ(cover->putBacks, 1) << "the cover's run is over although the avatar's upload is out";
    EXPECT_EQ(cover->shown, coverBefore);
    EXPECT_EQ(savedPicture(kFirst, Field::Cover), coverBefore);
    EXPECT_EQ(savedPicture(kFirst, Field::Avatar), stored(picture(100)));
    // The accepted avatar keeps the new picture and puts nothing back.
    answer(0, true);
    EXPECT_EQ(avatar->putBacks, 0);
    EXPECT_EQ(savedPicture(kFirst, Field::Avatar), stored(picture(100)));
    // Both screens started without writing the file, and SetUp removed any old one, so neither
    // file exists.
    EXPECT_FALSE(fileBytes(Field::Avatar));
    EXPECT_FALSE(fileBytes(Field::Cover));
}

} // namespace
