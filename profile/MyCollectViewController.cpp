// The collections: the three tabs, their lists and caches, pulling and paging
// the list in front, and opening what was liked.

#include "profile/MyCollectViewController.h"

#include "profile/ProfileMetrics.h"

#include "content/themes/FashionExpressCell.h"
#include "goods/lists/GoodsCollectionCell.h"
#include "ui/PagedListFooter.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "app/QOVAAppLinkManager.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"

namespace {

// One reuse identifier serves both the grid's empty placeholder and the theme table's empty row,
// so a table dequeue by this identifier returns the empty-row cell type.
const QString kNoneCellId = QStringLiteral("NoneMyDressImpressListCell");

// Widens a typed record list to base::ObjectPtr and drops null entries, so the three differently
// typed API callbacks can all feed the single received() path.
template <class T>
QList<base::ObjectPtr> objects(const QList<std::shared_ptr<T>>& records)
{
    QList<base::ObjectPtr> list;
    for (const auto& r : records)
        if (r)
            list << r;
    return list;
}

// The reverse of objects(): it keeps only records whose dynamic type is T, so each cache save gets
// just the record type it stores.
template <class T>
QList<std::shared_ptr<T>> typed(const QList<base::ObjectPtr>& records)
{
    QList<std::shared_ptr<T>> list;
    for (const auto& r : records)
        if (auto t = std::dynamic_pointer_cast<T>(r))
            list << t;
    return list;
}

} // namespace

// Builds one data source per tab (0 suits, 1 goods, 2 themes) and seeds each from its local cache,
// so a tab shows its last saved first page before any request returns. The goods and theme loaders
// return a value that can be empty, which is tested before it is dereferenced.
MyCollectViewController::MyCollectViewController()
{
    suitDataSource = std::make_shared<QOVAStyleDataSource>(QStringLiteral("搭配"));
    goodsDataSource = std::make_shared<QOVAStyleDataSource>(QStringLiteral("宝贝"));
    mediaDataSource = std::make_shared<QOVAStyleDataSource>(QStringLiteral("主题"));
    suitDataSource->addArrayData(QOVALocalDataManager::loadCollectSuitFromLocal());
    if (auto goods = QOVALocalDataManager::loadMyCollectDataFromLocal())
        goodsDataSource->addArrayData(*goods);
    if (auto media = QOVALocalDataManager::loadCollectMediaDataFromLocal())
        mediaDataSource->addArrayData(*media);
    // The piece lives in the screen: `this` outlives each call.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    // The pager reports every step here. Any change other than Asked ends a load through endLoad.
    // A new refresh request starts the header spinner and prompt, and a new load-more request
    // marks the footer cell as loading.
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change != PagedList::Change::Asked) {
            endLoad(ask);
        } else if (ask.refresh) {
            header_->aivInR->startAnimating();
            header_->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
        } else {
            paging::showLoadingMore(*loadMoreCell());
        }
    });
}

MyCollectViewController::~MyCollectViewController() = default;

// Requires the screen to be owned by a shared_ptr, because shared_from_this fails otherwise. It
// supplies the delegate pointers and the weak captures used throughout.
std::shared_ptr<MyCollectViewController> MyCollectViewController::self()
{
    return std::static_pointer_cast<MyCollectViewController>(shared_from_this());
}

// Type 2 maps to themes and 1 to goods. Every other value, 0 included, falls through to suits.
std::shared_ptr<QOVAStyleDataSource> MyCollectViewController::holderOf(int type) const
{
    return type == 2 ? mediaDataSource : type == 1 ? goodsDataSource : suitDataSource;
}

std::shared_ptr<QOVAStyleDataSource> MyCollectViewController::dataSource() const
{
    return holderOf(currentSwitchType);
}

// Themes use the table, and the suits and goods tabs share the one grid.
std::shared_ptr<ui::ScrollView> MyCollectViewController::currentScrollView() const
{
    if (currentSwitchType == 2)
        return tableView();
    return collectionView();
}

