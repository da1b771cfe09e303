/*
 * Builds and lays out the table rows of the goods detail screen: a try-on picture or seller/size
 * text row, a property row, a buyer comment row and a row of two similar goods. Each row class
 * pairs a layout method with a static height method, and the two must count the same sizes and
 * gaps so the table's row heights match what layout draws. Every width comes from the device
 * screen width, so each row assumes it spans the screen. Taps on comment pictures and similar
 * goods go to weakly held delegates, which are asked whether they implement the operation before
 * being called. Links in seller text open a web page pushed by the app shell.
 */
#include "goods/detail/GoodsDetailRows.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "platform/device/device_info.h"
#include "platform/views/gesture.h"
#include "platform/views/text_measure.h"
#include "ui/ScreenDirectory.h"

#include <cmath>

namespace {

// Every row spans the full screen width, and each width below is derived from it.
double detailRowWidth()
{
    return device::info().screenWidth;
}

// A hairline: half a point on sharp screens, else one.
double hairline()
{
    return device::info().scale >= 2 ? 0.5 : 1;
}

// A single-line label on a clear background; callers set its text later.
std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& color)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

// Zero lines with word wrap let the label show any number of lines, but callers still set its
// height from a text measurement.
std::shared_ptr<ui::Label> wrappingLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& color)
{
    auto label = makeLabel(frame, font, color);
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    return label;
}

// Measures text in the system font at the given size, wrapped to the width. The comment row uses
// it both in layout and in its height method, so the two agree.
double textHeight(const QString& text, double fontSize, double width)
{
    return ui::measureText(text, ui::Font::systemFont(fontSize), width).height;
}

// Seller and size texts: 11 points, their lines 1.5 times the font size
// apart, web addresses as links.
const double kTeletextFontSize = 11;

std::shared_ptr<const ui::StyledText> teletextText(const QString& text)
{
    // The rich-text markup is expected to carry a line-height of 1.2, which the replacement below
    // rewrites; if that exact text is absent, replace() leaves the markup as it was.
    QString html = QOVARichTextLabel::htmlFromString(text, ui::Font::systemFont(kTeletextFontSize),
                                                     QStringLiteral("rgb(76, 76, 98)"));
    // The markup's line height is a multiple of the font's normal one.
    const double multiple = 1.5 * kTeletextFontSize / ui::Font::systemFont(kTeletextFontSize).lineHeight();
    html.replace(QStringLiteral("line-height:1.2"), QStringLiteral("line-height:%1").arg(multiple, 0, 'f', 4));
    return std::make_shared<const ui::StyledText>(html);
}

QString teletextOf(const ExtraImageData& item)
{
    // The seller comment wins when both texts are present; the row's title is chosen by the same
    // test.
    return !item.sellerComment.isEmpty() ? item.sellerComment : item.sizeDescription;
}

// An item with either text is shown as a text row; an item with neither is shown as a picture.
bool isTextItem(const ExtraImageData& item)
{
    return !item.sellerComment.isEmpty() || !item.sizeDescription.isEmpty();
}

ui::Image bubbleImage()
{
    // Stretchable, so one bubble image serves the images box and the appended-comment box at any
    // height.
    return ui::Image::named(QStringLiteral("appendCommentBkg.png")).resizable({5, 14, 5, 14}, ui::ResizingMode::Stretch);
}

} // namespace

// TeletextCell ---------------------------------------------------------------

