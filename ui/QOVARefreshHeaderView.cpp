/*
 * Builds the pull-to-refresh header and the load-more row. The header lays its prompt, spinner and
 * picture out against its bottom edge, so with zero height they sit above it. The picture starts
 * invisible, and followPull fades it in and out as the list is pulled. layoutLoadingImage chooses
 * between the service's picture and the built-in one; it runs during construction and again on
 * each download-done notification. setFrame moves the children and the picture when the header is
 * resized.
 */
#include "ui/QOVARefreshHeaderView.h"

#include "ui/PagingAnimation.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"

#include "core/QOVAGlobalInstance.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/image.h"
#include "platform/views/label.h"

namespace {
const QString kBuiltInPicture = QStringLiteral("downRefresh.png");
}

QOVARefreshHeaderView::QOVARefreshHeaderView(const ui::Rect& frame)
    : View(frame)
{
    setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    const double w = frame.size.width, h = frame.size.height;

    // Where the built-in picture goes; a downloaded one is placed once it has come.
    loadingMMView = std::make_shared<QOVAImageView>(ui::Rect{{0, h - 246}, {device::info().screenWidth, 247}});
    loadingMMView->setTag(QOVAImageView::kNoProgressTag);
    // Hidden until followPull sees a pull past releaseBelow; followPull acts only when this alpha
    // is exactly 0 or exactly 1.
    loadingMMView->setAlpha(0);
    loadingMMView->setContentMode(ui::ContentMode::ScaleAspectFill);
    addSubview(loadingMMView);

    refreshPromptLabel = std::make_shared<ui::Label>(ui::Rect{{w / 2 - 40, h - 27}, {80, 12}});
    refreshPromptLabel->setFont(ui::Font::systemFont(11));
    refreshPromptLabel->setTextColor(ui::Color::rgb255(150, 216, 8));
    refreshPromptLabel->setTextAlignment(ui::TextAlignment::Center);
    refreshPromptLabel->setBackgroundColor(ui::Color::clear());
    refreshPromptLabel->setText(QStringLiteral("下拉获得更新"));
    addSubview(refreshPromptLabel);

    // The spinner sits just right of the prompt: the 80-wide prompt spans w/2 - 40 to w/2 + 40,
    // and the spinner starts at w/2 + 40.
    aivInR = std::make_shared<QOVAIndicatorView>(ui::Rect{{w / 2 + 40, h - 31}, {20, 20}});
    addSubview(aivInR);

    layoutLoadingImage();
    View* self = this;
    // Held in observer_, so the subscription object lives exactly as long as the header; a raw
    // pointer is captured because nothing may hold the header by shared pointer yet.
    observer_ = base::ScopedObserver(kDownloadRefreshImageDone, [self](const base::Notification&) {
        static_cast<QOVARefreshHeaderView*>(self)->layoutLoadingImage();
    });
}

QOVARefreshHeaderView::~QOVARefreshHeaderView() = default;

void QOVARefreshHeaderView::placePicture(double pw, double ph)
{
    // Scales the picture to the screen's width, keeps its aspect and rests it on the header's
    // bottom edge: a 750×500 picture on a 375-wide screen is 250 high and placed at y = height() -
    // 250.
    const double s = device::info().screenWidth;
    const double shown = s * ph / pw;
    loadingMMView->setFrame({{0, height() - shown}, {s, shown}});
}

void QOVARefreshHeaderView::layoutLoadingImage()
{
    const QString url = QOVAGlobalInstance::sharedInstance()->refreshImageUrl;
    if (!url.isEmpty()) {
        // Also called while the header is being made, before anything holds it.
        std::weak_ptr<int> alive = alive_;
        // alive_ dies with the header, so the callback checks the weak copy before touching self.
        // A null or zero-width result leaves the frame as it is, which also keeps placePicture
        // from dividing by zero.
        auto* self = this;
        // The built-in picture is shown as the placeholder while the download runs.
        loadingMMView->setWebImageWithURL(url, ui::Image::named(kBuiltInPicture),
                                          [alive, self](const QOVAImageView::Result& result) {
            if (!alive.expired() && !result.image.isNull() && result.image.size().width > 0)
                self->placePicture(result.image.size().width, result.image.size().height);
        });
        return;
    }
    // No service picture: the built-in one goes back to its fixed frame, undoing any frame a
    // downloaded picture set earlier.
    loadingMMView->setFrame({{0, height() - 246}, {device::info().screenWidth, 247}});
    loadingMMView->setImage(ui::Image::named(kBuiltInPicture));
}

void QOVARefreshHeaderView::followPull(double y, double releaseBelow, double resetFrom)
{
    auto picture = loadingMMView;
    // Each branch fires only from the opposite resting alpha, so the prompt changes and one fade
    // starts once per crossing, not on every scroll event. With both thresholds at -40, y = -41
    // fades the picture in and y = -40 fades it out.
    if (y < releaseBelow && picture->alpha() == 0) {
        refreshPromptLabel->setText(QStringLiteral("松开即可更新"));
        paging::animateAllowingTouches([picture] { picture->setAlpha(1); });
    } else if (y >= resetFrom && picture->alpha() == 1) {
        refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
        paging::animateAllowingTouches([picture] { picture->setAlpha(0); });
    }
}

void QOVARefreshHeaderView::setFrame(const ui::Rect& frame)
{
    View::setFrame(frame);
    if (!refreshPromptLabel)
        return; // still being made
    const double w = width(), h = height();
    refreshPromptLabel->setFrame({{w / 2 - 40, h - 27}, {80, 12}});
    aivInR->setFrame({{w / 2 + 40, h - 31}, {20, 20}});
    // After a resize the picture keeps its aspect: it is placed again from the image shown now.
    const ui::Image& picture = loadingMMView->image();
    if (!picture.isNull() && picture.size().width > 0)
        placePicture(picture.size().width, picture.size().height);
}

QOVALoadMoreCell::QOVALoadMoreCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    const double w = device::info().screenWidth;
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    aivInM = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    // The 20-wide spinner sits just left of the 160-wide centred prompt, which starts at w/2 - 80.
    aivInM->setFrame({{w / 2 - 110, 0}, {20, 20}});
    contentView()->addSubview(aivInM);
    morePromptLabel = std::make_shared<ui::Label>(ui::Rect{{w / 2 - 80, 0}, {160, 20}});
    morePromptLabel->setText(QStringLiteral("加载更多"));
    morePromptLabel->setFont(ui::Font::systemFont(12));
    morePromptLabel->setTextColor(ui::Color::darkGray());
    morePromptLabel->setTextAlignment(ui::TextAlignment::Center);
    morePromptLabel->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(morePromptLabel);
}
