// The "我的" tab: the headers, the menu rows, the reload rules and the taps.

#include "profile/HomePageViewController.h"

#include "profile/MyCollectViewController.h"
#include "profile/ProfileMetrics.h"

#include "community/CommunitySeams.h"
#include "orders/address/AddressListViewController.h"
#include "orders/order/MyOrdersViewController.h"
#include "ui/PickThenCrop.h"
#include "ui/ProfilePictureUpload.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/net/image_downloader.h"
#include "core/ZNExtended.h"
#include "ui/QOVARefreshHeaderView.h"
#include "platform/base/user_defaults.h"
#include "platform/device/identifiers.h"
#include "platform/device/url_opener.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/window.h"

#include <QUrl>

namespace {

const ui::Color kHairline = ui::Color::rgb255(190, 190, 190);
const ui::Color kText = ui::Color::rgb255(51, 51, 51);
const QString kCellId = QStringLiteral("homePageCell");
const QString kDefaultAvatar = QStringLiteral("my_DefaultAvatarPic@2x.png");
const QString kDefaultCover = QStringLiteral("default_cover1.jpg");

double hairline()
{
    return device::info().scale >= 2 ? 0.5 : 1;
}

std::shared_ptr<ui::View> line(const ui::Rect& frame)
{
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(kHairline);
    return v;
}

std::shared_ptr<ui::Label> textLabel(const ui::Rect& frame, const QString& text, const ui::Font& font, const ui::Color& colour,
                                     ui::TextAlignment alignment = ui::TextAlignment::Center)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

template <class F>
void onTap(const std::shared_ptr<ui::View>& view, F f)
{
    view->setUserInteractionEnabled(true);
    view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([f](ui::GestureRecognizer&) { f(); }));
}

std::shared_ptr<QOVAUserData> signedInUser()
{
    return QOVAGlobalInstance::sharedInstance()->userData();
}

std::shared_ptr<UserInfo> homeRecord()
{
    auto store = QOVAAccountStore::defaultStore();
    return store ? store->userInfo() : nullptr;
}

} // namespace

HomePageViewController::HomePageViewController()
{
    pageId = 4;
    trackedViewName = QStringLiteral("用户主页面");
    // The observers serve the whole app while the tab bar lives; they die
    // with the screen, so a tab bar made anew after signing in again leaves
    // one screen answering.
    initObserver_ = base::ScopedObserver(QStringLiteral("GET_INIT_SUCCESS"),
                                         [this](const base::Notification& n) { getInitSuccess(n); });
    unreadObserver_ = base::ScopedObserver(QStringLiteral("GET_UNREAD_NOTIFY_COUNT_SUCCESS"),
                                           [this](const base::Notification& n) { getNotifySuccess(n); });
    sessionObserver_ = base::ScopedObserver(QStringLiteral("SESSION_WRONG"), [this](const base::Notification&) { sessionWrong(); });
    lastRequestTime = 0;
    getAndRefreshUserData();
}

HomePageViewController::~HomePageViewController()
{
    if (auto tip = tip_.lock())
        tip->removeFromSuperview();
}

std::shared_ptr<HomePageViewController> HomePageViewController::self()
{
    return std::static_pointer_cast<HomePageViewController>(shared_from_this());
}

QString HomePageViewController::phoneAddress(const QString& phone)
{
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty())
        return {};
    return QStringLiteral("telprompt://") + QString::fromLatin1(QUrl::toPercentEncoding(trimmed, "+"));
}

// Set-up -------------------------------------------------------------------------

void HomePageViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = profile::screenWidth();
    const double h = profile::screenHeight();
    auto screen = self();
    std::weak_ptr<HomePageViewController> weak = screen;

    auto cover = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, kCoverHeight}});
    cover->setBackgroundColor(ui::Color::white());
    cover->setClipsToBounds(true);
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    view()->addSubview(cover);
    cover_ = cover;
    checkDisplayHeadPic();

    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 0}, {w, h - kTabBarHeight}}, ui::TableViewStyle::Plain);
    table->setShowBackToTopButton(false);
    table->setBackgroundColor(ui::Color::clear());
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(screen));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(screen));
    table->setShowsVerticalScrollIndicator(false);
    table->setClipsToBounds(false);
    table->setRowHeight(45);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->addSubview(table);
    table_ = table;
    mainScrollView = table;

    // Opaque: the page scrolls under the bar, and rows seen through it would
    // run into its title and buttons.
    auto bar = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 66}});
    bar->setBackgroundColor(ui::Color::white());
    auto title = textLabel({{60, 23}, {w - 120, 40}}, QStringLiteral("我的主页"), ui::Font::boldSystemFont(18),
                           ui::Color::rgb255(79, 79, 79));
    title->setAdjustsFontSizeToFitWidth(true);
    bar->addSubview(title);
    auto chat = std::make_shared<ui::Button>(ui::Rect{{0, 20}, {60, 46}});
    CommonUtils::setButton(chat, QStringLiteral("dialogueIcon@3x.png"), ui::ControlStates::Normal);
    chat->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->dialogueButtonPressed();
    });
    bar->addSubview(chat);
    auto cart = std::make_shared<ui::Button>(ui::Rect{{w - 60, 20}, {60, 46}});
    CommonUtils::setButton(cart, QStringLiteral("purpleShoppingCart@3x.png"), ui::ControlStates::Normal);
    cart->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->shoppingCartButtonPressed();
    });
    auto badge = std::make_shared<QOVANotifyCountView>(ui::Rect{{35, 3}, {16, 16}});
    badge->setNotifyCount(0);
    cart->addSubview(badge);
    cartBadge_ = badge;
    bar->addSubview(cart);
    view()->addSubview(bar);

    // The notice bar sits on the table's bottom edge, over the tab bar's top.
    auto notice = std::make_shared<ui::Button>(
        ui::Rect{{0, table->frame().maxY() - kNoticeBarHeight}, {w, kNoticeBarHeight}});
    notice->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(234, 132, 247, 0.7), {w, 35}),
                               ui::ControlStates::Normal);
    notice->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->notifyButtonPressed();
    });
    auto bell = std::make_shared<ui::ImageView>(ui::Rect{{(w - 320) / 2 + 103, 12}, {20, 14}});
    bell->setImage(ui::Image::named(QStringLiteral("whiteColorNotify.png")));
    notice->addSubview(bell);
    auto noticeText = textLabel({{bell->frame().maxX() + 10, 0}, {w - 133, 35}}, QString(), ui::Font::systemFont(15),
                                ui::Color::white(), ui::TextAlignment::Left);
    notice->addSubview(noticeText);
    view()->addSubview(notice);
    notifyButton_ = notice;
    notifyLabel_ = noticeText;
    showNotifyCount();
}

// Appearing ----------------------------------------------------------------------

void HomePageViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    if (auto app = QOVAAppDelegate::shared(); app && app->mainTabViewController)
        app->mainTabViewController->setBottomAsMyProfile();
    auto* global = QOVAGlobalInstance::sharedInstance();
    if (global->isAnonymousReLogged) {
        global->isAnonymousReLogged = false;
        getAndRefreshUserData();
    } else if (global->shouldRefreshOrderCount) {
        global->shouldRefreshOrderCount = false;
        getAndRefreshUserData();
    } else if (global->userInfoChanged & (QOVAGlobalInstance::ChangedFollowing | QOVAGlobalInstance::ChangedOwnOutfits)) {
        getAndRefreshUserData();
    } else if (base::now() - lastRequestTime > kStaleAfter) {
        getAndRefreshUserData();
    } else {
        if (global->userInfoChanged & QOVAGlobalInstance::ChangedAvatar) {
            global->userInfoChanged &= ~quint32(QOVAGlobalInstance::ChangedAvatar);
            userInfoView_.reset();
        }
        if (auto table = tableView())
            table->reloadData();
    }
}

void HomePageViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    if (auto badge = shoppingCartCountView())
        badge->setNotifyCount(QOVAGlobalInstance::sharedInstance()->cartCount);
    if (!base::UserDefaults::standard().boolForKey(kTipKey) && !tip_.lock())
        showTip();
}

void HomePageViewController::viewWillDisappear(bool animated)
{
    QOVAViewController::viewWillDisappear(animated);
    if (auto tip = tip_.lock())
        tip->removeFromSuperview();
    tip_.reset();
}

void HomePageViewController::showTip()
{
    auto window = ui::Window::keyWindow();
    if (!window)
        return;
    const double w = profile::screenWidth();
    const double h = profile::screenHeight();
    auto tip = std::make_shared<ui::View>(view()->bounds());
    tip->setAlpha(0);
    auto strip = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 11}});
    strip->setBackgroundColor(ui::Color::white(0, 0.5));
    tip->addSubview(strip);
    auto background = std::make_shared<ui::ImageView>(ui::Rect{{0, 11}, {w, h - 11}});
    background->setImage(ui::Image::named(QStringLiteral("homePageVersionTipBkg.png")).resizable({57, 1, 1, 57}, ui::ResizingMode::Stretch));
    tip->addSubview(background);
    auto picture = std::make_shared<ui::ImageView>();
    CommonUtils::setImageView(picture, QStringLiteral("homePageVersionTipImage@3x.png"));
    picture->setFrame({{w - 30 - picture->frame().size.width, 60}, picture->frame().size});
    tip->addSubview(picture);
    std::weak_ptr<HomePageViewController> weak = self();
    onTap(tip, [weak] {
        if (auto s = weak.lock())
            s->tapInTip();
    });
    window->addSubview(tip);
    tip_ = tip;
    ui::animate(0.3, [tip] { tip->setAlpha(1); });
}

void HomePageViewController::tapInTip()
{
    auto& defaults = base::UserDefaults::standard();
    defaults.setBool(kTipKey, true);
    defaults.synchronize();
    auto tip = tip_.lock();
    if (!tip)
        return;
    ui::animate(0.3, [tip] { tip->setAlpha(0); }, [tip](bool) { tip->removeFromSuperview(); });
}

