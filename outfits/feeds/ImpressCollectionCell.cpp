/*
 * Shows one outfit as a waterfall tile: the constructor builds every element at the column width
 * with zero tops, and layoutCellWithSuitData moves the bar and owner row under the picture once
 * the picture's height for the outfit is known. The static height methods add the same parts
 * (picture, bar, optional owner row) so a list can size a row before a cell exists. Taps, the
 * goods button and the like toggle all hand the cell itself to OutfitCellActions, which reaches
 * the delegate and suitData through it. The picture loads asynchronously and the badge is drawn
 * only when it arrives.
 */
#include "outfits/feeds/ImpressCollectionCell.h"

#include "outfits/feeds/OutfitCellActions.h"
#include "outfits/feeds/OutfitCellParts.h"
#include "outfits/feeds/SuitLikeToggle.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "platform/views/gesture.h"

#include <algorithm>

namespace {

const ui::Color kGreyText = ui::Color::rgb255(153, 153, 153);
const outfitcell::LikeLook kLikeLook{QStringLiteral("suitLike@2x.png"), QStringLiteral("dislikeIcon@2x.png"),
                                     ui::Color::rgb255(245, 105, 108), kGreyText};

} // namespace

std::shared_ptr<ImpressCollectionCell> ImpressCollectionCell::initWithColumnWidth(int columnWidth)
{
    return std::make_shared<ImpressCollectionCell>(columnWidth);
}

ImpressCollectionCell::ImpressCollectionCell(int columnWidth)
    : WFCollectionViewCell(columnWidth)
{
    // Kept as double so the right-anchored frames below (w - 50, w - 33, w - 60) are computed
    // without integer arithmetic.
    const double w = columnWidth;
    setBackgroundColor(ui::Color::white());

    // Zero height here; showPicture sets the real frame for each outfit.
    impressImageView = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, 0}});
    impressImageView->setBackgroundColor(ui::Color::white());
    impressImageView->setUserInteractionEnabled(true);
    addSubview(impressImageView);

    platformServiceIcon = std::make_shared<ui::ImageView>(ui::Rect{{5, 0}, {20, 0}});
    platformServiceIcon->setHidden(true);
    impressImageView->addSubview(platformServiceIcon);

    goodsIcon = std::make_shared<ui::ImageView>(ui::Rect{{20, 0}, {10, 11}});
    goodsIcon->setImage(ui::Image::named(QStringLiteral("goodsIcon@2x.png")));
    addSubview(goodsIcon);

    goodsLabel = outfitcell::stripLabel({{35, 0}, {35, 11}}, 8, kGreyText);
    addSubview(goodsLabel);

    // Transparent hit area over the goods icon and label; its top is set per outfit to the
    // picture's bottom.
    goodsButton = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {65, 30}});
    goodsButton->setBackgroundImage(ui::Image::fromColor(ui::Color::clear(), {65, 30}), ui::ControlStates::Normal);
    addSubview(goodsButton);

    collectionIcon = std::make_shared<ui::ImageView>(ui::Rect{{w - 50, 0}, {13, 11}});
    addSubview(collectionIcon);

    collectionLabel = outfitcell::stripLabel({{w - 33, 0}, {35, 11}}, 8, kGreyText);
    addSubview(collectionLabel);

    // 33x33 tap target around the 13x11 like icon; layout places it 11 points above the icon's top
    // so the icon sits inside it.
    collectButton = std::make_shared<ui::Button>(ui::Rect{{w - 60, 0}, {33, 33}});
    collectButton->setBackgroundColor(ui::Color::clear());
    addSubview(collectButton);

    userAvaterContainView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 30}});
    userAvaterContainView->setBackgroundColor(ui::Color::rgb255(241, 241, 241));
    addSubview(userAvaterContainView);
    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 3}, {24, 24}});
    userAvaterContainView->addSubview(avatarView);
    // With the avatar at x 10 and 24 wide, the name starts at 44; its width w - 12 - 34 leaves it
    // ending 2 points short of the right edge (170 wide: 124, ending at 168).
    const double nameLeft = avatarView->right() + 10;
    nameLabel = outfitcell::stripLabel({{nameLeft, 8}, {w - 12 - avatarView->right(), 14}}, 10, ui::Color::rgb255(102, 102, 102));
    nameLabel->setNumberOfLines(1);
    nameLabel->setLineBreakMode(ui::LineBreakMode::Clip);
    userAvaterContainView->addSubview(nameLabel);

    SeparateLine = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 1}});
    SeparateLine->setBackgroundColor(ui::Color::rgb255(235, 235, 235));
    addSubview(SeparateLine);

    // The views carrying these actions live inside the cell, so the cell
    // outlives every call.
    singleTap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { tapInSuitImage(); });
    // The double tap toggles the like; a second tap recognizer on the same image view.
    doubleTap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { doubleTapTheImageView(); });
    doubleTap->numberOfTapsRequired = 2;
    // The single tap fires only after the double tap has failed, so a double tap never also opens
    // the detail.
    singleTap->requireToFail(doubleTap);
    impressImageView->addGestureRecognizer(singleTap);
    impressImageView->addGestureRecognizer(doubleTap);
    goodsButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { tapTheGoodsButton(); });
    // The action is only attached to collectButton, so the control is a ui::Button.
    collectButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control& c) {
        collectPressed(static_cast<ui::Button&>(c));
    });
}

ImpressCollectionCell::~ImpressCollectionCell() = default;

