// Publishing an outfit photo at work. Scrolling: the bought-goods picker
// through 400 goods and the tag picker through 6 types of 40 tags, one frame
// at a time (offset moved, layout pass, painted off-screen at scale 2);
// median and worst, the goal is under 4 ms a frame. Steps: "选择" on the
// crop step until the publish form is painted, and the form's "确认" until
// the first request leaves (with the upload token set: the JPEG and its
// SHA-1 are made first).
//
//   build/app/bench/qova_bench_publish_photo

#include "outfits/detail/AddingTagsCell.h"
#include "outfits/detail/AddingTagsViewController.h"
#include "outfits/detail/DiaryInfoViewController.h"
#include "outfits/detail/OutfitDetailInstall.h"
#include "outfits/detail/SelectImageController.h"
#include "outfits/detail/SuitAddGoodsCell.h"
#include "outfits/detail/SuitAddGoodsViewController.h"

#include "api/QOVADotNetClient.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVATagData.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/net/image_downloader.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAImageView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/frame_stats.h"
#include "bench/scroll_frames.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Distance the list's offset moves between two measured frames in both picker benchmarks.
constexpr double kStep = 24; // points per frame

// Picture requests of the cells wait for ever: the frames measure the
// screens, not the loopback network (pictures are set as if downloaded).
void holdPictureRequests()
{
    // Static, so the one held transport outlives this call and stays with the shared downloader
    // for the whole run.
    static auto pictures = std::make_shared<net::ScriptedTransport>();
    pictures->setHolding(true);
    // Replaces the shared downloader, so every cell's picture request goes to the held transport.
    net::ImageDownloader::setShared(std::make_shared<net::ImageDownloader>(pictures));
}

// The screen is wrapped in a navigation controller with its bar hidden. BM_ChooseToFormPainted
// needs this, because it pushes the form onto that controller.
std::shared_ptr<ui::Window> windowWith(const std::shared_ptr<ui::ViewController>& screen)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto nav = std::make_shared<ui::NavigationController>(screen);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
}

// A 640 x 747 picture whose channels are worked out from x and y. Pixel (1, 0), for example, is
// (3, 0, 1).
ui::Image photo()
{
    QImage image(640, 747, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 3 + y) % 256, (y * 2) % 256, (x + 2 * y) % 256));
    return ui::Image::fromQImage(image);
}

