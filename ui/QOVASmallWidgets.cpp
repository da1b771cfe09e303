/*
 * Builds the small shared views, each from fixed sizes worked out against the screen width W read
 * from device info. Most keep their look in fields and redraw or lay out again when a setter runs.
 * The triangle and the dashed line compute their geometry at draw time, and the key-point box and
 * empty-list row move their parts after new text. The load-failure helpers find their word by a
 * tag among host's direct children. Taps go through lambdas that find their view again by casting
 * the sender, then open the log-in screen or push a search screen.
 */
#include "ui/QOVASmallWidgets.h"

#include "ui/QOVAImageView.h"
#include "ui/ScreenDirectory.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAGlobalInstance.h"
#include "core/StartupContentData.h"
#include "platform/device/device_info.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"
#include "platform/views/view_controller.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

double screenWidth()
{
    return device::info().screenWidth;
}

// One device pixel on sharp screens, one point otherwise.
double hairline()
{
    return device::info().scale >= 2 ? 0.5 : 1;
}

// Every label made here has a clear background, so the parent's colour or picture shows through.
std::shared_ptr<ui::Label> clearLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(colour);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

} // namespace

// Empty-list row -------------------------------------------------------------

NoneMyDressImpressListCell::NoneMyDressImpressListCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    const double W = screenWidth();
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    // The cell is widened to the screen at once, so the centring arithmetic below works before any
    // table lays it out.
    setFrame({{0, 0}, {W, height()}});
    contentView()->setBackgroundColor(ui::Color::clear());

    // With x = W/2 − 83 and width 177, the picture's centre lies 5.5 points right of the screen's
    // middle.
    tutorialView = std::make_shared<ui::ImageView>(ui::Rect{{W / 2 - 83, 40}, {177, 113}});
    contentView()->addSubview(tutorialView);

    // The text starts at y 15, over the picture, until setNoneDisplayText moves it below.
    newTextView = clearLabel({{50, 15}, {W - 100, 60}}, ui::Font::boldSystemFont(16), ui::Color::rgb255(102, 102, 102));
    newTextView->setNumberOfLines(2);
    newTextView->setAdjustsFontSizeToFitWidth(true);
    newTextView->setTextAlignment(ui::TextAlignment::Center);
    newTextView->setText(QStringLiteral("记录搭配日记时，选择同步发起投票，即可让社区MM给你建议哦~"));
    contentView()->addSubview(newTextView);
}

void NoneMyDressImpressListCell::setDisplayText(const QString& text)
{
    if (!text.isNull())
        newTextView->setText(text);
}

void NoneMyDressImpressListCell::setTutorialView(const ui::Image& image)
{
    if (image.isNull())
        return;
    // The frame goes back to the constructor's, undoing any size a type in setNoneDisplayText
    // chose.
    tutorialView->setFrame({{screenWidth() / 2 - 83, 40}, {177, 113}});
    tutorialView->setImage(image);
}

void NoneMyDressImpressListCell::setNoneDisplayText(const QString& text, int type)
{
    setDisplayText(text);
    const double W = screenWidth();
    struct Look {
        int type;
        const char* picture;
        double left, width, height;
    };
    static const Look looks[] = {
        {1, "icon_GreenNoneData@2x.png", 75, 149, 123},
        {2, "icon_PurpleNoneData@2x.png", 65, 130, 127},
        {4, "icon_PinkNoneData@2x.png", 77, 155, 130},
    };
    // Each type's picture is placed by its left offset: for type 1 on a 375-point screen, x =
    // 187.5 − 75 = 112.5, and the 149-wide, 123-high picture at y 50 ends at 173.
    for (const Look& look : looks)
        if (look.type == type) {
            tutorialView->setImage(ui::Image::named(QString::fromLatin1(look.picture)));
            tutorialView->setFrame({{W / 2 - look.left, 50}, {look.width, look.height}});
        }
    // This runs for every type, so with an unknown type the text still moves to 10 below the
    // current picture; in the type 1 example it lands at y 183.
    newTextView->setTop(tutorialView->bottom() + 10);
}

namespace {
constexpr int kLoadFailureTag = 0x4C46;
}

// The host's own word, not one of a page inside it.
std::shared_ptr<NoneMyDressImpressListCell> loadFailureWord(const ui::View& host)
{
    // Only direct children are searched and the first tagged child wins; a tagged child of another
    // class gives null.
    for (const auto& child : host.subviews())
        if (child->tag() == kLoadFailureTag)
            return std::dynamic_pointer_cast<NoneMyDressImpressListCell>(child);
    return nullptr;
}

