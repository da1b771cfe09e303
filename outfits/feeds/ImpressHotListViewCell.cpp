/*
 * Builds and fills a collection cell that shows an outfit picture one grid column wide, with a
 * goods count, a like count with its toggle, and an optional owner row below the picture. The
 * constructor computes the column width once. build() then creates every subview with a zero top,
 * and layoutCellWithSuitData moves them below the picture height or hides them for link tiles.
 * Picture, goods and like taps go to OutfitCellActions with the cell itself. A double tap on the
 * picture toggles the like instead of selecting the outfit. Picture loads call back through a weak
 * reference, so a cell freed before its image arrives is skipped.
 */
#include "outfits/feeds/ImpressHotListViewCell.h"

#include "outfits/feeds/OutfitCellActions.h"
#include "outfits/feeds/OutfitCellParts.h"
#include "outfits/feeds/SuitLikeToggle.h"

#include "core/CommonUtils.h"
#include "core/QOVASuitData.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"

#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

namespace hotcell {

// Grey shared by the goods count label and the like look below.
const ui::Color kGreyText = ui::Color::rgb255(153, 153, 153);
// Icons and colours handed to outfitcell::showLikeCount each time the like state is redrawn.
const outfitcell::LikeLook kLikeLook{QStringLiteral("suitLike@2x.png"), QStringLiteral("dislikeIcon@2x.png"),
                                     ui::Color::rgb255(245, 105, 108), kGreyText};

} // namespace hotcell

double ImpressHotListViewCell::columnWidthForScreen()
{
    const int n = CommonUtils::isDeviceIPad() ? 3 : 2;
    // Gutters of 13 points sit at both edges and between columns. A 375-point phone gives (375 −
    // 39) / 2 = 168; a 1024-point tablet gives (1024 − 52) / 3 = 243.
    return (device::info().screenWidth - 13.0 * (n + 1)) / n;
}

ImpressHotListViewCell::ImpressHotListViewCell()
    : ImpressHotListViewCell(ui::Rect{})
{
}

// columnWidth is set in the initializer list before build() runs, because build() places the
// right-aligned like views from it.
ImpressHotListViewCell::ImpressHotListViewCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame)
    , columnWidth(columnWidthForScreen())
{
    build();
}

ImpressHotListViewCell::~ImpressHotListViewCell() = default;

void ImpressHotListViewCell::build()
{
    // All tops here are provisional; layoutCellWithSuitData sets them once the picture height for
    // the suit is known.
    const double w = columnWidth;
    setBackgroundColor(ui::Color::white());
    auto& content = *contentView();

    // Height stays 0 until layoutCellWithSuitData gives it the picture height.
    impressImageView = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, 0}});
    impressImageView->setBackgroundColor(ui::Color::white());
    impressImageView->setUserInteractionEnabled(true);
    content.addSubview(impressImageView);

    // The badge sits inside the picture and stays hidden until showBadgeIcon runs after an image
    // load.
    platformServiceIcon = std::make_shared<ui::ImageView>(ui::Rect{{5, 0}, {20, 0}});
    platformServiceIcon->setHidden(true);
    impressImageView->addSubview(platformServiceIcon);

    goodsIcon = std::make_shared<ui::ImageView>(ui::Rect{{20, 0}, {10, 11}});
    goodsIcon->setImage(ui::Image::named(QStringLiteral("goodsIcon@2x.png")));
    content.addSubview(goodsIcon);

    goodsLabel = outfitcell::stripLabel({{35, 0}, {35, 11}}, 8, hotcell::kGreyText);
    content.addSubview(goodsLabel);

    // A transparent 65×30 hit area whose top is set to the picture bottom, so it covers the goods
    // icon and count.
    goodsButton = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {65, 30}});
    goodsButton->setBackgroundImage(ui::Image::fromColor(ui::Color::clear(), {65, 30}), ui::ControlStates::Normal);
    content.addSubview(goodsButton);

    // Offsets count back from the column's right edge. With w = 168 the icon sits at 118, the
    // label at 135 and the 33-point button at 108, which covers the icon.
    collectionIcon = std::make_shared<ui::ImageView>(ui::Rect{{w - 50, 0}, {13, 11}});
    content.addSubview(collectionIcon);

    collectionLabel = std::make_shared<ui::Label>(ui::Rect{{w - 33, 0}, {35, 11}});
    collectionLabel->setFont(ui::Font::systemFont(8));
    collectionLabel->setTextAlignment(ui::TextAlignment::Left);
    collectionLabel->setBackgroundColor(ui::Color::clear());
    content.addSubview(collectionLabel);

    collectButton = std::make_shared<ui::Button>(ui::Rect{{w - 60, 0}, {33, 33}});
    collectButton->setBackgroundColor(ui::Color::clear());
    content.addSubview(collectButton);

    userAvaterContainView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 30}});
    userAvaterContainView->setBackgroundColor(ui::Color::rgb255(241, 241, 241));
    content.addSubview(userAvaterContainView);
    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 3}, {24, 24}});
    userAvaterContainView->addSubview(avatarView);
    // The avatar's right edge is 34, so the name starts at 44 and is w − 46 wide, leaving a
    // 12-point right margin.
    nameLabel = outfitcell::stripLabel({{avatarView->right() + 10, 8}, {w - 12 - avatarView->right(), 14}}, 10,
                                       ui::Color::rgb255(102, 102, 102));
    nameLabel->setNumberOfLines(1);
    nameLabel->setLineBreakMode(ui::LineBreakMode::Clip);
    userAvaterContainView->addSubview(nameLabel);

    SeparateLine = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 1}});
    SeparateLine->setBackgroundColor(ui::Color::rgb255(235, 235, 235));
    content.addSubview(SeparateLine);

    // The views carrying these actions live inside the cell, so the cell
    // outlives every call.
    singleTap_ = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { tapInSuitImage(); });
    doubleTap_ = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { doubleTapTheImageView(); });
    doubleTap_->numberOfTapsRequired = 2;
    // The single tap waits until the double tap fails, so a double tap only toggles the like and
    // does not also select the outfit.
    singleTap_->requireToFail(doubleTap_);
    impressImageView->addGestureRecognizer(singleTap_);
    impressImageView->addGestureRecognizer(doubleTap_);
    goodsButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { tapTheGoodsButton(); });
    collectButton->addAction(ui::ControlEvent::TouchUpInside,
                             [this](ui::Control& c) { collectPressed(static_cast<ui::Button&>(c)); });
}

