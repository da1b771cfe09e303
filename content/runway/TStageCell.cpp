// The runway outfit row: pair and single layouts, picture taps and the like
// badges.

#include "content/runway/TStageCell.h"

#include "outfits/feeds/SuitLikeToggle.h"
#include "ui/QOVAImageView.h"

#include "core/CommonUtils.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/delegate.h"
#include "platform/views/gesture.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/responder.h"

namespace {

const ui::Color kPictureBorder = ui::Color::rgb255(148, 148, 148);

// Picture taps leave the badges (buttons and labels) alone.
class PictureTapFilter : public ui::GestureRecognizerDelegate {
public:
    bool implements(Op op) const override { return op == Op::ShouldReceiveTouch; }
    bool shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override
    {
        // The walk goes from the touched view upward: a button or label at or above it rejects the
        // touch, and the walk stops at the first QOVAImageView, so views above the picture are not
        // checked.
        for (auto view = touch.view(); view; view = view->superview()) {
            if (dynamic_cast<ui::Button*>(view.get()) || dynamic_cast<ui::Label*>(view.get()))
                return false;
            if (dynamic_cast<QOVAImageView*>(view.get()))
                break;
        }
        return true;
    }
};

std::shared_ptr<PictureTapFilter> pictureTapFilter()
{
    // One filter, made on the first call, is shared by every cell's picture recognizers.
    static const auto filter = std::make_shared<PictureTapFilter>();
    return filter;
}

ui::Image heartFor(bool liked)
{
    return ui::Image::named(liked ? QStringLiteral("suitLike.png") : QStringLiteral("suitDislike.png"));
}

} // namespace

TStageCell::TStageCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Builds one picture with its like badge; the frames are set later by setSuitArray or
    // setSuitData.
    auto picture = [&](bool right) {
        auto view = std::make_shared<QOVAImageView>();
        view->setContentMode(ui::ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        view->setBackgroundColor(ui::Color::white());
        view->layer().setBorderWidth(0.5);
        view->layer().setBorderColor(kPictureBorder);
        view->setUserInteractionEnabled(true);
        contentView()->addSubview(view);

        auto button = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {50, 25}});
        auto heart = std::make_shared<ui::ImageView>(ui::Rect{{12, 9}, {14, 12}});
        // Making the heart and the count non-interactive lets a touch on them count as a press of
        // the badge button.
        heart->setUserInteractionEnabled(false);
        button->addSubview(heart);
        auto count = std::make_shared<ui::Label>(ui::Rect{{26, 5}, {25, 18}});
        count->setFont(ui::Font::boldSystemFont(12));
        count->setTextColor(ui::Color::white());
        count->setTextAlignment(ui::TextAlignment::Center);
        count->setAdjustsFontSizeToFitWidth(true);
        count->setUserInteractionEnabled(false);
        button->addSubview(count);
        view->addSubview(button);
        if (right) {
            rightImageView = view;
            rCollectButton = button;
            rLikeSuitImageView = heart;
            rLikeLabel = count;
        } else {
            leftImageView = view;
            collectButton = button;
            likeSuitImageView = heart;
            likeLabel = count;
        }
    };
    picture(false);
    picture(true);
}

TStageCell::~TStageCell() = default;

// The recognizers need the cell's shared pointer, which the constructor cannot use yet; wired_
// keeps a reused cell from getting a second set.
void TStageCell::wireTouches()
{
    if (wired_)
        return;
    wired_ = true;
    std::weak_ptr<TStageCell> weak = std::static_pointer_cast<TStageCell>(shared_from_this());
    for (const bool right : {false, true}) {
        // The cell is held weakly, so the recognizer does not keep it alive.
        auto tap = std::make_shared<ui::TapGestureRecognizer>([weak, right](ui::GestureRecognizer&) {
            if (auto self = weak.lock())
                self->pictureTaped(right);
        });
        tap->setDelegate(pictureTapFilter());
        // With cancelsTouchesInView set to false, a recognized tap does not cancel the touch for
        // the views underneath.
        tap->setCancelsTouchesInView(false);
        (right ? rightImageView : leftImageView)->addGestureRecognizer(tap);
        (right ? rCollectButton : collectButton)->addAction(ui::ControlEvent::TouchUpInside, [weak, right](ui::Control&) {
            if (auto self = weak.lock())
                self->collectPressed(right);
        }, this);
    }
}

double TStageCell::heightForCellWithData(const TStageGridRow& row)
{
    // A pair uses the shared height plus 8 (4 above and 4 below).
    if (row.right)
        return row.rowHeight + 8;
    if (!row.left)
        return 0;
    const double w = device::info().screenWidth - 20;
    // A single picture fills W - 20 at its own aspect ratio: W = 320 and a 600 x 800 picture give
    // 800 / 600 * 300 + 8 = 408.
    return row.left->picHeight() / row.left->picWidth() * w + 8;
}

void TStageCell::setRow(const TStageGridRow& row)
{
    // A row with a right suit is laid out as a pair; otherwise it shows one picture.
    if (row.right)
        setSuitArray(row.left, row.right, row.rowHeight);
    else
        setSuitData(row.left);
}

void TStageCell::showLike(bool right, bool liked, int count)
{
    (right ? rLikeSuitImageView : likeSuitImageView)->setImage(heartFor(liked));
    (right ? rLikeLabel : likeLabel)->setText(QString::number(count));
}

