#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace device {

// The user's photo album. Saving runs `done` later on the main loop with
// whether the picture was saved. Main thread.
class PhotoAlbum {
public:
    virtual ~PhotoAlbum() = default;
    virtual void saveImage(const QImage& picture, std::function<void(bool saved)> done) = 0;

    // The machine's album (made on first use): a FolderPhotoAlbum in
    // "Pictures" under the data root, or the one set.
    static std::shared_ptr<PhotoAlbum> shared();
    // Replaces it (null: back to the machine's album).
    static void setShared(std::shared_ptr<PhotoAlbum> album);
};

// An album that is a folder: each picture becomes a new JPEG file in it.
// Saving fails for a null picture or when the folder cannot be made or
// written.
class FolderPhotoAlbum : public PhotoAlbum {
public:
    explicit FolderPhotoAlbum(QString folder);
    void saveImage(const QImage& picture, std::function<void(bool saved)> done) override;

    const QString& folder() const { return folder_; }
    // The file of the last picture saved (empty before one was).
    const QString& lastSaved() const { return lastSaved_; }

private:
    QString folder_;
    QString lastSaved_;
};

} // namespace device
