// A shop owner's homepage: the frame, the profile and coupon loads, the
// header blocks, the tab strip and the keeping in step of header and lists.

#include "profile/ShopkeeperProfileViewController.h"

#include "profile/ProfileMetrics.h"

#include "community/broadcasts/QOVAShopperBroadcastViewController.h"
#include "community/chat/ChatViewController.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAReviewLevelView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleCollectionView.h"

#include "app/QOVAShareUtils.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <algorithm>
#include <cmath>

namespace shopkeeper_page {

const ui::Color kShopLineGrey = ui::Color::rgb255(224, 224, 224, 0.8);
const ui::Color kTextGrey = ui::Color::rgb255(102, 102, 102);
const ui::Color kShopPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kShopGreen = ui::Color::rgb255(150, 216, 8);
const ui::Color kStripGrey = ui::Color::rgb255(244, 243, 240);

// Builds a solid hairline from a plain view filled with the translucent line grey; the frame's
// size alone sets thickness and direction, so {1, 57} is a vertical rule and {240, 1} a horizontal
// one.
std::shared_ptr<ui::View> shopRule(const ui::Rect& frame)
{
    auto line = std::make_shared<ui::View>(frame);
    line->setBackgroundColor(kShopLineGrey);
    return line;
}

// Returns a half-point-high image view as wide as asked, showing the dotted image; callers place
// it at the top edge of their block.
std::shared_ptr<ui::View> shopDottedRule(double width)
{
    auto line = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {width, 0.5}});
    line->setImage(CommonUtils::imageFromFile(QStringLiteral("dotted line.png")));
    return line;
}

// Clear background so the label shows the block behind it; alignment is left unless the caller
// passes another.
std::shared_ptr<ui::Label> shopLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& color,
                                 ui::TextAlignment alignment = ui::TextAlignment::Left)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(font);
    l->setTextColor(color);
    l->setTextAlignment(alignment);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// Each of these setters copies the frame, changes one field and writes it back, so the other three
// frame values stay as they were.
void shopSetTop(ui::View& view, double top)
{
    ui::Rect frame = view.frame();
    frame.origin.y = top;
    view.setFrame(frame);
}

void shopSetLeft(ui::View& view, double left)
{
    ui::Rect frame = view.frame();
    frame.origin.x = left;
    view.setFrame(frame);
}

void shopSetHeight(ui::View& view, double height)
{
    ui::Rect frame = view.frame();
    frame.size.height = height;
    view.setFrame(frame);
}

// Moves a list vertically to y while keeping its horizontal offset, so lists can be lined up
// without disturbing sideways position.
void shopKeepX(ui::ScrollView& list, double y)
{
    list.setContentOffset(ui::Point{list.contentOffset().x, y});
}

} // namespace shopkeeper_page

using namespace shopkeeper_page;

ShopkeeperProfileViewController::ShopkeeperProfileViewController()
    : suitDatasource(std::make_shared<QOVAStyleDataSource>(QStringLiteral("发布的搭配")))
    , goodsDatasource(std::make_shared<QOVAStyleDataSource>(QStringLiteral("发布的宝贝")))
{
    // Reacts to comment-count notifications only once the broadcast data source exists and
    // takeCommentCount accepts the note. It reloads the broadcast table only if that list is
    // already built, because existingList never creates one.
    commentCountObserver_ = base::ScopedObserver(QOVAShopperBroadcastViewController::kCommentCountNotification,
                                                 [this](const base::Notification& note) {
                                                     if (!broadcastDatasource
                                                         || !QOVAShopperBroadcastViewController::takeCommentCount(note, *broadcastDatasource))
                                                         return;
                                                     if (auto table = std::dynamic_pointer_cast<ui::TableView>(existingList(BroadcastTab)))
                                                         table->reloadData();
                                                 });
    // The first callback lets the watch ask whether the page is on screen. The second refreshes
    // the profile quietly when a count change covers this user, but only after a profile has
    // loaded once, since a quiet refresh never builds the header.
    countsWatch_ = usercounts::Watch([this] { return isViewInWindow(); },
                                     [this](const usercounts::Moved& moved) {
                                         if (userData && moved.has(userId_))
                                             requestProfile(true);
                                     });
}
ShopkeeperProfileViewController::~ShopkeeperProfileViewController() = default;

// Every weak capture in this file is taken from this pointer, so the controller must already be
// owned by a shared_ptr before any of these methods run.
std::shared_ptr<ShopkeeperProfileViewController> ShopkeeperProfileViewController::self()
{
    return std::static_pointer_cast<ShopkeeperProfileViewController>(shared_from_this());
}

// Loading ------------------------------------------------------------------------

void ShopkeeperProfileViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    trackedViewName = QStringLiteral("店主主页页面");
    const double w = view()->bounds().size.width;
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    // The 64-point translucent bar is the same height that the scroll code subtracts from the
    // header bottom to find where the header sticks.
    auto navBar = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 64}});
    navBar->setBackgroundColor(ui::Color::white(1, 0.7));
    view()->addSubview(navBar);
    topNavBarBgView_ = navBar;

    auto back = std::make_shared<ui::Button>(ui::Rect{{0, 20}, {54, 46}});
    back->setImage(CommonUtils::imageFromFile(QStringLiteral("newBack.png")), ui::ControlStates::Normal);
    {
        // A weak capture keeps the button's action from holding the page alive; a tap after the
        // page is gone does nothing.
        std::weak_ptr<ShopkeeperProfileViewController> weak = self();
        back->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto page = weak.lock())
                page->tapBackButton();
        });
    }
    view()->addSubview(back);
    backButton_ = back;

    // Starts hidden and swaps visibility with the nav bar in showStuckHeader once the header pins
    // to the top.
    auto statusBar = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 24}});
    statusBar->setBackgroundColor(kStripGrey);
    statusBar->setHidden(true);
    view()->addSubview(statusBar);
    topStatuesBarBgView_ = statusBar;

    // userData is set only after a profile reply, so reaching here with it means the view was
    // reloaded. The header is rebuilt from the kept data without any network request.
    if (userData) {
        // Rebuilt after a memory warning: everything from the kept profile.
        layoutSubViews();
        loadUserDataSuccessful();
        currentSTypeAction();
        // A saved offset of 0 means nothing was saved; only the four list tabs have a list whose
        // offset can be put back.
        if (lastMemWarningOffset != 0 && currentSelectType >= SuitTab && currentSelectType <= BroadcastTab) {
            if (auto list = existingList(currentSelectType))
                list->setContentOffset(ui::Point{list->contentOffset().x, lastMemWarningOffset});
        }
        // Cleared so a later reload does not reapply an old position.
        lastMemWarningOffset = 0;
        return;
    }
    // Coupons and profile load side by side; only the profile reply builds the layout.
    requestCoupons();
    requestProfile();
}

void ShopkeeperProfileViewController::requestCoupons()
{
    std::weak_ptr<ShopkeeperProfileViewController> weak = self();
    // Errors and a page that is already gone are dropped silently; nothing on screen changes here.
    QOVADotNetAPIManager::getCouponInfoWithUserId(userId_, [weak](const std::shared_ptr<ShopCouponData>& coupons,
                                                                  const std::optional<net::Error>& error) {
        auto page = weak.lock();
        if (!page || error)
            return;
        // Shown with the next list header.
        page->shopCouponData = coupons;
    });
}

void ShopkeeperProfileViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // Tells the counts watch the page is appearing, so it can act on changes it saw while the page
    // was off screen.
    countsWatch_.appearing();
}

void ShopkeeperProfileViewController::requestProfile(bool quietly)
{
    // A quiet request shows no spinner, shows no error tip and does not rebuild the header.
    if (!quietly)
        waitingView()->startAnimating();
    countsWatch_.asked();
    // Each request takes a new number, and a reply is used only if it carries the latest one. For
    // example, with asks 3 and 4 in flight, the reply for 3 is dropped whenever it arrives, even
    // if 4's reply has not come yet.
    const int ask = ++profileAsk_;
    std::weak_ptr<ShopkeeperProfileViewController> weak = self();
    QOVADotNetAPIManager::getUserInfoWithUserId(userId_, [weak, ask, quietly](const std::shared_ptr<QOVAUserData>& user,
                                                                              const std::optional<net::Error>& error) {
        auto page = weak.lock();
        if (!page || ask != page->profileAsk_)
            return;
        if (!quietly)
            page->waitingView()->stopAnimating();
        if (error) {
            if (!quietly)
                CommonUtils::popTipWithMessage(error->message);
            return;
        }
        // A reply with no user and no error leaves the page as it was, with the spinner already
        // stopped.
        if (!user)
            return;
        // loadUserDataSuccessful dereferences ownerInfoData unconditionally, so an empty one is
        // put in place here.
        if (!user->ownerInfoData)
            user->ownerInfoData = std::make_shared<QOVAOwnerInfoData>();
        page->userData = user;
        // On a quiet refresh only the texts and images are refilled, and only if the header labels
        // already exist; otherwise the next full load does it.
        if (quietly) {
            if (page->fansAndLoveLabel())
                page->loadUserDataSuccessful();
            return;
        }
        // userData must be set before layoutSubViews, because the tab strip reads it to decide
        // which tabs exist. The first tab is then selected, which scrolls the pager and loads that
        // list.
        page->layoutSubViews();
        page->loadUserDataSuccessful();
        if (!page->nonDataTipIconViews_.isEmpty())
            page->tapSelectButton(*page->nonDataTipIconViews_.first());
    });
}