std::shared_ptr<NoneMyDressImpressListCell> showLoadFailure(ui::View& host, const ui::Rect& frame,
                                                            const QString& message)
{
    auto word = loadFailureWord(host);
    // The word is made once per host and reused; it is cut off from touches, so taps fall through
    // to what lies under it.
    if (!word) {
        word = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, QString());
        word->setTag(kLoadFailureTag);
        word->setUserInteractionEnabled(false);
    }
    word->setFrame(frame);
    // Added on every call, also when the word already belongs to host.
    host.addSubview(word);
    // Type 1 gives the green empty picture; an empty or null message falls back to the general
    // text.
    word->setNoneDisplayText(message.isEmpty() ? QStringLiteral("加载失败，请稍后再试") : message, 1);
    word->setHidden(false);
    return word;
}

void hideLoadFailure(ui::View& host)
{
    // Removing it drops it from host's children, so the next showLoadFailure builds a new one.
    if (auto word = loadFailureWord(host))
        word->removeFromSuperview();
}

// Triangle -------------------------------------------------------------------

TriangleView::TriangleView(const ui::Rect& frame)
    : View(frame)
{
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

void TriangleView::setType(int type)
{
    type_ = type;
    setNeedsDisplay();
}

void TriangleView::setTriangleColor(const ui::Color& color)
{
    triangleColor_ = color;
    setNeedsDisplay();
}

QList<ui::Point> TriangleView::corners(int type, const ui::Rect& r)
{
    // Corners come from the rectangle drawn into, so the triangle spans the box edge to edge; midY
    // is the tip's height for the two pointing types.
    const double left = r.minX(), right = r.maxX(), top = r.minY(), bottom = r.maxY(), midY = r.midY();
    switch (type) {
    case 1: return {{left, midY}, {right, bottom}, {right, top}};
    case 2: return {{left, top}, {right, top}, {left, bottom}};
    case 3: return {{left, top}, {right, bottom}, {left, bottom}};
    case 4: return {{left, top}, {left, bottom}, {right, midY}};
    default: return {{right, top}, {right, bottom}, {left, bottom}};
    }
}

void TriangleView::draw(QPainter& painter, const ui::Rect& rect)
{
    // type_ picks the shape at each redraw, which is why setType and setTriangleColor only store
    // the value and ask for display.
    const QList<ui::Point> points = corners(type_, rect);
    QPainterPath path;
    path.moveTo(points[0].x, points[0].y);
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i].x, points[i].y);
    // Closing joins the last corner to the first, so fillPath fills the whole triangle.
    path.closeSubpath();
    painter.fillPath(path, triangleColor_.toBrush());
}

// Log-in tip -----------------------------------------------------------------

LoginTipView::LoginTipView(const ui::Rect& frame)
    : View(frame)
{
    const double W = screenWidth();
    setBackgroundColor(ui::Color::clear());
    // A 44-high white box, inset 5 at the sides and 10 from the top of the 60-high strip.
    auto box = std::make_shared<ui::View>(ui::Rect{{5, 10}, {W - 10, 44}});
    box->setBackgroundColor(ui::Color::white());
    box->layer().setBorderWidth(0.5);
    box->layer().setBorderColor(ui::Color::rgb255(216, 216, 216));
    addSubview(box);

    promptLabel = clearLabel({{10, 3}, {200, 40}}, ui::Font::boldSystemFont(11), ui::Color::rgb255(153, 153, 153));
    promptLabel->setNumberOfLines(2);
    promptLabel->setTextAlignment(ui::TextAlignment::Left);
    box->addSubview(promptLabel);

    // Placed in box coordinates: the box is W − 10 wide, so the 75-wide button ends 15 points
    // before the box's right edge.
    loginButton = std::make_shared<ui::Button>(ui::Rect{{W - 100, 8}, {75, 30}});
    loginButton->setBackgroundImage(ui::Image::named(QStringLiteral("myProfileLogin@2x.png")), ui::ControlStates::Normal);
    loginButton->setTitle(QStringLiteral("登录"), ui::ControlStates::Normal);
    loginButton->setTitleColor(ui::Color::rgb255(135, 211, 202), ui::ControlStates::Normal);
    // Same call as loginPage; the lambda needs no view, so it keeps no reference to the strip.
    loginButton->addAction(ui::ControlEvent::TouchUpInside, [](ui::Control&) { QOVADotNetAPIManager::presentLogin(); });
    box->addSubview(loginButton);
}