// Lazily created, and a single instance for both lists. setFooterOfFront attaches it to whichever
// list is in front.
std::shared_ptr<QOVALoadMoreCell> MyCollectViewController::loadMoreCell()
{
    if (!loadMoreCell_)
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QStringLiteral("QOVALoadMoreCell"));
    return loadMoreCell_;
}

// Created on first use, hidden, one screen wide and 300 high. It joins the grid only if the grid
// already exists at that first call.
std::shared_ptr<NoneMyDressImpressListCell> MyCollectViewController::collectionViewNoneDataView()
{
    if (!noneDataView_) {
        noneDataView_ = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, kNoneCellId);
        noneDataView_->setFrame({{0, 0}, {profile::screenWidth(), 300}});
        noneDataView_->setHidden(true);
        if (auto grid = collectionView())
            grid->addSubview(noneDataView_);
    }
    return noneDataView_;
}

// The footer appears only once the front tab holds at least kFooterFrom records, so short lists
// end without a load-more row.
bool MyCollectViewController::showsLoadMoreFooter() const
{
    return dataSource()->listArray().size() >= kFooterFrom;
}

// Set-up -------------------------------------------------------------------------

void MyCollectViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = profile::screenWidth();
    const double h = profile::screenHeight();
    auto me = self();
    // The content area starts 64 below the top, leaving room for the navigation bar added later in
    // this method. The table and the grid both fill it with the same bounds, and updateHideView
    // decides which one is visible.
    auto content = std::make_shared<ui::View>(ui::Rect{{0, 64}, {w, h - 64}});
    view()->addSubview(content);
    contentView_ = content;

    auto table = std::make_shared<TouchAbleTableView>(content->bounds(), ui::TableViewStyle::Plain);
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    table->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // One refresh header, created with zero height, is shared by both lists; updateHideView moves
    // it to the list in front.
    header_ = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, 0}});
    table->setTableHeaderView(header_);
    content->addSubview(table);
    table_ = table;

    auto grid = std::make_shared<TouchAbleCollectionView>(content->bounds());
    // Going through the TableViewDelegate base sends the grid's scroll callbacks to the same
    // delegate methods the table uses. Those methods then ignore whichever list is not in front.
    grid->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::TableViewDelegate>(me)));
    grid->collectionViewDataSource = std::static_pointer_cast<WFCollectionViewDataSource>(me);
    grid->collectionViewDelegate = std::static_pointer_cast<WFCollectionViewDelegate>(me);
    grid->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    grid->edgeBlank = 13;
    grid->listBlank = 13;
    grid->topBlank = 13;
    grid->setBackgroundColor(ui::Color::clear());
    content->addSubview(grid);
    grid_ = grid;

    // The gesture closures hold only a weak pointer, so a gesture that arrives after the screen is
    // gone does nothing.
    std::weak_ptr<MyCollectViewController> weak = me;
    // A right swipe selects the previous tab and a left swipe the next. The table shows only the
    // last tab (themes, 2), so it gets just the right swipe.
    auto swipe = [weak](ui::SwipeDirections direction) {
        auto recognizer = std::make_shared<ui::SwipeGestureRecognizer>([weak, direction](ui::GestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->handleSwipeFrom(direction == ui::SwipeDirection::Right);
        });
        recognizer->direction = direction;
        return recognizer;
    };
    table->addGestureRecognizer(swipe(ui::SwipeDirection::Right));
    grid->addGestureRecognizer(swipe(ui::SwipeDirection::Left));
    grid->addGestureRecognizer(swipe(ui::SwipeDirection::Right));

    auto bar = NaviBarView::create(1, 0);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(me);
    bar->setTitle(QString());
    view()->addSubview(bar);
    naviBar_ = bar;
    const double barHeight = bar->frame().size.height;
    // Three equal labels share the width left after a 40-point margin on each side. For example, a
    // 375 width gives 98.33 per label, placed at x 40, 138.33 and 236.67.
    const double titleWidth = (w - 80) / 3;
    const QStringList names{QStringLiteral("搭配"), QStringLiteral("宝贝"), QStringLiteral("主题")};
    titles_.clear();
    for (int i = 0; i < 3; ++i) {
        auto label = std::make_shared<ui::Label>(ui::Rect{{40 + i * titleWidth, 20}, {titleWidth, barHeight - 20}});
        // typeTap subtracts kFirstTitleTag to turn this tag back into the tab index.
        label->setTag(kFirstTitleTag + i);
        label->setText(names.at(i));
        label->setFont(ui::Font::systemFont(19));
        label->setTextColor(ui::Color::rgb255(51, 51, 51));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::clear());
        label->setUserInteractionEnabled(true);
        const int tag = kFirstTitleTag + i;
        label->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, tag](ui::GestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->typeTap(tag);
        }));
        bar->addSubview(label);
        titles_ << label;
    }
    // A 2-point line at the bottom of the bar, starting under the first label; moveSelectLine
    // slides it to the chosen tab.
    auto line = std::make_shared<ui::View>(ui::Rect{{40, barHeight - 2}, {titleWidth, 2}});
    line->setBackgroundColor(ui::Color::rgb255(255, 181, 64));
    bar->addSubview(line);
    selectLine_ = line;

    // Applies the starting tab without animation. No request goes out here because the view has no
    // window yet.
    changeSelectType(currentSwitchType, false);
}