void ShopkeeperProfileViewController::didReceiveMemoryWarning()
{
    // Saves the current list's vertical offset before the base class may unload the view;
    // viewDidLoad puts it back.
    if (currentSelectType >= SuitTab && currentSelectType <= BroadcastTab) {
        auto list = existingList(currentSelectType);
        lastMemWarningOffset = list ? list->contentOffset().y : 0;
    }
    // Worked out before the base call, because the base call may unload the view and the window
    // check would then no longer be possible.
    const bool dropping = isViewLoaded() && !viewIfLoaded()->window();
    QOVAViewController::didReceiveMemoryWarning();
    if (!dropping)
        return;
    // Header blocks are released only when the view is off screen; layoutSubViews builds fresh
    // ones if they are missing.
    shopkeeperInfoView_.reset();
    messageBoardView_.reset();
    nonDataTipView_.reset();
    nonDataTipIconViews_.clear();
}

// Layout -------------------------------------------------------------------------

void ShopkeeperProfileViewController::layoutSubViews()
{
    const double sw = profile::screenWidth();
    const double sh = profile::screenHeight();
    const double w = view()->bounds().size.width;

    // Added first, so the cover sits under the pager and the header; scrolling resizes it to
    // stretch or shrink behind them.
    auto cover = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {sw, kCoverHeight}});
    cover->setBackgroundColor(ui::Color::white());
    cover->setClipsToBounds(true);
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    view()->addSubview(cover);
    majorImageView_ = cover;

    // The full-screen pager holds one page per tab. Its tag is how the delegate methods tell it
    // apart from the lists, which report to the same delegate.
    auto pager = std::make_shared<ui::ScrollView>(ui::Rect{{0, 0}, {sw, sh}});
    pager->setPagingEnabled(true);
    pager->setShowsHorizontalScrollIndicator(false);
    pager->setTag(kPagerTag);
    pager->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::TableViewDelegate>(self())));
    pager->setBackgroundColor(ui::Color::clear());
    view()->addSubview(pager);
    subScrollView_ = pager;

    auto header = std::make_shared<QOVAPassEventView>(ui::Rect{{0, 0}, {w, 0}});
    header->setBackgroundColor(ui::Color::clear());
    view()->addSubview(header);
    topBgView_ = header;
    // Blocks that survived a memory warning are reused; only missing ones are built.
    if (!shopkeeperInfoView_)
        shopkeeperInfoView_ = makeShopkeeperInfoView();
    if (!messageBoardView_)
        messageBoardView_ = makeMessageBoardView();
    if (!nonDataTipView_)
        nonDataTipView_ = makeNonDataTipView();
    header->addSubview(shopkeeperInfoView_);
    header->addSubview(messageBoardView_);
    header->addSubview(nonDataTipView_);
    stackHeader();

    // One screen width per tab button: three tabs on a 375-point screen give a content width of
    // 1125.
    pager->setContentSize({sw * nonDataTipIconViews_.size(), pager->frame().size.height});

    // The nav bar and back button were added before the cover and pager, so they are brought back
    // in front here.
    if (auto bar = topNavBarBgView())
        view()->bringSubviewToFront(bar.get());
    auto back = backButton();
    if (back)
        view()->bringSubviewToFront(back.get());

    auto share = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {54, 46}});
    // The share button mirrors the back button across the screen: back's frame {0,20,54,46} has
    // centre (27,43), so share is centred at (sw - 27, 43). The fallback point is that same
    // centre.
    const ui::Point backCentre = back ? back->frame().center() : ui::Point{27, 43};
    share->setCenter({sw - backCentre.x, backCentre.y});
    share->setImage(CommonUtils::imageFromFile(QStringLiteral("shareIconTypeGray@2x.png")), ui::ControlStates::Normal);
    {
        std::weak_ptr<ShopkeeperProfileViewController> weak = self();
        share->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto page = weak.lock())
                page->tapShareButton();
        });
    }
    view()->addSubview(share);
    shareButton_ = share;

    // The status strip goes in front last, so it covers the nav bar area when it shows.
    if (auto statusBar = topStatuesBarBgView())
        view()->bringSubviewToFront(statusBar.get());
}

// Stacks the three blocks top to bottom at x 0 and sizes the header to end at the last block's
// bottom. It must run again after any block changes height, as the brand strip does, and it
// assumes all three blocks exist.
void ShopkeeperProfileViewController::stackHeader()
{
    auto header = topBgView();
    if (!header)
        return;
    shopSetTop(*shopkeeperInfoView_, 0);
    shopSetLeft(*shopkeeperInfoView_, 0);
    shopSetTop(*messageBoardView_, shopkeeperInfoView_->frame().maxY());
    shopSetLeft(*messageBoardView_, 0);
    shopSetTop(*nonDataTipView_, messageBoardView_->frame().maxY());
    shopSetLeft(*nonDataTipView_, 0);
    shopSetHeight(*header, nonDataTipView_->frame().maxY());
}

// The tab block is the lowest in the header, so its bottom is the full header height; it is 0
// before the blocks are built.
double ShopkeeperProfileViewController::headerBottom() const
{
    return nonDataTipView_ ? nonDataTipView_->frame().maxY() : 0;
}

