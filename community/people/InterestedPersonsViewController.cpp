// Finding people: the two modes, the search bar and its overlay, paging
// both lists, invitations and opening a person's page.

#include "community/people/InterestedPersonsViewController.h"

#include "community/CommunityMetrics.h"
#include "community/people/PeopleCells.h"

#include "ui/PagedListFooter.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "app/QOVAAppDelegate.h"
#include "app/QOVALocalNoticeManager.h"
#include "app/QOVAShareTextViewController.h"
#include "app/QOVAShareUtils.h"
#include "app/SocialNotifications.h"
#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/base/dispatch.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/styled_text.h"
#include "platform/views/text_field.h"

#include <algorithm>

namespace {

// These are reuse identifiers. The invitation rows use kClassifyCell but are built new for each
// request rather than dequeued.
const QString kClassifyCell = QStringLiteral("classifyCell");
const QString kFindInterestCell = QStringLiteral("findInterestCellIdentifier");
const QString kInterestedCell = QStringLiteral("interestedCell");
const ui::Color kPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kSand = ui::Color::rgb255(251, 248, 246);

// Returns null for a missing list, a row out of range, or an item that is not a QOVAFansData.
// Callers can therefore pass any index-path row, and they receive null in those cases.
std::shared_ptr<QOVAFansData> personAt(const std::shared_ptr<QOVAStyleDataSource>& list, int row)
{
    if (!list || row < 0 || row >= list->listArray().size())
        return nullptr;
    return std::dynamic_pointer_cast<QOVAFansData>(list->listArray().at(row));
}

} // namespace

InterestedPersonsViewController::InterestedPersonsViewController()
{
    trackedViewName = QStringLiteral("感兴趣的人页面");
    // Both lists must exist before followPaging, which binds them as holders of the two pagers.
    searchDataSource = std::make_shared<QOVAStyleDataSource>();
    recommendDatasource = std::make_shared<QOVAStyleDataSource>();
    followPaging();
    // A successful app binding anywhere in the app reaches authSuccess, which continues only if
    // this screen asked for it.
    bindObserver_ = base::ScopedObserver(socialnotify::kBindAppSuccess, [this](const base::Notification&) { authSuccess(); });
    // The row counts get three functions: whether the view is on screen, the rows of every person
    // in both lists (recommendations first, then search results), and a table reload. An item that
    // is not a QOVAFansData is passed on as null.
    rowCounts_ = PeopleRowCounts([this] { return isViewInWindow(); },
                                 [this] {
                                     QList<std::shared_ptr<QOVAFansData>> people;
                                     for (const auto& list : {recommendDatasource, searchDataSource})
                                         for (const auto& item : list->listArray())
                                             people.append(std::dynamic_pointer_cast<QOVAFansData>(item));
                                     return PeopleRowCounts::rowsOf(people);
                                 },
                                 [this] {
                                     if (auto table = interestedTableView())
                                         table->reloadData();
                                 });
}

InterestedPersonsViewController::~InterestedPersonsViewController()
{
    // Clears the search bar's delegate so the bar stops calling into this screen as it is
    // destroyed.
    if (auto bar = searchBar_.lock())
        bar->setDelegate({});
}

std::shared_ptr<InterestedPersonsViewController> InterestedPersonsViewController::self()
{
    return std::static_pointer_cast<InterestedPersonsViewController>(shared_from_this());
}

std::shared_ptr<QOVALoadMoreCell> InterestedPersonsViewController::loadMoreCell()
{
    // Built once, then reused both as the section-2 header in search mode and as the load-more
    // indicator. Its thin line sits at the top.
    if (!loadMoreCell_) {
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>();
        auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {community::screenWidth(), 0.5}});
        line->setBackgroundColor(ui::Color::rgb255(200, 199, 204));
        loadMoreCell_->contentView()->addSubview(line);
    }
    return loadMoreCell_;
}

void InterestedPersonsViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = community::screenWidth();
    const double h = community::screenHeight();
    auto me = self();
    view()->setBackgroundColor(ui::Color::white());
    // The table starts below the 64-point bar. Its footer is a plain 10-point spacer.
    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 64}, {w, h - 64}});
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setTableFooterView(std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 10}}));
    view()->addSubview(table);
    table_ = table;
    mainScrollView = table;

    auto bar = NaviBarView::create(1, 0);
    bar->setTitle(QStringLiteral("找到你感兴趣的人"));
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(me);
    view()->addSubview(bar);
}

void InterestedPersonsViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    rowCounts_.appearing();
    if (auto table = interestedTableView())
        table->reloadData();
    // Page 1 of the recommendations is asked for only while the list is not marked as requested,
    // so later appearances do not refetch it.
    if (!recommendDatasource->isRequested)
        requestGetRecommendListWithPage(1);
}

// Lists -------------------------------------------------------------------------

void InterestedPersonsViewController::followPaging()
{
    // Recommendations get their own rules here. searchPaging_ is not rebuilt, so it keeps the
    // rules from its declaration.
    PagedList::Rules recommendRules;
    recommendRules.pageSize = kPageSize;
    // A recommendation page is listed whole.
    recommendRules.keepsRepeats = true;
    recommendPaging_ = PagedList(recommendRules);
    recommendPaging_.setHolder(recommendDatasource);
    // The pieces live in the screen: `this` outlives each call.
    recommendPaging_.setFetch([this](const PagedList::Ask& ask) { requestRecommendPage(ask); });
    // Every change except Asked puts the table back in recommendation mode (searchType 1), and
    // only Loaded reloads it.
    recommendPaging_.setChanged([this](const PagedList::Ask&, PagedList::Change change) {
        if (change == PagedList::Change::Asked)
            return;
        searchType = 1;
        if (change == PagedList::Change::Loaded)
            if (auto table = interestedTableView())
                table->reloadData();
    });
    searchPaging_.setHolder(searchDataSource);
    searchPaging_.setFetch([this](const PagedList::Ask& ask) { requestSearchPage(ask); });
    // Asking shows the waiting view or the load-more cell and blocks touches on the table. Every
    // later change unblocks the table and ends the loading display for a refresh or a next page.
    searchPaging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change == PagedList::Change::Asked) {
            startLoading();
            if (auto table = interestedTableView())
                table->setUserInteractionEnabled(false);
            return;
        }
        if (auto table = interestedTableView())
            table->setUserInteractionEnabled(true);
        stopLoading(ask.refresh);
    });
}

void InterestedPersonsViewController::requestGetRecommendListWithPage(int page)
{
    // The number only chooses between a refresh and a next page; the pager picks the page itself.
    // For example, requestGetRecommendListWithPage(5) loads whichever page comes next.
    if (page <= 1)
        recommendPaging_.refresh();
    else
        recommendPaging_.loadMore();
}

