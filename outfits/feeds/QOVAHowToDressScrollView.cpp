/*
 * Builds a horizontal picker that sizes and fades each picture by its distance from the visible
 * centre, together with a table row that shows one tag record as a card. The picker's constructor
 * lays out one image view per entry of items(), kPitch apart, and makes a Listener its own scroll
 * delegate. Each call to the overridden setContentOffset rescales every picture. When a scroll
 * comes to rest, snap() animates to the nearest index; a tap takes the same path through
 * tagSelected. Either way, typeSelected reports the item's type, not its index, to the weak
 * thisDelegate. The cell builds its subviews once, and layoutWithData refills them for each
 * record, including a null one.
 */
#include "outfits/feeds/QOVAHowToDressScrollView.h"

#include "core/CommonUtils.h"
#include "core/QOVATagData.h"
#include "ui/QOVAImageView.h"

#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <algorithm>
#include <cmath>

namespace howtodresspicker {

// Half a pitch: an offset more than this past an item's centre belongs to a later item.
constexpr double kSnapHalf = QOVAHowToDressScrollView::kPitch / 2; // 35
// Alpha falls linearly from 1 at the centre to 0 at this distance.
constexpr double kFadeDistance = 260;

// Read from the device on each call, not from the view; rescalePictures and the cell both measure
// against it.
double screenWidth() { return device::info().screenWidth; }

} // namespace howtodresspicker

using howtodresspicker::kFadeDistance;
using howtodresspicker::kSnapHalf;

// The picker is its own scroll delegate through this listener.
class QOVAHowToDressScrollView::Listener : public ui::ScrollViewDelegate {
public:
    explicit Listener(QOVAHowToDressScrollView& picker) : picker_(picker) {}
    // Only the two end-of-scroll callbacks are claimed; the scroll view routes no other delegate
    // operation here.
    bool implements(Op op) const override { return op == Op::DidEndDragging || op == Op::DidEndDecelerating; }
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override
    {
        // A release with momentum snaps later, in scrollViewDidEndDecelerating; snapping here as
        // well would interrupt the deceleration.
        if (!willDecelerate)
            picker_.snap();
    }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { picker_.snap(); }

private:
    // The picker owns this listener through listener_, so the reference is used only while the
    // picker exists.
    QOVAHowToDressScrollView& picker_;
};

const QList<QOVAHowToDressScrollView::Item>& QOVAHowToDressScrollView::items()
{
    // Built on first call and shared by every picker; types run 1 to 8 in display order, and index
    // i holds type i + 1.
    static const QList<Item> list{
        {QStringLiteral("suitCombi@2x.png"), QStringLiteral("搭配组合"), 1},
        {QStringLiteral("fatter@2x.png"), QStringLiteral("胖人"), 2},
        {QStringLiteral("legger@2x.png"), QStringLiteral("腿粗"), 3},
        {QStringLiteral("shoter@2x.png"), QStringLiteral("矮个子"), 4},
        {QStringLiteral("blacker@2x.png"), QStringLiteral("皮肤黑"), 5},
        {QStringLiteral("bigPP@2x.png"), QStringLiteral("PP大"), 6},
        {QStringLiteral("smallPaunch@2x.png"), QStringLiteral("小肚腩"), 7},
        {QStringLiteral("hander@2x.png"), QStringLiteral("手臂粗"), 8},
    };
    return list;
}

QOVAHowToDressScrollView::QOVAHowToDressScrollView(const ui::Rect& frame)
    : ui::ScrollView(frame)
{
    setBackgroundColor(ui::Color::clear());
    setShowsHorizontalScrollIndicator(false);
    setDecelerationRate(0.7);
    setBounces(false);
    // Kept in listener_ so the delegate lives as long as the picker.
    listener_ = std::make_shared<Listener>(*this);
    setDelegate(listener_);
    // Must follow construction of the frame, because layoutPics reads width() and height().
    layoutPics(items());
}

QOVAHowToDressScrollView::~QOVAHowToDressScrollView() = default;

