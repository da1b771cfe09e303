#include "outfits/feeds/ImpressHomeViewController.h"

#include "outfits/feeds/CategoryListView.h"
#include "outfits/feeds/ImpressFollowView.h"
#include "outfits/feeds/ImpressShopkeeperView.h"

#include "app/QOVAAppDelegate.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAStyleDataSource.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/ScreenDirectory.h"

#include "platform/base/timer.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

namespace impresshome {

const ui::Color kAccent = ui::Color::rgb255(255, 121, 168);
const ui::Color kTitleGrey = ui::Color::rgb255(102, 102, 102);
const char* const kTitles[] = {"精选", "分类", "关注", "店主榜"};

template <class T>
std::shared_ptr<QOVAStyleDataSource> holderWith(const QList<std::shared_ptr<T>>& cached)
{
    auto holder = std::make_shared<QOVAStyleDataSource>();
    holder->addArrayData(cached);
    return holder;
}

} // namespace impresshome

std::shared_ptr<ImpressHomeViewController> ImpressHomeViewController::create()
{
    auto home = std::make_shared<ImpressHomeViewController>();
    std::weak_ptr<ImpressHomeViewController> weak = home;
    home->unreadTimer_ = base::Timer::scheduled(kPollInterval, true, [weak](base::Timer&) {
        if (auto self = weak.lock())
            self->refreshUnReadFollowCount();
    });
    // A follow or unfollow elsewhere asks the home for the count again.
    QOVADotNetAPIManager::setUnreadFollowCountRefresher([weak] {
        if (auto self = weak.lock())
            self->refreshUnReadFollowCount();
    });
    home->refreshUnReadFollowCount();
    return home;
}

ImpressHomeViewController::ImpressHomeViewController()
    : impressHotDataSource(impresshome::holderWith(QOVALocalDataManager::loadDressImpressFromLocal()))
    , hotAdvArray(std::make_shared<QOVAExpressArray>())
    , categoryDataSource(std::make_shared<QOVAStyleDataSource>())
    , impressFollowDataSource(impresshome::holderWith(QOVALocalDataManager::loadFollowDressImpressFromLocal()))
    , impressShopkeeperNewDataSource(impresshome::holderWith(QOVALocalDataManager::loadNewShopkeeperFromLocal()))
    , impressShopkeeperHotDataSource(impresshome::holderWith(QOVALocalDataManager::loadHotShopkeeperFromLocal()))
{
    setTitle(QStringLiteral("搭配"));
}

ImpressHomeViewController::~ImpressHomeViewController()
{
    if (unreadTimer_)
        unreadTimer_->invalidate();
}

std::shared_ptr<ui::Button> ImpressHomeViewController::switchButton(int index) const
{
    return index >= 0 && index < kPageCount ? buttons_[index].lock() : nullptr;
}

// View ----------------------------------------------------------------------------

void ImpressHomeViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    auto self = std::static_pointer_cast<ImpressHomeViewController>(shared_from_this());
    const int current = currentImpressSwitchType_;

    auto header = std::make_shared<ui::View>(ui::Rect{{0, kHeaderTop}, {W, kHeaderHeight}});
    header->setBackgroundColor(ui::Color::rgb255(241, 241, 241));
    std::weak_ptr<ImpressHomeViewController> weak = self;
    for (int i = 0; i < kPageCount; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{{i * W / 4, 0}, {W / 4, kHeaderHeight}});
        button->setTitle(QString::fromUtf8(impresshome::kTitles[i]), ui::ControlStates::Normal);
        button->titleLabel()->setFont(ui::Font::systemFont(15));
        button->setTitleColor(i == current ? impresshome::kAccent : impresshome::kTitleGrey, ui::ControlStates::Normal);
        button->setTag(kSwitchTagBase + i);
        button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
            if (auto home = weak.lock())
                home->switchPressed(static_cast<ui::Button&>(c));
        });
        scaleView(*button, i == current ? 1 : 0);
        header->addSubview(button);
        buttons_[i] = button;
    }
    const double lineHeight = device::info().scale < 2 ? 3 : 2.5;
    auto line = std::make_shared<ui::View>(ui::Rect{{0, kHeaderHeight - lineHeight}, {53, lineHeight}});
    line->setBackgroundColor(impresshome::kAccent);
    header->addSubview(line);
    selectLine_ = line;
    placeLine(current);
    auto dot = std::make_shared<ui::View>(ui::Rect{{5 * W / 8 + 15, 10}, {4, 4}});
    dot->setBackgroundColor(impresshome::kAccent);
    dot->layer().setCornerRadius(2);
    dot->setHidden(unReadFollowCount_ == 0);
    header->addSubview(dot);
    followTipView_ = dot;
    switchHeader_ = header;
    view()->addSubview(header);

    auto container = std::make_shared<ui::ScrollView>(ui::Rect{{0, 20}, {W, H - 20}});
    container->setPagingEnabled(true);
    container->setShowsHorizontalScrollIndicator(false);
    container->setScrollsToTop(false);
    container->setContentSize({kPageCount * W, container->height()});
    container->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    view()->addSubview(container);
    containView_ = container;
    view()->bringSubviewToFront(header.get());

    const ui::Rect pageFrame{{0, 0}, {W, container->height()}};
    auto avatarTaps = std::weak_ptr<QOVARoundAvatarViewDelegate>(std::static_pointer_cast<QOVARoundAvatarViewDelegate>(self));
    auto sync = std::weak_ptr<ImpressVCSyncDelegate>(std::static_pointer_cast<ImpressVCSyncDelegate>(self));

    auto picks = ImpressHotListView::create(pageFrame);
    picks->barHideDelegate = sync;
    picks->avatarDelegate = avatarTaps;
    picks->setStyleDataSource(impressHotDataSource);
    picks->setScrollsToTop(current == Picks);
    container->addSubview(picks);
    picks->setHotAdvDataArray(hotAdvArray);
    impressView_ = picks;

    auto category = CategoryListView::create(pageFrame.offsetBy(W, 0));
    category->barHideDelegate = sync;
    category->setScrollsToTop(current == Category);
    category->setMyDataSource(categoryDataSource);
    container->addSubview(category);
    categoryView_ = category;

    auto follow = ImpressFollowView::create(pageFrame.offsetBy(2 * W, 0));
    follow->barHideDelegate = sync;
    follow->avatarDelegate = avatarTaps;
    follow->setDataSource(impressFollowDataSource);
    follow->setScrollsToTop(current == Follow);
    container->addSubview(follow);
    follow->reloadData();
    followView_ = follow;

    auto shopkeeper = ImpressShopkeeperView::create(pageFrame.offsetBy(3 * W, 0));
    shopkeeper->dataSourceNew = impressShopkeeperNewDataSource;
    shopkeeper->dataSourceHot = impressShopkeeperHotDataSource;
    shopkeeper->syncDelegate = sync;
    shopkeeper->avatarDelegate = avatarTaps;
    shopkeeper->setScrollsToTop(current == Shopkeeper);
    container->addSubview(shopkeeper);
    shopkeeper->reloadData();
    shopKeeperListView_ = shopkeeper;

    container->setContentOffset({W * current, 0});

    auto bar = NaviBarView::create(5, 5);
    bar->setTitle(QStringLiteral("搭配"));
    bar->delegate = std::weak_ptr<QOVANaviBarDelegate>(std::static_pointer_cast<QOVANaviBarDelegate>(self));
    bar->leftButton->setImage(CommonUtils::imageFromFile(QStringLiteral("searchBigIcon@2x.png")), ui::ControlStates::Normal);
    bar->rightButton->setImage(CommonUtils::imageFromFile(QStringLiteral("beautySuitShow@2x.png")), ui::ControlStates::Normal);
    bar->rightButton->setFrame({{W - 65, 27}, {55, 30}});
    view()->addSubview(bar);
}

void ImpressHomeViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    auto global = QOVAGlobalInstance::sharedInstance();
    if (global->impressHomePageLikeChanged) {
        likeTagChanged();
        global->impressHomePageLikeChanged = false;
    }
}

void ImpressHomeViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // The tab's content fills the screen under the app's own tab bar.
    if (auto tabs = tabBarController())
        tabs->contentView()->setFrame({{0, 0}, {device::info().screenWidth, device::info().screenHeight}});
    swipeIn(currentImpressSwitchType_);
}

void ImpressHomeViewController::viewDidDisappear(bool animated)
{
    QOVAViewController::viewDidDisappear(animated);
    swipeOut(currentImpressSwitchType_);
    // The bars it hid come back for whatever is shown now.
    hideBarsWithAnimation(false, false);
}