std::shared_ptr<LoginTipView> LoginTipView::viewWithTipMessage(const QString& message)
{
    auto view = std::make_shared<LoginTipView>(ui::Rect{{0, 0}, {screenWidth(), 60}});
    view->setTipMessage(message);
    return view;
}

void LoginTipView::setTipMessage(const QString& message)
{
    // Skips only when both the stored message and the label already match, so a label changed from
    // outside is set again.
    if (message == tipMessage_ && promptLabel->text() == message)
        return;
    tipMessage_ = message;
    promptLabel->setText(message);
}

void LoginTipView::loginPage()
{
    QOVADotNetAPIManager::presentLogin();
}

// Service-promise strip --------------------------------------------------------

ServiceTipView::ServiceTipView(int type, bool isFeature)
{
    // The view is built with the base's default frame; each early return below leaves that frame
    // and no children.
    if (type == 3)
        return;
    auto info = QOVAGlobalInstance::sharedInstance()->platformServiceInfo;
    if (!info)
        return;
    // Either the current or the future promise; a picture already held wins over the address, and
    // its own size wins over the stored width and height.
    const ui::Image picture = isFeature ? info->futurePromiseImage : info->promiseImage;
    const QString url = isFeature ? info->futurePromiseImageUrl : info->promiseImageUrl;
    ui::Size size = picture.isNull()
        ? ui::Size{isFeature ? info->futurePromiseImageWidth : info->promiseImageWidth,
                   isFeature ? info->futurePromiseImageHeight : info->promiseImageHeight}
        : picture.size();
    // Checked after the size and even when a picture is held: without an address nothing is shown.
    if (url.isEmpty())
        return;

    const double W = screenWidth();
    ui::Rect frame = type == 0 ? ui::Rect{{10, 10}, {W - 20, 0}}
        : type == 1           ? ui::Rect{{15, 10}, {W - 30, 0}}
                              : ui::Rect{{0, 0}, {W, 0}};
    // A promise of no known width gives an empty strip.
    frame.size.height = size.width > 0 ? size.height / size.width * frame.size.width : 0;
    setFrame(frame);

    if (!picture.isNull()) {
        pictureView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, frame.size});
        pictureView->setImage(picture);
    } else {
        // Without a held picture, the address is loaded into a web image view of the same size.
        auto web = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, frame.size});
        web->setWebImageWithURL(url);
        pictureView = web;
    }
    // Filling stretches without distortion here because the frame already has the picture's
    // aspect.
    pictureView->setContentMode(ui::ContentMode::ScaleToFill);
    addSubview(pictureView);

    const double line = hairline();
    const ui::Color grey = ui::Color::rgb255(224, 224, 224);
    // Inset types get a border round the picture and stop here.
    if (type == 0 || type == 1) {
        pictureView->layer().setBorderWidth(line);
        pictureView->layer().setBorderColor(grey);
        return;
    }
    // Other types get two full-width lines, one at the top and one ending at the bottom, laid on
    // the picture itself.
    for (double y : {0.0, frame.size.height - line}) {
        auto edge = std::make_shared<ui::View>(ui::Rect{{0, y}, {W, line}});
        edge->setBackgroundColor(grey);
        pictureView->addSubview(edge);
    }
}

// Key point --------------------------------------------------------------------

KeyPointView::KeyPointView(const ui::Rect& frame)
    : View(frame)
{
    const double W = screenWidth();
    // The height starts at 0; layoutViewWithKeyPoint sizes the box once text arrives.
    auto box = std::make_shared<ui::View>(ui::Rect{{4, 6}, {W - 8, 0}});
    box->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
    addSubview(box);
    // labelBkg and the label fields are weak: the view hierarchy owns the box and the label, so
    // the fields empty if those are removed.
    labelBkg = box;

    marker_ = std::make_shared<ui::View>(ui::Rect{{14, 20}, {11, 11}});
    marker_->setBackgroundColor(ui::Color::rgb255(150, 216, 8));
    box->addSubview(marker_);

    // Systems above 6.9 show the plain label, older ones the link label.
    const bool plain = device::info().systemVersionNumber() > 6.9;
    auto label = clearLabel({{13, plain ? 15.0 : 17.0}, {W - 34, 0}}, ui::Font::systemFont(11), ui::Color::rgb255(76, 76, 98));
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    box->addSubview(label);
    (plain ? keyPointLabel : keyPointLinkLabel) = label;
}

