// A shop owner's details: the three cards and the homepage link.

#include "profile/ShopkeeperInfoViewController.h"

#include "profile/ProfileMetrics.h"

#include "ui/QOVAImageView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "core/CommonUtils.h"
#include "core/QOVAUserData.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <algorithm>

namespace shopkeeper_info {

// Builds a read-only page of a shop owner's profile inside a vertical scroll view under a
// navigation bar. It shows an optional shop card that opens the owner's homepage when tapped, then
// a card of style and contact rows, then a card of region and figure rows. infoView reads userData
// once, falling back to a default record. It keeps weak references to the cards and labels it
// creates, so the accessors return them only while the view tree still holds them. The bar's left
// button pops the screen.
const ui::Color kInfoLine = ui::Color::rgb255(230, 230, 230);
const ui::Color kInfoDark = ui::Color::rgb255(51, 51, 51);
const ui::Color kInfoGrey = ui::Color::rgb255(102, 102, 102);
const ui::Color kInfoLight = ui::Color::rgb255(153, 153, 153);
const ui::Color kInfoHigh = ui::Color::rgb255(255, 102, 102);

// Labels here get their text at creation. Their alignment stays at the label's default.
std::shared_ptr<ui::Label> infoLabel(const ui::Rect& frame, double size, const ui::Color& color, const QString& text)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    l->setText(text);
    return l;
}

// A divider is a half-point-high strip in kInfoLine.
std::shared_ptr<ui::View> divider(double x, double y, double w)
{
    auto line = std::make_shared<ui::View>(ui::Rect{{x, y}, {w, 0.5}});
    line->setBackgroundColor(kInfoLine);
    return line;
}

// A card is a white full-width strip with a divider along its top and bottom edges, the bottom one
// inset by its own half-point height.
std::shared_ptr<ui::View> card(double y, double w, double h)
{
    auto c = std::make_shared<ui::View>(ui::Rect{{0, y}, {w, h}});
    c->setBackgroundColor(ui::Color::white());
    c->addSubview(divider(0, 0, w));
    c->addSubview(divider(0, h - 0.5, w));
    return c;
}

} // namespace shopkeeper_info

using namespace shopkeeper_info;

ShopkeeperInfoViewController::ShopkeeperInfoViewController() = default;
ShopkeeperInfoViewController::~ShopkeeperInfoViewController() = default;

bool ShopkeeperInfoViewController::showsShopCard(const QOVAUserData& user)
{
    // The shop card needs a homepage that is neither empty nor just the scheme prefix, and an
    // owner who is not a platform user.
    return !user.userHomePage.isEmpty() && user.userHomePage != QLatin1String("http://") && !user.isPlatformUser;
}

std::pair<QString, ui::Color> ShopkeeperInfoViewController::ratingLine(const QString& name, double point, double delta)
{
    // A delta of zero counts as higher. For point 4.8 and delta -1.5, the text joins the name,
    // 4.8, the lower wording and 1.5% (abs drops the sign) and uses kInfoDark. A non-negative
    // delta uses the higher wording and kInfoHigh.
    const bool high = delta >= 0;
    return {name + QString::asprintf("%.1f", point) + (high ? QStringLiteral("高") : QStringLiteral("低"))
                + QStringLiteral("于同行") + QString::asprintf("%.1f%%", std::abs(delta)),
            high ? kInfoHigh : kInfoDark};
}

void ShopkeeperInfoViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    trackedViewName = QStringLiteral("店主详细信息页面");
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    // The cards are built first and the bar is added afterwards, so the bar is the later subview
    // of the page's view.
    infoView();
    auto bar = NaviBarView::create(1, 0);
    bar->setTitle(QStringLiteral("店主信息"));
    bar->delegate = std::dynamic_pointer_cast<QOVANaviBarDelegate>(shared_from_this());
    view()->addSubview(bar);
}