std::shared_ptr<ui::View> ShopkeeperProfileViewController::makeShopkeeperInfoView()
{
    const double sw = profile::screenWidth();
    const double w = view()->bounds().size.width;
    // The starting height of 320 is replaced near the end, once the rules have set the real
    // bottom.
    auto block = std::make_shared<ui::View>(ui::Rect{{0, 0}, {sw, 320}});
    block->setBackgroundColor(ui::Color::clear());

    auto panel = std::make_shared<ui::View>(ui::Rect{{0, kCoverHeight}, {sw, 178}});
    panel->setBackgroundColor(ui::Color::white());
    block->addSubview(panel);

    auto frame = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {74, 74}});
    // The avatar ring is centred on the cover's lower edge, so it overlaps both the cover and the
    // white panel.
    frame->setCenter({w / 2, kCoverHeight});
    frame->setImage(CommonUtils::imageFromFile(QStringLiteral("avatarRound@2x.png")));
    frame->layer().setShadowOffset({0, 1});
    frame->layer().setShadowRadius(2);
    frame->layer().setShadowOpacity(0.2);
    block->addSubview(frame);
    auto avatar = std::make_shared<QOVAImageView>(ui::Rect{{2, 2}, {70, 70}});
    avatar->layer().setCornerRadius(35);
    avatar->setClipsToBounds(true);
    avatar->setContentMode(ui::ContentMode::ScaleAspectFit);
    frame->addSubview(avatar);
    roundavatarView_ = avatar;

    // Four rules form a 240 by 57 box starting 15 points under the avatar ring; the name and
    // counts labels sit inside it.
    const double ruleTop = frame->frame().maxY() + 15;
    block->addSubview(shopRule({{sw / 2 - 120, ruleTop}, {1, 57}}));
    block->addSubview(shopRule({{sw / 2 + 120, ruleTop}, {1, 57}}));
    auto top = shopRule({{sw / 2 - 120, ruleTop}, {240, 1}});
    block->addSubview(top);
    auto bottom = shopRule({{sw / 2 - 120, top->frame().maxY() + 57}, {240, 1}});
    block->addSubview(bottom);

    auto name = shopLabel({{sw / 2 - 115, top->frame().maxY() + 10}, {230, 16}}, ui::Font::boldSystemFont(16), ui::Color::black(),
                      ui::TextAlignment::Center);
    name->setAdjustsFontSizeToFitWidth(true);
    block->addSubview(name);
    userNamelabel_ = name;
    auto counts = shopLabel({{name->frame().origin.x, name->frame().maxY() + 10}, {230, 13}}, ui::Font::systemFont(13),
                        ui::Color::lightGray(), ui::TextAlignment::Center);
    block->addSubview(counts);
    fansAndLoveLabel_ = counts;

    // The brand strip hangs just under the box and starts hidden. Its 47 points are left out of
    // the block height until loadUserDataSuccessful shows it.
    auto strip = std::make_shared<ui::View>(ui::Rect{{sw / 2 - 120, bottom->frame().maxY()}, {240, 47}});
    strip->setBackgroundColor(ui::Color::clear());
    strip->setHidden(true);
    strip->addSubview(shopRule({{0, 0}, {1, 47}}));
    strip->addSubview(shopRule({{240 - 0.5, 0}, {1, 47}}));
    strip->addSubview(shopRule({{0.5, 46.5}, {239, 1}}));
    auto brand = shopLabel({{130, 16}, {110, 14}}, ui::Font::boldSystemFont(13), kTextGrey);
    strip->addSubview(brand);
    brandAuthNameLabel_ = brand;
    auto logo = std::make_shared<ui::ImageView>(ui::Rect{{35, 10}, {81.5, 27.5}});
    logo->setImage(CommonUtils::imageFromFile(QStringLiteral("authLogo.png")));
    strip->addSubview(logo);
    block->addSubview(strip);
    authLoomiraBgView_ = strip;

    // The block ends 11 points under the box, without the hidden strip.
    shopSetHeight(*block, bottom->frame().maxY() + 11);

    auto badge = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {21.5, 21.5}});
    // The badge sits at a fixed y of 189 inside the block, offset 25 points right of centre.
    badge->setCenter({w / 2 + 25, 189});
    badge->setImage(CommonUtils::imageFromFile(QStringLiteral("loomira_auth_icon.png")));
    block->addSubview(badge);
    authLogoImageView_ = badge;
    return block;
}