void KeyPointView::layoutViewWithKeyPoint(const QString& text)
{
    keyPoint = text;
    const QString shown = QStringLiteral("     ") + text; // room for the marker
    auto box = labelBkg.lock();
    double labelHeight = 0;
    if (auto label = keyPointLabel.lock()) {
        label->setText(shown);
        // Measured at the label's width with open height, then scaled by 1.35: a measured 30 gives
        // a 40.5 label, a 69.5 box (label + 29) and an 81.5 view, leaving 6 above and 6 below the
        // box at y 6.
        labelHeight = 1.35 * ui::measureText(shown, label->font(), ui::Size{label->width(), 0}, label->lineBreakMode()).height;
        label->setHeight(labelHeight);
    } else if (auto link = keyPointLinkLabel.lock()) {
        link->setText(shown);
        // The link label asks for its own fitting size and adds 13 instead of scaling.
        labelHeight = link->sizeThatFits({link->width(), 0}).height + 13;
        link->setHeight(labelHeight);
    }
    if (box)
        box->setHeight(labelHeight + 29);
    setHeight(labelHeight + 29 + 12);
}

// Search bar -------------------------------------------------------------------

SearchBarView::SearchBarView(const ui::Rect& frame, int barType)
    : View(frame)
    , type(barType)
{
    setBackgroundColor(ui::Color::white());
    layer().setShadowOffset({0, 0});
    layer().setShadowRadius(3);
    layer().setShadowOpacity(0.3);
    layer().setShadowColor(ui::Color::rgb255(5, 1, 1, 0.3));
    // The shadow path is fixed to the size given here.
    layer().setShadowPath(ui::Rect{{0, 0}, frame.size});
    // Clipping is off so the shadow outside the bounds stays visible.
    setClipsToBounds(false);

    // The pink frame is inset 10 on every side.
    frameView = std::make_shared<ui::ImageView>(ui::Rect{{10, 10}, {frame.size.width - 20, frame.size.height - 20}});
    frameView->setImage(ui::Image::named(QStringLiteral("pink_kuang@2x.png")));
    addSubview(frameView);

    iconView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {12.5, 12.5}});
    iconView->setImage(ui::Image::named(QStringLiteral("search_icon.png")));
    // Centred vertically at x 17 inside the frame; the hint starts at x 30, right of the icon.
    iconView->setCenter({17, frameView->height() / 2});
    frameView->addSubview(iconView);

    hintLabel = clearLabel({{30, 8}, {frameView->width() - 50, 14}}, ui::Font::systemFont(12), ui::Color::rgb255(255, 120, 166));
    hintLabel->setTextAlignment(ui::TextAlignment::Left);
    hintLabel->setText(type == 0 ? QStringLiteral("搜索你要找的搭配") : QStringLiteral("搜索你要找的单品"));
    frameView->addSubview(hintLabel);

    // The recognizer finds the bar through its attached view, so the lambda holds no pointer to
    // the bar.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& tap) {
        if (auto bar = std::dynamic_pointer_cast<SearchBarView>(tap.view()))
            bar->meTaped();
    }));
}

std::shared_ptr<SearchBarView> SearchBarView::getSearchGoodsView()
{
    return std::make_shared<SearchBarView>(ui::Rect{{0, 0}, {screenWidth(), 50}}, 1);
}

std::shared_ptr<SearchBarView> SearchBarView::getStandardOne()
{
    return std::make_shared<SearchBarView>(ui::Rect{{0, 0}, {screenWidth(), 50}}, 0);
}

void SearchBarView::meTaped()
{
    // A type other than 0 or 1 leaves search empty, and nothing is pushed.
    auto& directory = screens::directory();
    screens::Screen search;
    if (type == 0) {
        // Both searches are asked for with true; only the outfit search hides the bottom bar, and
        // only when the directory returned one.
        search = directory.outfitFeeds.howToDressSearch(true);
        if (search)
            search->hidesBottomBarWhenPushed = true;
    } else if (type == 1) {
        search = directory.goods.searchTag(true);
    }
    if (search)
        directory.appShell.pushViewController(search);
}

// Dashed line ------------------------------------------------------------------

