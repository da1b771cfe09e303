// The outfit row of a theme and its publisher strip.

#include "content/themes/SuitCell.h"
#include "content/themes/ThemeMetrics.h"

#include "outfits/detail/BuySuitView.h"
#include "outfits/feeds/SuitLikeRow.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAGoodsButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/ScreenDirectory.h"

#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

namespace {


// The same dotted picture serves as the row's top separator and as the coupon strip's closing
// line.
ui::Image dottedLinePicture() { return ui::Image::named(QStringLiteral("greenDottedLine@2x.png")); }

} // namespace

// The publisher strip.

MediaUserView::MediaUserView(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::white());
    // The 40-wide avatar starts at x 13, and the name label starts at 58, just to its right. The
    // follow button gets its place per user in layoutViewWithFansData.
    avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{13, 5}, {40, 40}});
    addSubview(avatar);
    nameLabel = std::make_shared<ui::Label>(ui::Rect{{58, 10}, {170, 30}});
    nameLabel->setFont(ui::Font::systemFont(14));
    nameLabel->setTextColor(ui::Color::black());
    nameLabel->setTextAlignment(ui::TextAlignment::Left);
    addSubview(nameLabel);
    followButton = std::make_shared<QOVAFollowButton>();
    addSubview(followButton);
}

bool MediaUserView::shows(const std::shared_ptr<QOVAFansData>& user)
{
    // The strip is hidden for a null user, for an id that themes::isReservedUser rejects, or for
    // an empty nickname.
    return user && !themes::isReservedUser(user->userId) && !user->userNickname.isEmpty();
}

double MediaUserView::heightWithFansData(const std::shared_ptr<QOVAFansData>& user)
{
    // Height and layout both use shows, so the computed row height matches the strip's real
    // height.
    return shows(user) ? 50 : 0;
}

void MediaUserView::layoutViewWithFansData(const std::shared_ptr<QOVAFansData>& user)
{
    // A hidden strip also takes height 0; setCellWithSuitData then starts the coupons at y 2.
    if (!shows(user)) {
        setHidden(true);
        setHeight(0);
        return;
    }
    setHidden(false);
    setHeight(50);
    avatar->uid = user->userId;
    avatar->userType = user->userType;
    avatar->setThumnailImageWithUrl(user->userHeadPicUrl);
    nameLabel->setText(user->userNickname);
    // The follow button sits 85 left of the screen's right edge, for example at x 290 on a
    // 375-wide screen.
    followButton->layoutWithFansData(user, false, ui::Point{themes::screenWidth() - 85, 12});
}

// The row.

QString SuitCell::indexText(int index)
{
    // The zero-based index becomes one-based: index 0 gives "No.1", index 9 gives "No.10".
    return QStringLiteral("No.%1").arg(index + 1);
}

QString SuitCell::numberedText(const QString& content, int index)
{
    // From index 9 the label has two or more digits, so the text makes room with 13 blanks instead
    // of 10.
    return QString(index < 9 ? 10 : 13, QLatin1Char(' ')) + content;
}

// The count is 0 whenever the folder's coupon list view is not filled, so the row height and the
// layout agree on the coupons.
qsizetype SuitCell::shownCoupons(const QOVAMediaSuitData& suit)
{
    // Without the promotions strip the row lays out as without coupons.
    return screens::directory().promotions.couponGetListView.isFilled() ? suit.mediaCouponsArray.size() : 0;
}

double SuitCell::pictureHeight(const QOVAMediaSuitData& suit)
{
    // The photo keeps its aspect at the row's width. On a 375 screen the width is 355, so a 600 by
    // 800 picture is 355 × 800 / 600 ≈ 473.3 high.
    const double width = themes::screenWidth() - 20;
    // The record answers 6 by 7 for a missing size.
    if (suit.picWidth() == 6.0f || suit.picHeight() == 7.0f)
        return width;
    return width * suit.picHeight() / suit.picWidth();
}