void InterestedPersonsViewController::requestRecommendPage(const PagedList::Ask& ask)
{
    std::weak_ptr<InterestedPersonsViewController> weak = self();
    QOVADotNetAPIManager::getRecommendListWithPage(
        ask.page, kPageSize, [weak, ask](const QList<std::shared_ptr<QOVAFansData>>& rows, const DotNetError& error) {
            auto screen = weak.lock();
            // A reply is dropped if the screen is gone or the pager no longer counts this ask as
            // current.
            if (!screen || !screen->recommendPaging_.isCurrent(ask))
                return;
            if (error) {
                // The page may be asked again (by scrolling or the next appearance).
                screen->recommendPaging_.failed(ask);
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            screen->getRecommendListSuccess(ask, rows);
        });
}

void InterestedPersonsViewController::getRecommendListSuccess(const PagedList::Ask& ask,
                                                              const QList<std::shared_ptr<QOVAFansData>>& rows)
{
    // The holder is cleared only for page 1, so a first page starts from an empty list.
    if (ask.page == 1)
        ask.holder->mutableListArray().clear();
    // An empty page, and only that, ends the list.
    recommendPaging_.loaded(ask, rows);
}

void InterestedPersonsViewController::requestSearchPage(const PagedList::Ask& ask)
{
    std::weak_ptr<InterestedPersonsViewController> weak = self();
    QOVADotNetAPIManager::searchWithUserName(
        ask.holder->styleName, kPageSize, ask.page,
        [weak, ask](const QList<std::shared_ptr<QOVAFansData>>& rows, const DotNetError& error) {
            auto screen = weak.lock();
            if (!screen || !screen->searchPaging_.isCurrent(ask))
                return;
            if (error) {
                screen->searchPaging_.failed(ask);
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            screen->getSearchDataSuccess(ask, rows);
        });
}

// Skips null people and anyone whose userId is already in the list, searching from the end. People
// who repeat within one page are dropped as well, because each added person is checked by the
// next. For example, a list [A, B] with a page [B, C, C] becomes [A, B, C].
void InterestedPersonsViewController::appendNewPeople(QList<base::ObjectPtr>& list,
                                                      const QList<std::shared_ptr<QOVAFansData>>& page)
{
    for (const auto& person : page) {
        if (!person)
            continue;
        const bool held = std::any_of(list.crbegin(), list.crend(), [&](const base::ObjectPtr& item) {
            const auto other = std::dynamic_pointer_cast<QOVAFansData>(item);
            return other && other->userId == person->userId;
        });
        if (!held)
            list.append(person);
    }
}

void InterestedPersonsViewController::getSearchDataSuccess(const PagedList::Ask& ask,
                                                           const QList<std::shared_ptr<QOVAFansData>>& rows)
{
    // A refresh clears the results before adding, so a new search starts empty.
    auto list = ask.holder;
    if (ask.refresh)
        list->mutableListArray().clear();
    appendNewPeople(list->mutableListArray(), rows);
    // An empty page, and only that, ends the list.
    searchPaging_.took(ask, rows.isEmpty());
}

void InterestedPersonsViewController::startLoading()
{
    // A refresh uses the full waiting view; a next page uses the load-more cell.
    if (searchDataSource->isRefreshing)
        waitingView()->startAnimating();
    else
        paging::showLoadingMore(*loadMoreCell());
}

// The reload is posted to the main queue with a weak pointer, so it is skipped if the screen has
// gone.
void InterestedPersonsViewController::stopLoading(bool refreshed)
{
    if (refreshed)
        waitingView()->stopAnimating();
    else
        paging::showLoadedMore(*loadMoreCell(), searchDataSource->noMoreData);
    std::weak_ptr<InterestedPersonsViewController> weak = self();
    base::onMain([weak] {
        if (auto screen = weak.lock())
            if (auto table = screen->interestedTableView())
                table->reloadData();
    });
}

void InterestedPersonsViewController::loadMoreData()
{
    // A next page is loaded for whichever list the current mode shows.
    if (searchType == 1)
        recommendPaging_.loadMore();
    else
        searchPaging_.loadMore();
}

// Invitations -------------------------------------------------------------------

QString InterestedPersonsViewController::invitationText()
{
    return QOVAShareUtils::getShareContent(5, QString(), QString());
}

void InterestedPersonsViewController::inviteRow(int row)
{
    const auto app = QOVAAppDelegate::shared();
    // Row 0 goes straight to the share screen when the account's oAuthInfo has its lowest bit set.
    // Otherwise it records appShareWeiboType 1 and asks the app for authorisation, and authSuccess
    // finishes the invitation. Rows 1 and 2 send the invitation text with the store link and no
    // image or title. Nothing happens without an app delegate.
    switch (row) {
    case 0: {
        const auto store = QOVAAccountStore::defaultStore();
        const bool weiboBound = store && store->userInfo() && (store->userInfo()->oAuthInfo & 1);
        if (weiboBound) {
            platformInviteConfirm(1);
        } else if (app) {
            appShareWeiboType = 1;
            app->presentWeiboAuthWithBindType(1);
        }
        break;
    }
    case 1:
        if (app)
            app->sendMediaToQQWithImageData(ui::Image(), QString(), invitationText(), QOVALocalNoticeManager::appStorePageLink());
        break;
    case 2:
        if (app)
            app->sendMediaToWeixin(ui::Image(), QString(), invitationText(), QOVALocalNoticeManager::appStorePageLink(), 1);
        break;
    default:
        break;
    }
}

void InterestedPersonsViewController::platformInviteConfirm(int platform)
{
    // The platform is passed three ways: as a string under "Share_Platform", as a one-item list
    // and inside the shared map.
    auto params = std::make_shared<QVariantMap>();
    params->insert(QStringLiteral("type"), 5);
    params->insert(QStringLiteral("Share_Platform"), QString::number(platform));
    params->insert(QStringLiteral("shareToPlatformIds"), QVariantList{platform});
    params->insert(QStringLiteral("content"), invitationText());
    if (auto screen = QOVAShareTextViewController::initWithParams(params))
        pushViewController(screen, true);
}

void InterestedPersonsViewController::authSuccess()
{
    // Only a binding this screen asked for leads on to its invitation.
    if (appShareWeiboType == 0)
        return;
    const int platform = appShareWeiboType;
    // Reset before going on, so a second binding notice does not open a second share screen.
    appShareWeiboType = 0;
    platformInviteConfirm(platform);
}

// Search ------------------------------------------------------------------------

void InterestedPersonsViewController::setSearchBarProperty(ui::SearchBar& bar)
{
    // Shows the cancel button with an animation and gives it transparent backgrounds the size of
    // the button, in both normal and highlighted states.
    bar.setShowsCancelButton(true, true);
    const auto& cancel = bar.cancelButton();
    cancel->setEnabled(true);
    cancel->setTitle(QStringLiteral("取消"), ui::ControlStates::Normal);
    cancel->titleLabel()->setFont(ui::Font::systemFont(14));
    cancel->setTitleColor(kPink, ui::ControlStates::Normal);
    const ui::Image clear = CommonUtils::imageFromColor(ui::Color::clear(), cancel->size());
    cancel->setBackgroundImage(clear, ui::ControlStates::Normal);
    cancel->setBackgroundImage(clear, ui::ControlStates::Highlighted);
}

std::shared_ptr<ui::View> InterestedPersonsViewController::searchHeader()
{
    const double w = community::screenWidth();
    // A header 60 points high holds a 50-point bar, leaving a 10-point sand-coloured strip below
    // it. A new bar is built each time section 0's header is asked for, so searchBar_ always
    // points to the newest bar, and its text is restored from the last search.
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 60}});
    header->setBackgroundColor(kSand);
    auto bar = std::make_shared<ui::SearchBar>(ui::Rect{{0, 0}, {w, 50}});
    bar->setPlaceholder(QStringLiteral("搜索你感兴趣的人吧"));
    bar->setTag(kSearchBarTag);
    bar->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self()));
    bar->setText(searchDataSource->styleName);
    // The cancel button is set up only in search mode.
    if (searchType == 0)
        setSearchBarProperty(*bar);
    bar->setTextColor(kPink);
    bar->setPlaceholderColor(kPink);
    bar->setReturnKeyType(ui::ReturnKeyType::Done);
    bar->setSearchIcon(ui::Image::named(QStringLiteral("searchIcon@2x.png")));
    bar->setSearchFieldBackgroundImage(ui::Image::named(QStringLiteral("pink_kuang@2x.png"))
                                           .resizable(ui::EdgeInsets{10, 15, 11.5, 17.5}, ui::ResizingMode::Stretch));
    bar->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::white(), bar->size()));
    bar->layer().setShadowOffset({0, 0});
    bar->layer().setShadowOpacity(0.3);
    bar->layer().setShadowRadius(3);
    bar->layer().setShadowColor(ui::Color::rgb255(5, 1, 1, 0.3));
    bar->setClipsToBounds(false);
    header->addSubview(bar);
    searchBar_ = bar;
    return header;
}

