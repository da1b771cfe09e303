/*
 * Builds the waterfall cell for an outfit and computes its height. The picture is on top; ordinary
 * outfits then get an owner strip (31) when they have an owner, a caption strip when they have
 * text, and a counts strip (35). Link tiles show only the picture. heightForCellWithSuitData adds
 * these strips in the same order and with the same conditions that layoutCellWithSuitData uses to
 * place them. Both measure the caption with captionHeight, so the waterfall's tile heights match
 * the laid-out cell.
 */
#include "outfits/feeds/TileSuitCell.h"

#include "outfits/feeds/OutfitCellParts.h"

#include "platform/views/text_measure.h"

namespace tilesuitcell {

const ui::Color kStripColor = ui::Color::rgb255(250, 250, 250);
const ui::Color kCountsColor = ui::Color::rgb255(241, 241, 241);
const ui::Color kCountText = ui::Color::rgb255(102, 102, 102);
// The like toggle's icons and colours; the count uses the same grey as the comment count.
const outfitcell::LikeLook kLikeLook{QStringLiteral("suitLike"), QStringLiteral("dislikeIcon"),
                                     ui::Color::rgb255(245, 105, 108), kCountText};

// The font captionHeight measures with.
ui::Font captionFont() { return ui::Font::systemFont(9); }

} // namespace tilesuitcell

std::shared_ptr<TileSuitCell> TileSuitCell::initWithColumnWidth(int columnWidth)
{
    return std::make_shared<TileSuitCell>(columnWidth);
}

TileSuitCell::TileSuitCell(int columnWidth)
    : ImpressCollectionCell(columnWidth)
{
    using namespace tilesuitcell;
    using outfitcell::stripLabel;
    const double w = columnWidth;
    // The picture, its badge and its taps stay the shared cell's; the goods
    // elements are not used, the rest is built anew below.
    // (While the cell is being made its views are not attached yet, so the
    // replaced ones stay in the tree, hidden for good.)
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             goodsIcon, goodsLabel, goodsButton, collectionIcon, collectionLabel, collectButton, userAvaterContainView,
             SeparateLine}) {
        view->setHidden(true);
        view->setUserInteractionEnabled(false);
    }

    userAvaterContainView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, kOwnerHeight}});
    userAvaterContainView->setBackgroundColor(kStripColor);
    addSubview(userAvaterContainView);
    // The avatar delegate is carried over to the new avatar view, so avatar taps still reach the
    // same receiver.
    auto oldAvatarDelegate = avatarView->delegate;
    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{7, 3}, {24, 24}});
    avatarView->delegate = oldAvatarDelegate;
    userAvaterContainView->addSubview(avatarView);
    // The name starts 9 points after the avatar's right edge (31, so at x 40) and is w − 45 wide:
    // 100 in a 145-wide column.
    nameLabel = stripLabel({{avatarView->right() + 9, 10}, {w - 18 - avatarView->right() + 4, 12}}, 10, ui::Color::rgb255(51, 51, 51));
    nameLabel->setNumberOfLines(1);
    nameLabel->setLineBreakMode(ui::LineBreakMode::Clip);
    nameLabel->setClipsToBounds(true);
    userAvaterContainView->addSubview(nameLabel);

    // The initial height of 38 is replaced at layout by the caption height plus kCaptionPadding.
    contentContainView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 38}});
    contentContainView->setBackgroundColor(kStripColor);
    addSubview(contentContainView);
    SeparateLine = std::make_shared<ui::View>(ui::Rect{{5, 0}, {w - 10, 1}});
    SeparateLine->setBackgroundColor(ui::Color::rgb255(229, 229, 229));
    contentContainView->addSubview(SeparateLine);
    // The caption starts 7 points below the 1-point separator, at y 8.
    contentLabel = stripLabel({{6, SeparateLine->bottom() + 7}, {w - 12, kCaptionBoxHeight}}, 9, ui::Color::rgb255(102, 102, 102));
    contentLabel->setNumberOfLines(2);
    contentLabel->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    contentContainView->addSubview(contentLabel);

    countContainView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, kCountsHeight}});
    countContainView->setBackgroundColor(kCountsColor);
    addSubview(countContainView);
    const ui::Image commentPicture = ui::Image::named(QStringLiteral("grayCommentIcon"));
    commentIcon = std::make_shared<ui::ImageView>(ui::Rect{{17, 12}, commentPicture.size()});
    commentIcon->setImage(commentPicture);
    countContainView->addSubview(commentIcon);
    commentCountLabel = stripLabel({{commentIcon->right() + 5, 13}, {25, 9}}, 8, kCountText);
    countContainView->addSubview(commentCountLabel);
    // The comment button spans from x 10 to the count label's right edge, covering both the icon
    // and the count.
    commentButton = std::make_shared<ui::Button>(ui::Rect{{10, 0}, {commentCountLabel->right() - 10, kCountsHeight}});
    commentButton->setBackgroundColor(ui::Color::clear());
    commentButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { goCommentPressed(); });
    countContainView->addSubview(commentButton);

    // The like icon sits 49 points from the right edge. In a 145-wide column that is x 96, its
    // count ends at 139, and collectButton covers x 90 to 139.
    collectionIcon = std::make_shared<ui::ImageView>(ui::Rect{{w - 49, 12}, {13, 11}});
    countContainView->addSubview(collectionIcon);
    collectionLabel = stripLabel({{collectionIcon->right() + 5, 13}, {25, 9}}, 8, kCountText);
    countContainView->addSubview(collectionLabel);
    collectButton = std::make_shared<ui::Button>(ui::Rect{{90, 0}, {collectionLabel->right() - 90, kCountsHeight}});
    collectButton->setBackgroundColor(ui::Color::clear());
    collectButton->addAction(ui::ControlEvent::TouchUpInside,
                             [this](ui::Control& c) { collectPressed(static_cast<ui::Button&>(c)); });
    countContainView->addSubview(collectButton);
}

