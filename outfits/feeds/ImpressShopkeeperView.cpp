/*
 * Shows a table page with two shopkeeper rankings, "new" and "hot", each kept in its own
 * QOVAStyleDataSource, and the card cell that draws one shopkeeper. create() makes the page its
 * own data source and delegate and wires the switch and footer buttons through weak references. A
 * swipe-in, a ranking switch or a pull past 40 points leads to refreshData. refreshData marks the
 * current list loading, fetches the ranking for currentType(), refills and saves the list, and
 * closes the refresh header. isLoading is cleared only in the header-closing callback, so no
 * second load starts mid-animation. Scroll callbacks show or hide the home bars through
 * syncDelegate.
 */
#include "outfits/feeds/ImpressShopkeeperView.h"

#include "outfits/feeds/FeedPageLoading.h"

#include "app/QOVAAppDelegate.h"
#include "app/QOVAAppLinkManager.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/text_measure.h"
#include "platform/views/view_controller.h"

namespace {

// Accent for the switch borders, titles and selected backgrounds, and for the footer button
// border.
const ui::Color kAccent = ui::Color::rgb255(255, 121, 168);
const ui::Color kGrey = ui::Color::rgb255(102, 102, 102);

// Clear-background, centred, system-font label used for every text line on the card.
std::shared_ptr<ui::Label> centredLabel(const ui::Rect& frame, double fontSize)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

} // namespace

// Cell ------------------------------------------------------------------------------

ImpressShopkeeperCell::ImpressShopkeeperCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    const double W = device::info().screenWidth;
    // The card is inset 10 points on each side, so it is K = screen width − 20 wide.
    const double K = W - 20;
    card = std::make_shared<ui::View>(ui::Rect{{10, 10}, {K, 218}});
    card->setBackgroundColor(ui::Color::white());
    card->setUserInteractionEnabled(true);
    card->layer().setShadowOffset({0, 0.001});
    card->layer().setShadowOpacity(0.2);
    // The shadow path is taken from the bounds once; the card never changes size afterwards.
    card->layer().setShadowPath(card->bounds());
    contentView()->addSubview(card);
    // A tap anywhere on the card acts as a tap on the avatar (see imageTap).
    auto tap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { imageTap(); });
    card->addGestureRecognizer(tap);

    suitImageView = std::make_shared<QOVAImageView>(ui::Rect{{10, 9}, {140, 200}});
    suitImageView->setBackgroundColor(ui::Color::white());
    suitImageView->setUserInteractionEnabled(true);
    card->addSubview(suitImageView);

    // cx centres the text column to the right of the 150-point picture area. For K = 355 it is
    // (355 − 150) / 2 + 150 = 252.5.
    const double cx = (K - 150) / 2 + 150;
    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{cx - 20, 42 - 20}, {40, 40}});
    card->addSubview(avatarView);
    nameLabel = centredLabel({{150, avatarView->bottom() + 10}, {K - 150, 14}}, 14);
    nameLabel->setCenter({cx, avatarView->bottom() + 17});
    card->addSubview(nameLabel);
    followButton = std::make_shared<QOVAFollowButton>();
    // Laid out once with a placeholder target so its height is known for centring;
    // layoutWithShopkeeperRankData fills in the real user.
    followButton->layoutWithTargetUserId(0, false, false, false, true, {0, 0});
    followButton->setCenter({cx, nameLabel->bottom() + 13 + followButton->height() / 2});
    card->addSubview(followButton);

    const double lineX = suitImageView->right() + 9;
    // For a 375-point screen the dotted line starts at 159 and is 375 − 50 − 140 = 185 wide.
    auto line = std::make_shared<ui::ImageView>(
        ui::Rect{{lineX, followButton->bottom() + 20}, {W - 50 - suitImageView->width(), 1}});
    line->setImage(CommonUtils::imageFromFile(QStringLiteral("dotted line.png")));
    card->addSubview(line);

    // The description fills from the dotted line to the card bottom, up to four lines.
    descriptionText = centredLabel({{lineX, line->bottom()}, {line->width(), card->height() - line->bottom()}}, 10);
    descriptionText->setNumberOfLines(4);
    descriptionText->setHidden(true);
    card->addSubview(descriptionText);
    fansLabel = centredLabel({{150, line->bottom() + 15}, {K - 150, 10}}, 10);
    fansLabel->setCenter({cx, line->bottom() + 20});
    fansLabel->setTextColor(kGrey);
    fansLabel->setHidden(true);
    card->addSubview(fansLabel);
    likeLabel = centredLabel({{150, fansLabel->bottom() + 10}, {K - 150, 10}}, 10);
    likeLabel->setCenter({cx, fansLabel->bottom() + 15});
    likeLabel->setTextColor(kGrey);
    likeLabel->setHidden(true);
    card->addSubview(likeLabel);
    shopKeeperTagView = std::make_shared<ui::ImageView>(ui::Rect{{K - 25, 0}, {25, 25}});
    shopKeeperTagView->setBackgroundColor(ui::Color::clear());
    shopKeeperTagView->setHidden(true);
    card->addSubview(shopKeeperTagView);
}

