/*
 * Builds the page shown once the day's recommendations are used up, then feeds it today's outfits.
 * create() makes the view under a shared pointer before build() lays out several parts: the
 * background, the back button, the headline labels, a two-by-two grid of three tappable pictures
 * with name strips, and a white share box with the offer text and two share buttons. The view
 * hierarchy owns every subview, and the public members hold only weak pointers to them.
 * layoutWithRecommendArray() later fills the three cells by position. A tap on a picture reaches
 * the delegate as index 0, 1 or 2 through touched().
 */
#include "outfits/detail/PlanningOutView.h"

#include "core/CommonUtils.h"
#include "core/QOVASuitData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/delegate.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/styled_text.h"
#include "ui/QOVAImageView.h"

#include <QRegularExpression>

namespace {

// The page's two text greys: 51 for headlines and the offer, 102 for the smaller captions.
const ui::Color kOutGrey51 = ui::Color::rgb255(51, 51, 51);
const ui::Color kOutGrey102 = ui::Color::rgb255(102, 102, 102);
const QString kOffer = QStringLiteral("       把明天穿什么分享给好友可获得额外3次推荐机会哦~");
constexpr double kOfferFontSize = 12;
// Caps both the offer label's line count and the height measured for it in build().
constexpr int kOfferLines = 4;

// A centred label on a clear background that shrinks its font to fit the frame's width; the page
// uses it for its one-line captions.
std::shared_ptr<ui::Label> greyLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour,
                                 const QString& text = {})
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(font);
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    l->setTextAlignment(ui::TextAlignment::Center);
    l->setAdjustsFontSizeToFitWidth(true);
    l->setText(text);
    return l;
}

// CSS colour of a colour whose components run 0 to 1, with two lower-case hex digits each:
// rgb255(255, 121, 168) gives #ff79a8.
QString hexColour(const ui::Color& c)
{
    return QStringLiteral("#%1%2%3")
        .arg(qRound(c.r() * 255), 2, 16, QLatin1Char('0'))
        .arg(qRound(c.g() * 255), 2, 16, QLatin1Char('0'))
        .arg(qRound(c.b() * 255), 2, 16, QLatin1Char('0'));
}

// The offer with every run of digits pink, its lines 1.3 times the font's
// size apart.
ui::StyledText offerText()
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"), QRegularExpression::CaseInsensitiveOption);
    QString html;
    qsizetype at = 0;
    // Walks the digit runs in order, copying the plain text before each run and wrapping the run
    // itself in a pink span; at marks where the previous run ended.
    for (auto it = digits.globalMatch(kOffer); it.hasNext();) {
        const auto m = it.next();
        // The text is escaped so none of the offer's characters is read as markup. Spaces become
        // &nbsp; because HTML collapses whitespace, which would drop the offer's leading indent.
        html += kOffer.mid(at, m.capturedStart() - at).toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(hexColour(ui::Color::rgb255(255, 121, 168)), m.captured().toHtmlEscaped());
        at = m.capturedEnd();
    }
    // The text after the last run; with no digits at all, the whole offer lands here.
    html += kOffer.mid(at).toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    const ui::Font font = ui::Font::systemFont(kOfferFontSize);
    // line-height is given as a multiple of the font's own line height, so 1.3 times the point
    // size is divided by it: a line height of 15 would give 1.3 * 12 / 15 = 1.04.
    const double multiple = 1.3 * kOfferFontSize / font.lineHeight();
    ui::StyledText::Options options;
    options.defaultFont = font;
    options.defaultColor = kOutGrey51;
    return ui::StyledText(QStringLiteral("<p style='line-height:%1'>%2</p>").arg(multiple).arg(html), options);
}

} // namespace

// build() runs only after make_shared, because it calls shared_from_this(), which needs the view
// already owned by a shared pointer.
std::shared_ptr<PlanningOutView> PlanningOutView::create(const ui::Rect& frame)
{
    auto view = std::make_shared<PlanningOutView>(frame);
    view->build();
    return view;
}