void MyCollectViewController::viewDidAppear(bool animated)
{
    // Reloads when the tab has never been requested or its source reports that it needs a refresh,
    // for example when the user returns from a detail screen.
    QOVAViewController::viewDidAppear(animated);
    auto holder = dataSource();
    if (!holder->isRequested || holder->needRefresh())
        refreshView();
}

// Tabs ---------------------------------------------------------------------------

void MyCollectViewController::moveSelectLine(int type)
{
    for (int i = 0; i < titles_.size(); ++i)
        if (auto label = titles_.at(i).lock()) {
            // The chosen label is drawn at full size and the others at 0.8.
            const double scale = 0.8 + 0.2 * (i == type ? 1 : 0);
            label->setTransform(ui::Transform::scale(scale, scale));
        }
    if (auto line = selectLine()) {
        ui::Rect frame = line->frame();
        // Uses the same formula as the label positions, so the line sits under the chosen label;
        // with a 375 width, type 1 gives x = 138.33.
        frame.origin.x = 40 + type * (profile::screenWidth() - 80) / 3;
        line->setFrame(frame);
    }
}

void MyCollectViewController::setEmptyPicture()
{
    auto holder = dataSource();
    auto none = collectionViewNoneDataView();
    // The placeholder shows only on grid tabs, and only when the list is empty and noMoreData is
    // set. A first load in progress therefore shows nothing. The theme tab shows its empty row
    // inside the table instead.
    if (currentSwitchType != 2 && holder->listArray().isEmpty() && holder->noMoreData) {
        // The message embeds the name the data source was built with.
        none->setNoneDisplayText(QStringLiteral("快快去寻找你喜欢的%1吧～").arg(holder->styleName), 1);
        none->setHidden(false);
    } else {
        none->setHidden(true);
    }
}

void MyCollectViewController::setFooterOfFront()
{
    // The footer goes only to the list in front; updateHideView has already removed it from the
    // other list.
    const bool footer = showsLoadMoreFooter();
    if (currentSwitchType == 2) {
        if (auto table = tableView())
            table->setTableFooterView(footer ? std::static_pointer_cast<ui::View>(loadMoreCell()) : nullptr);
    } else if (auto grid = collectionView()) {
        grid->setFooterView(footer ? std::static_pointer_cast<ui::View>(loadMoreCell()) : nullptr);
    }
}