void ImpressShopkeeperCell::layoutWithShopkeeperRankData(const std::shared_ptr<QOVAShopkeeperRankData>& data,
                                                         int currentType, int currentIndex)
{
    if (!data)
        return;
    // Type 2 shows fans and likes counts and a medal for the top three. Any other type shows the
    // shopkeeper's text instead.
    if (currentType == 2) {
        descriptionText->setHidden(true);
        fansLabel->setHidden(false);
        likeLabel->setHidden(false);
        fansLabel->setText(QStringLiteral("粉丝: %1").arg(data->fansCount));
        likeLabel->setText(QStringLiteral("收到 %1 个喜欢").arg(data->collectCount));
        static const char* medals[] = {"shopKeeperTagOne@2x.png", "shopKeeperTagTwo@2x.png", "shopKeeperTagThree@2x.png"};
        // currentIndex is the 1-based rank, so rank 1 takes medals[0]. Other ranks hide the tag,
        // so a reused cell drops a medal it showed before.
        if (currentIndex >= 1 && currentIndex <= 3) {
            shopKeeperTagView->setImage(CommonUtils::imageFromFile(QString::fromLatin1(medals[currentIndex - 1])));
            shopKeeperTagView->setHidden(false);
        } else {
            shopKeeperTagView->setHidden(true);
        }
    } else {
        descriptionText->setHidden(false);
        fansLabel->setHidden(true);
        likeLabel->setHidden(true);
        shopKeeperTagView->setHidden(true);
        // Text that fits on one line is centred; longer text wraps left-aligned.
        const double oneLine = ui::measureText(data->content, ui::Font::systemFont(10)).width;
        descriptionText->setTextAlignment(oneLine < descriptionText->width() ? ui::TextAlignment::Center
                                                                            : ui::TextAlignment::Left);
        descriptionText->setText(data->content);
    }
    // A shopkeeper without an outfit shows none, not the picture of the row
    // this cell showed before.
    if (!data->suitArray.isEmpty() && data->suitArray.first())
        suitImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(data->suitArray.first()->picUrl, 280));
    else
        suitImageView->setWebImageWithURL(QString());
    avatarView->userType = data->userType;
    avatarView->setIsBrandAuth(data->brandAuth);
    avatarView->uid = data->userId;
    // The avatar view makes its own thumbnail address.
    avatarView->setThumnailImageWithUrl(data->avatar);
    nameLabel->setText(data->name);
    // Comparing with the stored user id tells the follow button whether this card is the viewer's
    // own. The button keeps its current origin.
    const qint64 me = base::UserDefaults::standard().integerForKey(QOVAAppDelegate::kUserIdKey);
    followButton->layoutWithTargetUserId(data->userId, data->userId == me, data->isFollowed, data->isFans, false,
                                         followButton->frame().origin);
}

void ImpressShopkeeperCell::imageTap()
{
    // Card taps reuse the avatar's own tap handling.
    avatarView->tapAvatarView();
}