PlanningOutView::PlanningOutView(const ui::Rect& frame)
    : View(frame)
{
}

void PlanningOutView::build()
{
    // The background and grid follow the screen's size, while the centred labels follow the view's
    // own width. Screens under 490 high get shorter pictures and tighter spacing inside the box.
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    const double w = width();
    const bool shortScreen = H < 490;

    auto background = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {W, H}});
    background->setImage(ui::Image::named(QStringLiteral("planningOutView_bg.jpg")));
    addSubview(background);

    auto back = std::make_shared<ui::Button>(ui::Rect{{10, 20}, {45, 45}});
    CommonUtils::setButton(back, QStringLiteral("tomorrowShare_quit_2@3x.png"), ui::ControlStates::Normal);
    addSubview(back);
    // Kept weakly; the view hierarchy holds the button itself.
    backButton = back;

    auto headline = greyLabel({{50, 42}, {w - 100, 18}}, ui::Font::boldSystemFont(17), kOutGrey51,
                          QStringLiteral("一天只能推荐搭配3次"));
    addSubview(headline);
    auto second = greyLabel({{50, headline->bottom() + 8}, {w - 100, 18}}, ui::Font::boldSystemFont(17), kOutGrey51,
                        QStringLiteral("明天再来吧"));
    addSubview(second);
    auto weather = greyLabel({{0, second->bottom() + 10}, {w, 20}}, ui::Font::systemFont(13), kOutGrey102,
                         QStringLiteral("今天已经为你推荐了3次搭配"));
    addSubview(weather);
    weatherLabel = weather;

    // Two by two: three pictures and the share box in the fourth cell.
    const double x0 = (W - 320) / 2 + 37;
    // Each cell is 117 wide. On a 320-wide screen x0 is 37, so the left picture spans 37 to 154
    // and the middle one 164 to 281.
    const double pictureWidth = 117, pictureHeight = shortScreen ? 140 : 170;
    const auto self = std::static_pointer_cast<PlanningOutView>(shared_from_this());
    // The tap handlers hold only a weak pointer, so recognizers owned by subviews do not keep this
    // view alive, and a tap after the view is gone does nothing.
    std::weak_ptr<PlanningOutView> weak = self;
    // Builds one picture with its name strip directly below it, the strip as wide as the picture
    // and 24 high, and sends the picture's tap to the given member function.
    auto picture = [&](const ui::Point& origin, void (PlanningOutView::*tap)()) {
        auto p = std::make_shared<QOVAImageView>(ui::Rect{origin, {pictureWidth, pictureHeight}});
        p->setBackgroundColor(ui::Color::white());
        p->setContentMode(ui::ContentMode::ScaleAspectFill);
        p->setClipsToBounds(true);
        p->setUserInteractionEnabled(true);
        p->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, tap](ui::GestureRecognizer&) {
            if (auto view = weak.lock())
                ((*view).*tap)();
        }));
        addSubview(p);
        auto name = greyLabel({{p->left(), p->bottom()}, {p->width(), 24}}, ui::Font::systemFont(12), kOutGrey102,
                          QStringLiteral("学霸装"));
        name->setBackgroundColor(ui::Color::hsb(0, 0, 1, 0.7));
        addSubview(name);
        return std::pair{p, name};
    };
    auto [left, leftName] = picture({x0, 130}, &PlanningOutView::tapLeftImage);
    auto [middle, middleName] = picture({left->right() + 10, 130}, &PlanningOutView::tapMiddleImage);
    // The second row starts 34 below the left picture: its 24-high name strip plus a 10 gap, the
    // same gap as between the columns.
    auto [right, rightName] = picture({x0, left->bottom() + 34}, &PlanningOutView::TapRightImage);
    leftImageView = left;
    middleImageView = middle;
    rightImageView = right;
    leftLabel = leftName;
    middleLabel = middleName;
    rightLabel = rightName;

    // Fills the fourth cell beside the third picture, as tall as a picture plus its name strip.
    auto box = std::make_shared<ui::View>(ui::Rect{{right->right() + 10, right->top()}, {117, pictureHeight + 24}});
    box->setBackgroundColor(ui::Color::white());
    addSubview(box);

    const ui::StyledText text = offerText();
    const double offerWidth = box->width() - 20;
    // The height starts at zero. It is then set to the styled text's fitted height at the box's
    // inner width of 97, capped at four lines, so the caption below follows the text.
    auto offer = std::make_shared<ui::Label>(ui::Rect{{10, shortScreen ? 10.0 : 20.0}, {offerWidth, 0}});
    offer->setBackgroundColor(ui::Color::clear());
    offer->setNumberOfLines(kOfferLines);
    offer->setStyledText(text);
    offer->setHeight(text.sizeThatFits(offerWidth, kOfferLines).height);
    box->addSubview(offer);
    offerLabel = offer;

    auto shareTo = greyLabel({{10, offer->bottom() + (shortScreen ? 15.0 : 30.0)}, {40, 12}}, ui::Font::systemFont(12),
                         kOutGrey102, QStringLiteral("分享到"));
    box->addSubview(shareTo);
    shareToLabel = shareTo;

    // Each share button is 34 square, sits 10 under the caption and has its own 10-high label
    // beneath; x is inside the 117-wide box, so 15 and 70 put the two side by side.
    auto shareButton = [&](double x, const QString& picture, const QString& caption) {
        auto b = std::make_shared<ui::Button>(ui::Rect{{x, shareTo->bottom() + 10}, {34, 34}});
        CommonUtils::setButton(b, picture, ui::ControlStates::Normal);
        box->addSubview(b);
        box->addSubview(greyLabel({{b->left(), b->bottom() + 5}, {b->width(), 10}}, ui::Font::systemFont(10), kOutGrey102,
                              caption));
        return b;
    };
    weixinButton = shareButton(15, QStringLiteral("shareButton_Friends.png"), QStringLiteral("朋友圈"));
    qqButton = shareButton(70, QStringLiteral("shareButton_QZone@2x.png"), QStringLiteral("QQ空间"));
}

