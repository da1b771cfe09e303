// The message centre: tabs, loading and merging both lists, the unread
// markers, taps and marking everything read.

#include "community/notices/NoticeListViewController.h"

#include "community/CommunityMetrics.h"
#include "community/chat/ChatViewController.h"
#include "community/notices/NotifyCell.h"

#include "ui/PagedListFooter.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "app/QOVAAppDelegate.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "core/ZNExtended.h"
#include "platform/base/dispatch.h"
#include "platform/device/identifiers.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/status_bar.h"
#include "storage/QOVALocalDataManager.h"

namespace {

const QString kUnreadCount = QStringLiteral("GET_UNREAD_NOTIFY_COUNT_SUCCESS");

bool isWebAddress(const QString& link)
{
    return link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"));
}

template <class T>
QList<std::shared_ptr<T>> rowsOf(const std::shared_ptr<QOVAStyleDataSource>& list)
{
    QList<std::shared_ptr<T>> out;
    for (const auto& item : list->listArray())
        if (auto row = std::dynamic_pointer_cast<T>(item))
            out.append(row);
    return out;
}

QString lastApnsUrl()
{
    const auto app = QOVAAppDelegate::shared();
    return app ? app->getLastApnsUrl() : QString();
}

} // namespace

NoticeListViewController::NoticeListViewController()
{
    pageId = 15;
    trackedViewName = QStringLiteral("消息列表页面");
    noticeDataSource = std::make_shared<QOVAStyleDataSource>(QStringLiteral("消息"));
    noticeDataSource->addArrayData(QOVALocalDataManager::loadNotifyDataFromLocal());
    sessionDataSource = std::make_shared<QOVAStyleDataSource>(QStringLiteral("对话"));
    sessionDataSource->addArrayData(QOVALocalDataManager::loadSessionDataFromLocal());
    // The piece lives in the screen: `this` outlives each call. A page that
    // came ends its load itself, once its rows are merged.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change == PagedList::Change::Failed)
            endLoading();
        else if (change == PagedList::Change::Asked && !ask.refresh)
            paging::showLoadingMore(*loadMoreCell());
    });
}

NoticeListViewController::~NoticeListViewController()
{
    // Other screens' badges follow the reads made here.
    QOVADotNetAPIManager::getUnreadNotifyCountWithBlock(nullptr);
}

std::shared_ptr<NoticeListViewController> NoticeListViewController::self()
{
    return std::static_pointer_cast<NoticeListViewController>(shared_from_this());
}

std::shared_ptr<QOVAStyleDataSource> NoticeListViewController::currentList() const
{
    if (type == 1)
        return noticeDataSource;
    if (type == 2)
        return sessionDataSource;
    return nullptr;
}

std::shared_ptr<QOVALoadMoreCell> NoticeListViewController::loadMoreCell()
{
    if (!loadMoreCell_)
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>();
    return loadMoreCell_;
}

void NoticeListViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = community::screenWidth();
    const double h = community::screenHeight();
    auto me = self();
    std::weak_ptr<NoticeListViewController> weak = me;
    unreadObserver_ = base::ScopedObserver(kUnreadCount, [weak](const base::Notification& n) {
        if (auto screen = weak.lock())
            screen->getNotifySuccess(n.object.toMap());
    });
    view()->setBackgroundColor(ui::Color::white());

    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 45}, {w, h - 45}});
    table->setTag(100);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto footer = std::make_shared<ui::View>();
    footer->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(footer);
    auto header = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, 20}});
    table->setTableHeaderView(header);
    headerView_ = header;
    view()->addSubview(table);
    tableView_ = table;
    mainScrollView = table;

    auto bar = NaviBarView::create(1, 5);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(me);
    bar->rightButton->setFrame({{w - 55, 30}, {48, 25}});
    bar->rightButton->setTitle(QStringLiteral("全部已读"), ui::ControlStates::Normal);
    bar->rightButton->titleLabel()->setFont(ui::Font::boldSystemFont(12));
    bar->rightButton->setTitleColor(ui::Color::rgb255(228, 100, 255), ui::ControlStates::Normal);
    bar->rightButton->setTitleColor(ui::Color::gray(), ui::ControlStates::Highlighted);
    view()->addSubview(bar);

    auto slide = QOVASlideView::getOne(1);
    slide->setLeftSideTitle(QStringLiteral("通知"));
    slide->setRightSideTitle(QStringLiteral("对话"));
    slide->setCenter({bar->width() / 2, (bar->height() - 22) / 2 + 22});
    slide->delegate = std::static_pointer_cast<QOVASlideViewDelegate>(me);
    if (type == 2)
        slide->resetSlideToRight();
    else
        slide->resetSlideToLeft();
    bar->addSubview(slide);
    slideView_ = slide;

    auto empty = std::make_shared<ui::View>(ui::Rect{{0, 20}, {w, 400}});
    empty->setBackgroundColor(ui::Color::white());
    empty->setHidden(true);
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{{w / 2 - 75, 30}, {149, 123}});
    picture->setImage(ui::Image::named(QStringLiteral("icon_GreenNoneData@2x.png")));
    empty->addSubview(picture);
    auto label = std::make_shared<ui::Label>(ui::Rect{{50, 163}, {w - 100, 60}});
    label->setText(QStringLiteral("你还没收到任何消息哦"));
    label->setFont(ui::Font::boldSystemFont(16));
    label->setTextColor(ui::Color::rgb255(102, 102, 102));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clear());
    label->setAdjustsFontSizeToFitWidth(true);
    empty->addSubview(label);
    table->addSubview(empty);
    noneMessageView_ = empty;
}

void NoticeListViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    device::setApplicationIconBadgeNumber(0);
    ui::StatusBar::setHidden(false);
    checkUnreadTagView();
}

void NoticeListViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    checkNowTypeData();
}

void NoticeListViewController::didReceiveMemoryWarning()
{
    QOVAViewController::didReceiveMemoryWarning();
    if (!isViewLoaded())
        loadMoreCell_.reset();
}

void NoticeListViewController::showEmptyView(bool empty)
{
    if (auto view = noneMessageView())
        view->setHidden(!empty);
}

// Tabs and loading --------------------------------------------------------------

void NoticeListViewController::checkNowTypeData()
{
    showEmptyView(false);
    if (auto table = tableView())
        table->reloadData();
    const auto* global = QOVAGlobalInstance::sharedInstance();
    if (type == 2) {
        if (sessionsNeedReload(sessionDataSource->isRequested, global->shouldRefreshSessionList,
                               sessionDataSource->listArray().isEmpty()))
            refreshView();
    } else if (type == 1) {
        if (noticesNeedReload(noticeDataSource->isRequested, global->shouldRefreshNotifyList,
                              noticeDataSource->listArray().isEmpty()))
            refreshView();
    }
}

void NoticeListViewController::runLeft()
{
    setType(1);
    checkNowTypeData();
}

void NoticeListViewController::runRight()
{
    setType(2);
    checkNowTypeData();
}

void NoticeListViewController::refreshView()
{
    auto list = currentList();
    auto table = tableView();
    if (!list || list->isLoading || !table)
        return;
    table->setContentOffset({0, 0});
    auto header = headerView_.lock();
    std::weak_ptr<NoticeListViewController> weak = self();
    ui::animate(0.3, 0, ui::AnimationOption::AllowUserInteraction, [&] {
        table->setContentInset({61, 0, 0, 0});
        table->setContentOffset({0, -61});
        if (header)
            header->loadingMMView->setAlpha(1);
    }, [weak](bool) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (auto h = screen->headerView_.lock()) {
            h->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
            h->aivInR->startAnimating();
        }
        screen->refreshData();
    });
}

void NoticeListViewController::refreshData()
{
    auto list = currentList();
    if (!list)
        return;
    paging_.setHolder(list);
    paging_.refresh();
}

void NoticeListViewController::loadMoreTypeData(ui::ScrollView& scrollView)
{
    auto list = currentList();
    if (!list || list->noMoreData || list->isLoading)
        return;
    const double y = scrollView.contentOffset().y;
    if (!(y + scrollView.height() > scrollView.contentSize().height - 30 && y > 0))
        return;
    paging_.setHolder(list);
    paging_.loadMore();
}