DaShesLine::DaShesLine(const ui::Rect& frame, int type)
    : View(frame)
    , type_(type)
{
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

void DaShesLine::setDaShesLineType(int type)
{
    type_ = type;
    setNeedsDisplay();
}

void DaShesLine::setDensity(double density)
{
    // This test reads blank_, so call setBlank after setDensity to keep a chosen gap.
    if (blank_ == 1)
        blank_ = density;
    density_ = density;
    setNeedsDisplay();
}

void DaShesLine::setBlank(double blank)
{
    blank_ = blank;
    setNeedsDisplay();
}

void DaShesLine::setStartType(int startType)
{
    startType_ = startType;
    setNeedsDisplay();
}

void DaShesLine::setDashesLineColor(const ui::Color& color)
{
    color_ = color;
    setNeedsDisplay();
}

QList<QPair<double, double>> DaShesLine::dashes() const
{
    QList<QPair<double, double>> list;
    // The line runs along the height for type 1 and the width for type 2; other types get length 0
    // and no dashes.
    const double length = type_ == 1 ? bounds().size.height : type_ == 2 ? bounds().size.width : 0;
    // Lengths below 0 count as 0; with neither a dash nor a gap the line
    // would never advance, so it draws nothing.
    const double dash = std::max(0.0, density_), gap = std::max(0.0, blank_);
    if (length <= 0 || dash + gap <= 0)
        return list;
    // Starting with a gap skips one gap length first, clamped to the line.
    double p = startType_ != 0 ? 0 : std::min(gap, length);
    // For example, length 10, dash 3 and gap 2 give (0,3) and (5,8) when starting with a dash, and
    // (2,5) and (7,10) when starting with a gap; a last dash is cut at the line's end.
    while (p < length) {
        const double end = p + std::min(dash, length - p);
        // A zero dash with a positive gap yields empty steps, which are skipped rather than
        // stored.
        if (end > p)
            list.append({p, end});
        if (end >= length)
            break;
        // Each step advances by dash plus gap, which is above 0, and is clamped at length, so the
        // loop ends.
        p = end + std::min(gap, length - end);
    }
    return list;
}

void DaShesLine::draw(QPainter& painter, const ui::Rect&)
{
    const auto segments = dashes();
    if (segments.isEmpty())
        return;
    const ui::Rect b = bounds();
    QPen pen(color_.toQColor());
    // Pen width is the view's thinner side, so a 1-high horizontal line draws 1-point dashes; flat
    // caps keep each dash exactly its computed length.
    pen.setWidthF(std::min(b.size.width, b.size.height));
    pen.setCapStyle(Qt::FlatCap);
    // save and restore keep the pen change out of later drawing with the same painter.
    painter.save();
    painter.setPen(pen);
    for (const auto& [from, to] : segments) {
        if (type_ == 1)
            painter.drawLine(QPointF(b.minX(), b.minY() + from), QPointF(b.minX(), b.minY() + to));
        else
            painter.drawLine(QPointF(b.minX() + from, b.minY()), QPointF(b.minX() + to, b.minY()));
    }
    painter.restore();
}

// Count badge -------------------------------------------------------------------

QOVANotifyCountView::QOVANotifyCountView(const ui::Rect& frame)
    : ImageView(ui::Rect{frame.origin, {16, 16}})
{
    // The base gets the caller's origin but a fixed 16 by 16 size, whatever size was passed.
    setImage(ui::Image::named(QStringLiteral("newMessageslipTip.png")));
    countLabel = clearLabel({{0, 3}, {16, 10}}, ui::Font::systemFont(10), ui::Color::white());
    countLabel->setTextAlignment(ui::TextAlignment::Center);
    addSubview(countLabel);
}

void QOVANotifyCountView::setNotifyCount(int count)
{
    notifyCount_ = count;
    // Counts of 10 and up show N; a count of 0 shows 0, but the badge is hidden.
    countLabel->setText(count < 10 ? QString::number(count) : QStringLiteral("N"));
    setHidden(count <= 0);
}

// Date flag ---------------------------------------------------------------------

QOVADateFlag::QOVADateFlag(const ui::Rect& frame)
    : View(frame)
{
    // The divider spans the screen; the labels sit at fixed x 134 and 156 inside the line image.
    lineView = std::make_shared<ui::ImageView>(ui::Rect{{0, 8}, {screenWidth(), 15}});
    lineView->setImage(ui::Image::named(QStringLiteral("discoveryLine.png")));
    addSubview(lineView);
    const ui::Color grey = ui::Color::rgb255(204, 204, 204);
    monthLabel = clearLabel({{134, 0}, {22, 15}}, ui::Font::boldSystemFont(10), grey);
    monthLabel->setTag(kMonthTag);
    dayLabel = clearLabel({{156, 0}, {22, 15}}, ui::Font::boldSystemFont(10), grey);
    dayLabel->setTag(kDayTag);
    lineView->addSubview(monthLabel);
    lineView->addSubview(dayLabel);
}

void QOVADateFlag::setYear(int year)
{
    // The year is only stored; no label shows it.
    year_ = year;
}

void QOVADateFlag::setMonth(int month)
{
    if (month < 0 || month > 12)
        return;
    month_ = month;
    // Two digits with a leading zero: 3 gives 03月, and the accepted 0 gives 00月.
    monthLabel->setText(QString::asprintf("%02d月", month));
}

void QOVADateFlag::setDay(int day)
{
    if (day < 1 || day > 31)
        return;
    day_ = day;
    // Width 2 pads with a space, not a zero: 5 gives a space then 5日.
    dayLabel->setText(QString::asprintf("%2d日", day));
}

void QOVADateFlag::setDateWithYear(int year, int month, int day)
{
    // Checked up front, so an out-of-range day or month changes none of the three values, not even
    // the year.
    if (day < 1 || day > 31 || month < 0 || month > 12)
        return;
    setYear(year);
    setMonth(month);
    setDay(day);
}

// Subtitle button ---------------------------------------------------------------

QOVASubtitleButton::QOVASubtitleButton(const ui::Rect& frame)
    : Button(frame)
{
    setBackgroundColor(ui::Color::white());
    layer().setCornerRadius(2);
    setClipsToBounds(true);
    setAdjustsImageWhenHighlighted(false);
    // The strip is the bottom 20 points of the button; it ignores touches so taps reach the
    // button.
    maskTitleView = std::make_shared<ui::View>(ui::Rect{{0, frame.size.height - 20}, {frame.size.width, 20}});
    maskTitleView->setBackgroundColor(ui::Color::black().withAlpha(0.4));
    maskTitleView->setUserInteractionEnabled(false);
    addSubview(maskTitleView);
    titleLabel = clearLabel({{0, 0}, {frame.size.width, 20}}, ui::Font::boldSystemFont(11), ui::Color::white());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setAdjustsFontSizeToFitWidth(true);
    maskTitleView->addSubview(titleLabel);
}

void QOVASubtitleButton::setSubtitle(const QString& subtitle)
{
    titleLabel->setText(subtitle);
}

void QOVASubtitleButton::setFrame(const ui::Rect& frame)
{
    Button::setFrame(frame);
    // The checks cover calls that arrive before the constructor body has made the strip and
    // caption.
    if (maskTitleView)
        maskTitleView->setFrame({{0, frame.size.height - 20}, {frame.size.width, 20}});
    if (titleLabel)
        titleLabel->setFrame({{0, 0}, {frame.size.width, 20}});
}

void QOVASubtitleButton::setHighlighted(bool highlighted)
{
    Button::setHighlighted(highlighted);
    // Made on the first highlight change and added last, so it darkens the picture, strip and
    // caption alike.
    if (!highlightView) {
        highlightView = std::make_shared<ui::View>(bounds());
        highlightView->setBackgroundColor(ui::Color::black());
        highlightView->setUserInteractionEnabled(false);
        addSubview(highlightView);
    }
    // Reset to bounds each time so it follows any resize since it was made.
    highlightView->setFrame(bounds());
    highlightView->setAlpha(highlighted ? 0.4 : 0);
}

std::shared_ptr<ui::Label> barButtonCaption(const ui::Rect& button, const QString& text)
{
    // The rectangle is taken in the coordinates the caption will be placed in: 1 point below the
    // button's bottom, the button's width, 10 high.
    auto l = std::make_shared<ui::Label>(ui::Rect{{button.origin.x, button.maxY() + 1}, {button.size.width, 10}});
    l->setFont(ui::Font::boldSystemFont(9));
    l->setTextColor(ui::Color::rgb255(102, 102, 102));
    l->setTextAlignment(ui::TextAlignment::Center);
    l->setBackgroundColor(ui::Color::clear());
    l->setText(text);
    return l;
}