void MyCollectViewController::updateHideView()
{
    auto table = tableView();
    auto grid = collectionView();
    // Both lists exist only after viewDidLoad, so earlier calls do nothing.
    if (!table || !grid)
        return;
    // The hidden list loses the shared header and footer and is reloaded, so it drops the cells of
    // the tab it last showed. Only the front list keeps scrollsToTop.
    if (currentSwitchType == 2) {
        table->setHidden(false);
        grid->setHidden(true);
        grid->setHeaderView(nullptr);
        grid->setFooterView(nullptr);
        grid->reloadData();
        table->setTableHeaderView(header_);
        table->setScrollsToTop(true);
        grid->setScrollsToTop(false);
    } else {
        table->setHidden(true);
        grid->setHidden(false);
        table->setTableHeaderView(nullptr);
        table->setTableFooterView(nullptr);
        table->reloadData();
        grid->setHeaderView(header_);
        setEmptyPicture();
        grid->setScrollsToTop(true);
        table->setScrollsToTop(false);
    }
    setFooterOfFront();
}

void MyCollectViewController::changeSelectType(int type, bool animated)
{
    if (animated) {
        std::weak_ptr<MyCollectViewController> weak = self();
        ui::animate(0.3, [weak, type] {
            if (auto screen = weak.lock())
                screen->moveSelectLine(type);
        });
    } else {
        moveSelectLine(type);
    }
    // The order matters here. The outgoing list's offset is saved under the outgoing tab's source
    // while currentSwitchType still names it. Once the type changes, dataSource() returns the new
    // tab, whose saved offset is then restored.
    if (auto front = currentScrollView())
        dataSource()->setLastListOffset(front->contentOffset());
    currentSwitchType = type;
    updateHideView();
    auto holder = dataSource();
    if (auto front = currentScrollView())
        front->setContentOffset(holder->lastListOffset());
    // Both lists are reloaded because the grid serves two tabs, and switching between them changes
    // its content even though it stays visible.
    if (auto table = tableView())
        table->reloadData();
    if (auto grid = collectionView())
        grid->reloadData();
    // The first tab is asked for once the screen appears (viewDidAppear).
    if (view()->window() && (!holder->isRequested || holder->needRefresh()))
        refreshView();
}

void MyCollectViewController::typeTap(int tag)
{
    // Taps on the current tab, or on tags that map outside 0 to 2, are ignored.
    const int type = tag - kFirstTitleTag;
    if (type != currentSwitchType && type >= 0 && type <= 2)
        changeSelectType(type, true);
}

void MyCollectViewController::handleSwipeFrom(bool rightSwipe)
{
    // Swipes stop at the ends: a right swipe on the first tab or a left swipe on the last does
    // nothing.
    if (rightSwipe && currentSwitchType > 0)
        changeSelectType(currentSwitchType - 1, true);
    else if (!rightSwipe && currentSwitchType < 2)
        changeSelectType(currentSwitchType + 1, true);
}

// Loading ------------------------------------------------------------------------

void MyCollectViewController::refreshView()
{
    auto holder = dataSource();
    auto front = currentScrollView();
    // Does nothing while a load is running or before the lists exist.
    if (holder->isLoading || !front)
        return;
    front->setContentOffset({0, 0});
    std::weak_ptr<ui::ScrollView> weakFront = front;
    std::weak_ptr<MyCollectViewController> weak = self();
    // Scrolls to the top, then opens a 61-point inset so the header shows. When that animation
    // ends, the refresh starts unless a load began meanwhile; in that case the inset collapses
    // back instead.
    paging::animateAllowingTouches([weakFront] {
        if (auto list = weakFront.lock()) {
            auto inset = list->contentInset();
            inset.top = 61;
            list->setContentInset(inset);
            list->setContentOffset({0, -61});
        }
    }, [weak, weakFront, holder](bool) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (!holder->isLoading) {
            screen->refreshData();
            return;
        }
        paging::animateAllowingTouches([weakFront] {
            if (auto list = weakFront.lock()) {
                list->setContentInset({});
                list->setContentOffset({0, 0});
            }
        });
    });
}