TeletextCell::TeletextCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // Builds the picture, title bar and text label once; layoutCellWithExtraImageData only shows,
    // hides, moves and resizes them for each item.
    const double w = detailRowWidth();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Starts with zero height, which layout sets from the item's aspect ratio. The cell keeps only
    // a weak reference, and the content view holds the view.
    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{10, 30}, {w - 20, 0}});
    picture->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(picture);
    teletextImageView = picture;

    // A 30-point title bar: a gray rule across its middle with a white, centred label on top, so
    // the title interrupts the line.
    titleView = std::make_shared<ui::View>(ui::Rect{{10, 0}, {w - 20, 30}});
    titleView->setBackgroundColor(ui::Color::white());
    auto rule = std::make_shared<ui::View>(ui::Rect{{0, 15}, {w - 20, 1}});
    rule->setBackgroundColor(ui::Color::rgb255(230, 230, 230));
    titleView->addSubview(rule);
    titleLabel = makeLabel({{titleView->width() / 2 - 50, 0}, {100, 30}}, ui::Font::systemFont(15), ui::Color::black());
    titleLabel->setBackgroundColor(ui::Color::white());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setAdjustsFontSizeToFitWidth(true);
    titleLabel->setText(QStringLiteral("穿着效果"));
    titleView->addSubview(titleLabel);
    contentView()->addSubview(titleView);

    sellerCommentLabel = std::make_shared<QOVARichTextLabel>(ui::Rect{{10, 30}, {w - 20, 20}});
    sellerCommentLabel->font = ui::Font::systemFont(kTeletextFontSize);
    sellerCommentLabel->setBackgroundColor(ui::Color::clear());
    // Links tapped in the seller text go to didSelectLinkWithURL.
    sellerCommentLabel->linkHandler = [this](const QString& url) { didSelectLinkWithURL(url); };
    contentView()->addSubview(sellerCommentLabel);
}

std::shared_ptr<TeletextCell> TeletextCell::create(const QString& reuseIdentifier)
{
    return std::make_shared<TeletextCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
}

void TeletextCell::layoutCellWithExtraImageData(const std::shared_ptr<ExtraImageData>& item, bool isTop)
{
    // A null item leaves the cell showing whatever it showed before.
    if (!item)
        return;
    const double w = detailRowWidth();
    auto picture = teletextImageView.lock();
    // Text rows hide the picture and show the title, with the text starting at y 30 and its height
    // taken from the styled text fitted to width w - 20.
    if (isTextItem(*item)) {
        picture->setHidden(true);
        sellerCommentLabel->setHidden(false);
        titleView->setHidden(false);
        titleLabel->setText(!item->sellerComment.isEmpty() ? QStringLiteral("卖家说") : QStringLiteral("尺码描述"));
        const QString text = teletextOf(*item);
        auto styled = teletextText(text);
        sellerCommentLabel->setWithAttributedString(styled, text);
        sellerCommentLabel->setHeight(styled->sizeThatFits(w - 20, 0).height);
        return;
    }
    picture->setHidden(false);
    sellerCommentLabel->setHidden(true);
    // Picture rows show the title bar only for a named category, placing the picture under it at y
    // 30. Without a category, the top row gets a 10-point margin and any other row none.
    if (!item->imageCategory.isEmpty()) {
        titleView->setHidden(false);
        titleLabel->setText(item->imageCategory);
        picture->setTop(30);
    } else {
        titleView->setHidden(true);
        picture->setTop(isTop ? 10 : 0);
    }
    // The picture keeps the image's aspect ratio at width w - 20. On a 375-point screen, a 600 x
    // 800 image is 355 * 800 / 600 ≈ 473.3 points tall.
    picture->setHeight((w - 20) * double(item->imageHeight()) / double(item->imageWidth()));
    picture->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(item->imageUrl));
}