// User ---------------------------------------------------------------------------

void HomePageViewController::getAndRefreshUserData()
{
    if (isLoading)
        return;
    isLoading = true;
    auto record = homeRecord();
    // The construction already asks, before anyone holds the screen: the
    // reply finds it through the token, which dies with the screen.
    std::weak_ptr<int> alive = alive_;
    QOVADotNetAPIManager::getUserInfoWithUserId(
        record ? record->userId : 0, [this, alive](const std::shared_ptr<QOVAUserData>& user, const DotNetError& error) {
            if (alive.expired())
                return;
            isLoading = false;
            if (error || !user)
                return;
            auto* global = QOVAGlobalInstance::sharedInstance();
            global->setUserData(user);
            lastRequestTime = base::now();
            global->userInfoChanged &= ~quint32(0xd00);
            userInfoView_.reset();
            orderInfoView_.reset();
            if (isViewLoaded()) {
                checkDisplayHeadPic();
                if (auto table = tableView())
                    table->reloadData();
            }
        });
}

void HomePageViewController::didDeleteCartGoods(int)
{
    getAndRefreshUserData();
}

void HomePageViewController::setAvatarPicture()
{
    auto avatar = avatar_.lock();
    if (!avatar)
        return;
    const ui::Image placeholder = CommonUtils::imageFromFile(kDefaultAvatar);
    auto record = homeRecord();
    const ui::Image stored = record ? ui::Image::fromData(record->userHeadPic) : ui::Image();
    if (!stored.isNull()) {
        avatar->setImage(stored);
        return;
    }
    auto user = signedInUser();
    if (user && !user->userHeadPicUrl.isEmpty()) {
        std::weak_ptr<QOVAImageView> weakAvatar = avatar;
        avatar->setWebImageWithURL(CommonUtils::thumbnailUrlString(user->userHeadPicUrl), placeholder,
                                   [weakAvatar, placeholder](const QOVAImageView::Result& result) {
                                       if (auto view = weakAvatar.lock(); view && result.image.isNull())
                                           view->setImage(placeholder);
                                   });
        return;
    }
    avatar->setImage(placeholder);
}

void HomePageViewController::checkDisplayHeadPic()
{
    if (auto cover = coverImageView()) {
        const ui::Image placeholder = CommonUtils::imageFromFile(kDefaultCover);
        auto record = homeRecord();
        const ui::Image stored = record ? ui::Image::fromData(record->userBgPic) : ui::Image();
        auto user = signedInUser();
        if (!stored.isNull()) {
            cover->setImage(stored);
        } else if (user && !user->userBgPicUrl.isEmpty()) {
            std::weak_ptr<QOVAImageView> weakCover = cover;
            cover->setWebImageWithURL(CommonUtils::thumbnailUrlString(user->userBgPicUrl, 640), placeholder,
                                      [weakCover, placeholder](const QOVAImageView::Result& result) {
                                          if (auto view = weakCover.lock(); view && result.image.isNull())
                                              view->setImage(placeholder);
                                      });
        } else {
            cover->setImage(placeholder);
        }
    }
    setAvatarPicture();
}

// Headers ------------------------------------------------------------------------

std::shared_ptr<ui::View> HomePageViewController::gapView()
{
    auto gap = std::make_shared<ui::View>(ui::Rect{{0, 0}, {profile::screenWidth(), 15}});
    gap->setBackgroundColor(view()->backgroundColor());
    gap->addSubview(line({{0, 0}, {profile::screenWidth(), hairline()}}));
    return gap;
}

