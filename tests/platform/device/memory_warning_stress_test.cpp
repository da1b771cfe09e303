// Memory warnings every few milliseconds while a list of kept cells with
// pictures and text scrolls, and other threads map files, unmap them and map
// memory of their own where they were (as the allocator and the picture
// workers do): no thread's memory loses a byte, and every frame is what a
// fresh drawing gives. Under the address sanitizer, memory read or written
// after it went fails the run on the spot.
//
// A few seconds by default; QOVA_STRESS_SECONDS sets how long (minutes, to
// look for a rare fault).

#include "platform/device/memory_pressure.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/painting.h"
#include "platform/views/view.h"
#include "tests/support/main_loop_test.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using device::MemoryPressure;
using ui::Color;
using ui::Rect;
using ui::View;

double stressSeconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("QOVA_STRESS_SECONDS").toDouble(&ok);
    return ok && seconds > 0 ? seconds : 3;
}

// A thread that maps a file read-only and reads it (a font, a picture file),
// unmaps it, and at once maps memory of its own at the same address, fills
// it, and reads it back; and takes a large block of the allocator (mapped on
// its own) and reads it back. Counts the pages found changed.
class AddressReuser {
public:
    AddressReuser(const QString& path, size_t bytes) : bytes_(bytes)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        thread_ = std::thread([this] { run(); });
    }
    ~AddressReuser()
    {
        stop_ = true;
        thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    long rounds() const { return rounds_; }
    long lost() const { return lost_; }
    bool opened() const { return fd_ >= 0; }

private:
    void run()
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        for (unsigned round = 1; !stop_ && fd_ >= 0; ++round) {
            void* file = ::mmap(nullptr, bytes_, PROT_READ, MAP_PRIVATE, fd_, 0);
            if (file == MAP_FAILED)
                break;
            volatile unsigned sum = 0;
            for (size_t at = 0; at < bytes_; at += page)
                sum = sum + static_cast<const unsigned char*>(file)[at];
            std::this_thread::yield();
            ::munmap(file, bytes_);
            void* own = ::mmap(file, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
                               -1, 0);
            if (own != MAP_FAILED) {
                checkFilled(static_cast<unsigned char*>(own), bytes_, round);
                ::munmap(own, bytes_);
            }
            // The allocator's own large block, with its header before it.
            auto block = std::make_unique<unsigned char[]>(bytes_);
            checkFilled(block.get(), bytes_, round + 1);
            ++rounds_;
        }
    }
    void checkFilled(unsigned char* memory, size_t bytes, unsigned round)
    {
        const auto value = static_cast<unsigned char>(round % 251 + 1);
        std::memset(memory, value, bytes);
        for (int i = 0; i < 4; ++i)
            std::this_thread::yield();
        for (size_t at = 0; at < bytes; at += 512)
            if (memory[at] != value) {
                ++lost_;
                return;
            }
    }

    size_t bytes_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<long> rounds_{0}, lost_{0};
    std::thread thread_;
};

// A 200 x 240 point screen with a clipping list of 40 cells, each with a
// picture and a line of text; `keeps`: the cells keep their drawing.
struct StressList {
    explicit StressList(bool keeps)
    {
        root->setBackgroundColor(Color::white());
        list->setClipsToBounds(true);
        list->setBackgroundColor(Color::rgb255(246, 242, 238));
        root->addSubview(list);
        ui::ImageContext context({60, 60}, false, 2);
        context.painter().fillRect(QRectF(0, 0, 60, 60), QColor(200, 80, 120));
        context.painter().fillRect(QRectF(10, 10, 20, 40), QColor(40, 160, 90));
        const ui::Image photo = context.image();
        for (int i = 0; i < 40; ++i) {
            auto cell = std::make_shared<View>(Rect{{8, 84.0 * i}, {184, 80}});
            cell->setKeepsDrawing(keeps);
            cell->setBackgroundColor(Color::white());
            auto image = std::make_shared<ui::ImageView>(Rect{{6, 6}, {68, 68}});
            image->setImage(photo);
            cell->addSubview(image);
            auto label = std::make_shared<ui::Label>(Rect{{80, 10}, {100, 22}});
            label->setFont(ui::Font::systemFont(14));
            label->setText(QStringLiteral("碎花连衣裙 %1").arg(i));
            cell->addSubview(label);
            list->addSubview(cell);
        }
    }
    void show(double top) { list->setBounds({{0, top}, list->bounds().size}); }

    std::shared_ptr<View> root = std::make_shared<View>(Rect{{0, 0}, {200, 240}});
    std::shared_ptr<View> list = std::make_shared<View>(root->bounds());
};

class MemoryWarningStressTest : public testsupport::MainLoopTest {
protected:
    // A frame on screen at scale 2, in memory of its own as a window's.
    static QImage frame(View& root)
    {
        QImage image = ui::imageOfItsOwnMemory(QSize(400, 480), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        painter.scale(2, 2);
        const ui::FrameOnScreen onScreen;
        ui::paintViewContents(root, painter, true);
        return image;
    }
};

TEST_F(MemoryWarningStressTest, WarningsWhileListsScrollAndOtherThreadsMapAndUnmapLoseNothing)
{
    // A file of its own to map, as fonts and pictures are.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mapped"));
    constexpr size_t kBytes = 256 * 1024;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(kBytes, 'f')), qint64(kBytes));
    }
    StressList kept(true), drawn(false);
    std::vector<std::unique_ptr<AddressReuser>> threads;
    for (int i = 0; i < 2; ++i) {
        threads.push_back(std::make_unique<AddressReuser>(path, kBytes));
        ASSERT_TRUE(threads.back()->opened());
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(stressSeconds());
    int frames = 0, differing = 0;
    double top = 0, step = 37;
    while (std::chrono::steady_clock::now() < until) {
        top += step;
        if (top < 0 || top > 84 * 40 - 240) {
            step = -step;
            top += 2 * step;
        }
        kept.show(top);
        drawn.show(top);
        const QImage shown = frame(*kept.root);
        // What a warning does to memory: kept pictures and named pictures
        // dropped, freed memory and file pages handed back.
        MemoryPressure::releaseMappedFilePages();
        if (frames % 4 == 0) {
            ui::dropKeptDrawings();
            ui::Image::clearNamedCache();
            MemoryPressure::releaseFreeMemory();
        }
        // Pictures resampled on workers meanwhile change what a frame shows:
        // compared once they are ready on both.
        if (frames % 16 == 0) {
            ui::ImageView::waitForPreparedPictures();
            ui::waitForKeptDrawingMemory();
            runUntilIdle();
            frame(*kept.root);
            frame(*drawn.root);
            ui::ImageView::waitForPreparedPictures();
            ui::waitForKeptDrawingMemory();
            runUntilIdle();
            differing += frame(*kept.root) != frame(*drawn.root);
        }
        ++frames;
        runUntilIdle();
    }
    long rounds = 0, lost = 0;
    for (const auto& thread : threads) {
        rounds += thread->rounds();
        lost += thread->lost();
    }
    threads.clear();
    EXPECT_EQ(lost, 0) << "memory changed under its owner in " << lost << " of " << rounds << " rounds";
    EXPECT_EQ(differing, 0) << "of " << frames << " frames";
    EXPECT_GT(frames, 0);
    ui::ImageView::waitForPreparedPictures();
    ui::waitForKeptDrawingMemory();
}

} // namespace