void TStageCell::setSuitArray(const std::shared_ptr<QOVASuitData>& left, const std::shared_ptr<QOVASuitData>& right,
                              double h)
{
    // When either suit is null, the cell keeps its previous layout.
    if (!left || !right)
        return;
    wireTouches();
    // layout_ stamps this layout, so a load callback from an earlier layout can tell it is stale.
    ++layout_;
    leftSuit = left;
    rightSuit = right;
    // Both pictures share the height h and keep their aspect ratios: h = 200 and a 300 x 400
    // picture give a width of 150.
    const double lw = h * left->picWidth() / left->picHeight();
    const double rw = h * right->picWidth() / right->picHeight();
    leftImageView->setFrame({{10, 4}, {lw, h}});
    // The right picture starts 8 points after the left one.
    rightImageView->setFrame({{18 + lw, 4}, {rw, h}});
    rightImageView->setHidden(false);
    collectButton->setFrame({{0, h - 30}, {50, 25}});
    rCollectButton->setFrame({{0, h - 30}, {50, 25}});
    // While a like change is running for a suit, that suit's badge takes no presses.
    collectButton->setUserInteractionEnabled(!suitlike::isRunning(*left));
    rCollectButton->setUserInteractionEnabled(!suitlike::isRunning(*right));
    showLike(false, left->isCollected, left->collectCount);
    showLike(true, right->isCollected, right->collectCount);

    // Nothing the previous entry asked for lands here; the right picture is
    // asked for once the left one has ended.
    leftImageView->clearWebImage();
    rightImageView->clearWebImage();
    std::weak_ptr<TStageCell> weak = std::static_pointer_cast<TStageCell>(shared_from_this());
    const unsigned layout = layout_;
    const QString rightUrl = CommonUtils::thumbnailUrlString(right->picUrl, 300);
    leftImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(left->picUrl, 300),
                                      [weak, layout, rightUrl](const QOVAImageView::Result&) {
                                          auto self = weak.lock();
                                          // The right picture loads only if the cell still shows
                                          // the layout that asked for the left one.
                                          if (self && self->layout_ == layout)
                                              self->rightImageView->setWebImageWithURL(rightUrl);
                                      });
}

void TStageCell::setSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!suit)
        return;
    wireTouches();
    ++layout_;
    leftSuit = suit;
    rightSuit.reset();
    rightImageView->setHidden(true);
    const double w = device::info().screenWidth - 20;
    const double h = w * suit->picHeight() / suit->picWidth();
    leftImageView->setFrame({{10, 4}, {w, h}});
    // In the single layout, the badge sits at the picture's bottom-right corner.
    collectButton->setFrame({{w - 55, h - 30}, {56, 26}});
    collectButton->setUserInteractionEnabled(!suitlike::isRunning(*suit));
    showLike(false, suit->isCollected, suit->collectCount);
    leftImageView->clearWebImage();
    rightImageView->clearWebImage();
    // A single picture uses the big thumbnail instead of the 300-pixel one.
    leftImageView->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(suit->picUrl));
}

void TStageCell::pictureTaped(bool right)
{
    auto suit = right ? rightSuit : leftSuit;
    if (!suit)
        return;
    if (auto d = ui::answering(delegate, QOVAGridCellDelegate::Op::TouchInSuitPic))
        d->touchInSuitPic(suit);
}

void TStageCell::collectPressed(bool right)
{
    auto suit = right ? rightSuit : leftSuit;
    if (!suit)
        return;
    std::weak_ptr<TStageCell> weak = std::static_pointer_cast<TStageCell>(shared_from_this());
    std::weak_ptr<QOVAGridCellDelegate> owner = delegate;
    // tell reports the suit's current like state to the delegate that was in place at the tap.
    auto tell = [owner, suit] {
        if (auto d = ui::answering(owner, QOVAGridCellDelegate::Op::UpdateCollectSuit))
            d->updateCollectSuitWithSuitId(suit->suitId, suit->userId, suit->isCollected);
    };
    // The badge, heart and count of the row as laid out at the tap.
    auto shows = [suit, right](const std::shared_ptr<TStageCell>& self) {
        // Because cells are reused, the badge is updated only while the same suit object is still
        // shown on the same side.
        return self && (right ? self->rightSuit : self->leftSuit) == suit;
    };
    // This is the first callback given to suitlike::toggle: it tells the delegate, then disables
    // the badge, shows the new state and zooms the heart.
    auto changed = [weak, suit, right, tell, shows](bool liked) {
        tell();
        auto self = weak.lock();
        if (!shows(self))
            return;
        (right ? self->rCollectButton : self->collectButton)->setUserInteractionEnabled(false);
        self->showLike(right, liked, suit->collectCount);
        CommonUtils::imageViewZoom(right ? self->rLikeSuitImageView : self->likeSuitImageView, self->contentView(), 5);
    };
    // When the toggle finishes, the badge is enabled again and shows the suit's own isCollected
    // and collectCount, whether or not there was an error.
    suitlike::toggle(suit, changed, [weak, suit, right, tell, shows](const std::optional<net::Error>& error) {
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            tell(); // the state put back
        }
        auto self = weak.lock();
        if (!shows(self))
            return;
        (right ? self->rCollectButton : self->collectButton)->setUserInteractionEnabled(true);
        self->showLike(right, suit->isCollected, suit->collectCount);
    });
}