std::shared_ptr<ui::View> HomePageViewController::sectionUserInfoView()
{
    auto user = signedInUser();
    if (userInfoView_ || !user)
        return userInfoView_;
    const double w = profile::screenWidth();
    std::weak_ptr<HomePageViewController> weak = self();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 155}});
    header->setBackgroundColor(ui::Color::clear());
    onTap(header, [weak] {
        if (auto s = weak.lock())
            s->tapInBkg();
    });
    auto band = std::make_shared<ui::View>(ui::Rect{{0, 93}, {w, 62}});
    band->setBackgroundColor(ui::Color::white(0, 0.3));
    header->addSubview(band);

    const bool registered = QOVADotNetAPIManager::isUserRegistered();
    auto column = [&](const ui::Rect& frame, const QString& title, qint64 count) {
        auto c = std::make_shared<ui::View>(frame);
        c->setBackgroundColor(ui::Color::clear());
        auto t = textLabel({{0, 18}, {62, 12}}, title, ui::Font::systemFont(12), ui::Color::white());
        c->addSubview(t);
        c->addSubview(textLabel({{0, t->frame().maxY() + 9}, {62, 10}}, CommonUtils::significanceNumString(count),
                                ui::Font::systemFont(10), ui::Color::white()));
        band->addSubview(c);
        return c;
    };
    std::shared_ptr<ui::View> right;
    if (registered) {
        right = column({{w - 62, 0}, {62, 62}}, QStringLiteral("搭配"), user->suitCount);
        onTap(right, [weak] {
            if (auto s = weak.lock())
                s->suitTap();
        });
        suitColumn_ = right;
    } else {
        right = std::make_shared<ui::View>(ui::Rect{{w - 98, 0}, {98, 62}});
        right->setBackgroundColor(ui::Color::clear());
        auto button = std::make_shared<ui::View>(ui::Rect{{12, 15}, {73, 34}});
        button->layer().setCornerRadius(17);
        button->layer().setBorderWidth(1);
        button->layer().setBorderColor(ui::Color::white());
        button->addSubview(textLabel({{0, 10}, {60, 14}}, QStringLiteral("去登陆"), ui::Font::systemFont(14), ui::Color::white()));
        auto arrow = std::make_shared<ui::ImageView>();
        CommonUtils::setImageView(arrow, QStringLiteral("loginArrowWhite@3x.png"));
        arrow->setCenter({60, 17});
        button->addSubview(arrow);
        onTap(button, [weak] {
            if (auto s = weak.lock())
                s->loginTap();
        });
        right->addSubview(button);
        band->addSubview(right);
        loginColumn_ = right;
    }
    auto fans = column({{right->frame().minX() - 63, 0}, {63, 62}}, QStringLiteral("粉丝"), user->fansCount);
    onTap(fans, [weak] {
        if (auto s = weak.lock())
            s->fansTap();
    });
    auto followed = column({{fans->frame().minX() - 63, 0}, {63, 62}}, QStringLiteral("关注"), user->followCount);
    onTap(followed, [weak] {
        if (auto s = weak.lock())
            s->followTap();
    });
    for (const auto& c : {fans, followed}) {
        auto dash = std::make_shared<DaShesLine>(ui::Rect{{62, 28}, {1, 13}}, 1);
        dash->setBackgroundColor(ui::Color::clear());
        dash->setDashesLineColor(ui::Color::white());
        dash->setStartType(1);
        dash->setBlank(2);
        dash->setDensity(3);
        c->addSubview(dash);
    }

    auto avatar = std::make_shared<QOVAImageView>(ui::Rect{{followed->frame().minX() / 2 - 22, 75}, {44, 44}});
    avatar->setBackgroundColor(ui::Color::white());
    avatar->layer().setCornerRadius(22);
    avatar->setClipsToBounds(true);
    avatar->layer().setBorderWidth(2);
    avatar->layer().setBorderColor(ui::Color::white());
    onTap(avatar, [weak] {
        if (auto s = weak.lock())
            s->tapInAvatar();
    });
    header->addSubview(avatar);
    avatar_ = avatar;
    setAvatarPicture();
    const double centre = avatar->frame().midX();
    auto nickname = textLabel({{5, 37}, {(centre - 5) * 2, 15}}, user->userNickname, ui::Font::systemFont(14), ui::Color::white());
    nickname->setAdjustsFontSizeToFitWidth(true);
    band->addSubview(nickname);
    userInfoView_ = header;
    return header;
}

std::shared_ptr<ui::View> HomePageViewController::sectionOrderInfoView()
{
    auto user = signedInUser();
    if (orderInfoView_ || !user)
        return orderInfoView_;
    const double w = profile::screenWidth();
    std::weak_ptr<HomePageViewController> weak = self();
    auto section = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 143}});
    section->setBackgroundColor(view()->backgroundColor());
    auto all = std::make_shared<ui::View>(ui::Rect{{0, 14}, {w, 46}});
    all->setTag(kAllOrdersTag);
    all->setBackgroundColor(ui::Color::white());
    all->addSubview(line({{0, 0}, {w, hairline()}}));
    all->addSubview(textLabel({{10, 15}, {100, 16}}, QStringLiteral("全部订单"), ui::Font::systemFont(16), kText,
                              ui::TextAlignment::Left));
    auto arrow = std::make_shared<ui::ImageView>(ui::Image::named(QStringLiteral("arrow_notify.png")));
    arrow->setCenter({w - 15, 23});
    all->addSubview(arrow);
    onTap(all, [weak] {
        if (auto s = weak.lock())
            s->goOrderList(kAllOrdersTag);
    });
    section->addSubview(all);

    auto icons = std::make_shared<ui::View>(ui::Rect{{0, 60}, {w, 68}});
    icons->setBackgroundColor(ui::Color::white());
    icons->addSubview(line({{0, 0}, {w, hairline()}}));
    icons->addSubview(line({{0, 68 - hairline()}, {w, hairline()}}));
    const QStringList images{QStringLiteral("unPayIcon@3x.png"), QStringLiteral("unShippedIcon@3x.png"),
                             QStringLiteral("shippedIcon@3x.png"), QStringLiteral("canCommentIcon@3x.png"),
                             QStringLiteral("refundIcon@3x.png")};
    const QStringList names{QStringLiteral("待付款"), QStringLiteral("待发货"), QStringLiteral("待收货"),
                            QStringLiteral("待评价"), QStringLiteral("退款\\退货")};
    const int counts[] = {user->unPaidOrderCount, user->notShippedOrderCount, user->shippedOrderCount,
                          user->canCommentOrderCount};
    const double cellWidth = w / 5;
    for (int i = 0; i < 5; ++i) {
        auto cell = std::make_shared<ui::View>(ui::Rect{{cellWidth * i, 1}, {cellWidth, 66}});
        const int tag = kAllOrdersTag + 1 + i;
        cell->setTag(tag);
        auto image = std::make_shared<ui::ImageView>();
        CommonUtils::setImageView(image, images.at(i));
        const ui::Size size = image->frame().size;
        image->setFrame({{(cellWidth - size.width) / 2, 38 - size.height}, size});
        cell->addSubview(image);
        cell->addSubview(textLabel({{3, 47}, {cellWidth - 6, 11}}, names.at(i), ui::Font::systemFont(11), kText));
        if (i < 4) {
            auto badge = std::make_shared<QOVANotifyCountView>(ui::Rect{{image->frame().maxX() + 2, 11}, {16, 16}});
            badge->setNotifyCount(counts[i]);
            cell->addSubview(badge);
            orderBadges_[i] = badge;
        }
        onTap(cell, [weak, tag] {
            if (auto s = weak.lock())
                s->goOrderList(tag);
        });
        icons->addSubview(cell);
    }
    section->addSubview(icons);
    orderInfoView_ = section;
    return section;
}