double TeletextCell::heightForCellWithExtraImageData(const std::shared_ptr<ExtraImageData>& item, bool isTop)
{
    // Must give the same sizes that layoutCellWithExtraImageData sets, or the row will clip or
    // leave a gap.
    if (!item)
        return 0;
    const double w = detailRowWidth();
    if (isTextItem(*item)) {
        // Caches the measured height on the item so later calls skip styling and measuring; a
        // stored value under 1 counts as not yet measured.
        if (item->textHeight < 1)
            item->textHeight = float(teletextText(teletextOf(*item))->sizeThatFits(w - 20, 0).height);
        // Adds 30 under a seller comment and 40 under a size description. For example, text 50
        // points tall gives a row of 80 or 90.
        return item->textHeight + (!item->sellerComment.isEmpty() ? 30 : 40);
    }
    // The same aspect-ratio height as in layout, plus 30 for a title bar, or the top row's
    // 10-point margin.
    const double picture = (w - 20) * double(item->imageHeight()) / double(item->imageWidth());
    if (!item->imageCategory.isEmpty())
        return picture + 30;
    return picture + (isTop ? 10 : 0);
}

void TeletextCell::didSelectLinkWithURL(const QString& url)
{
    auto& d = screens::directory();
    // When the UI kit slot gives back no page, nothing is pushed.
    if (auto page = d.uiKit.webPage(url, false, false))
        d.appShell.pushViewController(page);
}

// GoodsPropertyCell ----------------------------------------------------------

GoodsPropertyCell::GoodsPropertyCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // Name column at x 10, 75 wide; value from x 86; a separator at y 40 running from x 9 to the
    // right edge.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto name = makeLabel({{10, 15}, {75, 16}}, ui::Font::systemFont(12), ui::Color::rgb255(51, 51, 51));
    auto value = makeLabel({{86, 15}, {230, 16}}, ui::Font::systemFont(12), ui::Color::rgb255(102, 102, 102));
    auto line = std::make_shared<ui::View>(ui::Rect{{9, 40}, {detailRowWidth() - 9, hairline()}});
    line->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
    contentView()->addSubview(name);
    contentView()->addSubview(value);
    contentView()->addSubview(line);
    nameLabel = name;
    valueLabel = value;
    lineView = line;
}

std::shared_ptr<GoodsPropertyCell> GoodsPropertyCell::create(const QString& reuseIdentifier)
{
    return std::make_shared<GoodsPropertyCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
}

void GoodsPropertyCell::layoutCellWithName(const QString& name, const QString& value)
{
    // The labels are held weakly, and the content view keeps them alive.
    nameLabel.lock()->setText(name);
    valueLabel.lock()->setText(value);
}

// GoodsCommentCell -----------------------------------------------------------

