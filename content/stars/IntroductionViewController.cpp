// The facts page of a star or a brand: which facts a record shows, the two
// boxes and the microblog row.

#include "content/stars/IntroductionViewController.h"

#include "ui/NaviBarView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "core/CommonUtils.h"
#include "core/QOVAUserData.h"
#include "core/ZNExtended.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <algorithm>

namespace {

const ui::Color kBoxBorder = ui::Color::rgb255(204, 204, 204);
const ui::Color kRowLine = ui::Color::rgb255(212, 212, 212);
const ui::Color kValueText = ui::Color::rgb255(102, 102, 102);
// Labels in the facts box are at most 80 points wide. The value column is always 220 points wide
// and starts 15 points after its label's measured width.
constexpr double kLabelMaxWidth = 80;
constexpr double kValueWidth = 220;

// A zero value means the measure is not recorded, so the row shows "未知". Otherwise the number
// fills the pattern: 170 with "%1cm" gives "170cm".
QString measureOrUnknown(int value, const QString& pattern)
{
    return value == 0 ? QStringLiteral("未知") : pattern.arg(value);
}

// Gives a box a rounded grey border one point wide. Clipping keeps child views inside the rounded
// corners.
void frameBox(ui::View& box)
{
    box.layer().setCornerRadius(4);
    box.layer().setBorderWidth(1);
    box.layer().setBorderColor(kBoxBorder);
    box.setClipsToBounds(true);
}

} // namespace

// Rows whose text may be empty go through addIfSet and are dropped when empty. A star then always
// gets height, weight, measurements and blood type, so it shows 4 to 8 rows. Any other type shows
// 0 to 5 rows, so the box built from them can be empty.
QList<QPair<QString, QString>> IntroductionViewController::factsFor(int type, const QOVAUserData& u)
{
    QList<QPair<QString, QString>> facts;
    auto addIfSet = [&facts](const QString& label, const QString& value) {
        if (!value.isEmpty())
            facts.append({label, value});
    };
    if (type == UserTypeStar) {
        addIfSet(QStringLiteral("别名"), u.alias);
        addIfSet(QStringLiteral("地区"), u.userLocation);
        addIfSet(QStringLiteral("生日"), CommonUtils::birthdayStringFromDateInterval(u.userBirthday));
        addIfSet(QStringLiteral("星座"), CommonUtils::getAstroNameWithDateInterval(u.userBirthday));
        facts.append({QStringLiteral("身高"), measureOrUnknown(u.userHeight, QStringLiteral("%1cm"))});
        facts.append({QStringLiteral("体重"), measureOrUnknown(u.userWeight, QStringLiteral("%1Kg"))});
        // The measurements appear only when all three are non-zero. Bust 84, waist 60 and hip 88
        // give "胸围84 腰围60 臀围88". If any of them is 0, the row reads "未知".
        const bool allMeasures = u.bust != 0 && u.waistline != 0 && u.hipline != 0;
        facts.append({QStringLiteral("三围"), allMeasures ? QStringLiteral("胸围%1 腰围%2 臀围%3").arg(u.bust).arg(u.waistline).arg(u.hipline)
                                                          : QStringLiteral("未知")});
        // The blood type row is always added. It appends "型" to whatever text getBloodType returns
        // for the stored code.
        facts.append({QStringLiteral("血型"), QStringLiteral("%1型").arg(CommonUtils::getBloodType(u.bloodType))});
    } else {
        addIfSet(QStringLiteral("名称"), u.userNickname);
        addIfSet(QStringLiteral("地区"), u.userLocation);
        addIfSet(QStringLiteral("创办时间"), u.createYear);
        addIfSet(QStringLiteral("创始人"), u.creator);
        addIfSet(QStringLiteral("现任设计师"), u.cdo);
    }
    return facts;
}

// Grey bold 14-point text on a clear background. It is shared by the fact values and the
// introduction body.
void IntroductionViewController::setLabelProperty(ui::Label& label)
{
    label.setTextColor(kValueText);
    label.setFont(ui::Font::boldSystemFont(14));
    label.setBackgroundColor(ui::Color::clear());
}