void ImpressCollectionCell::setDelegate(std::weak_ptr<QOVASelectSuitDelegate> delegate,
                                        std::weak_ptr<QOVARoundAvatarViewDelegate> avatarDelegate)
{
    delegate_ = std::move(delegate);
    // The avatar delegate is kept weak like the list delegate, so the cell does not keep the list
    // alive.
    if (avatarView)
        avatarView->delegate = std::move(avatarDelegate);
}

double ImpressCollectionCell::heightForCellWithSuitData(const QOVASuitData& suit, bool avatarShow, double columnWidth)
{
    double height = outfitcell::pictureHeight(suit, columnWidth);
    // Link tiles have no bar or owner row, so their height is the picture alone.
    if (suit.isLinkTile())
        return height;
    height += kBarHeight;
    // Same condition as the owner row in layoutCellWithSuitData; a 300 picture gives 329, or 358
    // with the owner row.
    if (avatarShow && !isOwnerless(suit.userId))
        height += kOwnerHeight;
    return height;
}

double ImpressCollectionCell::heightForCellWithSuitData(const std::shared_ptr<QOVASuitData>& suit, bool avatarShow,
                                                        double columnWidth)
{
    // A null outfit takes no height.
    return suit ? heightForCellWithSuitData(*suit, avatarShow, columnWidth) : 0;
}

double ImpressCollectionCell::rowHeightForObject(const base::ObjectPtr& object, double columnWidth)
{
    // Non-outfit objects cast to null and so get height 0; the owner row is never counted here.
    return heightForCellWithSuitData(std::dynamic_pointer_cast<QOVASuitData>(object), false, columnWidth);
}

void ImpressCollectionCell::layoutCellWithSuitData(const std::shared_ptr<QOVASuitData>& suit, bool avatarShow)
{
    // Stored even when null, so later badge and like redraws read the current record.
    suitData = suit;
    if (!suit)
        return;
    const double h = showPicture(*suit);

    const bool linkTile = suit->isLinkTile();
    // Shown or hidden on every layout, since a reused cell may have shown a link tile before.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             goodsIcon, goodsButton, collectionIcon, goodsLabel, collectionLabel, SeparateLine, collectButton})
        view->setHidden(linkTile);
    if (linkTile) {
        userAvaterContainView->setHidden(true);
    } else {
        // Bar elements sit 7 below the picture: a 300 picture puts them at 307 and the goods
        // button at 300.
        goodsLabel->setTop(h + 7);
        goodsIcon->setTop(h + 7);
        goodsButton->setTop(h);
        goodsLabel->setText(QString::number(suit->goodsCount));
        collectionLabel->setTop(h + 7);
        collectionIcon->setTop(h + 7);
        collectButton->setTop(collectionIcon->top() - 11);
        // A reused cell showing an outfit whose like request is still running keeps the toggle
        // disabled.
        collectButton->setEnabled(!isCollectRequestRunning(*suit));
        showCollectState();

        const bool ownerRow = avatarShow && !isOwnerless(suit->userId);
        // Set in both directions so a reused cell drops an owner row it showed before.
        userAvaterContainView->setHidden(!ownerRow);
        if (ownerRow) {
            outfitcell::showOwner(*avatarView, *nameLabel, *suit);
            avatarView->setIsBrandAuth(suit->brandAuth);
            // The owner row and the separator both start 28 below the picture; the separator shows
            // only when there is no avatar request.
            userAvaterContainView->setTop(h + 28);
        }
        SeparateLine->setHidden(avatarShow);
        SeparateLine->setTop(h + 28);
    }
}

double ImpressCollectionCell::showPicture(const QOVASuitData& suit)
{
    const double h = outfitcell::pictureHeight(suit, columnWidth);
    impressImageView->setFrame({{0, 0}, {double(columnWidth), h}});
    // Hidden first so a reused cell does not show the previous outfit's badge while the new
    // picture loads.
    platformServiceIcon->setHidden(true);
    // Weak, so a cell released before the picture arrives is simply skipped; a reused cell draws
    // the badge of whatever suitData holds at completion.
    std::weak_ptr<ImpressCollectionCell> weak = std::static_pointer_cast<ImpressCollectionCell>(shared_from_this());
    impressImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(suit.picUrl, kThumbnailWidth),
                                         [weak](const QOVAImageView::Result&) {
                                             if (auto self = weak.lock())
                                                 self->showBadgeIcon();
                                         });
    return h;
}

void ImpressCollectionCell::showBadgeIcon()
{
    // The callback can run after suitData was reset to null.
    if (suitData)
        outfitcell::showBadge(*platformServiceIcon, *suitData);
}

void ImpressCollectionCell::showCollectState()
{
    if (suitData)
        outfitcell::showLikeCount(*collectionIcon, *collectionLabel, *suitData, kLikeLook);
}

void ImpressCollectionCell::tapInSuitImage()
{
    OutfitCellActions::selectSuit(*this);
}

void ImpressCollectionCell::doubleTapTheImageView()
{
    // Uses collectButton as sender so a double tap disables the button exactly as a direct press
    // does.
    if (collectButton)
        collectPressed(*collectButton);
}

void ImpressCollectionCell::tapTheGoodsButton()
{
    OutfitCellActions::openGoods(*this);
}

bool ImpressCollectionCell::isCollectRequestRunning(const QOVASuitData& suit)
{
    return suitlike::isRunning(suit);
}

void ImpressCollectionCell::collectPressed(ui::Button& sender)
{
    OutfitCellActions::toggleLike(*this, sender);
}