bool SuitCell::showsBuyBar(const QOVAMediaSuitData& suit)
{
    // The bar needs a package discount with a non-empty title and at least two goods.
    return suit.packageDiscountData && !suit.packageDiscountData->discountTitle.isEmpty()
        && suit.goodsArray.size() > 1;
}

double SuitCell::heightForCellWithData(const std::shared_ptr<QOVAMediaSuitData>& suit, int index)
{
    if (!suit)
        return 0;
    // The height is the sum of the parts: publisher strip, description, coupons, numbered text,
    // photo, goods list, buy bar, plus 35. Two coupons add 70 × 2 + 20 = 160, two goods add 55 × 2
    // + 45 = 155, and the bar adds 75.
    const double width = themes::screenWidth() - 20;
    const double u = MediaUserView::heightWithFansData(suit->publishUser);
    const double d = themes::textHeight(suit->mediaDescription, 12, width);
    const qsizetype coupons = shownCoupons(*suit);
    const double k = coupons > 0 ? 70.0 * coupons + 20 : 0;
    const double t = themes::textHeight(numberedText(suit->content, index), 12, width);
    const double p = pictureHeight(*suit);
    const qsizetype goods = suit->goodsArray.size();
    const double g = goods > 0 ? 55.0 * goods + 45 : 0;
    const double b = showsBuyBar(*suit) ? 75 : 0;
    return u + d + k + t + p + g + b + 35;
}

SuitCell::SuitCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setBackgroundColor(ui::Color::clear());
    // The row takes no selection highlight.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double w = themes::screenWidth();
    const auto& content = contentView();

    auto topLine = std::make_shared<ui::ImageView>(ui::Rect{{10, 0}, {w - 10, 1}});
    topLine->setImage(dottedLinePicture());
    content->addSubview(topLine);

    publishUserInfoView = std::make_shared<MediaUserView>(ui::Rect{{0, 2}, {w, 50}});
    content->addSubview(publishUserInfoView);

    // The coupon strip starts at zero height and clips its children, so nothing shows until
    // setCellWithSuitData sizes it.
    couponView = std::make_shared<ui::View>(ui::Rect{{0, 52}, {w, 0}});
    couponView->setClipsToBounds(true);
    content->addSubview(couponView);
    couponLabel = std::make_shared<ui::Label>(ui::Rect{{10, 8}, {w - 20, 0}});
    couponLabel->setFont(ui::Font::systemFont(12));
    couponLabel->setTextColor(ui::Color::white(0.4));
    couponLabel->setNumberOfLines(0);
    couponView->addSubview(couponLabel);
    dottedLine = std::make_shared<ui::ImageView>(ui::Rect{{10, 0}, {w - 10, 1}});
    dottedLine->setImage(dottedLinePicture());
    couponView->addSubview(dottedLine);

    indexLabel = std::make_shared<ui::Label>(ui::Rect{{10, 0}, {80, 15}});
    indexLabel->setFont(ui::Font::boldSystemFont(15));
    indexLabel->setAdjustsFontSizeToFitWidth(true);
    indexLabel->setTextColor(ui::Color::rgb255(150, 216, 8));
    content->addSubview(indexLabel);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{{10, 0}, {w - 20, 0}});
    titleLabel->setFont(ui::Font::systemFont(12));
    titleLabel->setTextColor(ui::Color::rgb255(102, 102, 102));
    titleLabel->setNumberOfLines(0);
    content->addSubview(titleLabel);

    containView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 0}});
    content->addSubview(containView);
    // The photo starts square and is resized for each row.
    contentImageView = std::make_shared<QOVAImageView>(ui::Rect{{10, 1}, {w - 20, w - 20}});
    contentImageView->setBackgroundColor(ui::Color::white());
    contentImageView->setClipsToBounds(true);
    contentImageView->setUserInteractionEnabled(true);
    containView->addSubview(contentImageView);

    // The like button sits on the photo near its right edge. Each row moves it to 58 above the
    // photo's bottom.
    collectButton = std::make_shared<ui::Button>(ui::Rect{{w - 70, 0}, {47, 47}});
    collectButton->setBackgroundImage(ui::Image::named(QStringLiteral("mediaSuitLikeButton@2x.png")), ui::ControlStates::Normal);
    contentImageView->addSubview(collectButton);
    likeSuitImageView = std::make_shared<ui::ImageView>(ui::Rect{{15, 8}, {18, 16}});
    collectButton->addSubview(likeSuitImageView);
    likeLabel = std::make_shared<ui::Label>(ui::Rect{{7, 23}, {35, 18}});
    likeLabel->setFont(ui::Font::systemFont(12));
    likeLabel->setTextColor(ui::Color::white());
    likeLabel->setTextAlignment(ui::TextAlignment::Center);
    collectButton->addSubview(likeLabel);
    collectButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { collectButtonPressed(); }, this);

    goodsTitleLabel = std::make_shared<ui::Label>(ui::Rect{{15, 0}, {100, 20}});
    goodsTitleLabel->setFont(ui::Font::systemFont(14));
    goodsTitleLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
    goodsTitleLabel->setText(QStringLiteral("单品购买链接"));
    content->addSubview(goodsTitleLabel);

    // The buy bar is made hidden and shows only where showsBuyBar agrees.
    buySuitView = std::make_shared<BuySuitView>(ui::Rect{{10, 0}, {w - 20, 65}});
    buySuitView->setHidden(true);
    content->addSubview(buySuitView);
}