// Page ------------------------------------------------------------------------------

std::shared_ptr<ImpressShopkeeperView> ImpressShopkeeperView::create(const ui::Rect& frame)
{
    // The page must be shared-owned before wiring, because the handlers hold weak references and
    // later methods call shared_from_this.
    auto page = std::make_shared<ImpressShopkeeperView>(frame);
    page->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(page));
    page->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(page));
    std::weak_ptr<ImpressShopkeeperView> weak = page;
    page->newlyButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->newListPressed();
    });
    page->hotButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->hotListPressed();
    });
    page->moreShopperButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->moreShopperButtonAction();
    });
    return page;
}

// S, the screen width, sizes the header and footer; V, the page's own width, centres the switch
// buttons.
ImpressShopkeeperView::ImpressShopkeeperView(const ui::Rect& frame)
    : TouchAbleTableView(frame)
    , dataSourceNew(std::make_shared<QOVAStyleDataSource>())
    , dataSourceHot(std::make_shared<QOVAStyleDataSource>())
{
    const double S = device::info().screenWidth;
    const double V = frame.size.width;
    const ui::Color page = ui::Color::rgb255(250, 250, 250);
    setBackgroundColor(page);
    setRowHeight(kRowHeight);
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);

    // The 148-point header stacks an 83-point refresh header, a 10-point gap and the 50-point
    // switch bar, which runs from 93 to 143.
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {S, 148}});
    header->setBackgroundColor(page);
    refreshHeader = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {S, 83}});
    header->addSubview(refreshHeader);
    auto bar = std::make_shared<ui::View>(ui::Rect{{0, 93}, {S, 50}});
    bar->setBackgroundColor(ui::Color::white());
    bar->setUserInteractionEnabled(true);
    bar->layer().setShadowOffset({0, 0});
    bar->layer().setShadowRadius(3);
    bar->layer().setShadowOpacity(0.3);
    bar->layer().setShadowColor(ui::Color::black().withAlpha(0.3));
    header->addSubview(bar);
    // Each switch shows a white background with an accent title normally, and an accent background
    // with a white title when highlighted or selected.
    auto makeSwitch = [&](double x, const QString& title) {
        auto button = std::make_shared<ui::Button>(ui::Rect{{x, 10}, {100, 30}});
        button->titleLabel()->setFont(ui::Font::systemFont(14));
        button->layer().setBorderWidth(1);
        button->layer().setBorderColor(kAccent);
        button->setClipsToBounds(true);
        button->setAdjustsImageWhenHighlighted(false);
        button->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::white(), {100, 30}), ui::ControlStates::Normal);
        button->setTitleColor(kAccent, ui::ControlStates::Normal);
        for (const auto state : {ui::ControlStates::Highlighted, ui::ControlStates::Selected}) {
            button->setBackgroundImage(CommonUtils::imageFromColor(kAccent, {100, 30}), state);
            button->setTitleColor(ui::Color::white(), state);
        }
        button->setTitle(title, ui::ControlStates::Normal);
        bar->addSubview(button);
        return button;
    };
    // Two 100-point buttons, the second starting 1 point left of the first's right edge so their
    // borders overlap. With V = 375 they start at 87.5 and 186.5.
    newlyButton = makeSwitch(V / 2 - 100, QStringLiteral("新晋榜"));
    hotButton = makeSwitch(newlyButton->right() - 1, QStringLiteral("热销榜"));
    // currentDataSource picks the list from the hot button's selection, so "new" is the starting
    // ranking.
    newlyButton->setSelected(true);
    setTableHeaderView(header);

    auto footer = std::make_shared<ui::View>(ui::Rect{{0, 0}, {S, 110}});
    footer->setBackgroundColor(ui::Color::clear());
    moreShopperButton = std::make_shared<ui::Button>(ui::Rect{{10, 15}, {S - 20, 35}});
    moreShopperButton->layer().setBorderWidth(1);
    moreShopperButton->layer().setBorderColor(kAccent);
    moreShopperButton->layer().setCornerRadius(10);
    moreShopperButton->setTitle(QStringLiteral("发现更多店主"), ui::ControlStates::Normal);
    moreShopperButton->titleLabel()->setFont(ui::Font::systemFont(13));
    moreShopperButton->setTitleColor(ui::Color::rgb255(222, 104, 145), ui::ControlStates::Normal);
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {8, 10}});
    arrow->setImage(CommonUtils::imageFromFile(QStringLiteral("doublePinkArrow@2x.png")));
    // The arrow sits 50 points right of the button's centre, after the title.
    arrow->setCenter({moreShopperButton->width() / 2 + 50, moreShopperButton->height() / 2});
    arrow->setUserInteractionEnabled(false);
    moreShopperButton->addSubview(arrow);
    footer->addSubview(moreShopperButton);
    setTableFooterView(footer);
}