std::shared_ptr<QOVANotifyCountView> HomePageViewController::orderBadge(int index) const
{
    return index >= 0 && index < 4 ? orderBadges_[index].lock() : nullptr;
}

std::shared_ptr<ui::View> HomePageViewController::sectionRecommendAppView()
{
    if (recommendAppView_)
        return recommendAppView_;
    const double w = profile::screenWidth();
    auto section = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 250}});
    section->setBackgroundColor(view()->backgroundColor());
    section->addSubview(line({{0, 0}, {w, hairline()}}));
    section->addSubview(textLabel({{10, 0}, {w, 45}}, QStringLiteral("女生必备应用"), ui::Font::boldSystemFont(15),
                                  ui::Color::rgb255(102, 102, 102), ui::TextAlignment::Left));
    auto panel = std::make_shared<ui::View>(ui::Rect{{0, 45}, {w, 160}});
    panel->setBackgroundColor(ui::Color::white());
    if (auto grid = screens::directory().account.linkAppGrid(ui::Rect{{0, 0}, {w, 120}}))
        panel->addSubview(grid);
    for (double y : {0.0, 120.0, 159.0})
        panel->addSubview(line({{0, y}, {w, hairline()}}));
    auto more = std::make_shared<ui::Button>(ui::Rect{{0, 120}, {w, 40}});
    more->setTitle(QStringLiteral("查看更多应用"), ui::ControlStates::Normal);
    more->titleLabel()->setFont(ui::Font::systemFont(14));
    more->setTitleColor(ui::Color::rgb255(228, 100, 255), ui::ControlStates::Normal);
    std::weak_ptr<HomePageViewController> weak = self();
    more->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->moreApplication();
    });
    panel->addSubview(more);
    section->addSubview(panel);
    recommendAppView_ = section;
    return section;
}

// Table --------------------------------------------------------------------------

bool HomePageViewController::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

int HomePageViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    switch (section) {
    case 3:
        return 2;
    case 5:
        return 3;
    case 7:
        return 1;
    default:
        return 0;
    }
}

bool HomePageViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::HeightForHeader
        || op == ui::TableViewDelegate::Op::ViewForHeader || op == ui::TableViewDelegate::Op::DidSelectRow;
}

double HomePageViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0:
        return 66;
    case 1: {
        auto v = sectionUserInfoView();
        return v ? v->frame().size.height : 0;
    }
    case 2: {
        auto v = sectionOrderInfoView();
        return v ? v->frame().size.height : 0;
    }
    case 4:
    case 6:
        return 15;
    case 8:
        return 250;
    default:
        return 0;
    }
}

