// Confirming the crop of a 4000 x 3000 photo: from the confirm button to the
// compressed JPEG data that the registration and the profile upload.
//
//   build/app/bench/qova_bench_crop_upload

#include "account/ImageCropViewController.h"

#include "core/CommonUtils.h"
#include "platform/device/device_info.h"
#include "platform/views/view.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// A sky gradient with 400 coloured patches placed by modular steps, so the JPEG encoder has real
// detail to compress.
ui::Image photo()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(1, QColor(90, 140, 80));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 400; ++i)
        p.fillRect(QRect((i * 397) % 4000, (i * 211) % 3000, 60, 40), QColor::fromHsv((i * 37) % 360, 160, 220));
    p.end();
    return ui::Image::fromQImage(image);
}

void BM_CropConfirmToUploadData(benchmark::State& state)
{
    // The device is a 375 x 667 point screen at scale 2, set before the crop screen is created.
    device::Info info;
    info.screenWidth = 375;
    info.screenHeight = 667;
    info.scale = 2;
    device::setInfo(info);
    auto crop = std::make_shared<ImageCropViewController>();
    crop->setSourceImage(photo());
    QByteArray upload;
    // The delegate runs inside sureButtonPressed, so each timed iteration includes both the crop
    // and the JPEG compression.
    crop->setDelegate([&](const ui::Image& cut) { upload = CommonUtils::imageDataCompressedWithPrimitiveImage(cut); });
    crop->view()->setFrame({0, 0, info.screenWidth, info.screenHeight});
    for (auto _ : state) {
        crop->sureButtonPressed();
        // Reading the size keeps the compressed data from being optimized away.
        benchmark::DoNotOptimize(upload.size());
    }
    // The counter reports the size of the data from the last confirm.
    state.counters["upload_bytes"] = double(upload.size());
}
BENCHMARK(BM_CropConfirmToUploadData)->Unit(benchmark::kMillisecond);

} // namespace

// This main has its own off-screen application with no temporary data root and no set-up hook,
// then runs the benchmarks directly.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
