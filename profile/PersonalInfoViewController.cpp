// The personal facts page: the two cards and the homepage row.

#include "profile/PersonalInfoViewController.h"

#include "ui/ScreenDirectory.h"

#include "core/CommonUtils.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"

namespace {

const ui::Color kCardBorder = ui::Color::rgb255(200, 200, 200);
const ui::Color kLight = ui::Color::rgb255(153, 153, 153);
const ui::Color kDark = ui::Color::rgb255(51, 51, 51);
const ui::Color kLink = ui::Color::rgb255(249, 101, 146);

// Gives a card its white, clipped, rounded and thinly bordered look; userInfoView applies it to
// both cards.
void setBgViewProperty(ui::View& view)
{
    view.setBackgroundColor(ui::Color::white());
    view.setClipsToBounds(true);
    view.layer().setBorderWidth(0.5);
    view.layer().setBorderColor(kCardBorder);
    view.layer().setCornerRadius(8);
}

// Adds a small bold grey caption at x 29 to the card and returns it. userInfoView keeps only the
// homepage caption, so it can report that row's name.
std::shared_ptr<ui::Label> nameLabel(ui::View& card, const QString& text, double y)
{
    auto label = std::make_shared<ui::Label>(ui::Rect{{29, y}, {45, 12}});
    label->setFont(ui::Font::boldSystemFont(10));
    label->setTextColor(kLight);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setText(text);
    card.addSubview(label);
    return label;
}

// The value is drawn dark by default, so userInfoView recolours the homepage value after this
// returns.
std::shared_ptr<ui::Label> valueLabel(ui::View& card, const ui::Rect& frame, const QString& text)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(13));
    label->setTextColor(kDark);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setText(text);
    card.addSubview(label);
    return label;
}

// Draws `count` divider images 45 points apart, starting at y 45. With 3 they sit at 45, 90 and
// 135 and split a 180-tall card into four rows, whose captions sit at 21, 66, 111 and 156.
void addLines(int count, ui::View& view, double screenWidth)
{
    for (int i = 0; i < count; ++i) {
        auto line = std::make_shared<ui::ImageView>(ui::Rect{{20, 45.0 * (i + 1)}, {screenWidth - 83, 1}});
        line->setImage(ui::Image::named(QStringLiteral("gradientDividingLine.png")));
        view.addSubview(line);
    }
}

} // namespace

PersonalInfoViewController::PersonalInfoViewController()
{
    trackedViewName = QStringLiteral("他人个人资料页面");
}

PersonalInfoViewController::~PersonalInfoViewController() = default;

// A QQ of 0 counts as unset and gives an empty row, not "0".
QString PersonalInfoViewController::qqText(qint64 qq)
{
    return qq == 0 ? QString() : QString::number(qq);
}

// 0 likewise gives an empty row, and 170 gives "170 CM". weightText follows the same rule.
QString PersonalInfoViewController::heightText(int height)
{
    return height == 0 ? QString() : QStringLiteral("%1 CM").arg(height);
}

QString PersonalInfoViewController::weightText(int weight)
{
    return weight == 0 ? QString() : QStringLiteral("%1 Kg").arg(weight);
}

// Only 1 picks the first text. Every other value, 0 included, picks the second, and the icon in
// userInfoView follows the same split.
QString PersonalInfoViewController::genderText(int gender)
{
    return gender == 1 ? QStringLiteral("男") : QStringLiteral("女");
}

// A substring test: any address containing either marker counts as a shop, which renames the
// caption and shows the arrow.
bool PersonalInfoViewController::isShopAddress(const QString& homePage)
{
    return homePage.contains(QLatin1String("taobao")) || homePage.contains(QLatin1String("tmall"));
}

void PersonalInfoViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    // An empty user keeps userInfoView from dereferencing null; every row then shows its unset
    // form.
    if (!userData)
        userData = std::make_shared<QOVAUserData>();
    // The scroll view with the cards is added first, so the bar, added last, lies above it.
    userInfoView();
    auto bar = NaviBarView::create(1, 0);
    bar->setTitle(QStringLiteral("%1的资料").arg(userData->userNickname));
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(
        std::static_pointer_cast<PersonalInfoViewController>(shared_from_this()));
    view()->addSubview(bar);
}