void MyCollectViewController::refreshData()
{
    // A single pager serves all three tabs, so it is rebound to the front tab's source before
    // every request.
    paging_.setHolder(dataSource());
    paging_.refresh();
}

void MyCollectViewController::loadMoreData()
{
    paging_.setHolder(dataSource());
    paging_.loadMore();
}

void MyCollectViewController::requestPage(const PagedList::Ask& ask)
{
    // The tab is captured when the request is made, so the reply is filed and cached under the tab
    // that asked even if the user has switched tabs since.
    const int type = currentSwitchType;
    std::weak_ptr<MyCollectViewController> weak = self();
    auto deliver = [weak, ask, type](const QList<base::ObjectPtr>& records, const DotNetError& error) {
        if (auto screen = weak.lock())
            screen->received(ask, type, records, error);
    };
    if (type == 0) {
        QOVADotNetAPIManager::getCollectSuitListWithPage(
            ask.page, kPageSize, 0, QString(),
            [deliver](const QList<std::shared_ptr<QOVASuitData>>& r, const DotNetError& e) { deliver(objects(r), e); });
    } else if (type == 1) {
        QOVADotNetAPIManager::getGoodsCollectListWithUserID(
            0, ask.page, kPageSize, QString(),
            [deliver](const QList<std::shared_ptr<QOVAGoodsInfoData>>& r, const DotNetError& e) { deliver(objects(r), e); });
    } else {
        QOVADotNetAPIManager::getCollectMediaList(
            ask.page, kPageSize,
            [deliver](const QList<std::shared_ptr<QOVAExpressData>>& r, const DotNetError& e) { deliver(objects(r), e); });
    }
}

void MyCollectViewController::received(const PagedList::Ask& ask, int type, const QList<base::ObjectPtr>& records,
                                       const DotNetError& error)
{
    // Replies the pager no longer considers current are dropped.
    if (!paging_.isCurrent(ask))
        return;
    // After kFailureDelay, the error message pops up and the pager is told the request failed.
    // lastRefreshTime is left unchanged.
    if (error) {
        std::weak_ptr<MyCollectViewController> weak = self();
        base::after(kFailureDelay, [weak, ask, message = error->message] {
            CommonUtils::popTipWithMessage(message);
            if (auto screen = weak.lock())
                screen->paging_.failed(ask);
        });
        return;
    }
    // Stamped only on successful replies.
    ask.holder->lastRefreshTime = base::now();
    // An empty page, and only that, ends the list.
    if (!paging_.loaded(ask, records) || !ask.refresh)
        return;
    // Each cache keeps the newest first page of its tab.
    if (type == 0)
        QOVALocalDataManager::saveCollectSuitToLocal(typed<QOVASuitData>(records));
    else if (type == 1)
        QOVALocalDataManager::saveMyCollectDataToLocal(typed<QOVAGoodsInfoData>(records));
    else
        QOVALocalDataManager::saveCollectMediaDataToLocal(typed<QOVAExpressData>(records));
}