std::shared_ptr<ui::View> HomePageViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0: {
        auto room = std::make_shared<ui::View>(ui::Rect{{0, 0}, {profile::screenWidth(), 66}});
        room->setBackgroundColor(ui::Color::clear());
        return room;
    }
    case 1:
        return sectionUserInfoView();
    case 2:
        return sectionOrderInfoView();
    case 4:
    case 6:
        return gapView();
    case 8:
        return sectionRecommendAppView();
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::TableViewCell> HomePageViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               ui::IndexPath indexPath)
{
    const double w = profile::screenWidth();
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::white());
        cell->contentView()->setBackgroundColor(ui::Color::white());
    }
    const auto& content = cell->contentView();
    auto part = [&](int tag, auto make) {
        auto v = content->viewWithTag(tag);
        if (!v) {
            v = make();
            v->setTag(tag);
            content->addSubview(v);
        }
        return v;
    };
    part(5000, [&] { return line({{0, 0}, {w, hairline()}}); });
    auto icon = std::static_pointer_cast<ui::ImageView>(part(5001, [&] {
        auto v = std::make_shared<ui::ImageView>(ui::Rect{{10, 6}, {25, 30}});
        v->setContentMode(ui::ContentMode::ScaleAspectFit);
        return std::static_pointer_cast<ui::View>(v);
    }));
    auto title = std::static_pointer_cast<ui::Label>(part(5002, [&] {
        return std::static_pointer_cast<ui::View>(
            textLabel({{10 + 25 + 12, 15}, {100, 14}}, QString(), ui::Font::systemFont(14), kText, ui::TextAlignment::Left));
    }));
    auto count = std::static_pointer_cast<ui::Label>(part(5003, [&] {
        return std::static_pointer_cast<ui::View>(textLabel({{w - 100, 17}, {67, 10}}, QString(), ui::Font::systemFont(10),
                                                            ui::Color::rgb255(153, 153, 153), ui::TextAlignment::Right));
    }));
    part(5004, [&] {
        auto v = std::make_shared<ui::ImageView>(ui::Image::named(QStringLiteral("arrow_notify.png")));
        v->setCenter({w - 15, 22});
        return std::static_pointer_cast<ui::View>(v);
    });
    auto dot = part(5006, [&] {
        auto v = std::make_shared<ui::View>(ui::Rect{{115, 18}, {7, 7}});
        v->setBackgroundColor(ui::Color::rgb255(228, 100, 255));
        v->layer().setCornerRadius(3.5);
        return v;
    });
    auto box = content->viewWithTag(5005);
    if (box)
        box->setHidden(true);
    dot->setHidden(true);

    auto user = signedInUser();
    auto setRow = [&](const QString& image, const QString& text) {
        icon->setImage(CommonUtils::imageFromFile(image));
        title->setText(text);
    };
    count->setHidden(true);
    if (indexPath.section == 3) {
        count->setHidden(false);
        if (indexPath.row == 0) {
            setRow(QStringLiteral("homePageIconMyVote@3x.png"), QStringLiteral("我的喜欢"));
            count->setText(QString::number(user ? user->allCollectCount : 0));
        } else {
            setRow(QStringLiteral("homePageIconCoupon@3x.png"), QStringLiteral("优惠券"));
            count->setText(QString::number(user ? user->couponCount : 0));
        }
    } else if (indexPath.section == 5) {
        if (indexPath.row == 0) {
            setRow(QStringLiteral("homePageIconAddress@3x.png"), QStringLiteral("收货地址"));
        } else if (indexPath.row == 1) {
            setRow(QStringLiteral("homePageIconSetting@3x.png"), QStringLiteral("通用设置"));
        } else {
            setRow(QStringLiteral("homePageIconFeedBack@3x.png"), QStringLiteral("意见反馈"));
            dot->setHidden(!QOVAGlobalInstance::sharedInstance()->hasNewFeedbackReply);
        }
    } else if (indexPath.section == 7) {
        setRow(QStringLiteral("homePageIconPhone@3x.png"), QStringLiteral("客服电话"));
        if (!box) {
            box = std::make_shared<ui::View>(ui::Rect{{w - 170, 0}, {140, 45}});
            box->setTag(5005);
            box->setBackgroundColor(ui::Color::clear());
            auto phone = textLabel({{0, 9}, {140, 12}}, QString(), ui::Font::systemFont(11), ui::Color::rgb255(76, 76, 76));
            phone->setTag(1);
            box->addSubview(phone);
            auto time = textLabel({{0, 24}, {140, 12}}, QString(), ui::Font::systemFont(11), ui::Color::rgb255(153, 153, 153));
            time->setTag(2);
            box->addSubview(time);
            content->addSubview(box);
        }
        // The texts follow the user at every configuration: the first
        // layout comes before the user has arrived.
        if (auto phone = std::dynamic_pointer_cast<ui::Label>(box->viewWithTag(1)))
            phone->setText(user ? user->supportPhone : QString());
        if (auto time = std::dynamic_pointer_cast<ui::Label>(box->viewWithTag(2)))
            time->setText(user ? user->supportTime : QString());
        box->setHidden(false);
    }
    return cell;
}

void HomePageViewController::didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto user = signedInUser();
    auto& directory = screens::directory();
    if (indexPath.section == 7) {
        const QString address = phoneAddress(user ? user->supportPhone : QString());
        if (!address.isEmpty())
            device::openURL(QUrl(address));
        return;
    }
    if (indexPath.section == 3 && indexPath.row == 0) {
        push(std::make_shared<MyCollectViewController>(), false);
    } else if (indexPath.section == 3 && indexPath.row == 1) {
        if (user && !user->couponLink.isEmpty())
            push(directory.promotions.couponList(), false);
        else
            getAndRefreshUserData();
    } else if (indexPath.section == 5 && indexPath.row == 0) {
        push(std::make_shared<AddressListViewController>(), false);
    } else if (indexPath.section == 5 && indexPath.row == 1) {
        push(directory.account.commonSetting(), false);
    } else if (indexPath.section == 5 && indexPath.row == 2) {
        push(directory.account.feedbackList(), true);
    }
}

bool HomePageViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

void HomePageViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto cover = coverImageView();
    if (!cover)
        return;
    const double w = profile::screenWidth();
    const double h = std::max(0.0, kCoverHeight - scrollView.contentOffset().y);
    if (h > w)
        cover->setFrame({{(w - h) / 2, 0}, {h, h}});
    else
        cover->setFrame({{0, 0}, {w, h}});
}

// Taps ---------------------------------------------------------------------------

void HomePageViewController::push(const std::shared_ptr<ui::ViewController>& screen, bool hideBottomBar)
{
    if (!screen)
        return;
    screen->hidesBottomBarWhenPushed = hideBottomBar;
    pushViewController(screen, true);
}

void HomePageViewController::goNotifyViewWithCommunicateType(int type)
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    if (type == 0)
        type = global->shouldRefreshSessionList && !global->shouldRefreshNotifyList ? 2 : 1;
    push(community::seams().noticeList(type), true);
    device::setApplicationIconBadgeNumber(0);
}

void HomePageViewController::dialogueButtonPressed()
{
    goNotifyViewWithCommunicateType(2);
}

void HomePageViewController::shoppingCartButtonPressed()
{
    push(screens::directory().orders.shoppingCartWithDelegate(
             std::weak_ptr<CartGoodsDeleteDelegate>(std::static_pointer_cast<CartGoodsDeleteDelegate>(self()))),
         true);
}

void HomePageViewController::goOrderList(int tag)
{
    if (tag >= kAllOrdersTag && tag <= kAllOrdersTag + 4) {
        auto orders = std::make_shared<MyOrdersViewController>();
        orders->setCurrentSwitchIndex(tag - kAllOrdersTag);
        push(orders, true);
    } else if (tag == kAllOrdersTag + 5) {
        push(screens::directory().orders.refundsOrderList(), false);
    }
}

void HomePageViewController::loginTap()
{
    QOVADotNetAPIManager::presentLogin();
}

void HomePageViewController::tapInAvatar()
{
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        loginTap();
        return;
    }
    isChangeAvatar = true;
    sheet_ = std::make_shared<ui::ActionSheet>(QStringLiteral("请选择头像来源"),
                                               std::weak_ptr<ui::ActionSheetDelegate>(self()), QStringLiteral("取消"),
                                               QString(), pictureSourceTitles());
    sheet_->showInView(*view());
}

void HomePageViewController::tapInBkg()
{
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        loginTap();
        return;
    }
    isChangeAvatar = false;
    sheet_ = std::make_shared<ui::ActionSheet>(QStringLiteral("请选择封面来源"),
                                               std::weak_ptr<ui::ActionSheetDelegate>(self()), QStringLiteral("取消"),
                                               QString(), pictureSourceTitles());
    sheet_->showInView(*view());
}

bool HomePageViewController::implements(ui::ActionSheetDelegate::Op op) const
{
    return op == ui::ActionSheetDelegate::Op::ClickedButtonAtIndex;
}

void HomePageViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, int index)
{
    const std::optional<int> source = pictureSourceChosen(sheet, index);
    if (!source)
        return;
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        QOVADotNetAPIManager::presentLogin();
        return;
    }
    presentPickerThenCrop(self(), *source, &HomePageViewController::passImageValue, &HomePageViewController::picker_);
}

void HomePageViewController::passImageValue(const ui::Image& image)
{
    dismissViewControllerAnimated(true);
    // ProfilePictureUpload takes a refused picture back out of the record
    // and the shared file; the header then shows the record again.
    std::weak_ptr<HomePageViewController> weak = self();
    ProfilePictureUpload::Screen told;
    told.putBack = [weak](const QByteArray&) {
        if (auto screen = weak.lock())
            screen->checkDisplayHeadPic();
    };
    told.refused = [](const net::Error& error) { CommonUtils::popTipWithMessage(error.message); };
    const auto field = isChangeAvatar ? ProfilePictureUpload::Field::Avatar : ProfilePictureUpload::Field::Cover;
    ProfilePictureUpload::start(field, image, true, std::move(told));
    checkDisplayHeadPic();
    if (auto table = tableView())
        table->reloadData();
}

void HomePageViewController::suitTap()
{
    push(screens::directory().profile.ownDiary(), true);
}

void HomePageViewController::fansTap()
{
    auto user = signedInUser();
    if (user)
        push(screens::directory().profile.followedOrFansList(1, user->userId, user->userNickname), true);
}

void HomePageViewController::followTap()
{
    auto user = signedInUser();
    if (user)
        push(screens::directory().profile.followedOrFansList(0, user->userId, user->userNickname), true);
}

void HomePageViewController::moreApplication()
{
    push(screens::directory().account.moreApplications(), true);
}

// App-wide observers ---------------------------------------------------------------