TileSuitCell::~TileSuitCell() = default;

double TileSuitCell::captionHeight(const QString& content)
{
    // The measurement box is a fixed 133×24 with tail truncation, so the caption height never
    // exceeds 24 whatever the column width.
    return ui::measureText(content, tilesuitcell::captionFont(), ui::Size{kCaptionBoxWidth, kCaptionBoxHeight},
                           ui::LineBreakMode::TruncateTail)
        .height;
}

double TileSuitCell::heightForCellWithSuitData(const std::shared_ptr<QOVASuitData>& suit, double columnWidth)
{
    // A null outfit takes no height.
    if (!suit)
        return 0;
    double height = outfitcell::pictureHeight(*suit, columnWidth);
    if (suit->isLinkTile())
        return height;
    if (!isOwnerless(suit->userId))
        height += kOwnerHeight;
    // Example: a 200-high picture, an owner and a caption measured at 22 give 200 + 31 + 22 + 15 +
    // 35 = 303.
    if (!suit->content.isEmpty())
        height += captionHeight(suit->content) + kCaptionPadding;
    return height + kCountsHeight;
}

double TileSuitCell::rowHeightForObject(const base::ObjectPtr& object, double columnWidth)
{
    return heightForCellWithSuitData(std::dynamic_pointer_cast<QOVASuitData>(object), columnWidth);
}

void TileSuitCell::layoutCellWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    // The outfit is stored even when null, which clears the cell's outfit for the like and comment
    // actions.
    suitData = suit;
    if (!suit)
        return;
    // The strips are placed starting at the bottom of the picture, whose height showPicture
    // returns.
    const double h = showPicture(*suit);

    if (suit->isLinkTile()) {
        userAvaterContainView->setHidden(true);
        contentContainView->setHidden(true);
        countContainView->setHidden(true);
    } else {
        double y = h;
        const bool ownerRow = !isOwnerless(suit->userId);
        userAvaterContainView->setHidden(!ownerRow);
        if (ownerRow) {
            userAvaterContainView->setTop(y);
            outfitcell::showOwner(*avatarView, *nameLabel, *suit);
            y += kOwnerHeight;
        }
        const QString content = suit->content;
        contentContainView->setHidden(content.isEmpty());
        if (!content.isEmpty()) {
            // The separator is shown only when the owner strip is above the caption.
            SeparateLine->setHidden(!ownerRow);
            contentContainView->setTop(y);
            contentLabel->setText(content);
            const double captionH = captionHeight(content);
            contentLabel->setHeight(captionH);
            // This matches the caption term in heightForCellWithSuitData, so the cell's height
            // equals its tile height.
            contentContainView->setHeight(captionH + kCaptionPadding);
            y += contentContainView->height();
        }
        countContainView->setHidden(false);
        countContainView->setTop(y);
        // The like button is disabled while a like request for this outfit is running.
        collectButton->setEnabled(!isCollectRequestRunning(*suit));
        showCollectState();
        commentCountLabel->setText(QString::number(suit->commentCount));
    }
}

void TileSuitCell::showCollectState()
{
    // Without an outfit, nothing is shown.
    if (suitData)
        outfitcell::showLikeCount(*collectionIcon, *collectionLabel, *suitData, tilesuitcell::kLikeLook);
}

void TileSuitCell::goCommentPressed()
{
    if (!suitData)
        return;
    // Only a delegate that answers ClickGoComment is told about the comment tap.
    if (auto d = delegate(); d && d->implements(QOVASelectSuitDelegate::Op::ClickGoComment))
        d->clickGoCommentButton(suitData);
}