ImpressShopkeeperView::~ImpressShopkeeperView() = default;

std::shared_ptr<QOVAStyleDataSource> ImpressShopkeeperView::currentDataSource()
{
    // Recreates a missing list. When current_ is neither list (as on the first call, when it is
    // null), it chooses by the hot button's selection.
    if (!dataSourceNew)
        dataSourceNew = std::make_shared<QOVAStyleDataSource>();
    if (!dataSourceHot)
        dataSourceHot = std::make_shared<QOVAStyleDataSource>();
    if (current_ != dataSourceNew && current_ != dataSourceHot)
        current_ = hotButton->isSelected() ? dataSourceHot : dataSourceNew;
    return current_;
}

std::shared_ptr<ui::View> ImpressShopkeeperView::tipView() const
{
    // Error tips show in the page's grandparent; this is null when the page is not two levels deep
    // in a view tree.
    auto parent = superview();
    return parent ? parent->superview() : nullptr;
}

void ImpressShopkeeperView::hideBars(bool animated, bool hidden)
{
    // Does nothing once the home screen behind syncDelegate is gone.
    if (auto home = syncDelegate.lock())
        home->hideBarsWithAnimation(animated, hidden);
}

// Page contract -------------------------------------------------------------------

void ImpressShopkeeperView::willSwipeIn()
{
    setScrollsToTop(true);
    auto list = currentDataSource();
    auto* global = QOVAGlobalInstance::sharedInstance();
    // Reloads when the list was never fetched, needRefresh says so, or the global flag is set. The
    // flag is cleared so one swipe-in uses it up.
    if (!list->isRequested || list->needRefresh() || global->shouldRefreshShopkeeper) {
        global->shouldRefreshShopkeeper = false;
        refreshView();
    }
}

void ImpressShopkeeperView::willSwipeOut()
{
    setScrollsToTop(false);
}

void ImpressShopkeeperView::newListPressed()
{
    // A tap on the already selected ranking does nothing.
    if (newlyButton->isSelected())
        return;
    switchTo(dataSourceNew);
}

void ImpressShopkeeperView::hotListPressed()
{
    if (hotButton->isSelected())
        return;
    switchTo(dataSourceHot);
}

void ImpressShopkeeperView::switchTo(const std::shared_ptr<QOVAStyleDataSource>& list)
{
    // Anything other than dataSourceHot counts as the "new" ranking.
    const bool hot = list == dataSourceHot;
    hotButton->setSelected(hot);
    newlyButton->setSelected(!hot);
    current_ = list;
    // Called only so that both lists exist before current_ is read.
    currentDataSource();
    // A fetched, fresh list is shown from memory; otherwise a pull-down refresh starts.
    if (current_->isRequested && !current_->needRefresh()) {
        // A list still loading only needs its header state restored if it owns a refresh.
        if (current_->isLoading) {
            // Its own refresh is still on its way: the header says so.
            if (current_->isRefreshing) {
                refreshHeader->aivInR->startAnimating();
                refreshHeader->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
            }
        } else if (contentInset().top > 0 || refreshHeader->aivInR->isAnimating()) {
            // A header pulled for the other ranking goes back and stops.
            std::weak_ptr<ImpressShopkeeperView> weak = std::static_pointer_cast<ImpressShopkeeperView>(shared_from_this());
            FeedPageLoading::closeHeader(*this, refreshHeader, [weak] {
                if (auto self = weak.lock())
                    self->hideBars(true, false);
            }, [] {});
        }
        // Redraws rows from the newly current list.
        reloadData();
    } else {
        refreshView();
    }
}

