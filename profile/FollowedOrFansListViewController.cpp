// The followed, fans and likers lists: titles, paging with pull to refresh,
// the rows and opening a person.

#include "profile/FollowedOrFansListViewController.h"

#include "profile/ProfileMetrics.h"

#include "ui/PagedListFooter.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAUserData.h"
#include "platform/base/dispatch.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

namespace {

// Reuse identifiers of the two row kinds. The end text matches diary::kNoMore.
const QString kFollowedOrFansCell = QStringLiteral("FollowedOrFansCell");
const QString kNoneCell = QStringLiteral("NoneMyDressImpressListCell");
const QString kNoMoreData = QStringLiteral("没有更多数据啦～");

// The shared look of the row labels; long text shrinks to fit the width instead of being cut.
std::shared_ptr<ui::Label> rowLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(colour);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setAdjustsFontSizeToFitWidth(true);
    return label;
}

} // namespace

// Row ----------------------------------------------------------------------------

QOVAFollowedOrFansCell::QOVAFollowedOrFansCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    const double w = profile::screenWidth();
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& content = contentView();
    content->setUserInteractionEnabled(true);
    // The avatar sits at x 10; both labels start at x 55, past it. The divider line lies at y 43,
    // under a row.
    avatarImageView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 0}, {30, 30}});
    content->addSubview(avatarImageView);
    userNicknameLabel = rowLabel({{55, 1}, {180, 15}}, ui::Font::boldSystemFont(13), ui::Color::rgb255(102, 102, 102));
    content->addSubview(userNicknameLabel);
    userDetailLabel = rowLabel({{55, 20}, {180, 15}}, ui::Font::boldSystemFont(10), ui::Color::rgb255(153, 153, 153));
    content->addSubview(userDetailLabel);
    // The follow button's place is set per row, 80 points from the right edge.
    followButton = std::make_shared<QOVAFollowButton>();
    content->addSubview(followButton);
    auto line = std::make_shared<ui::ImageView>(ui::Rect{{0, 43}, {w, 1}});
    line->setImage(ui::Image::named(QStringLiteral("cellLine.png")));
    content->addSubview(line);
}

QOVAFollowedOrFansCell::~QOVAFollowedOrFansCell() = default;

QString QOVAFollowedOrFansCell::detailText(const QOVAFansData& data)
{
    // For example, counts 12, 3 and 45 give "搭配 12 张   关注 3 人   粉丝 45 人".
    return QStringLiteral("搭配 %1 张   关注 %2 人   粉丝 %3 人").arg(data.pfeedCount).arg(data.followCount).arg(data.fansCount);
}

void QOVAFollowedOrFansCell::layoutWithFansData(const std::shared_ptr<QOVAFansData>& data)
{
    // A null row leaves the cell as it was. The screen's list never holds nulls, since nulls are
    // dropped on every insert.
    if (!data)
        return;
    // The cell is its own avatar's delegate. didTouchUpInsideAtRoundAvatarView passes the tap on
    // to the cell's delegate, which is the screen.
    avatarImageView->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(
        std::static_pointer_cast<QOVAFollowedOrFansCell>(shared_from_this()));
    avatarImageView->uid = data->userId;
    avatarImageView->userType = data->userType;
    avatarImageView->setIsBrandAuth(data->brandAuth);
    avatarImageView->setThumnailImageWithUrl(data->userHeadPicUrl);
    userNicknameLabel->setText(data->userNickname);
    userDetailLabel->setText(detailText(*data));
    followButton->layoutWithFansData(data, false, {profile::screenWidth() - 80, 5});
}

void QOVAFollowedOrFansCell::didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar)
{
    if (auto d = delegate.lock())
        d->didTouchUpInsideAtRoundAvatarView(avatar);
}

// Screen -------------------------------------------------------------------------