// The table starts under the 64-point bar and fills the rest of the screen. The title and the
// tracked page name depend on userType, so the type must be set before the view loads.
void IntroductionViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    // The controller must already be owned by a shared_ptr. The table and the bar keep it as their
    // data source, delegate and touch delegate.
    auto self = std::static_pointer_cast<IntroductionViewController>(shared_from_this());
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    tableview = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 64}, {w, h - 64}}, ui::TableViewStyle::Plain);
    tableview->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableview->setBackgroundColor(ui::Color::clear());
    tableview->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableview->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableview->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    view()->addSubview(tableview);
    mainScrollView = tableview;

    naviBar = NaviBarView::create(1, 0);
    naviBar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    if (userType == UserTypeStar) {
        // Without a record the star title is just "详细资料".
        naviBar->setTitle(QStringLiteral("%1详细资料").arg(userData ? userData->userNickname : QString()));
        trackedViewName = QStringLiteral("明星详细资料页面");
    } else {
        naviBar->setTitle(QStringLiteral("品牌介绍"));
        trackedViewName = QStringLiteral("品牌介绍页面");
    }
    view()->addSubview(naviBar);
}

// The box is built once and then cached, so later changes to userData or userType do not redraw
// it. The box is kRowHeight times the number of rows and sits at y 13: six facts make it 270
// points tall.
std::shared_ptr<ui::View> IntroductionViewController::detailsView()
{
    if (detailsView_)
        return detailsView_;
    const double w = device::info().screenWidth;
    // Without a record there are no facts. The box is then zero-high and the holder is 20 points
    // tall.
    const auto facts = userData ? factsFor(userType, *userData) : QList<QPair<QString, QString>>{};
    const int n = int(facts.size());

    auto box = std::make_shared<ui::View>(ui::Rect{{20, 13}, {w - 40, kRowHeight * n}});
    frameBox(*box);
    for (int i = 0; i < n; ++i) {
        const double y = kRowHeight * i;
        const ui::Font labelFont = ui::Font::boldSystemFont(14);
        // The label is as wide as its measured text, capped at 80. If a label measures 28 points
        // wide, its value starts at x 43.
        const double labelWidth = std::min(kLabelMaxWidth, ui::measureText(facts[i].first, labelFont, ui::Size{kLabelMaxWidth, kRowHeight},
                                                                          ui::LineBreakMode::WordWrap).width);
        auto label = std::make_shared<ui::Label>(ui::Rect{{10, y}, {labelWidth, kRowHeight}});
        label->setFont(labelFont);
        label->setBackgroundColor(ui::Color::clear());
        label->setText(facts[i].first);
        box->addSubview(label);

        auto value = std::make_shared<ui::Label>(ui::Rect{{labelWidth + 15, y}, {kValueWidth, kRowHeight}});
        setLabelProperty(*value);
        value->setNumberOfLines(1);
        value->setText(facts[i].second);
        box->addSubview(value);

        // A line sits on top of each row except the first, so n rows get n-1 separators. The box
        // border draws the outer edges.
        if (i > 0) {
            auto line = std::make_shared<ui::View>(ui::Rect{{0, y}, {w - 40, 1}});
            line->setBackgroundColor(kRowLine);
            box->addSubview(line);
        }
    }

    // The microblog row appears only for a star whose home page address is not empty. The same
    // test makes room for the row in the holder.
    const bool showWeibo = userType == UserTypeStar && userData && !userData->userHomePage.isEmpty();
    // The holder is the rows plus 20 points (13 above the box, 7 below), plus 60 for the microblog
    // row. Six rows with a microblog row give 270 + 20 + 60 = 350.
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, kRowHeight * n + 20 + (showWeibo ? 60 : 0)}});
    holder->setBackgroundColor(ui::Color::clear());
    holder->addSubview(box);

    if (showWeibo) {
        // The row's top is at 45n + 25. That is 12 points below the box, whose bottom edge is at
        // 45n + 13.
        const ui::Rect frame{{20, kRowHeight * n + 25}, {w - 40, kRowHeight}};
        auto button = std::make_shared<ui::Button>(frame);
        button->setBackgroundColor(ui::Color::white());
        frameBox(*button);
        // When pressed, the button shows a translucent grey image the size of the button.
        button->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(221, 219, 217, 0.3), frame.size),
                                   ui::ControlStates::Highlighted);
        auto title = std::make_shared<ui::Label>(ui::Rect{{10, 0}, {40, kRowHeight}});
        title->setFont(ui::Font::boldSystemFont(14));
        title->setBackgroundColor(ui::Color::clear());
        title->setText(QStringLiteral("微博:"));
        // The labels do not take touches, so a tap anywhere on the row reaches the button.
        title->setUserInteractionEnabled(false);
        button->addSubview(title);
        auto address = std::make_shared<ui::Label>(ui::Rect{{50, 0}, {230, kRowHeight}});
        address->setFont(ui::Font::boldSystemFont(13));
        address->setTextColor(kValueText);
        address->setBackgroundColor(ui::Color::clear());
        address->setText(userData->userHomePage);
        address->setUserInteractionEnabled(false);
        button->addSubview(address);
        // The action holds only a weak pointer, so the button does not keep the controller alive.
        // A tap after the controller is gone does nothing.
        std::weak_ptr<IntroductionViewController> weak = std::static_pointer_cast<IntroductionViewController>(shared_from_this());
        button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->clickWeibobutton();
        }, this);
        holder->addSubview(button);
        // weiboButton stays null unless this branch runs.
        weiboButton = button;
    }
    detailsView_ = holder;
    return detailsView_;
}