void SuitCell::showLike(bool liked, int count)
{
    likeSuitImageView->setImage(
        ui::Image::named(liked ? QStringLiteral("taobaoLike.png") : QStringLiteral("newDisLikeImage.png")));
    likeLabel->setText(QString::number(count));
}

void SuitCell::setCellWithSuitData(const std::shared_ptr<QOVAMediaSuitData>& suit, int index)
{
    // The record is stored before the null check. A null suit therefore clears what the taps read,
    // while the views keep the previous row's content.
    cellSuitData = suit;
    if (!suit)
        return;
    const double w = themes::screenWidth();

    publishUserInfoView->layoutViewWithFansData(suit->publishUser);
    // Coupons start right below the publisher strip, or at 2 when the strip is hidden.
    const double couponTop = publishUserInfoView->isHidden() ? 2 : publishUserInfoView->bottom();

    // Coupons: their text, the strip and a closing dotted line.
    const double d = themes::textHeight(suit->mediaDescription, 12, w - 20);
    couponLabel->setFrame({{10, 8}, {w - 20, d}});
    couponLabel->setText(suit->mediaDescription);
    const qsizetype coupons = shownCoupons(*suit);
    // Without coupons the strip is the description plus 8. With two coupons it is d + 70 × 2 + 28
    // = d + 168.
    double couponHeight = d + 8;
    if (coupons > 0) {
        couponHeight = d + 70.0 * coupons + 28;
        // The folder may hand back the current list view or a new one. Only a different one
        // replaces the old subview, so one list view is kept and reused from row to row.
        auto made = screens::directory().promotions.couponGetListView(couponListView, w, suit->mediaCouponsArray);
        if (made && made != couponListView) {
            if (couponListView)
                couponListView->removeFromSuperview();
            couponListView = made;
            couponView->addSubview(made);
        }
    }
    if (couponListView) {
        // A row without coupons hides the list and gives it zero height, so a reused cell does not
        // show the previous row's coupons.
        couponListView->setHidden(coupons == 0);
        couponListView->setFrame({{0, couponLabel->bottom() + 8}, {w, 70.0 * coupons}});
    }
    couponView->setFrame({{0, couponTop}, {w, couponHeight}});
    dottedLine->setHidden(coupons == 0);
    // The closing line lies on the strip's last point.
    dottedLine->setTop(couponHeight - 1);

    // The number keeps within the blanks that start the text.
    const QString text = numberedText(suit->content, index);
    const ui::Font font = ui::Font::systemFont(12);
    // A bar is added after the leading blanks and its own width is taken off, leaving the blanks'
    // width. The label is 2 narrower than that, kept between 20 and 80.
    const double blanks = ui::measureText(text.left(index < 9 ? 10 : 13) + QLatin1Char('|'), font).width
        - ui::measureText(QStringLiteral("|"), font).width;
    indexLabel->setFrame({{10, couponView->bottom() + 4}, {std::min(80.0, std::max(20.0, blanks - 2)), 15}});
    indexLabel->setText(indexText(index));
    titleLabel->setFrame({{10, couponView->bottom() + 6}, {w - 20, themes::textHeight(text, 12, w - 20)}});
    titleLabel->setText(text);

    const double p = pictureHeight(*suit);
    // The container is 2 taller than the photo, which sits 1 below its top.
    containView->setFrame({{0, titleLabel->bottom() + 8}, {w, p + 2}});
    contentImageView->setFrame({{10, 1}, {w - 20, p}});
    contentImageView->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(suit->picUrl));
    collectButton->setFrame({{w - 70, p - 58}, {47, 47}});
    // While a like for this outfit is in flight the button takes no taps, so a reused row cannot
    // send a second one.
    collectButton->setUserInteractionEnabled(!suitlike::isRunning(*suit));
    showLike(suit->isCollected, suit->collectCount);

    const bool hasGoods = !suit->goodsArray.isEmpty();
    goodsTitleLabel->setHidden(!hasGoods);
    goodsTitleLabel->setFrame({{15, containView->bottom() + 15}, {100, hasGoods ? 20.0 : 0.0}});

    // Buttons from an earlier use of the cell are found by tags 1000 to 1005 and removed before
    // new ones are added.
    for (int tag = kGoodsButtonTag; tag < kGoodsButtonTag + kMaxGoodsButtons; ++tag)
        if (auto old = contentView()->viewWithTag(tag))
            old->removeFromSuperview();
    double bottom = goodsTitleLabel->bottom();
    // At most six buttons are made, 48 high and 55 apart. bottom stays at the goods title when
    // there are none.
    const int shown = int(std::min<qsizetype>(suit->goodsArray.size(), kMaxGoodsButtons));
    std::weak_ptr<SuitCell> weak = std::static_pointer_cast<SuitCell>(shared_from_this());
    for (int i = 0; i < shown; ++i) {
        auto button = std::make_shared<QOVAGoodsButton>(ui::Rect{{10, goodsTitleLabel->bottom() + 10 + 55.0 * i}, {w - 20, 48}});
        button->setButtonLayout(suit->goodsArray.at(i));
        button->setTag(kGoodsButtonTag + i);
        button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
            if (auto self = weak.lock())
                self->buyButtonPressed(static_cast<ui::Button&>(c));
        }, this);
        contentView()->addSubview(button);
        bottom = button->bottom();
    }

    const bool bar = showsBuyBar(*suit);
    buySuitView->setHidden(!bar);
    if (bar) {
        // The bar goes 10 below the last goods button, or 10 below the goods title when there are
        // no goods.
        buySuitView->setTop(bottom + 10);
        buySuitView->layoutViewWithSuitData(suit);
    }
}

void SuitCell::buyButtonPressed(ui::Button& button)
{
    if (!cellSuitData)
        return;
    // The tag gives back the goods index, so tag 1002 means goods 2. An index outside the current
    // goods list is ignored.
    const int i = button.tag() - kGoodsButtonTag;
    if (i < 0 || i >= cellSuitData->goodsArray.size())
        return;
    // Only a delegate that answers BuyButtonPressed is told.
    if (auto d = ui::answering(delegate, SuitCellDelegate::Op::BuyButtonPressed))
        d->buyButtonPressed(cellSuitData->goodsArray.at(i));
}

void SuitCell::collectButtonPressed()
{
    // Without a record the tap does nothing.
    if (!cellSuitData)
        return;
    // A refusal has already put the record back; the row shows it again.
    suitlike::toggleInRow(std::static_pointer_cast<SuitCell>(shared_from_this()), &SuitCell::cellSuitData,
                          &SuitCell::collectButton, &SuitCell::showLike);
}