void ImpressShopkeeperView::moreShopperButtonAction()
{
    auto& slot = screens::directory().community.interestedPersons;
    // An unfilled slot means no screen can be made, so the tap is ignored.
    if (!slot.isFilled())
        return;
    if (auto screen = slot()) {
        screen->hidesBottomBarWhenPushed = true;
        QOVAAppLinkManager::sharedManager().pushViewController(screen);
    }
}

// Loading -------------------------------------------------------------------------

void ImpressShopkeeperView::refreshView()
{
    // After the header animation, loading is checked again, since a load may have started
    // meanwhile; the page then springs back instead of requesting twice.
    if (currentDataSource()->isLoading)
        return;
    std::weak_ptr<ImpressShopkeeperView> weak = std::static_pointer_cast<ImpressShopkeeperView>(shared_from_this());
    FeedPageLoading::pullHeaderDown(*this, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->currentDataSource()->isLoading)
            self->springBack();
        else
            self->refreshData();
    });
}

void ImpressShopkeeperView::springBack()
{
    std::weak_ptr<ImpressShopkeeperView> weak = std::static_pointer_cast<ImpressShopkeeperView>(shared_from_this());
    // Clears the inset and pulls a negative offset back to 0, inside an animation that still takes
    // touches.
    paging::animateAllowingTouches([weak] {
        if (auto self = weak.lock()) {
            self->setContentInset({});
            if (self->contentOffset().y < 0)
                self->setContentOffset({self->contentOffset().x, 0});
        }
    });
}

void ImpressShopkeeperView::refreshData()
{
    // The list is captured so the response fills the list that was current when asked, even if the
    // user has switched since.
    auto list = currentDataSource();
    if (list->isLoading)
        return;
    startLoading();
    const int type = currentType();
    std::weak_ptr<ImpressShopkeeperView> weak = std::static_pointer_cast<ImpressShopkeeperView>(shared_from_this());
    QOVADotNetAPIManager::getShopkeeperRankListWithType(
        type, [weak, list](const QList<std::shared_ptr<QOVAShopkeeperRankData>>& entries, const DotNetError& error) {
            if (auto self = weak.lock())
                self->rankingDone(list, entries, error.has_value(), error ? error->message : QString());
        });
}

void ImpressShopkeeperView::startLoading()
{
    auto list = currentDataSource();
    list->isLoading = true;
    // isRefreshing marks a load that owns the refresh header; stopLoadingWithDataSource reads it
    // to decide whether to close the header.
    list->isRefreshing = true;
    refreshHeader->aivInR->startAnimating();
    refreshHeader->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
}

void ImpressShopkeeperView::rankingDone(const std::shared_ptr<QOVAStyleDataSource>& list,
                                        const QList<std::shared_ptr<QOVAShopkeeperRankData>>& entries, bool failed,
                                        const QString& message)
{
    // On failure the list keeps its old rows and isRequested. After kErrorTipDelay the tip shows,
    // the page is unhidden and loading stops.
    if (failed) {
        std::weak_ptr<ImpressShopkeeperView> weak = std::static_pointer_cast<ImpressShopkeeperView>(shared_from_this());
        base::after(kErrorTipDelay, [weak, list, message] {
            auto self = weak.lock();
            if (!self)
                return;
            CommonUtils::popTipWithMessage(message, self->tipView());
            self->setHidden(false);
            self->stopLoadingWithDataSource(list);
        });
        return;
    }
    // Success marks the list fetched, stamps lastRefreshTime and replaces its rows in the order
    // received.
    list->isRequested = true;
    list->lastRefreshTime = base::now();
    auto& items = list->mutableListArray();
    items.clear();
    for (const auto& entry : entries)
        items.append(entry);
    stopLoadingWithDataSource(list);
    // Each ranking is saved to its own local store.
    if (list == dataSourceHot)
        QOVALocalDataManager::saveHotShopkeeperToLocal(entries);
    else
        QOVALocalDataManager::saveNewShopkeeperToLocal(entries);
}