bool InterestedPersonsViewController::implements(ui::SearchBarDelegate::Op op) const
{
    using Op = ui::SearchBarDelegate::Op;
    return op == Op::ShouldBeginEditing || op == Op::DidEndEditing || op == Op::SearchButtonClicked
           || op == Op::CancelButtonClicked;
}

bool InterestedPersonsViewController::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    auto table = interestedTableView();
    // If the table is scrolled down, it scrolls back to the top and refuses editing. Editing can
    // start on the next tap.
    if (table && table->contentOffset().y > 1) {
        table->setContentOffset({0, 0}, true);
        return false;
    }
    setSearchBarProperty(bar);
    // Only one overlay exists at a time. A touch on it dismisses the search. Over 0.4 s it fades
    // to 40% black.
    if (!view()->viewWithTag(kOverlayTag)) {
        auto overlay = std::make_shared<ui::Button>(
            ui::Rect{{0, 113}, {community::screenWidth(), community::screenHeight() - 91}});
        overlay->setTag(kOverlayTag);
        overlay->setBackgroundColor(ui::Color::clear());
        std::weak_ptr<InterestedPersonsViewController> weak = self();
        overlay->addAction(ui::ControlEvent::TouchDown, [weak](ui::Control&) {
            if (auto screen = weak.lock())
                screen->toucheTheButton();
        }, this);
        view()->addSubview(overlay);
        ui::animate(0.4, [&] { overlay->setBackgroundColor(ui::Color::white(0, 0.4)); });
    }
    return true;
}