GoodsCommentCell::GoodsCommentCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // Creates every part once in a column starting at x 50. The images box and the
    // appended-comment bubble start hidden, and layoutCellWithCommentData places, shows or hides
    // each optional part for every comment.
    const double w = detailRowWidth();
    const double left = 50;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = *contentView();

    auto rule = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, hairline()}});
    rule->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
    content.addSubview(rule);

    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 8}, {30, 30}});
    content.addSubview(avatarView);
    nameLabel = makeLabel({{50, 8}, {180, 16}}, ui::Font::systemFont(15), ui::Color::rgb255(51, 51, 51));
    content.addSubview(nameLabel);
    // The date fills the space right of the name, right-aligned, with 15 points kept at the right
    // edge.
    dateLabel = makeLabel({{nameLabel->right() + 2, 12}, {w - nameLabel->right() - 15, 10}}, ui::Font::systemFont(10),
                          ui::Color::rgb255(204, 204, 204));
    dateLabel->setTextAlignment(ui::TextAlignment::Right);
    content.addSubview(dateLabel);

    // The body text starts 8 points below the name with zero height; layout sets the height from
    // the comment's precomputed heightForContent.
    attributedLabel = std::make_shared<QOVARichTextLabel>(ui::Rect{{left, nameLabel->bottom() + 8}, {w - 70, 0}});
    attributedLabel->font = ui::Font::systemFont(13);
    attributedLabel->textColorStr = QStringLiteral("rgb(102, 102, 102)");
    attributedLabel->setBackgroundColor(ui::Color::clear());
    content.addSubview(attributedLabel);

    imagesBkg = std::make_shared<ui::ImageView>(ui::Rect{{left, attributedLabel->bottom() + 7}, {w - 70, 63}});
    imagesBkg->setImage(bubbleImage());
    imagesBkg->setUserInteractionEnabled(true);
    imagesBkg->setHidden(true);
    content.addSubview(imagesBkg);

    propertyLabel = wrappingLabel({{left, attributedLabel->bottom() + 10}, {w - 70, 0}}, ui::Font::systemFont(10),
                                  ui::Color::rgb255(153, 153, 153));
    content.addSubview(propertyLabel);

    // The appended comment sits in a bubble: its text at 5,13 inside and its date 8 points below
    // the text.
    appendCommentBkg = std::make_shared<ui::ImageView>(ui::Rect{{left, attributedLabel->bottom() + 7}, {w - 70, 41}});
    appendCommentBkg->setImage(bubbleImage());
    appendCommentBkg->setHidden(true);
    content.addSubview(appendCommentBkg);
    appendCommentLabel = wrappingLabel({{5, 13}, {appendCommentBkg->width() - 10, 0}}, ui::Font::systemFont(12),
                                       ui::Color::rgb255(102, 102, 102));
    appendCommentBkg->addSubview(appendCommentLabel);
    appendCommentDateLabel = makeLabel({{5, appendCommentLabel->bottom() + 8}, {appendCommentBkg->width() - 10, 11}},
                                       ui::Font::systemFont(11), ui::Color::rgb255(102, 102, 102));
    appendCommentDateLabel->setTextAlignment(ui::TextAlignment::Right);
    appendCommentBkg->addSubview(appendCommentDateLabel);

    // The dotted line runs from x 50 to the right edge, above the merchant reply.
    dottedSepLine = std::make_shared<ui::ImageView>(ui::Rect{{left, appendCommentBkg->bottom() + 10}, {w - left, hairline()}});
    dottedSepLine->setImage(ui::Image::named(QStringLiteral("dotted line.png")).resizable({}, ui::ResizingMode::Stretch));
    content.addSubview(dottedSepLine);
    businessReplyLabel = wrappingLabel({{left, dottedSepLine->top() + 10}, {w - 70, 0}}, ui::Font::systemFont(12),
                                       ui::Color::rgb255(255, 121, 168));
    content.addSubview(businessReplyLabel);
}

std::shared_ptr<GoodsCommentCell> GoodsCommentCell::create(const QString& reuseIdentifier)
{
    return std::make_shared<GoodsCommentCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
}