void ImpressShopkeeperView::stopLoadingWithDataSource(const std::shared_ptr<QOVAStyleDataSource>& list)
{
    // A list no longer on screen has its flags cleared without touching the header, which now
    // belongs to the other ranking.
    if (list != currentDataSource()) {
        list->isLoading = false;
        list->isRefreshing = false;
        return;
    }
    // A load that never opened the header just clears isLoading.
    if (!list->isRefreshing) {
        list->isLoading = false;
        return;
    }
    // isRefreshing clears at once. isLoading clears in the second callback, and the table then
    // reloads on the main thread.
    list->isRefreshing = false;
    std::weak_ptr<ImpressShopkeeperView> weak = std::static_pointer_cast<ImpressShopkeeperView>(shared_from_this());
    FeedPageLoading::closeHeader(*this, refreshHeader, [weak] {
        if (auto self = weak.lock())
            self->hideBars(true, false);
    }, [weak, list] {
        list->isLoading = false;
        base::onMain([weak] {
            if (auto self = weak.lock())
                self->reloadData();
        });
    });
}

// Table ---------------------------------------------------------------------------

int ImpressShopkeeperView::numberOfRowsInSection(ui::TableView&, int)
{
    return int(currentDataSource()->listArray().size());
}

std::shared_ptr<ui::TableViewCell> ImpressShopkeeperView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                ui::IndexPath indexPath)
{
    // Only new cells get avatarDelegate; reused cells keep the one set when they were made.
    auto cell = std::dynamic_pointer_cast<ImpressShopkeeperCell>(
        tableView.dequeueReusableCellWithIdentifier(ImpressShopkeeperCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<ImpressShopkeeperCell>();
        cell->avatarView->delegate = avatarDelegate;
    }
    const auto& items = currentDataSource()->listArray();
    // Rows out of range keep the cell's old content. The rank passed on is 1-based.
    if (indexPath.row >= 0 && indexPath.row < items.size())
        cell->layoutWithShopkeeperRankData(std::dynamic_pointer_cast<QOVAShopkeeperRankData>(items.at(indexPath.row)),
                                           currentType(), indexPath.row + 1);
    return cell;
}

// Scrolling -----------------------------------------------------------------------

bool ImpressShopkeeperView::implements(ui::ScrollViewDelegate::Op op) const
{
    using Op = ui::ScrollViewDelegate::Op;
    // Only these four scroll callbacks are reported as handled.
    return op == Op::DidScroll || op == Op::DidEndDragging || op == Op::WillEndDragging ||
           op == Op::DidEndScrollingAnimation;
}

void ImpressShopkeeperView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    const double y = scrollView.contentOffset().y;
    // Within 50 points of the top the bars are always shown. The refresh header tracks every
    // offset, including pulls above 0.
    if (y < 50)
        hideBars(true, false);
    refreshHeader->followPull(y);
}

void ImpressShopkeeperView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    // Only a release pulled more than 40 points past the top, with no load running, holds the
    // header open and starts a fetch.
    if (currentDataSource()->isLoading || scrollView.contentOffset().y >= -40)
        return;
    FeedPageLoading::holdHeaderOpen(*this, refreshHeader);
    refreshData();
}

void ImpressShopkeeperView::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point&)
{
    // No value from barsHiddenAfterDrag leaves the bars as they are.
    if (const auto hidden = barsHiddenAfterDrag(scrollView, velocity.y))
        hideBars(true, *hidden);
}

void ImpressShopkeeperView::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView)
{
    // A scroll animation that ends near the top shows the bars again.
    if (scrollView.contentOffset().y < 50)
        hideBars(true, false);
}