void InterestedPersonsViewController::removeOverlay()
{
    if (auto overlay = view()->viewWithTag(kOverlayTag))
        overlay->removeFromSuperview();
}

void InterestedPersonsViewController::toucheTheButton()
{
    // Ends editing and removes the overlay but keeps the mode and the results.
    removeOverlay();
    if (auto bar = searchBar()) {
        bar->setShowsCancelButton(false, true);
        bar->resignFirstResponder();
    }
}

bool InterestedPersonsViewController::searchText(const QString& text)
{
    // Text longer than kMaxSearchLength, counted in QString units, is refused and nothing is
    // searched. An empty text is still searched.
    if (text.size() > kMaxSearchLength) {
        CommonUtils::noticeWithMsg(QStringLiteral("用户名不得超过20个"));
        return false;
    }
    // Another text: a reply to the one searched before is dropped.
    searchDataSource->styleName = text;
    // The mode switches before the refresh, so the loading display and the reply land on the
    // search layout.
    searchType = 0;
    searchPaging_.filterChanged();
    searchPaging_.refresh();
    removeOverlay();
    if (auto bar = searchBar())
        bar->resignFirstResponder();
    return true;
}

void InterestedPersonsViewController::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    searchText(bar.text());
}

void InterestedPersonsViewController::searchBarTextDidEndEditing(ui::SearchBar& bar)
{
    // When editing ends, the bar shows the last submitted text again, and unsubmitted typing is
    // dropped.
    bar.setText(searchDataSource->styleName);
}

void InterestedPersonsViewController::cancelSearch()
{
    // The mode and text are reset at once. Removing the overlay and reloading wait 0.2 s, and the
    // old results stay in searchDataSource.
    searchType = 1;
    searchDataSource->styleName.clear();
    if (auto bar = searchBar())
        bar->setShowsCancelButton(false, true);
    std::weak_ptr<InterestedPersonsViewController> weak = self();
    base::after(0.2, [weak] {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->removeOverlay();
        if (auto table = screen->interestedTableView())
            table->reloadData();
    });
}

void InterestedPersonsViewController::searchBarCancelButtonClicked(ui::SearchBar&)
{
    cancelSearch();
}

QString InterestedPersonsViewController::notFoundText(const QString& searched)
{
    // A name shorter than 15 characters gets the line break after the whole first clause. A longer
    // one gets it right after the quoted name. For example, "abc" takes the first form.
    return searched.size() < 15 ? QStringLiteral("抱歉，找不到“%1”这个用户\n请检查下是否输入有误吧！").arg(searched)
                                : QStringLiteral("抱歉，找不到“%1”\n这个用户,请检查下是否输入有误吧！").arg(searched);
}