void NoticeListViewController::requestPage(const PagedList::Ask& ask)
{
    std::weak_ptr<NoticeListViewController> weak = self();
    // A failure keeps the list busy for 2 s, then ends its load with a tip;
    // rows go to the list's own merge (through the screen answered, if any).
    auto answered = [weak, ask](const DotNetError& error) -> std::shared_ptr<NoticeListViewController> {
        auto screen = weak.lock();
        if (screen && error) {
            paging::failAfterTip(weak, ask, error->message);
            return nullptr;
        }
        return screen;
    };
    using Rows = QList<std::shared_ptr<QOVANotifyData>>;
    if (ask.holder == noticeDataSource) {
        QOVADotNetAPIManager::getNotifyListWithPage(ask.page, ask.pageSize, [answered, ask](const Rows& rows, const DotNetError& error) {
            if (auto screen = answered(error))
                screen->getNotifyDataSuccess(ask, rows);
        });
    } else {
        QOVADotNetAPIManager::getChatSummaryWithPage(ask.page, ask.pageSize, [answered, ask](const Rows& rows, int, const DotNetError& error) {
            if (auto screen = answered(error))
                screen->loadSessionDataSuccessful(ask, rows);
        });
    }
}

void NoticeListViewController::getNotifyDataSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVANotifyData>>& rows)
{
    waitingView()->stopAnimating();
    // The page, its end and the list's flags go through the piece.
    if (!paging_.loaded(ask, rows))
        return;
    auto list = noticeDataSource;
    auto* global = QOVAGlobalInstance::sharedInstance();
    if (global->shouldRefreshNotifyList) {
        global->shouldRefreshNotifyList = false;
        // The notice of the push that opened the app is read now.
        const QString pushed = lastApnsUrl();
        if (!pushed.isEmpty()) {
            for (const auto& notice : rowsOf<QOVANotifyData>(list)) {
                if (notice->link == pushed || notice->acme1 == pushed) {
                    notice->isRead = true;
                    QOVADotNetAPIManager::readNotifyWithNoticeId(notice->noticeId, nullptr);
                    break;
                }
            }
        }
    }
    if (type == 1)
        showEmptyView(list->listArray().isEmpty());
    if (ask.refresh)
        QOVALocalDataManager::saveNotifyToLocal(rowsOf<QOVANotifyData>(list));
    checkUnreadTagView();
    endLoading();
}

void NoticeListViewController::loadSessionDataSuccessful(const PagedList::Ask& ask,
                                                         const QList<std::shared_ptr<QOVANotifyData>>& rows)
{
    if (!paging_.isCurrent(ask))
        return;
    // Sessions are listed as they come, none dropped.
    auto list = sessionDataSource;
    if (ask.refresh)
        list->mutableListArray().clear();
    QOVAGlobalInstance::sharedInstance()->shouldRefreshSessionList = false;
    for (const auto& row : rows)
        list->mutableListArray().append(row);
    paging_.took(ask, rows.isEmpty());
    endLoading();
    if (ask.refresh)
        QOVALocalDataManager::saveSessionToLocal(rowsOf<QOVANotifyData>(list));
    if (type == 2)
        showEmptyView(list->listArray().isEmpty());
    checkUnreadTagView();
}

void NoticeListViewController::endLoading()
{
    waitingView()->stopAnimating();
    auto table = tableView();
    auto header = headerView_.lock();
    if (header)
        header->aivInR->stopAnimating();
    if (loadMoreCell_)
        loadMoreCell_->aivInM->stopAnimating();
    ui::animate(0.3, [&] {
        if (table) {
            table->setContentInset({});
            if (table->contentOffset().y < 0)
                table->setContentOffset({0, 0});
        }
        if (header)
            header->loadingMMView->setAlpha(0);
    });
    if (table) {
        table->reloadData();
        table->setUserInteractionEnabled(true);
    }
}

// Unread markers ----------------------------------------------------------------