// Pages ---------------------------------------------------------------------------

std::shared_ptr<ui::ScrollView> ImpressHomeViewController::pageView(int page) const
{
    switch (page) {
    case Picks: return impressView();
    case Category: return categoryView();
    case Follow: return followView();
    case Shopkeeper: return shopKeeperListView();
    default: return nullptr;
    }
}

void ImpressHomeViewController::swipeIn(int page)
{
    switch (page) {
    case Picks: if (auto p = impressView()) p->willSwipeIn(); break;
    case Category: if (auto p = categoryView()) p->willSwipeIn(); break;
    case Follow: if (auto p = followView()) p->willSwipeIn(); break;
    case Shopkeeper: if (auto p = shopKeeperListView()) p->willSwipeIn(); break;
    default: break;
    }
}

void ImpressHomeViewController::swipeOut(int page)
{
    switch (page) {
    case Picks: if (auto p = impressView()) p->willSwipeOut(); break;
    case Category: if (auto p = categoryView()) p->willSwipeOut(); break;
    case Follow: if (auto p = followView()) p->willSwipeOut(); break;
    case Shopkeeper: if (auto p = shopKeeperListView()) p->willSwipeOut(); break;
    default: break;
    }
}

void ImpressHomeViewController::setCurrentImpressSwitchType(int type)
{
    if (type == currentImpressSwitchType_ || type < 0 || type >= kPageCount)
        return;
    const int old = currentImpressSwitchType_;
    if (auto button = switchButton(old))
        button->setTitleColor(impresshome::kTitleGrey, ui::ControlStates::Normal);
    if (auto button = switchButton(type))
        button->setTitleColor(impresshome::kAccent, ui::ControlStates::Normal);
    swipeOut(old);
    swipeIn(type);
    currentImpressSwitchType_ = type;
}

void ImpressHomeViewController::placeLine(int page)
{
    if (auto line = selectLine())
        line->setCenter({device::info().screenWidth / 8 + page * device::info().screenWidth / 4, line->center().y});
}

void ImpressHomeViewController::showPage(int target)
{
    if (target == currentImpressSwitchType_ || target < 0 || target >= kPageCount)
        return;
    if (auto button = switchButton(currentImpressSwitchType_))
        scaleView(*button, 0);
    setCurrentImpressSwitchType(target);
    placeLine(target);
    if (auto button = switchButton(target))
        scaleView(*button, 1);
    if (auto container = containView())
        container->setContentOffset({target * device::info().screenWidth, 0});
}

void ImpressHomeViewController::scaleView(ui::View& view, double percent)
{
    const double s = 0.8 + 0.2 * percent;
    view.setTransform(ui::Transform::scale(s, s));
}

void ImpressHomeViewController::switchPressed(ui::Button& button)
{
    if (auto container = containView())
        container->setContentOffset({device::info().screenWidth * (button.tag() - kSwitchTagBase), 0}, true);
}

void ImpressHomeViewController::refreshView()
{
    switch (currentImpressSwitchType_) {
    case Picks: if (auto p = impressView()) p->refreshView(); break;
    case Follow: if (auto p = followView()) p->refreshView(); break;
    case Shopkeeper: if (auto p = shopKeeperListView()) p->refreshView(); break;
    default: break;
    }
}

void ImpressHomeViewController::likeTagChanged()
{
    switch (currentImpressSwitchType_) {
    case Picks: if (auto p = impressView()) p->reloadData(); break;
    case Follow: if (auto p = followView()) p->reloadData(); break;
    case Shopkeeper: if (auto p = shopKeeperListView()) p->reloadData(); break;
    default: break;
    }
}

// Unread count of the followed feed -------------------------------------------------

void ImpressHomeViewController::refreshUnReadFollowCount()
{
    std::weak_ptr<ImpressHomeViewController> weak =
        std::static_pointer_cast<ImpressHomeViewController>(shared_from_this());
    QOVADotNetAPIManager::getUnreadFollowListCountWithBlock([weak](int count, const std::optional<net::Error>& error) {
        // A failure keeps the dot and the count as they were.
        auto self = weak.lock();
        if (!self || error)
            return;
        self->setUnReadFollowCount(count);
        if (count != 0)
            QOVAGlobalInstance::sharedInstance()->userInfoChanged |= QOVAGlobalInstance::ReloadFollowedFeed;
    });
}