// Covers the three cells by position: a list shorter than three clears the rest of the cells'
// pictures and names, and elements past the third are ignored.
void PlanningOutView::layoutWithRecommendArray(const QList<std::shared_ptr<QOVASuitData>>& recommendArray)
{
    const std::weak_ptr<QOVAImageView> pictures[] = {leftImageView, middleImageView, rightImageView};
    const std::weak_ptr<ui::Label> names[] = {leftLabel, middleLabel, rightLabel};
    for (int i = 0; i < 3; ++i) {
        // A null element is treated like a missing one, giving an empty URL and an empty name.
        const auto suit = i < recommendArray.size() ? recommendArray.at(i) : nullptr;
        if (auto p = pictures[i].lock())
            p->setWebImageWithURL(suit ? CommonUtils::thumbnailUrlString(suit->picUrl) : QString());
        if (auto n = names[i].lock()) {
            QString name = suit ? suit->recommendCategoryName : QString();
            // Line breaks are stripped from a copy of the name, so the strip shows it without
            // them.
            n->setText(name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
        }
    }
}

void PlanningOutView::tapLeftImage()
{
    touched(0);
}

void PlanningOutView::tapMiddleImage()
{
    touched(1);
}

void PlanningOutView::TapRightImage()
{
    touched(2);
}

void PlanningOutView::touched(int index)
{
    // The index reaches the delegate only when ui::answering yields one for this op; otherwise the
    // tap is dropped.
    if (auto d = ui::answering(delegate, PlanningOutViewDelegate::Op::DidTouchImageViewAtIndex))
        d->didTouchImageViewAtIndex(index);
}