std::shared_ptr<ui::View> InterestedPersonsViewController::notFoundView()
{
    const double w = community::screenWidth();
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 300}});
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{{w / 2 - 75, 110}, {149, 123}});
    picture->setImage(ui::Image::named(QStringLiteral("icon_GreenNoneData@2x.png")));
    view->addSubview(picture);
    auto text = std::make_shared<ui::Label>(ui::Rect{{0, 60}, {w, 100}});
    text->setBackgroundColor(ui::Color::clear());
    text->setNumberOfLines(0);
    text->setTextAlignment(ui::TextAlignment::Center);
    const QString searched = searchDataSource->styleName;
    // The whole message is escaped first, then the escaped name between the curly quotes is
    // wrapped in a coloured span. at + 1 skips the one-character opening quote. An empty name is
    // not coloured.
    QString html = notFoundText(searched).toHtmlEscaped();
    const QString escaped = searched.toHtmlEscaped();
    const int at = html.indexOf(QStringLiteral("“") + escaped + QStringLiteral("”"));
    if (at >= 0 && !escaped.isEmpty())
        html.replace(at + 1, escaped.size(), QStringLiteral("<span style='color:#F96592'>%1</span>").arg(escaped));
    html.replace(QStringLiteral("\n"), QStringLiteral("<br />"));
    ui::StyledText::Options options;
    options.defaultFont = ui::Font::systemFont(17);
    options.defaultColor = ui::Color::rgb255(102, 102, 102);
    text->setStyledText(ui::StyledText(QStringLiteral("<p align='center'>%1</p>").arg(html), options));
    // The text starts at the top of its place, above the picture.
    text->setHeight(std::min(100.0, text->sizeThatFits({w, 100}).height));
    view->addSubview(text);
    return view;
}

// Table -------------------------------------------------------------------------

bool InterestedPersonsViewController::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

int InterestedPersonsViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // Search mode has three sections, with rows only in section 1. Recommendation mode puts three
    // invitation rows in section 1 and the people in section 3, which is left out while the list
    // is empty.
    if (searchType == 0)
        return 3;
    return recommendDatasource->listArray().isEmpty() ? 3 : 4;
}

int InterestedPersonsViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (searchType == 0)
        return section == 1 ? int(searchDataSource->listArray().size()) : 0;
    if (section == 1)
        return 3;
    if (section == 3)
        return int(recommendDatasource->listArray().size());
    return 0;
}

std::shared_ptr<ui::TableViewCell> InterestedPersonsViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                          ui::IndexPath indexPath)
{
    const double w = community::screenWidth();
    if (searchType == 0) {
        auto cell = std::dynamic_pointer_cast<SearchFollowCell>(tableView.dequeueReusableCellWithIdentifier(kInterestedCell));
        if (!cell) {
            cell = std::make_shared<SearchFollowCell>(kInterestedCell);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        }
        // An out-of-range row hands the cell a null person.
        cell->layoutWithFansData(personAt(searchDataSource, indexPath.row), true);
        return cell;
    }
    if (indexPath.section == 3) {
        auto cell = std::dynamic_pointer_cast<QOVAFindInterestCell>(tableView.dequeueReusableCellWithIdentifier(kFindInterestCell));
        if (!cell) {
            cell = std::make_shared<QOVAFindInterestCell>(kFindInterestCell);
            cell->setBackgroundColor(kSand);
        }
        cell->layoutCellWithData(personAt(recommendDatasource, indexPath.row));
        return cell;
    }
    // The invitation rows.
    static const QString titles[] = {QStringLiteral("邀请新浪微博好友"), QStringLiteral("邀请QQ好友"), QStringLiteral("邀请微信好友")};
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kClassifyCell);
    const int row = indexPath.row;
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    cell->textLabel()->setFont(ui::Font::boldSystemFont(16));
    // The title index is clamped to 0–2, but the image name uses the raw row (row 0 loads
    // interestIcon0.png).
    cell->textLabel()->setText(titles[std::clamp(row, 0, 2)]);
    cell->imageView()->setImage(ui::Image::named(QStringLiteral("interestIcon%1.png").arg(row)));
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {8, 13}});
    arrow->setImage(ui::Image::named(QStringLiteral("arrow_notify@2x.png")));
    cell->setAccessoryView(arrow);
    const ui::Color lineColour = ui::Color::lightGray().withAlpha(0.5);
    const auto addLine = [&](const ui::Rect& frame) {
        auto line = std::make_shared<ui::View>(frame);
        line->setBackgroundColor(lineColour);
        cell->contentView()->addSubview(line);
    };
    // The first row gets a full-width top line and the others a line inset by 60. The last row
    // also gets a bottom line at 49.5, inside its 50-point height.
    if (row == 0)
        addLine({{0, 0}, {w, 0.5}});
    else
        addLine({{60, 0}, {w - 60, 0.5}});
    if (row == 2)
        addLine({{0, 49.5}, {w, 0.5}});
    return cell;
}