void NoticeListViewController::checkUnreadTagView()
{
    auto slide = slideView();
    if (!slide)
        return;
    const auto anyUnread = [](const std::shared_ptr<QOVAStyleDataSource>& list) {
        for (const auto& row : rowsOf<QOVANotifyData>(list))
            if (!row->isRead)
                return true;
        return false;
    };
    anyUnread(noticeDataSource) ? slide->showLeftTagView() : slide->hideLeftTagView();
    anyUnread(sessionDataSource) ? slide->showRightTagView() : slide->hideRightTagView();
}

void NoticeListViewController::getNotifySuccess(const QVariantMap& counts)
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    global->shouldRefreshNotifyList = safeIntForKey(counts, QStringLiteral("count")) >= 1;
    global->shouldRefreshSessionList = safeIntForKey(counts, QStringLiteral("messageBoardCount")) >= 1;
    if (auto slide = slideView()) {
        global->shouldRefreshNotifyList ? slide->showLeftTagView() : slide->hideLeftTagView();
        global->shouldRefreshSessionList ? slide->showRightTagView() : slide->hideRightTagView();
    }
}

// Table -------------------------------------------------------------------------

int NoticeListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    auto list = currentList();
    if (!list)
        return 0;
    const int rows = int(list->listArray().size());
    return rows + (rows >= kPageSize ? 1 : 0);
}

std::shared_ptr<ui::TableViewCell> NoticeListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   ui::IndexPath indexPath)
{
    auto list = currentList();
    if (!list || indexPath.row >= list->listArray().size()) {
        auto more = loadMoreCell();
        if (list && list->noMoreData)
            more->morePromptLabel->setText(QStringLiteral("没有更多数据啦～"));
        return more;
    }
    auto cell = std::dynamic_pointer_cast<NotifyCell>(tableView.dequeueReusableCellWithIdentifier(NotifyCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<NotifyCell>();
    cell->avatarview->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(self());
    cell->setNotifyData(std::dynamic_pointer_cast<QOVANotifyData>(list->listArray().at(indexPath.row)));
    return cell;
}

bool NoticeListViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::DidSelectRow;
}

double NoticeListViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    auto list = currentList();
    return list && indexPath.row < list->listArray().size() ? 90 : 30;
}

void NoticeListViewController::didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath)
{
    auto list = currentList();
    if (!list || indexPath.row >= list->listArray().size())
        return; // the load-more row
    auto row = std::dynamic_pointer_cast<QOVANotifyData>(list->listArray().at(indexPath.row));
    if (type == 1) {
        tableView.deselectRowAtIndexPath(indexPath, true);
        if (isMoving || !row)
            return;
        selectNotice(row);
    } else if (row) {
        selectSession(row);
    }
}

NoticeListViewController::NoticeTarget NoticeListViewController::targetFor(const QOVANotifyData& notice)
{
    if (isWebAddress(notice.link))
        return NoticeTarget::WebPage;
    if (!notice.link.isEmpty())
        return NoticeTarget::AppLink;
    if (notice.pfeedId != 0)
        return NoticeTarget::Outfit;
    if (notice.mediaId != 0)
        return NoticeTarget::Theme;
    if (isWebAddress(notice.acme1))
        return NoticeTarget::Acme1WebPage;
    return NoticeTarget::Nothing;
}

void NoticeListViewController::selectNotice(const std::shared_ptr<QOVANotifyData>& notice)
{
    if (!notice->isRead) {
        std::weak_ptr<QOVANotifyData> weakNotice = notice;
        const qint64 noticeId = notice->noticeId;
        const int created = notice->created;
        QOVADotNetAPIManager::readNotifyWithNoticeId(noticeId, [weakNotice, noticeId, created](const QVariantMap&, const DotNetError& error) {
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            if (auto n = weakNotice.lock())
                n->isRead = true;
            QOVALocalDataManager::userReadNotify(noticeId, created);
            QOVADotNetAPIManager::getUnreadNotifyCountWithBlock(nullptr);
        });
    }
    auto& directory = screens::directory();
    screens::Screen next;
    switch (targetFor(*notice)) {
    case NoticeTarget::WebPage:
        next = directory.uiKit.webPage(notice->link, false, false);
        break;
    case NoticeTarget::AppLink:
        directory.appShell.openAppLink(notice->link, false, false);
        return;
    case NoticeTarget::Outfit:
        next = directory.outfitDetail.suitDetail(notice->fUserId, notice->pfeedId);
        break;
    case NoticeTarget::Theme:
        next = directory.content.fashionContent(notice->mediaId);
        break;
    case NoticeTarget::Acme1WebPage:
        next = directory.uiKit.webPage(notice->acme1, false, false);
        break;
    case NoticeTarget::Nothing:
        return;
    }
    if (next) {
        next->hidesBottomBarWhenPushed = true;
        pushViewController(next, true);
    }
}