void ShopkeeperInfoViewController::infoView()
{
    const double w = profile::screenWidth();
    const double h = profile::screenHeight();
    // The scroll view starts 66 down and fills the rest of the screen's height.
    auto scroll = std::make_shared<TouchAbleScrollView>(ui::Rect{{0, 66}, {w, h - 66}});
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->touchDelegate = std::dynamic_pointer_cast<TouchScrollViewDelegate>(shared_from_this());
    view()->addSubview(scroll);
    scrollView_ = scroll;
    mainScrollView = scroll;
    // These are cleared so a repeated build keeps no entries for labels of an earlier build.
    values_.clear();
    shopLines_.clear();
    const QOVAUserData empty;
    // With no userData the page is built from a default record.
    const QOVAUserData& user = userData ? *userData : empty;

    double next = 20;
    if (showsShopCard(user)) {
        auto shop = card(20, w, 122);
        // The tap closure holds the screen weakly, because the card lives in the screen's own view
        // tree.
        std::weak_ptr<ShopkeeperInfoViewController> weak =
            std::static_pointer_cast<ShopkeeperInfoViewController>(shared_from_this());
        shop->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->tapTheShopkeeperView();
        }));
        auto avatar = std::make_shared<QOVAImageView>(ui::Rect{{20, 10}, {40, 40}});
        // A corner radius of half the 40-point side, plus clipping, makes the avatar round.
        avatar->layer().setCornerRadius(20);
        avatar->setClipsToBounds(true);
        avatar->setWebImageWithURL(user.userHeadPicUrl);
        shop->addSubview(avatar);
        // A profile with no owner record shows the owner record's default values.
        const auto owner = user.ownerInfoData ? *user.ownerInfoData : QOVAOwnerInfoData();
        const double left = avatar->frame().maxX() + 15;
        auto name = infoLabel({{left, 10}, {200, 20}}, 15, kInfoDark, owner.shopName);
        shop->addSubview(name);
        auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{w - 20, 55}, {8, 13}});
        arrow->setImage(CommonUtils::imageFromFile(QStringLiteral("arrow_notify@2x.png")));
        shop->addSubview(arrow);
        // The percentage as the shop page and the goods detail print it.
        auto rating = infoLabel({{left, name->frame().maxY() + 5}, {200, 15}}, 12, kInfoLight,
                                QString::asprintf("好评率  %.2f%%  收藏数 %d", double(owner.goodPercent), owner.shopCollectCount));
        shop->addSubview(rating);
        shopLines_ << name << rating;
        // The lines stack with no gaps after this point. The name spans 10 to 30 and the good
        // rating 35 to 50, so the three ratings start at 60, 75 and 90, and the last ends at 105
        // inside the 122-point card.
        double y = rating->frame().maxY() + 10;
        const std::tuple<QString, double, double> lines[] = {
            {QStringLiteral("描述相符"), owner.descriptionPoint, owner.descriptionDelta},
            {QStringLiteral("服务态度"), owner.servicePoint, owner.serviceDelta},
            {QStringLiteral("发货速度"), owner.shippingPoint, owner.shippingDelta},
        };
        for (const auto& [caption, point, delta] : lines) {
            const auto [text, colour] = ratingLine(caption, point, delta);
            auto line = infoLabel({{left, y}, {200, 15}}, 12, colour, text);
            shop->addSubview(line);
            shopLines_ << line;
            y = line->frame().maxY();
        }
        scroll->addSubview(shop);
        shopCard_ = shop;
        next = shop->frame().maxY() + 20;
    }

    // Rows are 43 apart, with the name at x 15 and the value at x 80, both 42 tall. A divider at
    // 42 × i marks each row after the first. A hidden row still shows its name. values_ records
    // every value label by name for valueLabel.
    auto addRows = [this, w](ui::View& into, const QList<std::tuple<QString, double, QString, bool>>& rows) {
        for (int i = 0; i < rows.size(); ++i) {
            const auto& [name, nameWidth, value, hidden] = rows.at(i);
            into.addSubview(infoLabel({{15, 43.0 * i}, {nameWidth, 42}}, 15, kInfoDark, name));
            auto valueLabel = infoLabel({{80, 43.0 * i}, {100, 42}}, 15, kInfoGrey, value);
            valueLabel->setHidden(hidden);
            into.addSubview(valueLabel);
            values_ << std::make_pair(name, std::weak_ptr<ui::Label>(valueLabel));
            if (i > 0)
                into.addSubview(divider(15, 42.0 * i, w));
        }
    };
    // Three rows fill the 130-point card. The QQ value is hidden when the number is 0.
    auto style = card(next, w, 130);
    addRows(*style, {{QStringLiteral("风格"), 35, user.userstyle, false},
                     {QStringLiteral("微信号"), 45, user.userWeixin, false},
                     {QStringLiteral("QQ"), 30, QString::number(user.userQQ), user.userQQ == 0}});
    scroll->addSubview(style);
    styleCard_ = style;

    // The region card sits 20 below the style card. Height and weight are hidden at 0 and the sign
    // when it is empty. A gender of 1 picks the first word and every other value picks the second.
    auto region = card(style->frame().maxY() + 20, w, 212);
    const QString sign = CommonUtils::getAstroNameWithDateInterval(user.userBirthday); // none without a birthday
    addRows(*region, {{QStringLiteral("地区"), 45, user.userLocation, false},
                      {QStringLiteral("身高"), 45, QStringLiteral("%1CM").arg(user.userHeight), user.userHeight == 0},
                      {QStringLiteral("体重"), 45, QStringLiteral("%1Kg").arg(user.userWeight), user.userWeight == 0},
                      {QStringLiteral("星座"), 45, sign, sign.isEmpty()},
                      {QStringLiteral("性别"), 45, user.userGender == 1 ? QStringLiteral("男") : QStringLiteral("女"), false}});
    scroll->addSubview(region);
    regionCard_ = region;
    // A shop card of several lines pushes the cards lower: the page scrolls to the last one.
    scroll->setContentSize({0, std::max(550.0, region->frame().maxY() + 20)});
}

std::shared_ptr<ui::Label> ShopkeeperInfoViewController::valueLabel(const QString& rowName) const
{
    // The first row with the name wins. An unknown name, or a label already freed, gives null.
    for (const auto& [name, label] : values_)
        if (name == rowName)
            return label.lock();
    return nullptr;
}

QList<std::shared_ptr<ui::Label>> ShopkeeperInfoViewController::shopLines() const
{
    QList<std::shared_ptr<ui::Label>> out;
    // Labels already freed are skipped, so fewer than five can come back, and none without a shop
    // card.
    for (const auto& line : shopLines_)
        if (auto l = line.lock())
            out << l;
    return out;
}

void ShopkeeperInfoViewController::tapTheShopkeeperView()
{
    // Only the address's presence is checked here. With no profile or an empty address, the tap
    // does nothing.
    if (!userData || userData->userHomePage.isEmpty())
        return;
    auto& directory = screens::directory();
    // If the directory returns no page, nothing is presented.
    auto web = directory.uiKit.webPage(userData->userHomePage, false, false);
    if (web)
        directory.appShell.presentModalNavi(web);
}

bool ShopkeeperInfoViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // The left button is claimed here. Every other operation is answered by the base class.
    return op == QOVANaviBarDelegate::Op::LeftPressed || QOVAViewController::implements(op);
}

void ShopkeeperInfoViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}