std::shared_ptr<ui::View> ShopkeeperProfileViewController::makeMessageBoardView()
{
    const double sw = profile::screenWidth();
    const double w = view()->bounds().size.width;
    auto block = std::make_shared<ui::View>(ui::Rect{{0, 0}, {sw, 45}});
    block->setBackgroundColor(ui::Color::white());
    block->addSubview(shopDottedRule(w));

    auto caption = shopLabel({{15, 0.5 + 16}, {80, 12}}, ui::Font::systemFont(12), kTextGrey);
    caption->setText(QStringLiteral("服务评分："));
    block->addSubview(caption);
    serviceLabel_ = caption;
    // The stars start 20 points before the caption's right edge, so the two overlap; the trend
    // label follows 10 points after the stars.
    auto stars = std::make_shared<QOVAReviewLevelView>(ui::Rect{{caption->frame().maxX() - 20, caption->frame().origin.y}, {70, 10}});
    stars->setUserInteractionEnabled(false);
    block->addSubview(stars);
    reviewLevelView_ = stars;
    // White text, because loadUserDataSuccessful gives this label a pink or green background
    // depending on the trend.
    auto trend = shopLabel({{stars->frame().maxX() + 10, stars->frame().origin.y}, {60, 12}}, ui::Font::systemFont(10),
                       ui::Color::white(), ui::TextAlignment::Center);
    block->addSubview(trend);
    goodRateLabel_ = trend;
    auto percent = shopLabel({{sw - 15 - 60, caption->frame().origin.y}, {60, 12}}, ui::Font::systemFont(12), kShopPink,
                         ui::TextAlignment::Right);
    block->addSubview(percent);
    shopGoodRateLabel_ = percent;
    // The rate caption starts 25 points left of the percent label and is 50 wide, so it overlaps
    // the percent label's left half.
    auto rateCaption = shopLabel({{percent->frame().origin.x - 25, caption->frame().origin.y}, {50, 12}}, ui::Font::systemFont(12),
                             kTextGrey);
    rateCaption->setText(QStringLiteral("好评率："));
    block->addSubview(rateCaption);
    return block;
}

std::shared_ptr<ui::View> ShopkeeperProfileViewController::makeNonDataTipView()
{
    const double sw = profile::screenWidth();
    const double w = view()->bounds().size.width;
    // Holds the follow and chat buttons in its top 54 points and the tab strip from y 54 to 94.
    auto block = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 94}});
    block->setBackgroundColor(ui::Color::white());
    block->addSubview(shopDottedRule(w));

    auto follow = std::make_shared<QOVAFollowButton>();
    follow->setFrame({{sw / 2 - 92, 15}, {67, 24}});
    block->addSubview(follow);
    followButton_ = follow;
    auto chat = std::make_shared<ui::Button>(ui::Rect{{follow->frame().maxX() + 50, 15}, {67, 24}});
    chat->setImage(CommonUtils::imageFromFile(QStringLiteral("contactToSeller@2x.png")), ui::ControlStates::Normal);
    {
        std::weak_ptr<ShopkeeperProfileViewController> weak = self();
        chat->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto page = weak.lock())
                page->tapTheMessageBoardView();
        });
    }
    block->addSubview(chat);
    chatButton_ = chat;

    auto strip = std::make_shared<ui::View>(ui::Rect{{0, 54}, {w, 40}});
    strip->setBackgroundColor(kStripGrey);
    strip->setUserInteractionEnabled(true);
    block->addSubview(strip);

    struct TabEntry {
        int tag;
        const char* title;
        bool present;
        double scale;
    };
    // userData must already be set. Goods and intro tabs always appear; the outfit tab only for
    // users who do not publish goods; the broadcast tab only when owner data exists with
    // canBroadcast non-zero. That gives two to four tabs.
    const auto& owner = userData->ownerInfoData;
    const TabEntry tabs[] = {
        {SuitTab, "搭配", !userData->isGoodsPublisher, 0.8},
        {GoodsTab, "宝贝", true, 0.8},
        {BroadcastTab, "广播", owner && owner->canBroadcast != 0, 0.7},
        {IntroduceTab, "简介", true, 0.7},
    };
    // Cleared before refilling; button order is also pager page order, which currentSTypeAction
    // and scrollViewDidEndDecelerating rely on.
    nonDataTipIconViews_.clear();
    QList<double> scales;
    for (const auto& tab : tabs) {
        if (!tab.present)
            continue;
        auto button = std::make_shared<ui::Button>();
        button->setBackgroundColor(ui::Color::clear());
        button->setTitle(QString::fromUtf8(tab.title), ui::ControlStates::Normal);
        button->setTitleColor(ui::Color::rgb255(51, 51, 51), ui::ControlStates::Normal);
        button->titleLabel()->setFont(ui::Font::systemFont(16));
        button->setTag(tab.tag);
        // The tag carries the tab id; tapSelectButton, currentSTypeAction and the pager all
        // identify tabs by it.
        button->addTarget(self(), &ShopkeeperProfileViewController::tapSelectButton, ui::ControlEvent::TouchUpInside);
        nonDataTipIconViews_ << button;
        scales << tab.scale;
    }
    const int n = int(nonDataTipIconViews_.size());
    // Tabs share the width left after the two margins: on a 375-point view with four tabs the
    // margin is 35 and each tab (375 - 70) / 4 = 76.25 points wide.
    const double margin = n <= 3 ? 40 : 35;
    const double t = (w - 2 * margin) / n;
    for (int i = 0; i < n; ++i) {
        auto& button = nonDataTipIconViews_[i];
        button->setFrame({{margin + t * i, 54}, {t, 40}});
        // These starting scales hold only until currentSTypeAction sets the chosen tab to 1.0 and
        // the rest to 0.8.
        button->setTransform(ui::Transform::scale(scales.at(i), scales.at(i)));
        block->addSubview(button);
    }
    // The indicator fills the block's last two points, is one tab wide and starts under the first
    // tab.
    auto indicator = std::make_shared<ui::View>(ui::Rect{{margin, 92}, {t, 2}});
    indicator->setBackgroundColor(ui::Color::rgb255(255, 169, 0));
    block->addSubview(indicator);
    buttonIndexView_ = indicator;
    return block;
}