void PersonalInfoViewController::userInfoView()
{
    const double w = device::info().screenWidth;
    const double h = device::info().screenHeight;
    // The scroll view starts at y 46, under the bar. Its content height h - 60 is 6 points more
    // than its frame height h - 66, so it can always be dragged a little.
    auto scroll = std::make_shared<TouchAbleScrollView>(ui::Rect{{0, 46}, {w, h - 66}});
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setContentSize({0, h - 60});
    scroll->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(
        std::static_pointer_cast<PersonalInfoViewController>(shared_from_this()));
    view()->addSubview(scroll);
    mainScrollView = scroll;

    auto card1 = std::make_shared<ui::View>(ui::Rect{{19, 26}, {w - 38, 180}});
    auto card2 = std::make_shared<ui::View>(ui::Rect{{19, 220}, {w - 38, 180}});
    // Both cards get the same style and three dividers; they differ only in their y (26 and 220).
    for (const auto& card : {card1, card2}) {
        setBgViewProperty(*card);
        addLines(3, *card, w);
        scroll->addSubview(card);
    }
    const QOVAUserData& user = *userData;

    const bool shop = isShopAddress(user.userHomePage);
    nameLabel(*card1, QStringLiteral("地区"), 21);
    homePageName_ = nameLabel(*card1, shop ? QStringLiteral("淘宝店") : QStringLiteral("主页"), 66);
    nameLabel(*card1, QStringLiteral("QQ"), 111);
    nameLabel(*card1, QStringLiteral("职业"), 156);
    // values_ is rebuilt in card order, the order valueTexts returns: region, homepage, QQ, job,
    // then the four rows of the second card.
    values_.clear();
    values_ << valueLabel(*card1, {{77, 20}, {180, 14}}, user.userLocation);
    auto homePage = valueLabel(*card1, {{77, 61}, {w - 140, 14}}, user.userHomePage);
    homePage->setTextColor(kLink);
    values_ << homePage;
    values_ << valueLabel(*card1, {{77, 110}, {180, 14}}, qqText(user.userQQ));
    values_ << valueLabel(*card1, {{77, 155}, {180, 14}}, user.userJob);

    // The homepage row answers a tap anywhere on it.
    auto row = std::make_shared<ui::View>(ui::Rect{{0, 45}, {282, 45}});
    // The row is transparent, so the caption and value under it stay visible. It covers the second
    // 45-point band of card1 (y 45 to 90).
    row->setBackgroundColor(ui::Color::clear());
    std::weak_ptr<PersonalInfoViewController> weak =
        std::static_pointer_cast<PersonalInfoViewController>(shared_from_this());
    // The gesture holds only a weak pointer, so the row does not keep the screen alive; once the
    // screen is gone, a tap does nothing.
    row->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->tapInHomePage();
    }));
    card1->addSubview(row);
    homePageRow_ = row;
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{w - 60, 59.5}, {9, 15}});
    arrow->setImage(ui::Image::named(QStringLiteral("small_arrow.png")));
    // The arrow shows when the address is a shop or is not empty. Since a shop address is never
    // empty, it shows exactly when there is a homepage, the same case in which tapInHomePage acts.
    arrow->setHidden(!shop && user.userHomePage.isEmpty());
    card1->addSubview(arrow);
    arrow_ = arrow;

    nameLabel(*card2, QStringLiteral("身高"), 21);
    nameLabel(*card2, QStringLiteral("体重"), 66);
    nameLabel(*card2, QStringLiteral("性别"), 111);
    nameLabel(*card2, QStringLiteral("星座"), 156);
    values_ << valueLabel(*card2, {{77, 20}, {180, 14}}, heightText(user.userHeight));
    values_ << valueLabel(*card2, {{77, 65}, {180, 14}}, weightText(user.userWeight));
    // The gender value starts at x 98, further right than the other values, which leaves room for
    // the icon before it.
    values_ << valueLabel(*card2, {{98, 110}, {40, 14}}, genderText(user.userGender));
    values_ << valueLabel(*card2, {{77, 155}, {180, 14}}, CommonUtils::getAstroWithDateInterval(user.userBirthday));

    const bool male = user.userGender == 1;
    // Each icon has its own frame sized to its image, and both centre near (85, 116) on the gender
    // row.
    auto icon = std::make_shared<ui::ImageView>(male ? ui::Rect{{76, 108}, {17, 16}} : ui::Rect{{78, 106}, {14, 19}});
    icon->setImage(CommonUtils::imageFromFile(male ? QStringLiteral("male_blue.png") : QStringLiteral("female_pink.png")));
    card2->addSubview(icon);
    genderIcon_ = icon;
}

QStringList PersonalInfoViewController::valueTexts() const
{
    QStringList texts;
    // Labels that no longer exist are skipped, so the list can hold fewer than eight texts.
    for (const auto& weak : values_)
        if (auto label = weak.lock())
            texts << label->text();
    return texts;
}

QString PersonalInfoViewController::homePageRowName() const
{
    auto label = homePageName_.lock();
    return label ? label->text() : QString();
}

bool PersonalInfoViewController::homePageArrowShown() const
{
    auto arrow = arrow_.lock();
    return arrow && !arrow->isHidden();
}

void PersonalInfoViewController::tapInHomePage()
{
    // Does nothing when there is no user (before viewDidLoad has run) or no homepage.
    if (!userData || userData->userHomePage.isEmpty())
        return;
    // When webPage returns no screen, nothing is presented; otherwise the page is shown through
    // presentModalNavi.
    if (auto page = screens::directory().uiKit.webPage(userData->userHomePage, false, false))
        screens::directory().appShell.presentModalNavi(page);
}

bool PersonalInfoViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Claims the left-press op on top of whatever the base class claims.
    return op == QOVANaviBarDelegate::Op::LeftPressed || QOVAViewController::implements(op);
}

void PersonalInfoViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}