// Stacks the optional parts under the body text, with y tracking the bottom of the last shown
// part. Each shown part adds its height and gap to y, so a missing part leaves no space.
void GoodsCommentCell::layoutCellWithCommentData(const std::shared_ptr<QOVAGoodsCommentData>& comment)
{
    if (!comment)
        return;
    const double w = detailRowWidth();
    avatarView->uid = comment->userId;
    avatarView->userType = comment->userType;
    avatarView->setIsBrandAuth(comment->brandAuth);
    avatarView->setThumnailImageWithUrl(comment->avatar);
    // Kept for tapInImage, which looks up picture addresses by tag.
    commentData = comment;
    nameLabel->setText(comment->userName);
    dateLabel->setText(CommonUtils::dateStringFromDateInterval(comment->createTime));

    attributedLabel->setHeight(comment->heightForContent);
    attributedLabel->setText(comment->content);
    double y = attributedLabel->bottom();

    if (!comment->imagesArray.isEmpty()) {
        imagesBkg->setTop(y + 7);
        imagesBkg->setHidden(false);
        layoutImagesWithImageDataArray(comment->imagesArray);
        // A 63-point box plus a 7-point gap adds 70 to y, the same 70 that
        // heightForCellWithCommentData adds.
        y += imagesBkg->height() + 7;
    } else {
        imagesBkg->setHidden(true);
    }

    if (!comment->propertyString.isEmpty()) {
        propertyLabel->setHidden(false);
        propertyLabel->setTop(y + 10);
        propertyLabel->setText(comment->propertyString);
        propertyLabel->setHeight(textHeight(comment->propertyString, 10, w - 70));
        y += propertyLabel->height() + 10;
    } else {
        propertyLabel->setHidden(true);
    }

    if (!comment->appendComment.isEmpty()) {
        appendCommentBkg->setHidden(false);
        const QString text = QStringLiteral("追加: %1").arg(comment->appendComment);
        appendCommentLabel->setText(text);
        // The label is (w - 70) - 10 = w - 80 wide, the width the height method measures at.
        appendCommentLabel->setHeight(textHeight(text, 12, appendCommentLabel->width()));
        appendCommentDateLabel->setTop(appendCommentLabel->bottom() + 8);
        appendCommentDateLabel->setText(CommonUtils::dateStringFromDateInterval(comment->appendCommentTime));
        appendCommentBkg->setTop(y + 8);
        // The bubble is the text height plus 41 and sits 8 below y, so it adds text + 49, as the
        // height method counts.
        appendCommentBkg->setHeight(appendCommentLabel->height() + 41);
        y += appendCommentBkg->height() + 8;
    } else {
        appendCommentBkg->setHidden(true);
    }

    // The reply comes last, so y is not advanced past it.
    if (!comment->businessReply.isEmpty()) {
        dottedSepLine->setHidden(false);
        dottedSepLine->setTop(y + 10);
        const QString text = QStringLiteral("[商家解释]: %1").arg(comment->businessReply);
        businessReplyLabel->setHidden(false);
        businessReplyLabel->setTop(dottedSepLine->top() + 10);
        businessReplyLabel->setText(text);
        businessReplyLabel->setHeight(textHeight(text, 12, w - 70));
    } else {
        dottedSepLine->setHidden(true);
        businessReplyLabel->setHidden(true);
    }
}

// Reuses picture views across comments: views are created only when needed, up to kPictureSlots,
// each 38 points square at x 10 + 48k in the images box (the third at x 106). Slots with no
// address are hidden, not removed.
void GoodsCommentCell::layoutImagesWithImageDataArray(const QStringList& addresses)
{
    for (int k = 0; k < kPictureSlots; ++k) {
        const QString address = k < addresses.size() ? addresses.at(k) : QString();
        std::shared_ptr<QOVAImageView> slot = k < imagesArray.size() ? imagesArray.at(k) : nullptr;
        if (address.isEmpty()) {
            if (slot)
                slot->setHidden(true);
            continue;
        }
        if (!slot) {
            slot = std::make_shared<QOVAImageView>(ui::Rect{{10 + 48.0 * k, 14}, {38, 38}});
            slot->setBackgroundColor(ui::Color::white());
            slot->setContentMode(ui::ContentMode::ScaleAspectFill);
            slot->setClipsToBounds(true);
            slot->layer().setBorderColor(ui::Color::rgb255(210, 210, 210));
            slot->layer().setBorderWidth(hairline());
            // The tag is the picture's index, which tapInImage uses to find its address.
            slot->setTag(k);
            slot->setUserInteractionEnabled(true);
            // The closure keeps a raw pointer to the view rather than a shared one.
            ui::View* view = slot.get();
            slot->addGestureRecognizer(
                std::make_shared<ui::TapGestureRecognizer>([this, view](ui::GestureRecognizer&) { tapInImage(*view); }));
            imagesBkg->addSubview(slot);
            imagesArray.append(slot);
        }
        slot->setHidden(false);
        slot->setWebImageWithURL(CommonUtils::thumbnailUrlString(address));
    }
}