// Needs userData, its ownerInfoData and the header views; requestProfile and viewDidLoad call it
// only after layoutSubViews has built them.
void ShopkeeperProfileViewController::loadUserDataSuccessful()
{
    const double sw = profile::screenWidth();
    auto& user = *userData;
    auto& owner = *user.ownerInfoData;
    if (auto cover = majorImageView()) {
        const ui::Image placeholder = CommonUtils::imageFromFile(QStringLiteral("default_cover1.jpg"));
        if (!user.userBgPicUrl.isEmpty())
            cover->setWebImageWithURL(CommonUtils::thumbnailUrlString(user.userBgPicUrl, 640), placeholder);
        else
            cover->setImage(placeholder);
    }
    if (auto avatar = roundavatarView_.lock()) {
        const ui::Image placeholder = CommonUtils::imageFromFile(QStringLiteral("Default_headPic.png"));
        if (!user.userHeadPicUrl.isEmpty())
            avatar->setWebImageWithURL(user.userHeadPicUrl, placeholder);
        else
            avatar->setImage(placeholder);
    }
    userNamelabel()->setText(user.userNickname);
    fansAndLoveLabel()->setText(QStringLiteral("粉丝: %1    获得喜欢: %2").arg(user.fansCount).arg(user.goodCount));

    // A zero service score is stored back as 100, so the change stays in the kept profile too.
    if (owner.servicePoint == 0)
        owner.servicePoint = 100;
    reviewLevelView()->layoutWithTotalScale(int(owner.servicePoint));
    shopGoodRateLabel()->setText(QString::asprintf("%.1f%%", double(owner.goodPercent)));
    auto trend = goodRateLabel();
    // The trend label is set only when a good rate exists. A delta of exactly 0 leaves its earlier
    // text and colour but still resizes it. Its width is the fitted text width, capped at 175,
    // plus 4.
    if (owner.goodPercent > 0) {
        if (owner.serviceDelta > 0) {
            trend->setBackgroundColor(kShopPink);
            trend->setText(QString::asprintf("↑%g%%", double(owner.serviceDelta)));
        } else if (owner.serviceDelta < 0) {
            trend->setBackgroundColor(kShopGreen);
            trend->setText(QString::asprintf("↓%.1f%%", double(-owner.serviceDelta)));
        }
        ui::Rect frame = trend->frame();
        frame.size.width = trend->sizeThatFits({175, frame.size.height}).width + 4;
        trend->setFrame(frame);
        serviceLabel()->setText(QStringLiteral("服务评分:"));
        reviewLevelView()->setHidden(false);
    } else {
        serviceLabel()->setText(QStringLiteral("服务评分: 无"));
        reviewLevelView()->setHidden(true);
    }

    auto me = QOVAGlobalInstance::sharedInstance()->userData();
    // Compares with the logged-in user so the follow button can lay itself out for viewing one's
    // own page.
    const bool isSelf = me && me->userId == userId_;
    followButton()->layoutWithTargetUserId(userId_, isSelf, user.isFollowed, user.isFans, true, {sw / 2 - 92, 15});

    if (user.brandAuth) {
        // Rebuilt views start at their built height; the strip adds to it once.
        if (authLoomiraBgView()->isHidden())
            shopSetHeight(*shopkeeperInfoView_, shopkeeperInfoView_->frame().size.height + 47);
        authLoomiraBgView()->setHidden(false);
        stackHeader();
        brandAuthNameLabel()->setText(user.brandAuthName);
        authLogoImageView()->setHidden(false);
    } else {
        authLogoImageView()->setHidden(true);
    }
}

// Tabs ---------------------------------------------------------------------------

double ShopkeeperProfileViewController::indicatorLeft(double offsetX) const
{
    auto pager = subScrollView();
    const double sw = profile::screenWidth();
    const double l = nonDataTipIconViews_.isEmpty() ? 0 : nonDataTipIconViews_.first()->frame().origin.x;
    const double contentWidth = pager ? pager->contentSize().width : 0;
    if (contentWidth <= 0)
        return l;
    return l + offsetX / contentWidth * (sw - 2 * l);
}

void ShopkeeperProfileViewController::tapSelectButton(ui::Button& button)
{
    // The button's tag becomes the selected tab id.
    currentSelectType = button.tag();
    currentSTypeAction();
}