void ImpressHomeViewController::setUnReadFollowCount(int count)
{
    unReadFollowCount_ = count;
    if (auto dot = followTipView())
        dot->setHidden(count == 0);
}

// Bars ----------------------------------------------------------------------------

void ImpressHomeViewController::hideBarsWithAnimation(bool animated, bool hidden)
{
    if (hidden == currentIsBarHidden_)
        return;
    if (!animated) {
        hideBars(hidden);
        return;
    }
    std::weak_ptr<ImpressHomeViewController> weak =
        std::static_pointer_cast<ImpressHomeViewController>(shared_from_this());
    ui::animate(0.4, 0, ui::AnimationOption::AllowUserInteraction, [weak, hidden] {
        if (auto self = weak.lock())
            self->hideBars(hidden);
    });
}

void ImpressHomeViewController::hideBars(bool hidden)
{
    if (!isViewLoaded())
        return;
    std::shared_ptr<MainTabViewController> tabs;
    if (auto app = QOVAAppDelegate::shared())
        tabs = app->mainTabViewController;
    auto bar = std::dynamic_pointer_cast<NaviBarView>(view()->viewWithTag(NaviBarView::kTag));
    const double alpha = hidden ? 0 : 1;
    if (tabs) {
        // Brought back by a change of tab, the bars above come back with it.
        std::weak_ptr<ImpressHomeViewController> weak =
            std::static_pointer_cast<ImpressHomeViewController>(shared_from_this());
        tabs->slideTabBarAway(hidden, [weak] {
            if (auto self = weak.lock())
                self->hideBars(false);
        });
    }
    if (bar) {
        bar->setUserInteractionEnabled(!hidden);
        for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{bar->leftButton, bar->rightButton, bar->titleLabel})
            if (part)
                part->setAlpha(alpha);
    }
    auto header = switchHeader();
    if (hidden) {
        if (bar)
            bar->setTop(-43);
        if (header)
            header->setTop(18);
        // A page at its very top moves up, so its first row is not left
        // under the space the bars gave up.
        for (int i = 0; i < kPageCount; ++i)
            if (auto page = pageView(i); page && page->contentOffset().y == 0)
                page->setContentOffset({page->contentOffset().x, 50});
    } else {
        if (bar)
            bar->setTop(0);
        if (header)
            header->setTop(kHeaderTop);
    }
    currentIsBarHidden_ = hidden;
}

void ImpressHomeViewController::pushViewController(const std::shared_ptr<ui::ViewController>& screen, bool animated,
                                                   bool resumed)
{
    if (!screen)
        return;
    if (resumed)
        hideBarsWithAnimation(false, false);
    QOVAViewController::pushViewController(screen, animated);
}

bool ImpressHomeViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::LeftPressed || op == QOVANaviBarDelegate::Op::RightPressed;
}

void ImpressHomeViewController::naviBarLeftPressed(ui::Button&)
{
    pushViewController(screens::directory().goods.searchHome(), true, true);
}

void ImpressHomeViewController::naviBarRightPressed(ui::Button&)
{
    pushViewController(screens::directory().outfitFeeds.beautySuitShow(), true, true);
}

// The pager -----------------------------------------------------------------------

bool ImpressHomeViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    using Op = ui::ScrollViewDelegate::Op;
    return op == Op::DidScroll || op == Op::DidEndDecelerating || op == Op::DidEndScrollingAnimation;
}

void ImpressHomeViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    const double W = device::info().screenWidth;
    const double x = scrollView.contentOffset().x;
    if (x < 0 || x > 3 * W)
        return;
    if (auto line = selectLine())
        line->setCenter({W / 8 + (W / 4) * (x / scrollView.width()), line->center().y});
    const int w = int(W);
    const int i = int(x) / w;
    const int r = int(x) % w;
    if (auto button = switchButton(i))
        scaleView(*button, 1 - double(r) / W);
    if (auto button = switchButton(i + 1))
        scaleView(*button, double(r) / W);
}

void ImpressHomeViewController::pageEnded(ui::ScrollView& scrollView)
{
    setCurrentImpressSwitchType(int(scrollView.contentOffset().x) / int(device::info().screenWidth));
}

void ImpressHomeViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    pageEnded(scrollView);
}

void ImpressHomeViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView)
{
    pageEnded(scrollView);
}