void ImpressHotListViewCell::setDelegate(std::weak_ptr<QOVASelectSuitDelegate> delegate)
{
    delegate_ = std::move(delegate);
}

double ImpressHotListViewCell::heightForCellWithSuitData(const std::shared_ptr<QOVASuitData>& suit, bool avatarShow,
                                                         double columnWidth)
{
    // The same rule as the shared outfit cell, at the exact column width.
    return ImpressCollectionCell::heightForCellWithSuitData(suit, avatarShow, columnWidth);
}

double ImpressHotListViewCell::rowHeightForObject(const base::ObjectPtr& object, double columnWidth)
{
    // The owner row is never counted here; objects that are not suit data arrive as a null
    // pointer.
    return heightForCellWithSuitData(std::dynamic_pointer_cast<QOVASuitData>(object), false, columnWidth);
}

void ImpressHotListViewCell::layoutCellWithSuitData(const std::shared_ptr<QOVASuitData>& suit, bool avatarShow)
{
    // Stored even when null, so later badge and like redraws see the current suit and skip
    // drawing.
    suitData = suit;
    if (!suit)
        return;
    const double w = columnWidth;
    const double p = outfitcell::pictureHeight(*suit, w);
    impressImageView->setFrame({{0, 0}, {w, p}});

    const bool linkItem = suit->isLinkTile();
    // Link tiles hide every footer view; the owner row is handled apart because otherwise
    // avatarShow decides it.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             goodsIcon, goodsButton, collectionIcon, goodsLabel, collectionLabel, SeparateLine, collectButton})
        view->setHidden(linkItem);
    if (linkItem) {
        userAvaterContainView->setHidden(true);
    } else {
        // With a 200-point picture, the icons and labels sit at 207, the goods button at 200 and
        // the like button at 196, 11 points above its icon.
        goodsLabel->setTop(p + 7);
        goodsIcon->setTop(p + 7);
        goodsButton->setTop(p);
        goodsLabel->setText(QString::number(suit->goodsCount));
        collectionLabel->setTop(p + 7);
        collectionIcon->setTop(p + 7);
        collectButton->setTop(collectionIcon->top() - 11);
        // The button stays disabled while suitlike::isRunning reports a toggle in progress for
        // this suit.
        collectButton->setEnabled(!suitlike::isRunning(*suit));
        showCollectState();

        // The owner row needs both the caller's flag and an owner. The separator takes the same
        // top and shows only when avatarShow is false.
        const bool ownerRow = avatarShow && !ImpressCollectionCell::isOwnerless(suit->userId);
        userAvaterContainView->setHidden(!ownerRow);
        if (ownerRow) {
            userAvaterContainView->setTop(p + 28);
            outfitcell::showOwner(*avatarView, *nameLabel, *suit);
            avatarView->setIsBrandAuth(suit->brandAuth);
        }
        SeparateLine->setHidden(avatarShow);
        SeparateLine->setTop(p + 28);
    }

    // Hidden before each load so a reused cell does not keep the previous suit's badge until the
    // new image's callback runs.
    platformServiceIcon->setHidden(true);
    // shared_from_this requires the cell to be owned by a shared_ptr; the weak copy lets the load
    // finish harmlessly after the cell is gone.
    std::weak_ptr<ImpressHotListViewCell> weak = std::static_pointer_cast<ImpressHotListViewCell>(shared_from_this());
    impressImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(suit->picUrl, ImpressCollectionCell::kThumbnailWidth),
                                         [weak](const QOVAImageView::Result&) {
                                             if (auto self = weak.lock())
                                                 self->showBadgeIcon();
                                         });
}

void ImpressHotListViewCell::showBadgeIcon()
{
    // Runs from the image callback; by then suitData may have been replaced by a later layout.
    if (suitData)
        outfitcell::showBadge(*platformServiceIcon, *suitData);
}

void ImpressHotListViewCell::showCollectState()
{
    if (suitData)
        outfitcell::showLikeCount(*collectionIcon, *collectionLabel, *suitData, hotcell::kLikeLook);
}

void ImpressHotListViewCell::tapInSuitImage()
{
    OutfitCellActions::selectSuit(*this);
}

void ImpressHotListViewCell::doubleTapTheImageView()
{
    // A double tap takes the same path as the like button, passing collectButton as the sender.
    collectPressed(*collectButton);
}

void ImpressHotListViewCell::tapTheGoodsButton()
{
    OutfitCellActions::openGoods(*this);
}

void ImpressHotListViewCell::collectPressed(ui::Button& sender)
{
    OutfitCellActions::toggleLike(*this, sender);
}