void ShopkeeperProfileViewController::currentSTypeAction()
{
    // If no button carries the selected tag, index stays at the count, one page past the last tab.
    int index = int(nonDataTipIconViews_.size());
    for (int i = 0; i < nonDataTipIconViews_.size(); ++i) {
        if (nonDataTipIconViews_.at(i)->tag() == currentSelectType) {
            index = i;
            break;
        }
    }
    const double sw = profile::screenWidth();
    std::weak_ptr<ShopkeeperProfileViewController> weak = self();
    // The pager, indicator and tab scales animate together; the weak capture lets the animation do
    // nothing if the page is gone.
    ui::animate(0.3, [weak, index, sw] {
        auto page = weak.lock();
        if (!page)
            return;
        auto pager = page->subScrollView();
        if (!pager)
            return;
        pager->setContentOffset(ui::Point{sw * index, 0});
        if (auto indicator = page->buttonIndexView())
            shopSetLeft(*indicator, page->indicatorLeft(pager->contentOffset().x));
        for (const auto& button : page->nonDataTipIconViews_) {
            const double s = button->tag() == page->currentSelectType ? 1.0 : 0.8;
            button->setTransform(ui::Transform::scale(s, s));
        }
    });
    // The list reload happens at once, not inside the animation; ids outside the four tabs reload
    // nothing.
    switch (currentSelectType) {
    case SuitTab: reloadSuitListCollection(); break;
    case GoodsTab: reloadGoodListCollection(); break;
    case BroadcastTab: reloadBroadcastTableView(); break;
    case IntroduceTab: reloadIntroduceListView(); break;
    default: break;
    }
}

// Lists --------------------------------------------------------------------------

std::shared_ptr<ui::ScrollView> ShopkeeperProfileViewController::existingList(int tab) const
{
    // Lookup only: lists_ slots are held weakly and indexed by tab id minus SuitTab's position, so
    // this gives nullptr for a list never built or already released.
    if (tab < SuitTab || tab > IntroduceTab)
        return nullptr;
    return lists_[tab - 1].lock();
}

std::shared_ptr<ui::ScrollView> ShopkeeperProfileViewController::listForTab(int tab)
{
    if (tab < SuitTab || tab > IntroduceTab)
        return nullptr;
    // A live list is reused; otherwise a new one is built and its slot updated, so repeated calls
    // return the same list while it lives.
    if (auto list = lists_[tab - 1].lock())
        return list;
    auto list = makeList(tab);
    lists_[tab - 1] = list;
    return list;
}

// Keeping header and lists in step -----------------------------------------------

void ShopkeeperProfileViewController::setupScrollViewContentOffset(ui::ScrollView& list)
{
    auto header = topBgView();
    if (!header)
        return;
    // The header's top is 0 or negative once scrolled, so -headerTop is how far the header has
    // moved up. A list sitting above that point is moved to 1 past it: with the header top at
    // -100, a list at offset 50 moves to 101.
    const double headerTop = header->frame().origin.y;
    if (list.contentOffset().y < -headerTop)
        list.setContentOffset(ui::Point{0, 1 - headerTop});
}

void ShopkeeperProfileViewController::adjustTopBgViewHeight(double y)
{
    const double b = headerBottom();
    auto header = topBgView();
    // Below b - 66 every list and the header follow y. Otherwise the lists are all set to b - 64,
    // where the header's bottom meets the 64-point bar, and the header is left alone. Example: b
    // 459 gives y 300 with lists at 300 and header top -300, and y 394 with lists at 395.
    const bool follows = y < b - 66;
    const double target = follows ? y : b - 64;
    // listForTab builds any of these three lists that does not exist yet, so a call can create
    // lists before their tab is shown.
    for (int tab : {GoodsTab, SuitTab, IntroduceTab})
        if (auto list = listForTab(tab))
            shopKeepX(*list, target);
    // The broadcast list follows whenever its tab is in the bar.
    const bool hasBroadcastTab = std::any_of(nonDataTipIconViews_.begin(), nonDataTipIconViews_.end(),
                                             [](const auto& b) { return b->tag() == BroadcastTab; });
    if (hasBroadcastTab)
        if (auto list = listForTab(BroadcastTab))
            shopKeepX(*list, target);
    if (follows && header)
        shopSetTop(*header, -y);
}

void ShopkeeperProfileViewController::showStuckHeader(bool stuck)
{
    // Stuck shows the grey status strip and hides the translucent nav bar; not stuck does the
    // reverse.
    if (auto statusBar = topStatuesBarBgView())
        statusBar->setHidden(!stuck);
    if (auto bar = topNavBarBgView())
        bar->setHidden(stuck);
}

// Only these three scroll callbacks are delivered to this controller.
bool ShopkeeperProfileViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    using Op = ui::ScrollViewDelegate::Op;
    return op == Op::DidScroll || op == Op::DidEndDecelerating || op == Op::DidEndScrollingAnimation;
}

void ShopkeeperProfileViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // While paging, the indicator follows any offset above 0 up to the content width; an offset of
    // exactly 0 leaves it where it was.
    if (scrollView.tag() == kPagerTag) {
        const double x = scrollView.contentOffset().x;
        if (x > 0 && x <= scrollView.contentSize().width)
            if (auto indicator = buttonIndexView())
                shopSetLeft(*indicator, indicatorLeft(x));
        return;
    }
    // List tags run from 2 to 5; any other scroll view besides the pager is ignored.
    if (scrollView.tag() < 2 || scrollView.tag() > 5)
        return;
    const double y = scrollView.contentOffset().y;
    if (y == 0)
        return;
    // Load-more runs before the guard so every list checks its own end, including lists moved by
    // the code below.
    loadMoreCheck(scrollView);
    // The adjustments below move other lists; only the list being scrolled drives them.
    if (adjusting_)
        return;
    // Moving the other lists calls back into this method for each of them; the flag makes only the
    // list the user is scrolling drive the header and cover.
    adjusting_ = true;
    const double sw = profile::screenWidth();
    if (auto cover = majorImageView()) {
        // The cover shrinks as the list scrolls up and grows when pulled down. Once its height
        // passes the screen width it becomes a centred square: h 415 on a 375-point screen gives x
        // -20 and a 415 by 415 frame.
        const double h = std::max(kCoverHeight - y, 0.0);
        cover->setFrame(h > sw ? ui::Rect{{(sw - h) / 2, 0}, {h, h}} : ui::Rect{{0, 0}, {sw, h}});
    }
    const double b = headerBottom();
    // Until the header's bottom reaches the 64-point bar, header and lists follow y. Past that the
    // header is pinned with its bottom at 64 and the stuck strip shows.
    if (y <= b - 64) {
        showStuckHeader(false);
        adjustTopBgViewHeight(y);
    } else {
        if (auto header = topBgView())
            shopSetTop(*header, -(b - 64));
        showStuckHeader(true);
    }
    adjusting_ = false;
}

void ShopkeeperProfileViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    if (scrollView.tag() != kPagerTag || nonDataTipIconViews_.isEmpty())
        return;
    // The page index is the offset divided by the page width, rounded down. Pages with no matching
    // tab are ignored; otherwise the swipe selects that tab as a tap would.
    const double width = scrollView.frame().size.width;
    const int page = width > 0 ? int(scrollView.contentOffset().x / width) : 0;
    if (page < 0 || page >= nonDataTipIconViews_.size())
        return;
    currentSelectType = nonDataTipIconViews_.at(page)->tag();
    currentSTypeAction();
}

void ShopkeeperProfileViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView)
{
    // Same header handling as scrollViewDidScroll, but there is no load-more check and no
    // reentrancy flag, and the cover is moved rather than resized.
    if (scrollView.tag() < 2 || scrollView.tag() > 5)
        return;
    const double y = scrollView.contentOffset().y;
    const double b = headerBottom();
    if (y <= b - 64) {
        showStuckHeader(false);
        adjustTopBgViewHeight(y);
        if (auto cover = majorImageView()) {
            // Scrolled up, the cover moves up with the list from a base of -35. Pulled down, it
            // moves a fifth as far: y -50 gives top -25. At exactly 0 it goes back to its full
            // starting frame.
            if (y > 0)
                shopSetTop(*cover, -35 - y);
            else if (y < 0)
                shopSetTop(*cover, -0.2 * y - 35);
            else
                cover->setFrame({{0, 0}, {profile::screenWidth(), kCoverHeight}});
        }
    } else {
        if (auto header = topBgView())
            shopSetTop(*header, -(b - 64));
        showStuckHeader(true);
    }
}

// Buttons ------------------------------------------------------------------------

void ShopkeeperProfileViewController::tapBackButton()
{
    popViewControllerAnimated(true);
}

void ShopkeeperProfileViewController::tapShareButton()
{
    // Sharing needs the loaded profile for the link, id and nickname.
    if (!userData)
        return;
    // The first outfit, else the first goods, else the avatar.
    QString picture = userData->userHeadPicUrl;
    // Only the first item of the first non-empty list is tried. If that item is not of the
    // expected type, the avatar is kept even when the other list has items.
    if (!suitDatasource->listArray().isEmpty()) {
        if (auto suit = std::dynamic_pointer_cast<QOVASuitData>(suitDatasource->listArray().first()))
            picture = suit->picUrl;
    } else if (!goodsDatasource->listArray().isEmpty()) {
        if (auto goods = std::dynamic_pointer_cast<QOVAGoodsData>(goodsDatasource->listArray().first()))
            picture = goods->picUrl;
    }
    QOVAShareUtils::showShareUserWithShareLink(userData->shareLink, userData->userId, picture,
                                               QStringLiteral("这个店铺{%1}不错, 推荐给你看看").arg(userData->userNickname));
}

void ShopkeeperProfileViewController::tapTheMessageBoardView()
{
    // A chat needs the loaded profile; the new chat takes this user's id and nickname as its
    // title.
    if (!userData)
        return;
    auto chat = std::make_shared<ChatViewController>();
    chat->viewUserId = userData->userId;
    chat->titleString = userData->userNickname;
    pushViewController(chat, true);
}