FollowedOrFansListViewController::FollowedOrFansListViewController()
{
    // The piece lives in the screen: `this` outlives each call. A page that
    // came ends its load itself, once the rows are shown.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    // Only a failure ends the load here. A page that came ends in getUserListSuccess, after its
    // rows are drawn. A further page spins the footer.
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change == PagedList::Change::Failed)
            stopLoading(ask.refresh);
        else if (change == PagedList::Change::Asked && !ask.refresh)
            paging::showLoadingMore(*loadMoreCell());
    });
    // Takes whether the screen is in a window, the rows listed now (through
    // PeopleRowCounts::rowsOf) and a table reload, which does nothing once the table is gone.
    rowCounts_ = PeopleRowCounts([this] { return isViewInWindow(); },
                                 [this] { return PeopleRowCounts::rowsOf(userListArray); },
                                 [this] {
                                     if (auto table = tableView())
                                         table->reloadData();
                                 });
}

FollowedOrFansListViewController::FollowedOrFansListViewController(int type, qint64 outfitId, qint64 createUserId,
                                                                   int likes,
                                                                   const QList<std::shared_ptr<QOVAFansData>>& voteArray)
    : FollowedOrFansListViewController()
{
    // Rows given up front, nulls dropped. With any rows, viewDidLoad makes no first load.
    for (const auto& row : voteArray)
        if (row)
            userListArray << row;
    // Type 2 is the likers of outfit pfeedId; goodCount titles it.
    listType = type;
    pfeedId = outfitId;
    userId = createUserId;
    goodCount = likes;
}

FollowedOrFansListViewController::~FollowedOrFansListViewController() = default;

std::shared_ptr<FollowedOrFansListViewController> FollowedOrFansListViewController::self()
{
    return std::static_pointer_cast<FollowedOrFansListViewController>(shared_from_this());
}

std::shared_ptr<QOVALoadMoreCell> FollowedOrFansListViewController::loadMoreCell()
{
    if (!loadMoreCell_)
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QStringLiteral("QOVALoadMoreCell"));
    return loadMoreCell_;
}

QString FollowedOrFansListViewController::title() const
{
    auto record = QOVAAccountStore::defaultStore() ? QOVAAccountStore::defaultStore()->userInfo() : nullptr;
    // Another's list when userId is set and differs from the stored account's id, or no account is
    // stored. userId 0 is always one's own.
    const bool another = userId != 0 && (!record || userId != record->userId);
    const QString who = userNickname.isEmpty() ? QStringLiteral("TA") : userNickname;
    switch (listType) {
    case 0:
        // For example, type 0 with userId 0 gives "我关注的". For another user with no nickname it
        // gives "TA关注的".
        return another ? QStringLiteral("%1关注的").arg(who) : QStringLiteral("我关注的");
    case 1:
        return another ? QStringLiteral("%1的粉丝").arg(who) : QStringLiteral("我的粉丝");
    case 2:
        // For example, goodCount 8 gives "8人喜欢"; any unknown type gives an empty title.
        return QStringLiteral("%1人喜欢").arg(goodCount);
    default:
        return {};
    }
}

void FollowedOrFansListViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    // Only types 0 and 1 are tracked. The choice looks at userId alone, unlike the title, which
    // compares it with the account.
    if (listType == 0)
        trackedViewName = userId != 0 ? QStringLiteral("关注列表页面他人") : QStringLiteral("关注列表页面自己");
    else if (listType == 1)
        trackedViewName = userId != 0 ? QStringLiteral("粉丝列表页面他人") : QStringLiteral("粉丝列表页面自己");
    const double w = profile::screenWidth();
    const double h = profile::screenHeight();
    auto me = self();
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 0}, {w, h}}, ui::TableViewStyle::Plain);
    table->setTag(kTableTag);
    table->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    // The list runs under the bar; the header keeps the first row below it.
    auto header = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, 75}});
    table->setTableHeaderView(header);
    view()->addSubview(table);
    table_ = table;
    header_ = header;
    mainScrollView = table;

    // Added after the table, so the bar lies above it.
    auto bar = NaviBarView::create(1, 0);
    bar->setTitle(title());
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(me);
    view()->addSubview(bar);

    // Without rows the table stays hidden behind the waiting view until getUserListSuccess shows
    // it.
    if (userListArray.isEmpty()) {
        table->setHidden(true);
        waitingView()->startAnimating();
        // The first page, asked as the next page of none: no pull header.
        paging_.loadMore();
    }
}

void FollowedOrFansListViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    rowCounts_.appearing();
    // When isRequested() is false, as with rows given up front, the pull animation runs and then
    // refreshes.
    if (!isRequested())
        refreshView();
}

void FollowedOrFansListViewController::didReceiveMemoryWarning()
{
    // Same rule as the page screen: the footer is dropped only when the view is loaded but
    // off-screen. loadMoreCell remakes it.
    const bool dropping = isViewLoaded() && !viewIfLoaded()->window();
    QOVAViewController::didReceiveMemoryWarning();
    if (dropping)
        loadMoreCell_.reset();
}

void FollowedOrFansListViewController::refreshView()
{
    // Nothing happens while a load runs or once the table is gone.
    if (isLoading())
        return;
    auto table = tableView();
    if (!table)
        return;
    table->setContentOffset({0, 0});
    std::weak_ptr<FollowedOrFansListViewController> weak = self();
    std::weak_ptr<TouchAbleTableView> weakTable = table;
    paging::animateAllowingTouches([weakTable] {
        auto table = weakTable.lock();
        if (!table)
            return;
        // The inset of 61 opens the header as if pulled, with the offset matching.
        auto inset = table->contentInset();
        inset.top = 61;
        table->setContentInset(inset);
        table->setContentOffset({0, -61});
    }, [weak](bool) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // When the animation ends the list refreshes. If a load began meanwhile, the inset is
        // undone instead, so the header does not stay open.
        if (!screen->isLoading()) {
            screen->refreshData();
            return;
        }
        std::weak_ptr<TouchAbleTableView> weakList = screen->tableView();
        paging::animateAllowingTouches([weakList] {
            if (auto list = weakList.lock()) {
                list->setContentInset({});
                list->setContentOffset({0, 0});
            }
        });
    });
}

void FollowedOrFansListViewController::requestPage(const PagedList::Ask& ask)
{
    std::weak_ptr<FollowedOrFansListViewController> weak = self();
    const int page = ask.page;
    // A reply for a closed screen or an older ask is dropped. Only paging_'s current ask changes
    // the list or ends the load.
    auto done = [weak, ask](const QList<std::shared_ptr<QOVAFansData>>& rows, const DotNetError& error) {
        auto screen = weak.lock();
        if (!screen || !screen->paging_.isCurrent(ask))
            return;
        if (error) {
            screen->fail(error->message, ask);
            return;
        }
        screen->getUserListSuccess(ask, rows);
    };
    // Type 2 sends the outfit and its user, in its own argument order. Any other type sends
    // nothing.
    switch (listType) {
    case 0:
        QOVADotNetAPIManager::getFollowListWithPage(page, pageSize(), userId, done);
        break;
    case 1:
        QOVADotNetAPIManager::getFansListWithPage(page, pageSize(), userId, done);
        break;
    case 2:
        QOVADotNetAPIManager::getCollectUserListWithSuitId(pfeedId, userId, page, pageSize(), done);
        break;
    default:
        break;
    }
}

void FollowedOrFansListViewController::fail(const QString& message, const PagedList::Ask& ask)
{
    // The followed list waits before it tells.
    if (listType == 0) {
        paging::failAfterTip(std::weak_ptr<FollowedOrFansListViewController>(self()), ask, message);
        return;
    }
    paging_.failed(ask);
    CommonUtils::popTipWithMessage(message);
}