void BM_ScrollBoughtGoods400(benchmark::State& state)
{
    auto screen = std::make_shared<SuitAddGoodsViewController>();
    auto holder = std::make_shared<QOVAStyleDataSource>();
    for (int i = 0; i < 400; ++i) {
        auto g = std::make_shared<SuitAddGoodsData>(QVariantMap{
            {"goodsId", 1201 + i}, {"name", QStringLiteral("米白连衣裙 雪纺收腰款 %1").arg(i)},
            {"image", QStringLiteral("http://127.0.0.1:8080/img/g/dress/f5f0e6/%1-0.jpg").arg(1201 + i)}});
        // Every seventh goods item is preselected: ids 1201, 1208 and so on, 58 of the 400.
        g->isSelected = i % 7 == 0;
        holder->mutableListArray().append(g);
    }
    holder->lastRefreshTime = base::now(); // fresh: no request
    screen->setDataSource(holder);
    auto window = windowWith(screen);
    auto list = screen->tableView.lock();
    list->reloadData();
    const auto shown = benchframes::tintedPictures(12, {50, 50});
    benchframes::FramePainter painter(*window);
    // Before each paint, every visible cell still without a picture gets one chosen by goodsId %
    // 12. Goods 1201 gets shown[1], for example.
    benchframes::scrollFrames(state, *list, kStep, [&] {
        painter.draw([&] {
            for (const auto& view : list->visibleCells())
                if (auto cell = std::dynamic_pointer_cast<SuitAddGoodsCell>(view))
                    if (auto picture = cell->goodsImageView.lock(); picture && picture->image().isNull())
                        picture->setImage(shown[size_t(cell->suitAddGoodsData()->goodsId) % shown.size()]);
        });
    });
    state.SetLabel("400 goods, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollBoughtGoods400)->Unit(benchmark::kMillisecond);

void BM_ScrollTagPicker6x40(benchmark::State& state)
{
    QList<std::shared_ptr<QOVATagTypeData>> types;
    for (int t = 0; t < 6; ++t) {
        auto type = std::make_shared<QOVATagTypeData>();
        type->categoryId = t + 1;
        type->typeName = AddingTagsViewController::sectionTitle(t);
        for (int i = 0; i < 40; ++i) {
            auto tag = std::make_shared<QOVATagData>();
            // tagId = t * 100 + i keeps each type's ids apart: type 1, tag 0 is 100. Each name and
            // picture address is built from the id.
            tag->tagId = t * 100 + i;
            tag->tagName = QStringLiteral("标签%1").arg(tag->tagId);
            tag->tagPicUrl = QStringLiteral("http://127.0.0.1:8080/img/g/knit/c8a27a/%1-0.jpg").arg(tag->tagId);
            type->fixTagsArray << tag;
        }
        types << type;
    }
    // The six types are saved locally, and both version counters are set to the same value, 3,
    // before the picker is made.
    QOVALocalDataManager::saveTagsTypeDataToLocal(types);
    auto& defaults = base::UserDefaults::standard();
    defaults.setInteger("tagsUpdated", 3);
    defaults.setInteger("tagsLocalUpdated", 3);
    auto screen = std::make_shared<AddingTagsViewController>();
    // These names match tag 1 of the first type and tag 101 of the second type.
    screen->setSelectedTags({QStringLiteral("标签1"), QStringLiteral("标签101")});
    auto window = windowWith(screen);
    auto list = screen->tableView.lock();
    const auto shown = benchframes::tintedPictures(12, {72, 76});
    benchframes::FramePainter painter(*window);
    benchframes::scrollFrames(state, *list, kStep, [&] {
        painter.draw([&] {
            // n restarts at 0 every frame and counts the pictures handed out in that frame. A
            // picture is the first subview of the view tagged kButtonTag in each slot.
            int n = 0;
            for (const auto& view : list->visibleCells())
                if (auto cell = std::dynamic_pointer_cast<AddingTagsCell>(view))
                    for (const auto& slot : cell->tagsContentViewArray)
                        if (auto picture = std::dynamic_pointer_cast<QOVAImageView>(
                                slot->viewWithTag(AddingTagsCell::kButtonTag)->subviews().front());
                            picture && picture->image().isNull())
                            picture->setImage(shown[size_t(n++) % shown.size()]);
        });
    });
    state.SetLabel("6 types of 40 tags, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollTagPicker6x40)->Unit(benchmark::kMillisecond);

// "选择" on the crop step: the cut, the form made and pushed, its first frame painted.
void BM_ChooseToFormPainted(benchmark::State& state)
{
    base::RunLoop::main().setIdleWaitLimit(0); // held picture requests are not waited for
    const ui::Image picture = photo();
    std::vector<double> times;
    for (auto _ : state) {
        // The set-up is untimed. stack is captured by reference and set once the window exists,
        // which is before selectPic can call the callback that pushes the form.
        state.PauseTiming();
        std::shared_ptr<ui::NavigationController> stack;
        auto crop = std::dynamic_pointer_cast<SelectImageController>(screens::directory().outfitDetail.selectImage(
            picture, [&stack](const ui::Image& cut) {
                if (auto form = screens::directory().outfitDetail.diaryInfo(cut, 0, 0, false, QString()))
                    stack->pushViewController(form, false);
            }));
        auto window = windowWith(crop);
        stack = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
        benchframes::FramePainter painter(*window);
        painter.draw();
        state.ResumeTiming();
        // The timed span runs from selectPic, through the run loop until idle, to the form's first
        // paint. It is measured separately with steady_clock, and reportSpread reports it.
        const auto start = std::chrono::steady_clock::now();
        crop->selectPic();
        base::RunLoop::main().runUntilIdle();
        painter.draw();
        times.push_back(benchframes::msSince(start));
    }
    benchframes::reportSpread(state, "ms", times);
    state.SetLabel("640 x 747 photo, the cut at the screen's scale, the form painted at scale 2");
}
BENCHMARK(BM_ChooseToFormPainted)->Unit(benchmark::kMillisecond);

// "确认" on a new form with the upload token: until the first request leaves.
void BM_ConfirmToRequestSent(benchmark::State& state)
{
    auto transport = std::make_shared<net::ScriptedTransport>();
    transport->setHolding(true);
    // The API client also gets a holding transport, so the upload request is recorded but never
    // answered.
    QOVADotNetClient::sharedClient()->setTransport(transport);
    // Sets the upload token before any form is made.
    QOVAGlobalInstance::sharedInstance()->qBoxUploadToken = QStringLiteral("token");
    base::RunLoop::main().setIdleWaitLimit(0);
    const ui::Image picture = photo();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::dynamic_pointer_cast<DiaryInfoViewController>(
            screens::directory().outfitDetail.diaryInfo(picture, 0, 0, false, QString()));
        auto window = windowWith(form);
        transport->clearRequests();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        form->sendRequest();
        // The run loop is turned until the transport has recorded a request; the JPEG and its
        // SHA-1 are made before this.
        while (transport->requestCount() == 0)
            base::RunLoop::main().runUntilIdle();
        times.push_back(benchframes::msSince(start));
        state.PauseTiming();
        // Untimed clean-up: held requests are released, holding is switched back on, and the loop
        // settles, so the next iteration starts with an empty transport.
        transport->setHolding(false);
        transport->releaseAll();
        transport->setHolding(true);
        base::RunLoop::main().runUntilIdle();
        state.ResumeTiming();
    }
    benchframes::reportSpread(state, "ms", times);
    state.SetLabel("640 x 747 photo: JPEG, SHA-1 and the upload request");
}
// A fixed 20 iterations, each making a new form and window.
BENCHMARK(BM_ConfirmToRequestSent)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // Runs before the benchmarks: the outfit-detail screens are installed so screens::directory
    // can make them, and picture requests are held.
    return benchframes::runBenchmarks(argc, argv, [] {
        installOutfitDetail();
        holdPictureRequests();
    });
}
