/*
 * Provides a process-wide, replaceable photo album and a folder-backed one. The folder album
 * writes each picture as a new JPEG file and reports the result later on the main loop.
 */
#include "platform/device/photo_album.h"

#include "platform/base/dispatch.h"
#include "platform/base/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace device {

namespace {

std::shared_ptr<PhotoAlbum>& sharedAlbum()
{
    static std::shared_ptr<PhotoAlbum> album;
    return album;
}

} // namespace

std::shared_ptr<PhotoAlbum> PhotoAlbum::shared()
{
    auto& album = sharedAlbum();
    // Made lazily, so after setShared(nullptr) the next call makes a fresh folder album again.
    if (!album)
        album = std::make_shared<FolderPhotoAlbum>(base::dataRoot() + QStringLiteral("/Pictures"));
    return album;
}

void PhotoAlbum::setShared(std::shared_ptr<PhotoAlbum> album)
{
    sharedAlbum() = std::move(album);
}

FolderPhotoAlbum::FolderPhotoAlbum(QString folder)
    : folder_(std::move(folder))
{
}

void FolderPhotoAlbum::saveImage(const QImage& picture, std::function<void(bool saved)> done)
{
    bool saved = false;
    if (!picture.isNull() && QDir().mkpath(folder_)) {
        // A new name for every picture: the time, and a count when two come
        // within one millisecond.
        const QString stem = folder_ + QStringLiteral("/IMG_")
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmsszzz"));
        QString path = stem + QStringLiteral(".jpg");
        // When the plain name exists, _1, _2 and so on are tried until a free name is found.
        for (int n = 1; QFile::exists(path); ++n)
            path = stem + QStringLiteral("_%1.jpg").arg(n);
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed
        // encode leaves no partial JPEG; 90 is the JPEG quality.
        saved = file.open(QIODevice::WriteOnly) && picture.save(&file, "JPEG", 90) && file.commit();
        if (saved)
            lastSaved_ = path;
    }
    // The result is posted even when saving failed; a null done is skipped.
    if (done)
        base::onMain([done = std::move(done), saved] { done(saved); });
}

} // namespace device