void QOVAHowToDressScrollView::layoutPics(const QList<Item>& list)
{
    const double W = width();
    const int n = int(list.size());
    // Reduces to 70 * (n - 1) + W, so the largest offset is kPitch * (n - 1): with 8 items that is
    // 490, which puts the last picture, centred at W/2 + 490, in the middle.
    setContentSize({(n + 1) * 25.0 + n * 45.0 + W - 95, height()});
    for (int i = 0; i < n; ++i) {
        auto picture = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {kPictureSize, kPictureSize}});
        // Every picture starts at rest scale; after the loop only the first is set to full size,
        // which matches offset 0.
        picture->setTransform(ui::Transform::scale(kRestScale, kRestScale));
        picture->setBackgroundColor(ui::Color::clear());
        // The tag is the 0-based index, not the item's type.
        picture->setTag(i);
        picture->setUserInteractionEnabled(true);
        // Picture i sits at the view's centre exactly when the offset is 70 * i.
        picture->setCenter({W / 2 + kPitch * i, height() / 2});
        picture->setImage(ui::Image::named(list.at(i).image));
        // The index is captured by value and the picker is found through the tapped view's
        // superview. A detached view, or a parent that is not a picker, makes the tap do nothing.
        picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([i](ui::GestureRecognizer& tap) {
            auto view = tap.view();
            if (auto picker = view ? std::dynamic_pointer_cast<QOVAHowToDressScrollView>(view->superview()) : nullptr)
                picker->tagSelected(i);
        }));
        addSubview(picture);
        // itemArray and picsArray share indices; snap and typeSelected rely on this.
        itemArray.append(picture);
    }
    picsArray = list;
    if (!itemArray.isEmpty())
        itemArray.first()->setTransform(ui::Transform::identity());
}

int QOVAHowToDressScrollView::snapIndexForOffset(double offsetX)
{
    // Offsets up to half a pitch, negative ones included, stay on item 0.
    if (offsetX <= kSnapHalf)
        return 0;
    // Offset 100 gives floor(65 / 70) + 1 = 1, and offset 106 gives floor(71 / 70) + 1 = 2. The
    // result has no upper bound, so snap clamps it.
    return int(std::floor((offsetX - kSnapHalf) / kPitch)) + 1;
}

double QOVAHowToDressScrollView::scaleForDistance(double distance)
{
    const double ratio = distance / kSnapHalf;
    // Scale falls linearly from 1 at the centre to kRestScale at half a pitch and stays there;
    // distance 17.5 gives 1 - 0.25 * 0.5 = 0.875.
    return ratio <= 1 ? 1 - (1 - kRestScale) * ratio : kRestScale;
}

double QOVAHowToDressScrollView::alphaForDistance(double distance)
{
    // A picture one pitch away (70) gets 1 - 70 / 260, about 0.73.
    return 1 - distance / kFadeDistance;
}

void QOVAHowToDressScrollView::setContentOffset(ui::Point offset)
{
    // The base setter runs first so that rescalePictures reads the new contentOffset().
    ui::ScrollView::setContentOffset(offset);
    rescalePictures();
}

void QOVAHowToDressScrollView::rescalePictures()
{
    const double x = contentOffset().x;
    for (const auto& picture : itemArray) {
        // The visible centre in content coordinates is half the screen width plus the offset.
        // layoutPics places pictures by width(), so the two agree only when the picker is as wide
        // as the screen.
        const double d = std::abs(picture->center().x - howtodresspicker::screenWidth() / 2 - x);
        const double s = scaleForDistance(d);
        picture->setTransform(ui::Transform::scale(s, s));
        picture->setAlpha(alphaForDistance(d));
    }
}

void QOVAHowToDressScrollView::snap()
{
    if (itemArray.isEmpty())
        return;
    // The clamp keeps the index among the existing pictures: with 8 pictures, an offset of 600
    // gives 8, which is clamped to 7.
    const int index = std::clamp(snapIndexForOffset(contentOffset().x), 0, int(itemArray.size()) - 1);
    ui::animate(0.5, [this, index] { setContentOffset({kPitch * index, 0}); });
    // Reported at once, not when the animation ends, and on every rest even if the index did not
    // change.
    typeSelected(index);
}