void HomePageViewController::getInitSuccess(const base::Notification& notification)
{
    if (notification.object.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap data = notification.object.toMap();
    auto& defaults = base::UserDefaults::standard();
    const QString imageBaseURL = safeStringForKey(data, QStringLiteral("imageBaseURL"));
    if (!imageBaseURL.isEmpty() && imageBaseURL != defaults.stringForKey(QStringLiteral("imageBaseURL"))) {
        defaults.setString(QStringLiteral("imageBaseURL"), imageBaseURL);
        defaults.synchronize();
    }
    const QString helpUrl = safeStringForKey(data, QStringLiteral("helpUrl"));
    if (!helpUrl.isEmpty()) {
        defaults.setString(QStringLiteral("helpUrl"), helpUrl);
        defaults.synchronize();
    }
    const int tagsUpdated = safeIntForKey(data, QStringLiteral("tagsUpdated"));
    defaults.setInteger(QStringLiteral("tagsUpdated"), tagsUpdated);
    defaults.setInteger(QStringLiteral("suitUpdated"), tagsUpdated);
    defaults.synchronize();
    auto* global = QOVAGlobalInstance::sharedInstance();
    global->qBoxUploadUrl = safeStringForKey(data, QStringLiteral("QBoxUploadUrl"));
    global->qBoxUploadToken = safeStringForKey(data, QStringLiteral("QBoxUploadToken"));
    global->addTaobaoSche = safeBoolForKey(data, QStringLiteral("addTaobaoSche"));
    global->taobaoSche = safeStringForKey(data, QStringLiteral("taobaoSche"));
    global->useTaobaoJs = safeBoolForKey(data, QStringLiteral("useTaobaoJs"));
    global->goodsOpenSwitch = safeIntForKey(data, QStringLiteral("goodsOpenSwitch"));
    global->refreshImageUrl = safeStringForKey(data, QStringLiteral("refreshBackgroundImage"));
    if (global->refreshImageUrl.isEmpty())
        return;
    if (auto downloader = net::ImageDownloader::shared())
        downloader->downloadImage(CommonUtils::createImageUrl(global->refreshImageUrl),
                                  [](const ui::Image& image, const std::optional<net::Error>& error) {
                                      if (!error && !image.isNull())
                                          CommonUtils::postNotifyCenterName(kDownloadRefreshImageDone, QVariant());
                                  });
}

void HomePageViewController::getNotifySuccess(const base::Notification& notification)
{
    const QVariantMap reply = notification.object.toMap();
    newNotifyCount = safeIntForKey(reply, QStringLiteral("count"));
    newSessionCount = safeIntForKey(reply, QStringLiteral("messageBoardCount"));
    auto* global = QOVAGlobalInstance::sharedInstance();
    // A notice opened from a push was read already; the poll may not know yet.
    if (global->shouldReduceUnreadCount) {
        newNotifyCount = std::max(0, newNotifyCount - 1);
        global->shouldReduceUnreadCount = false;
    }
    global->shouldRefreshNotifyList = newNotifyCount > 0;
    global->shouldRefreshSessionList = newSessionCount > 0;
    tabBadgeValue = newNotifyCount + newSessionCount;
    if (auto app = QOVAAppDelegate::shared(); app && app->mainTabViewController)
        app->mainTabViewController->updateBadgeValue(tabBadgeValue, true);
    showNotifyCount();
}

void HomePageViewController::showNotifyCount()
{
    const int n = newSessionCount + newNotifyCount;
    if (auto label = notifyLabel())
        label->setText(QStringLiteral("你有%1条新消息").arg(n));
    if (auto button = notifyButton())
        button->setHidden(n < 1);
    if (auto table = tableView()) {
        // While the notice bar shows, the list's last rows scroll up above it.
        ui::EdgeInsets inset = table->contentInset();
        inset.bottom = n < 1 ? 0 : kNoticeBarHeight;
        table->setContentInset(inset);
        ui::EdgeInsets indicator = table->scrollIndicatorInsets();
        indicator.bottom = inset.bottom;
        table->setScrollIndicatorInsets(indicator);
        table->reloadData();
    }
}

void HomePageViewController::notifyButtonPressed()
{
    goNotifyViewWithCommunicateType(0);
}

void HomePageViewController::sessionWrong()
{
    // A burst of expired replies raises one alert: the observer goes (after
    // this call, which it is running) and later posts find nobody.
    if (sessionExpired_)
        return;
    sessionExpired_ = true;
    std::weak_ptr<int> alive = alive_;
    base::onMain([this, alive] {
        if (!alive.expired())
            sessionObserver_ = base::ScopedObserver();
    });
    sessionAlert_ = std::make_shared<ui::AlertView>(QString(), QStringLiteral("登录信息超时，请重新登录"),
                                                    std::weak_ptr<ui::AlertViewDelegate>(
                                                        std::static_pointer_cast<ui::AlertViewDelegate>(self())),
                                                    QStringLiteral("确定"));
    sessionAlert_->show();
}

bool HomePageViewController::implements(ui::AlertViewDelegate::Op op) const
{
    return op == ui::AlertViewDelegate::Op::ClickedButtonAtIndex;
}

void HomePageViewController::clickedButtonAtIndex(ui::AlertView&, int)
{
    sessionAlert_.reset();
    QOVADotNetAPIManager::forgetExpiredSession();
    if (auto app = QOVAAppDelegate::shared())
        app->runLoginNaviController();
}