// Without a record this returns null and caches nothing. A call after a record is set then builds
// the box. The trimmed text is measured at width w-60, the same width as the body label, and empty
// text measures 0.
std::shared_ptr<ui::View> IntroductionViewController::briefIntroductionView()
{
    if (briefIntroductionView_ || !userData)
        return briefIntroductionView_;
    const double w = device::info().screenWidth;
    const QString text = trimWhitespace(userData->content);
    const double textHeight = text.isEmpty() ? 0 : ui::measureText(text, ui::Font::boldSystemFont(14), w - 60).height;

    // The box is 45 points taller than the text: 35 above it for the heading and 10 below it.
    auto box = std::make_shared<ui::View>(ui::Rect{{20, 5}, {w - 40, textHeight + 45}});
    frameBox(*box);
    auto heading = std::make_shared<ui::Label>(ui::Rect{{10, 0}, {100, 30}});
    heading->setFont(ui::Font::boldSystemFont(14));
    heading->setBackgroundColor(ui::Color::clear());
    heading->setText(QStringLiteral("简介"));
    box->addSubview(heading);
    auto body = std::make_shared<ui::Label>(ui::Rect{{10, 35}, {w - 60, textHeight}});
    setLabelProperty(*body);
    body->setNumberOfLines(0);
    body->setText(text);
    box->addSubview(body);

    // The holder adds 5 points above the box and 15 below it. Text 60 points high gives a box 105
    // high and a holder 125 high.
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, textHeight + 65}});
    holder->setBackgroundColor(ui::Color::clear());
    holder->addSubview(box);
    briefIntroductionView_ = holder;
    return briefIntroductionView_;
}

void IntroductionViewController::clickWeibobutton()
{
    // Does nothing without an address. The page is presented only if the directory returns one.
    if (!userData || userData->userHomePage.isEmpty())
        return;
    auto& d = screens::directory();
    if (auto page = d.uiKit.webPage(userData->userHomePage, false, false))
        d.appShell.presentModalNavi(page);
}

// Only the section count is reported as implemented. The row count is 0, so the table shows
// nothing but the two section headers.
bool IntroductionViewController::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool IntroductionViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForHeader || op == Op::ViewForHeader;
}

std::shared_ptr<ui::View> IntroductionViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    if (section == 0)
        return detailsView();
    if (section == 1)
        return briefIntroductionView();
    return nullptr;
}

// The height is read from the header view itself, so asking for it builds and caches the box. An
// unknown section gets 0.
double IntroductionViewController::heightForHeaderInSection(ui::TableView& table, int section)
{
    auto header = viewForHeaderInSection(table, section);
    return header ? header->height() : 0;
}