bool InterestedPersonsViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::DidSelectRow;
}

double InterestedPersonsViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    // Only recommendation rows use the cell's own height; search and invitation rows are 50.
    if (searchType == 1 && indexPath.section == 3)
        return QOVAFindInterestCell::heightForCell();
    return 50;
}

double InterestedPersonsViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    if (section == 0)
        return 60;
    if (searchType == 1)
        return section == 2 ? 34 : 0;
    // A finished search with no results gets 300 points for the not-found view. Otherwise the
    // section gets 30 for the load-more cell.
    if (section == 2)
        return searchDataSource->listArray().isEmpty() && searchDataSource->noMoreData ? 300 : 30;
    return 0;
}

std::shared_ptr<ui::View> InterestedPersonsViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    if (section == 0)
        return searchHeader();
    if (searchType == 1) {
        if (section != 2)
            return nullptr;
        auto heading = std::make_shared<ui::View>(ui::Rect{{0, 0}, {community::screenWidth(), 34}});
        heading->setBackgroundColor(kSand);
        auto label = std::make_shared<ui::Label>(ui::Rect{{12.5, 0}, {200, 44}});
        label->setBackgroundColor(ui::Color::clear());
        label->setFont(ui::Font::boldSystemFont(16));
        label->setTextColor(ui::Color::rgb255(102, 102, 102));
        label->setText(QStringLiteral("推荐用户"));
        heading->addSubview(label);
        return heading;
    }
    if (section != 2)
        return nullptr;
    if (searchDataSource->listArray().isEmpty() && searchDataSource->noMoreData)
        return notFoundView();
    auto more = loadMoreCell();
    // The shared cell's prompt is set only once nothing more is left to load.
    if (searchDataSource->noMoreData)
        more->morePromptLabel->setText(QStringLiteral("没有更多数据啦～"));
    return more;
}

void InterestedPersonsViewController::openPerson(const std::shared_ptr<QOVAFansData>& person)
{
    if (person)
        goUserDetailWithUid(person->userId, person->userType);
}

void InterestedPersonsViewController::didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Taps are ignored while isMoving is set. The row is deselected either way.
    if (isMoving)
        return;
    if (searchType == 0) {
        openPerson(personAt(searchDataSource, indexPath.row));
        return;
    }
    // Section 1 holds the invitations and section 3 the recommended people.
    if (indexPath.section == 1)
        inviteRow(indexPath.row);
    else if (indexPath.section == 3)
        openPerson(personAt(recommendDatasource, indexPath.row));
}

bool InterestedPersonsViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

void InterestedPersonsViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // Any scroll removes the overlay and ends editing.
    removeOverlay();
    if (auto bar = searchBar(); bar && bar->isEditing())
        bar->resignFirstResponder();
    const double y = scrollView.contentOffset().y;
    // Loads more within 30 points of the bottom, but not at the very top. For example, content
    // 1000 high with a view 600 high triggers at y 371, since 371 + 600 = 971 > 970.
    if (y + scrollView.height() > scrollView.contentSize().height - 30 && y > 0)
        loadMoreData();
}

bool InterestedPersonsViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::LeftPressed || QOVAViewController::implements(op);
}

void InterestedPersonsViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}