// Runs for every change the pager reports other than Asked.
void MyCollectViewController::endLoad(const PagedList::Ask& ask)
{
    const auto holder = ask.holder;
    // Its tab was left meanwhile: the views are not its own now.
    if (holder != dataSource())
        return;
    // Stops the waiting view before either branch below runs.
    waitingView()->stopAnimating();
    std::weak_ptr<MyCollectViewController> weak = self();
    // Runs on the main queue and checks the tab again, because the user may switch tabs before the
    // block runs. After a refresh the footer is always recomputed; after a load-more it is set
    // only when it should show, otherwise it is left as it was. The front list is then reloaded.
    auto footerAndReload = [weak, holder](bool refreshed) {
        base::onMain([weak, holder, refreshed] {
            auto screen = weak.lock();
            if (!screen || holder != screen->dataSource())
                return;
            if (refreshed || screen->showsLoadMoreFooter())
                screen->setFooterOfFront();
            if (auto front = screen->currentScrollView()) {
                if (screen->currentSwitchType == 2)
                    screen->tableView()->reloadData();
                else
                    screen->collectionView()->reloadData();
            }
        });
    };
    if (ask.refresh) {
        // The list stays loading until the header is back.
        holder->isLoading = true;
        // isRefreshing blocks load-more in scrollViewDidScroll, and isLoading blocks new pulls,
        // until the completion below clears both flags.
        holder->isRefreshing = true;
        std::weak_ptr<ui::ScrollView> weakFront = currentScrollView();
        std::weak_ptr<QOVARefreshHeaderView> weakHeader = header_;
        paging::animateAllowingTouches([weakFront, weakHeader] {
            if (auto list = weakFront.lock()) {
                list->setContentInset({});
                // The offset snaps back only while the list is still pulled down, so a user who
                // has already scrolled down keeps their place.
                if (list->contentOffset().y < 0)
                    list->setContentOffset({0, 0});
            }
            if (auto header = weakHeader.lock())
                header->loadingMMView->setAlpha(0);
        }, [weak, holder, footerAndReload](bool) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->header_->aivInR->stopAnimating();
            screen->header_->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
            holder->isRefreshing = false;
            holder->isLoading = false;
            // The placeholder is updated only if the same grid tab is still in front.
            if (screen->currentSwitchType != 2 && holder == screen->dataSource())
                screen->setEmptyPicture();
            footerAndReload(true);
        });
        return;
    }
    // After a load-more, the footer cell shows either an end state or a ready state, depending on
    // noMoreData.
    paging::showLoadedMore(*loadMoreCell(), holder->noMoreData);
    footerAndReload(false);
}

// Scrolling ----------------------------------------------------------------------

bool MyCollectViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    // Only these two scroll callbacks are handled.
    return op == ui::ScrollViewDelegate::Op::DidScroll || op == ui::ScrollViewDelegate::Op::DidEndDragging;
}

void MyCollectViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto holder = dataSource();
    if (holder->isLoading || &scrollView != currentScrollView().get())
        return;
    const double y = scrollView.contentOffset().y;
    auto header = header_;
    const double alpha = header->loadingMMView->alpha();
    std::weak_ptr<QOVARefreshHeaderView> weakHeader = header;
    // Pulling more than 40 points fades in the header indicator, and returning to the top fades it
    // out. Comparing alpha with exactly 0 and 1 makes each crossing start its animation only once.
    if (y < -40 && alpha == 0) {
        header->refreshPromptLabel->setText(QStringLiteral("松开即可更新"));
        paging::animateAllowingTouches([weakHeader] {
            if (auto h = weakHeader.lock())
                h->loadingMMView->setAlpha(1);
        });
    } else if (y >= 0 && alpha == 1) {
        header->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
        paging::animateAllowingTouches([weakHeader] {
            if (auto h = weakHeader.lock())
                h->loadingMMView->setAlpha(0);
        });
    }
    // Loads more when the bottom edge comes within 30 points of the content end. For example, with
    // content height 1000 and frame height 600, an offset of 371 gives 971, which is greater than
    // 970, so a load starts.
    if (!holder->noMoreData && !holder->isRefreshing
        && y + scrollView.frame().size.height > scrollView.contentSize().height - 30)
        loadMoreData();
}

void MyCollectViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    // A refresh starts only when the front list is released while pulled more than 40 points and
    // no load is running.
    if (dataSource()->isLoading || &scrollView != currentScrollView().get() || scrollView.contentOffset().y >= -40)
        return;
    std::weak_ptr<ui::ScrollView> weakList = std::static_pointer_cast<ui::ScrollView>(scrollView.shared_from_this());
    std::weak_ptr<QOVARefreshHeaderView> weakHeader = header_;
    // Holds the list open with a 65-point inset while the refresh runs. endLoad later clears the
    // inset.
    paging::animateAllowingTouches([weakList, weakHeader] {
        if (auto list = weakList.lock()) {
            auto inset = list->contentInset();
            inset.top = 65;
            list->setContentInset(inset);
        }
        if (auto header = weakHeader.lock()) {
            header->loadingMMView->setAlpha(1);
            header->refreshPromptLabel->setText(QStringLiteral("奋力更新中..."));
        }
    });
    refreshData();
}

// Themes -------------------------------------------------------------------------

int MyCollectViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // The table has no rows on the grid tabs. With no themes, it shows one empty-message row only
    // after noMoreData is set, and zero rows while the first load is still running.
    if (currentSwitchType != 2)
        return 0;
    const int n = int(mediaDataSource->listArray().size());
    return n == 0 && mediaDataSource->noMoreData ? 1 : n;
}

bool MyCollectViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::DidSelectRow;
}

double MyCollectViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    const auto& list = mediaDataSource->listArray();
    // Returns 300 for the empty row, matching the placeholder's height. A row out of range or of
    // another type gets 0.
    if (list.isEmpty())
        return 300;
    auto item = indexPath.row < list.size() ? std::dynamic_pointer_cast<QOVAExpressData>(list.at(indexPath.row)) : nullptr;
    return item ? FashionExpressCell::heightForCellWithFashionExpress(*item) : 0;
}

std::shared_ptr<ui::TableViewCell> MyCollectViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                ui::IndexPath indexPath)
{
    const auto& list = mediaDataSource->listArray();
    // When the list is empty, the single row is the empty-message cell.
    if (list.isEmpty()) {
        auto cell = std::dynamic_pointer_cast<NoneMyDressImpressListCell>(tableView.dequeueReusableCellWithIdentifier(kNoneCellId));
        if (!cell)
            cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, kNoneCellId);
        cell->setNoneDisplayText(QStringLiteral("快快去寻找你喜欢的主题吧～"), 1);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<FashionExpressCell>(
        tableView.dequeueReusableCellWithIdentifier(FashionExpressCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<FashionExpressCell>(FashionExpressCell::kReuseIdentifier, true);
    // A row out of range keeps whatever content the reused cell already had.
    if (indexPath.row < list.size())
        cell->setFashionExpress(std::dynamic_pointer_cast<QOVAExpressData>(list.at(indexPath.row)));
    return cell;
}

void MyCollectViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    const auto& list = mediaDataSource->listArray();
    if (indexPath.row < 0 || indexPath.row >= list.size())
        return;
    auto theme = std::dynamic_pointer_cast<QOVAExpressData>(list.at(indexPath.row));
    if (!theme)
        return;
    auto& links = QOVAAppLinkManager::sharedManager();
    // Media detail is tried first. Only if it does not handle the theme, and the theme has a parse
    // link, is the link opened and the click reported.
    if (links.goMediaDetail(theme->mediaId, theme->type, false))
        return;
    if (!theme->parseLink.isEmpty()) {
        links.parseLinkUrl(theme->parseLink, false, false);
        QOVADotNetAPIManager::clickOnAdvertisementWithId(theme->mediaId, 3);
    }
}

// Grid ---------------------------------------------------------------------------

int MyCollectViewController::numberOfRowsInCollectionView(WFCollectionView&)
{
    // The grid is empty on the themes tab.
    if (currentSwitchType == 2)
        return 0;
    return int(dataSource()->listArray().size());
}

std::shared_ptr<ui::View> MyCollectViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    const auto& list = dataSource()->listArray();
    // An index out of range gives a null item, which the cells receive as is.
    const auto item = index >= 0 && index < list.size() ? list.at(index) : nullptr;
    auto me = self();
    // The suits tab uses ImpressCollectionCell and the goods tab GoodsCollectionCell. The delegate
    // is set only when a cell is created, and reused cells keep it.
    if (currentSwitchType == 0) {
        auto cell = view.dequeueReusableViewForClass<ImpressCollectionCell>();
        if (!cell) {
            cell = ImpressCollectionCell::initWithColumnWidth(int(view.colWidth()));
            cell->setDelegate(me);
        }
        auto suit = std::dynamic_pointer_cast<QOVASuitData>(item);
        cell->fillCellWithObject(view, suit, index);
        cell->layoutCellWithSuitData(suit, true);
        return cell;
    }
    auto cell = view.dequeueReusableViewForClass<GoodsCollectionCell>();
    if (!cell) {
        cell = GoodsCollectionCell::initWithColumnWidth(int(view.colWidth()));
        cell->delegate = std::static_pointer_cast<QOVASelectGoodsDelegate>(me);
    }
    cell->fillCellWithObject(view, item, index);
    return cell;
}

double MyCollectViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    const auto& list = dataSource()->listArray();
    const auto item = index >= 0 && index < list.size() ? list.at(index) : nullptr;
    // The height must follow the same tab-to-cell-type choice as cellForRowAtIndex, or rows would
    // be laid out for the wrong cell.
    if (currentSwitchType == 0)
        return ImpressCollectionCell::heightForCellWithSuitData(std::dynamic_pointer_cast<QOVASuitData>(item), true,
                                                                view.colWidth());
    return GoodsCollectionCell::rowHeightForObject(item, view.colWidth());
}

bool MyCollectViewController::implements(QOVASelectSuitDelegate::Op op) const
{
    // Every suit-cell action except ClickGoComment is handled.
    return op != QOVASelectSuitDelegate::Op::ClickGoComment;
}

void MyCollectViewController::openSuit(const std::shared_ptr<QOVASuitData>& suit, bool toGoods)
{
    if (!suit)
        return;
    screens::OutfitDetailScreens::SuitDetailOptions options;
    options.scrollingToGoods = toGoods;
    // Passes the whole suit source, so the detail screen opens within the collected list. toGoods
    // asks it to scroll to the goods section.
    auto detail = screens::directory().outfitDetail.suitDetailInList(suit, suitDataSource, {}, {}, options);
    if (!detail)
        return;
    detail->hidesBottomBarWhenPushed = true;
    pushViewController(detail, true);
}

void MyCollectViewController::selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    openSuit(suit, false);
}

void MyCollectViewController::clickProductButton(const std::shared_ptr<QOVASuitData>& suit)
{
    openSuit(suit, true);
}

void MyCollectViewController::updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus)
{
    // The new status is applied through CommonUtils to the suit tab's current list.
    CommonUtils::updateCollectStatus(newCollectStatus, suitId, userId, suitDataSource->listArray());
}

bool MyCollectViewController::implements(QOVASelectGoodsDelegate::Op op) const
{
    return op == QOVASelectGoodsDelegate::Op::SelectGoodsInfo;
}

void MyCollectViewController::selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    if (!goods)
        return;
    screens::GoodsDetailOptions options;
    options.goodsId = goods->goodsId;
    options.goodsInfoData = goods;
    options.goodsInfoDataSource = goodsDataSource;
    // The goods source and the grid go along with the record, so the detail screen opens within
    // the collected goods list.
    options.slideDelegate = collectionView();
    if (auto detail = screens::directory().goods.goodsDetailInList(options))
        pushViewController(detail, true);
}

bool MyCollectViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Handles the left button and everything the base screen already handles.
    return op == QOVANaviBarDelegate::Op::LeftPressed || QOVAViewController::implements(op);
}

void MyCollectViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}