double GoodsCommentCell::heightForCellWithCommentData(const std::shared_ptr<QOVAGoodsCommentData>& comment)
{
    // Mirrors layoutCellWithCommentData. 32 covers the name's top 8, its height 16 and the 8-point
    // gap. Each optional part adds its height and gap, and 10 is kept at the bottom. For example,
    // a body 40 tall with 12 points of property text gives 40 + 32 + 12 + 10 + 10 = 104.
    if (!comment)
        return 0;
    const double w = detailRowWidth();
    double height = comment->heightForContent + 32;
    if (!comment->imagesArray.isEmpty())
        height += 70;
    if (!comment->propertyString.isEmpty())
        height += textHeight(comment->propertyString, 10, w - 70) + 10;
    if (!comment->appendComment.isEmpty())
        height += textHeight(QStringLiteral("追加: %1").arg(comment->appendComment), 12, w - 80) + 49;
    // 20 is the dotted line's 10-point gap plus the reply's 10 below it.
    if (!comment->businessReply.isEmpty())
        height += textHeight(QStringLiteral("[商家解释]: %1").arg(comment->businessReply), 12, w - 70) + 20;
    return height + 10;
}

void GoodsCommentCell::tapInImage(ui::View& tapped)
{
    // Checks the tag against both the comment's addresses and the created views before reading
    // either. An empty address, or no delegate implementing SelectImage, ends the tap.
    if (!commentData)
        return;
    const int k = tapped.tag();
    if (k < 0 || k >= commentData->imagesArray.size() || k >= imagesArray.size())
        return;
    const QString address = commentData->imagesArray.at(k);
    if (address.isEmpty())
        return;
    if (auto d = delegate.lock(); d && d->implements(GoodsCommentImagesDelegate::Op::SelectImage))
        d->selectImageWithImageView(imagesArray.at(k), address);
}

// SimilarGoodsCell -----------------------------------------------------------

SimilarGoodsCell::SimilarGoodsCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // Two fixed 145-point squares at x 10 and x 165, each with a half-transparent price badge at
    // 89,125 that fills its bottom-right corner.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    for (int i = 0; i < 2; ++i) {
        auto view = std::make_shared<QOVAImageView>(ui::Rect{{i == 0 ? 10.0 : 165.0, 10}, {145, 145}});
        view->setBackgroundColor(ui::Color::white());
        view->setContentMode(ui::ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        view->setUserInteractionEnabled(true);
        view->setTag(i);
        ui::View* raw = view.get();
        view->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([this, raw](ui::GestureRecognizer&) { tapInGoodsView(*raw); }));
        auto price = makeLabel({{89, 125}, {56, 20}}, ui::Font::boldSystemFont(11), ui::Color::white());
        price->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
        price->setTextAlignment(ui::TextAlignment::Center);
        view->addSubview(price);
        contentView()->addSubview(view);
        goodsViews[i] = view;
        priceLabels[i] = price;
    }
}

void SimilarGoodsCell::layoutCellWithSubGoodsArray(const QList<std::shared_ptr<QOVAGoodsData>>& goods)
{
    // The list is kept for taps, indexed by each square's tag; a missing or null entry hides its
    // square.
    goodsArray = goods;
    for (int i = 0; i < 2; ++i) {
        const auto item = i < goods.size() ? goods.at(i) : nullptr;
        goodsViews[i]->setHidden(!item);
        if (!item)
            continue;
        goodsViews[i]->setWebImageWithURL(CommonUtils::thumbnailUrlString(item->picUrl));
        priceLabels[i]->setText(CommonUtils::wholeYuanText(item->price));
    }
}

void SimilarGoodsCell::tapInGoodsView(ui::View& tapped)
{
    // Ignores a tag outside the kept list or a null entry; otherwise reports the goods id to a
    // delegate that implements TapInSimilarGoods.
    const int i = tapped.tag();
    if (i < 0 || i >= goodsArray.size() || !goodsArray.at(i))
        return;
    if (auto d = delegate.lock(); d && d->implements(SimilarGoodsCellDelegate::Op::TapInSimilarGoods))
        d->tapInSimilarGoodsWithGoodsId(goodsArray.at(i)->goodsId);
}
