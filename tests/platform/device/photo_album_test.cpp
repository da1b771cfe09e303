/*
 * Checks the folder-backed photo album. Every save answers later on the main loop, writes a new
 * JPEG file, and records that file as lastSaved. A folder that cannot be created, or a null image,
 * is answered false. The shared album defaults to a Pictures folder under the data root, can be
 * replaced with setShared, and setShared(nullptr) restores a default that is not the replacement.
 */
#include "platform/device/photo_album.h"

#include "platform/base/paths.h"
#include "tests/support/main_loop_test.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

class PhotoAlbumTest : public testsupport::MainLoopTest {
protected:
    // A solid 60×70 picture, so the size read back from the JPEG can be compared.
    QImage picture() const
    {
        QImage image(60, 70, QImage::Format_RGB32);
        image.fill(QColor(255, 121, 168));
        return image;
    }
    // Returns nullopt if the callback never ran. The check inside the call makes sure the answer
    // is not delivered synchronously.
    std::optional<bool> save(device::PhotoAlbum& album, const QImage& image)
    {
        std::optional<bool> result;
        album.saveImage(image, [&result](bool saved) { result = saved; });
        EXPECT_FALSE(result.has_value()) << "the answer comes on the main loop, not during the call";
        runUntilIdle();
        return result;
    }
    QTemporaryDir dir;
};

TEST_F(PhotoAlbumTest, SavesEachPictureAsANewJpeg)
{
    device::FolderPhotoAlbum album(dir.path() + QStringLiteral("/Pictures"));
    EXPECT_EQ(save(album, picture()), true);
    const QString first = album.lastSaved();
    EXPECT_EQ(save(album, picture()), true);
    // Two saves of the same picture must land in two different files, which the count of 2 below
    // also shows.
    EXPECT_NE(album.lastSaved(), first);

    const QStringList files = QDir(album.folder()).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    EXPECT_EQ(files.size(), 2);
    QImageReader reader(album.lastSaved());
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.read().size(), QSize(60, 70));
}

TEST_F(PhotoAlbumTest, ReportsFailure)
{
    // A file where the folder should be: the folder cannot be made.
    QFile blocker(dir.path() + QStringLiteral("/Pictures"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    device::FolderPhotoAlbum blocked(blocker.fileName());
    EXPECT_EQ(save(blocked, picture()), false);
    EXPECT_TRUE(blocked.lastSaved().isEmpty());

    device::FolderPhotoAlbum album(dir.path() + QStringLiteral("/Album"));
    // A null image is refused even though this folder can be created.
    EXPECT_EQ(save(album, QImage()), false);
}

TEST_F(PhotoAlbumTest, SharedAlbumIsUnderTheDataRootUnlessReplaced)
{
    auto shared = std::dynamic_pointer_cast<device::FolderPhotoAlbum>(device::PhotoAlbum::shared());
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->folder(), base::dataRoot() + QStringLiteral("/Pictures"));

    auto other = std::make_shared<device::FolderPhotoAlbum>(dir.path());
    device::PhotoAlbum::setShared(other);
    EXPECT_EQ(device::PhotoAlbum::shared(), other);
    // Clearing the replacement brings back a shared album other than the one installed above.
    device::PhotoAlbum::setShared(nullptr);
    EXPECT_NE(device::PhotoAlbum::shared(), other);
}

} // namespace
