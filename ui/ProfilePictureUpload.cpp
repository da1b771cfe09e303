#include "ui/ProfilePictureUpload.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/SignedInUser.h"
#include "platform/base/paths.h"
#include "platform/views/image.h"

#include <QFile>
#include <QHash>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {

using Field = ProfilePictureUpload::Field;

// The shared files are small pictures; anything larger is not ours to keep.
constexpr qint64 kSharedFileLimit = 64 * 1024 * 1024;

struct Upload {
    QByteArray picture;               // what went into the record
    std::optional<QByteArray> file;   // what went into the shared file, when it was written
};

struct Run {
    // The account's store when its latest upload started: a reply that finds
    // another account signed in writes here, and only here.
    std::shared_ptr<QOVAAccountStore> store;
    QByteArray kept;
    std::optional<QByteArray> keptFile;
    bool fileWritten = false;
    quint64 keptFrom = 0; // the upload `kept` came from; 0: before the run
    quint64 latest = 0;
    bool latestRefused = false;
    ProfilePictureUpload::Screen screen; // the latest upload's
    QHash<quint64, Upload> out;
};

// Runs by the account that started them and the field.
using RunKey = std::pair<qint64, Field>;

std::map<RunKey, Run>& runs()
{
    static auto* value = new std::map<RunKey, Run>;
    return *value;
}

quint64 nextUpload = 0;

QByteArray& pictureOf(UserInfo& record, Field field)
{
    return field == Field::Avatar ? record.userHeadPic : record.userBgPic;
}

QString sharedFilePath(Field field)
{
    return base::joinPath(base::documentsPath(), ProfilePictureUpload::sharedFileName(field));
}

std::optional<QByteArray> readSharedFile(Field field)
{
    return base::readRegularFile(sharedFilePath(field), kSharedFileLimit);
}

void restoreSharedFile(Field field, const std::optional<QByteArray>& bytes)
{
    if (bytes)
        base::writeFileAtomically(sharedFilePath(field), *bytes);
    else
        QFile::remove(sharedFilePath(field));
}

void putBack(const RunKey& key, const Run& run, bool signedIn)
{
    const std::shared_ptr<QOVAAccountStore> store = signedIn ? QOVAAccountStore::defaultStore() : run.store;
    if (store) {
        pictureOf(*store->userInfo(), key.second) = run.kept;
        store->saveChanges();
    }
    if (!signedIn)
        return;
    if (run.fileWritten)
        restoreSharedFile(key.second, run.keptFile);
    if (run.screen.putBack)
        run.screen.putBack(run.kept);
}

void replied(const RunKey& key, quint64 upload, const std::optional<net::Error>& error)
{
    const auto found = runs().find(key);
    if (found == runs().end())
        return;
    Run& run = found->second;
    const Upload done = run.out.take(upload);
    if (!error && upload > run.keptFrom) {
        run.kept = done.picture;
        if (done.file)
            run.keptFile = done.file;
        run.keptFrom = upload;
    }
    const bool signedIn = signedInUserId() == key.first;
    if (error && upload == run.latest) {
        run.latestRefused = true;
        if (signedIn && run.screen.refused)
            run.screen.refused(*error);
    }
    if (!run.out.isEmpty())
        return;
    // The run is over: what the service keeps is known.
    const Run over = std::move(run);
    runs().erase(key);
    if (over.latestRefused)
        putBack(key, over, signedIn);
}

} // namespace

const QString& ProfilePictureUpload::sharedFileName(Field field)
{
    return field == Field::Avatar ? kAvatarFile : kCoverFile;
}

QByteArray ProfilePictureUpload::start(Field field, const ui::Image& picture, bool writesSharedFile, Screen screen)
{
    QOVAGlobalInstance::sharedInstance()->userInfoChanged |=
        field == Field::Avatar ? QOVAGlobalInstance::ChangedAvatar : QOVAGlobalInstance::ChangedCover;
    const std::shared_ptr<QOVAAccountStore> store = QOVAAccountStore::defaultStore();
    const RunKey key{signedInUserId(), field}; // after the store, which publishes the id when it opens
    QByteArray& stored = pictureOf(*store->userInfo(), field);

    const auto [at, begins] = runs().try_emplace(key);
    Run& run = at->second;
    if (begins) {
        run.kept = stored;
        run.keptFile = readSharedFile(field);
    }
    const quint64 upload = ++nextUpload;
    Upload kept;
    kept.picture = CommonUtils::imageDataCompressedWithPrimitiveImage(picture);
    stored = kept.picture;
    if (writesSharedFile) {
        CommonUtils::imageHighCompressedToFile(picture, sharedFileName(field));
        kept.file = readSharedFile(field);
        run.fileWritten = true;
    }
    store->saveChanges();
    run.store = store;
    run.latest = upload;
    run.latestRefused = false;
    run.screen = std::move(screen);
    run.out.insert(upload, kept);

    const bool avatar = field == Field::Avatar;
    QOVADotNetAPIManager::modifyUserInfoWithEmail(
        QString(), QString(), 0, 0, QString(), avatar ? picture : ui::Image(), avatar ? ui::Image() : picture,
        [key, upload](const QVariantMap&, const std::optional<net::Error>& error) { replied(key, upload, error); });
    return kept.picture;
}

QByteArray ProfilePictureUpload::signedInPicture(Field field)
{
    const std::shared_ptr<QOVAAccountStore> store = QOVAAccountStore::defaultStore();
    return store && store->userInfo() ? pictureOf(*store->userInfo(), field) : QByteArray();
}

int ProfilePictureUpload::uploadsOut(qint64 accountId, Field field)
{
    const auto found = runs().find({accountId, field});
    return found == runs().end() ? 0 : int(found->second.out.size());
}