void FollowedOrFansListViewController::getUserListSuccess(const PagedList::Ask& ask,
                                                          const QList<std::shared_ptr<QOVAFansData>>& rows)
{
    // Checked again, so a direct call with an old ask changes nothing.
    if (!paging_.isCurrent(ask))
        return;
    waitingView()->stopAnimating();
    // The first page starts the list anew; an empty one means nobody is
    // listed any more.
    if (ask.page == paging_.rules().firstPage)
        userListArray.clear();
    // For example, page 1 with 20 rows replaces the list with those 20, and page 2 then appends.
    // An empty page tells paging_ that the list has ended.
    for (const auto& row : rows)
        if (row)
            userListArray << row;
    paging_.took(ask, rows.isEmpty());
    if (auto table = tableView()) {
        table->setHidden(false);
        table->reloadData();
    }
    // Called after the reload, so the footer text reflects the new rows.
    stopLoading(ask.refresh);
}

void FollowedOrFansListViewController::refreshData()
{
    paging_.refresh();
}

void FollowedOrFansListViewController::loadMoreData()
{
    paging_.loadMore();
}

void FollowedOrFansListViewController::stopLoading(bool refreshed)
{
    waitingView()->stopAnimating();
    // After a further page only the footer changes: it shows the end text when moreData() is
    // false.
    if (!refreshed) {
        paging::showLoadedMore(*loadMoreCell(), !moreData());
        return;
    }
    loadMoreCell()->aivInM->stopAnimating();
    std::weak_ptr<TouchAbleTableView> weakTable = tableView();
    std::weak_ptr<QOVARefreshHeaderView> weakHeader = refreshHeader();
    // After a refresh the inset and offset return to 0 and the header fades. Once that animation
    // ends, its prompt and spinner are reset.
    paging::animateAllowingTouches([weakTable, weakHeader] {
        if (auto table = weakTable.lock()) {
            table->setContentInset({});
            table->setContentOffset({0, 0});
        }
        if (auto header = weakHeader.lock())
            header->loadingMMView->setAlpha(0);
    }, [weakHeader](bool) {
        auto header = weakHeader.lock();
        if (!header)
            return;
        header->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
        header->aivInR->stopAnimating();
    });
}

// Pulling ------------------------------------------------------------------------

bool FollowedOrFansListViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    // Three scroll events are taken: the pull handling, the release and the end of coasting.
    return op == ui::ScrollViewDelegate::Op::DidScroll || op == ui::ScrollViewDelegate::Op::DidEndDragging
        || op == ui::ScrollViewDelegate::Op::DidEndDecelerating;
}

void FollowedOrFansListViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (isLoading())
        return;
    // A pull shows as a negative y; past 60 points the header invites release.
    const double y = scrollView.contentOffset().y;
    if (auto header = refreshHeader()) {
        const bool pulled = y < -60;
        const double alpha = header->loadingMMView->alpha();
        // Alpha is compared with exactly 0 and 1, so each crossing of the 60-point line animates
        // once rather than on every scroll step.
        if (pulled && alpha == 0) {
            header->refreshPromptLabel->setText(QStringLiteral("松开即可更新"));
            paging::animateAllowingTouches([weakHeader = std::weak_ptr<QOVARefreshHeaderView>(header)] {
                if (auto h = weakHeader.lock())
                    h->loadingMMView->setAlpha(1);
            });
        } else if (!pulled && alpha == 1) {
            header->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
            paging::animateAllowingTouches([weakHeader = std::weak_ptr<QOVARefreshHeaderView>(header)] {
                if (auto h = weakHeader.lock())
                    h->loadingMMView->setAlpha(0);
            });
        }
    }
    // Loads more within 30 points of the bottom. For example, content 1000 high, frame 600 and y
    // 371 give 971 > 970, which loads. y > 0 keeps a pull at the top from loading more.
    if (moreData() && y + scrollView.frame().size.height > scrollView.contentSize().height - 30 && y > 0)
        loadMoreData();
}

void FollowedOrFansListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    // A release beyond 60 points spins the header and widens the top inset to 65, so the header
    // stays in view. The refresh starts when that animation ends.
    if (isLoading() || scrollView.contentOffset().y >= -60)
        return;
    std::weak_ptr<QOVARefreshHeaderView> weakHeader = refreshHeader();
    std::weak_ptr<ui::ScrollView> list = std::static_pointer_cast<ui::ScrollView>(scrollView.shared_from_this());
    std::weak_ptr<FollowedOrFansListViewController> weak = self();
    if (auto header = weakHeader.lock())
        header->aivInR->startAnimating();
    paging::animateAllowingTouches([list, weakHeader] {
        if (auto header = weakHeader.lock()) {
            header->loadingMMView->setAlpha(1);
            header->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
        }
        if (auto l = list.lock()) {
            auto inset = l->contentInset();
            inset.top = 65;
            l->setContentInset(inset);
        }
    }, [weak](bool) {
        if (auto screen = weak.lock())
            screen->refreshData();
    });
}

void FollowedOrFansListViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    // When coasting ends past 40 points the list refreshes at once. This is a lower line than the
    // 60 for a release.
    if (isLoading() || scrollView.contentOffset().y >= -40)
        return;
    if (auto header = refreshHeader())
        paging::animateAllowingTouches([weakHeader = std::weak_ptr<QOVARefreshHeaderView>(header)] {
                if (auto h = weakHeader.lock())
                    h->loadingMMView->setAlpha(1);
            });
    refreshData();
}

// Rows ---------------------------------------------------------------------------

QString FollowedOrFansListViewController::emptyText(int type)
{
    switch (type) {
    case 0:
        return QStringLiteral("TA还没有关注任何人哦～");
    case 1:
        return QStringLiteral("TA还没有任何粉丝哦～");
    default:
        return QStringLiteral("还没有任何人赞过哦～");
    }
}

int FollowedOrFansListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    const int n = int(userListArray.size());
    // For example, with a page size of 20: 0 rows give 1 (the empty cell), 5 give 5 with no
    // footer, and 25 give 26, the last row being the footer.
    return std::max(1, n + (n >= pageSize() ? 1 : 0));
}

bool FollowedOrFansListViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::DidSelectRow;
}

double FollowedOrFansListViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    const int n = int(userListArray.size());
    // The empty cell is 255 high, the footer row 30 and each person 55.
    if (n == 0)
        return 255;
    return indexPath.row >= n ? 30 : 55;
}

std::shared_ptr<ui::TableViewCell> FollowedOrFansListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                         ui::IndexPath indexPath)
{
    const int n = int(userListArray.size());
    if (n == 0) {
        auto cell = std::dynamic_pointer_cast<NoneMyDressImpressListCell>(tableView.dequeueReusableCellWithIdentifier(kNoneCell));
        if (!cell)
            cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, kNoneCell);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        cell->setNoneDisplayText(emptyText(listType), listType == 0 ? 2 : listType == 1 ? 4 : 1);
        return cell;
    }
    if (indexPath.row >= n) {
        auto cell = loadMoreCell();
        // The footer says whether pulling up loads more.
        cell->morePromptLabel->setText(moreData() ? QStringLiteral("上拉加载更多") : kNoMoreData);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QOVAFollowedOrFansCell>(tableView.dequeueReusableCellWithIdentifier(kFollowedOrFansCell));
    if (!cell) {
        cell = std::make_shared<QOVAFollowedOrFansCell>(kFollowedOrFansCell);
        // The delegate is set only on new cells; reused ones keep theirs.
        cell->delegate = std::static_pointer_cast<QOVAFollowedOrFansCellDelegate>(self());
    }
    cell->layoutWithFansData(userListArray.at(indexPath.row));
    return cell;
}

void FollowedOrFansListViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    // The footer row and the empty cell lie outside the list, so tapping them opens nobody.
    if (indexPath.row < 0 || indexPath.row >= userListArray.size())
        return;
    const auto& person = userListArray.at(indexPath.row);
    if (person)
        goUserDetailWithUid(person->userId, person->userType);
}

void FollowedOrFansListViewController::didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar)
{
    // The uid and type come from the avatar, set by layoutWithFansData.
    goUserDetailWithUid(avatar.uid, avatar.userType);
}

bool FollowedOrFansListViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Only the back button is handled here, besides what the base handles.
    return op == QOVANaviBarDelegate::Op::LeftPressed || QOVAViewController::implements(op);
}

void FollowedOrFansListViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}