void QOVAHowToDressScrollView::tagSelected(int index)
{
    // Out-of-range taps are ignored; the 0.3 s animation is shorter than the snap's 0.5 s.
    if (index < 0 || index >= itemArray.size())
        return;
    ui::animate(0.3, [this, index] { setContentOffset({kPitch * index, 0}); });
    typeSelected(index);
}

void QOVAHowToDressScrollView::typeSelected(int index)
{
    // Checked against picsArray on its own, because snap and tagSelected check only itemArray.
    if (index < 0 || index >= picsArray.size())
        return;
    // Nothing is reported if no delegate was set or it has gone.
    if (auto delegate = thisDelegate.lock())
        delegate->typeSelected(picsArray.at(index).type);
}

// Row ---------------------------------------------------------------------------

QOVAHowToDressCell::QOVAHowToDressCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    // Subviews are built once here; a reused cell only gets new contents through layoutWithData.
    views();
}

void QOVAHowToDressCell::views()
{
    const double W = howtodresspicker::screenWidth();
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    // The card is inset 10 from each screen edge. Its shadow path is set from the bounds at build
    // time, so it does not follow later size changes.
    majorBgView = std::make_shared<ui::View>(ui::Rect{{10, 0}, {W - 20, kCardHeight}});
    majorBgView->setBackgroundColor(ui::Color::white());
    majorBgView->layer().setShadowPath(majorBgView->bounds());
    majorBgView->layer().setShadowOffset({0, 0});
    majorBgView->layer().setShadowRadius(1);
    majorBgView->layer().setShadowOpacity(0.3);
    contentView()->addSubview(majorBgView);

    showImageView = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {kPictureSize, kPictureSize}});
    showImageView->setBackgroundColor(ui::Color::white());
    showImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    showImageView->setClipsToBounds(true);
    majorBgView->addSubview(showImageView);

    showTitleLabel = std::make_shared<ui::Label>(ui::Rect{{showImageView->right(), 33}, {W - 140, 14}});
    showTitleLabel->setTextAlignment(ui::TextAlignment::Center);
    showTitleLabel->setFont(ui::Font::systemFont(14));
    showTitleLabel->setTextColor(ui::Color::rgb255(102, 102, 102));
    showTitleLabel->setBackgroundColor(ui::Color::clear());
    majorBgView->addSubview(showTitleLabel);

    // The label has no frame until layoutWithData measures the text.
    showContentLabel = std::make_shared<ui::Label>();
    showContentLabel->setNumberOfLines(0);
    showContentLabel->setFont(ui::Font::systemFont(10));
    showContentLabel->setTextColor(ui::Color::rgb255(153, 153, 153));
    showContentLabel->setBackgroundColor(ui::Color::clear());
    majorBgView->addSubview(showContentLabel);

    indicatorView = std::make_shared<ui::View>(ui::Rect{{majorBgView->width() - 10, 0}, {10, majorBgView->height()}});
    indicatorView->setBackgroundColor(ui::Color::clear());
    majorBgView->addSubview(indicatorView);
}

QString QOVAHowToDressCell::titleForTags(const QStringList& tags)
{
    QString title;
    for (int i = 0; i < tags.size(); ++i)
        title += i == 0 ? tags.at(i) : QStringLiteral(" + %1").arg(tags.at(i));
    return title;
}

void QOVAHowToDressCell::layoutWithData(const std::shared_ptr<QOVACategoryTagData>& data, const ui::Color& color)
{
    // A null record empties the image, title and advice text; only the strip colour is still set.
    const QString image = data ? data->image : QString();
    showImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(image));
    showTitleLabel->setText(data ? titleForTags(data->tagArray) : QString());
    const QString advice = data ? data->content : QString();
    // The text width is the card width minus the picture minus 20: on a 375-wide screen, 355 - 115
    // - 20 = 220.
    const double width = majorBgView->width() - showImageView->width() - 20;
    // The measured height is limited to 50, and the label frame takes that size, so longer advice
    // is cut off.
    const ui::Size measured = ui::measureText(advice, showContentLabel->font(), ui::Size{width, 50}, ui::LineBreakMode::WordWrap);
    showContentLabel->setFrame({{showImageView->right() + 10, showTitleLabel->bottom() + 10}, measured});
    showContentLabel->setText(advice);
    indicatorView->setBackgroundColor(color);
}