void NoticeListViewController::selectSession(const std::shared_ptr<QOVANotifyData>& session)
{
    if (!session->link.isEmpty()) {
        screens::directory().appShell.openAppLink(session->link, false, false);
        return;
    }
    auto chat = std::make_shared<ChatViewController>();
    chat->viewUserId = session->userId;
    chat->titleString = session->userNickname;
    chat->hidesBottomBarWhenPushed = true;
    pushViewController(chat, true);
    session->isRead = true;
}

// Marking everything read -------------------------------------------------------

bool NoticeListViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::LeftPressed || op == QOVANaviBarDelegate::Op::RightPressed
           || QOVAViewController::implements(op);
}

void NoticeListViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}

void NoticeListViewController::naviBarRightPressed(ui::Button&)
{
    auto alert = std::make_shared<ui::AlertView>(QString(), QStringLiteral("是否标志全部已读"),
                                                 std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                                 QStringLiteral("确定"), QStringList{QStringLiteral("取消")});
    alert->show();
}

bool NoticeListViewController::implements(ui::AlertViewDelegate::Op op) const
{
    return op == ui::AlertViewDelegate::Op::ClickedButtonAtIndex;
}

void NoticeListViewController::clickedButtonAtIndex(ui::AlertView&, int index)
{
    if (index == 0)
        markAllRead();
}

void NoticeListViewController::markAllRead()
{
    const auto askCounts = [](const QVariantMap&, const DotNetError&) {
        QOVADotNetAPIManager::getUnreadNotifyCountWithBlock(nullptr);
    };
    if (type == 1) {
        QOVADotNetAPIManager::resetNotifyWithBlock(askCounts);
        QOVALocalDataManager::userReadAllNotify();
        for (const auto& row : rowsOf<QOVANotifyData>(noticeDataSource))
            row->isRead = true;
        QOVALocalDataManager::saveNotifyToLocal(rowsOf<QOVANotifyData>(noticeDataSource));
    } else if (type == 2) {
        QOVADotNetAPIManager::resetChatRead(askCounts);
        for (const auto& row : rowsOf<QOVANotifyData>(sessionDataSource))
            row->isRead = true;
        QOVALocalDataManager::saveSessionToLocal(rowsOf<QOVANotifyData>(sessionDataSource));
    }
    checkUnreadTagView();
    if (auto table = tableView())
        table->reloadData();
}

// Scrolling ---------------------------------------------------------------------

bool NoticeListViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll || op == ui::ScrollViewDelegate::Op::DidEndDragging;
}

void NoticeListViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto list = currentList();
    if (!list || list->isLoading)
        return;
    if (auto header = headerView_.lock()) {
        const bool pulled = scrollView.contentOffset().y < -40;
        header->refreshPromptLabel->setText(pulled ? QStringLiteral("松开即可更新") : QStringLiteral("下拉可更新"));
        header->refreshPromptLabel->setBackgroundColor(ui::Color::clear());
        header->loadingMMView->setAlpha(pulled ? 1 : 0);
    }
    loadMoreTypeData(scrollView);
}

void NoticeListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    auto list = currentList();
    if (!list || list->isLoading || scrollView.contentOffset().y >= -60)
        return;
    if (auto header = headerView_.lock()) {
        header->aivInR->startAnimating();
        header->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
    }
    refreshData();
    ui::animate(0.1, [&] { scrollView.setContentInset({65, 0, 0, 0}); });
}
