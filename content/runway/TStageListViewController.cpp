// The runway home: the runway cache, when it asks the service, its five
// sections and the show card.

#include "content/runway/TStageListViewController.h"

#include "ui/NaviBarView.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVAImageView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATStageData.h"
#include "core/QOVATagData.h"
#include "core/ZNExtended.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"

namespace {

// The card's border and grey text colours.
const ui::Color kBrandCardBorder = ui::Color::rgb255(204, 204, 204);
const ui::Color kBrandCardText = ui::Color::rgb255(85, 85, 85);

} // namespace

// TStageBrandCell ---------------------------------------------------------------------

TStageBrandCell::TStageBrandCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::white());
    const double w = device::info().screenWidth;
    // The card spans the screen less 17 points each side; on a 320-point screen it is 286 wide.
    const double cardWidth = w - 34;
    constexpr double coverWidth = 136;

    bkgView = std::make_shared<ui::View>(ui::Rect{{17, 12}, {cardWidth, 170}});
    bkgView->setBackgroundColor(ui::Color::white());
    bkgView->layer().setBorderWidth(0.5);
    bkgView->layer().setBorderColor(kBrandCardBorder);
    bkgView->setUserInteractionEnabled(false);
    contentView()->addSubview(bkgView);

    // The cover fills the card's right 136 points, cropped to fit.
    suitImageView = std::make_shared<QOVAImageView>(ui::Rect{{cardWidth - coverWidth, 0}, {coverWidth, 170}});
    suitImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    suitImageView->setClipsToBounds(true);
    bkgView->addSubview(suitImageView);

    const double leftPart = cardWidth - coverWidth;
    // The 92-point logo is centred in the left part: 286 − 136 = 150, so it sits at x = 29.
    brandImageView = std::make_shared<QOVAImageView>(ui::Rect{{(leftPart - 92) / 2, 19}, {92, 92}});
    brandImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    brandImageView->layer().setBorderWidth(0.5);
    brandImageView->layer().setBorderColor(kBrandCardBorder);
    bkgView->addSubview(brandImageView);

    // Each text line spans the left part less 10 points each side, centred in 12-point grey.
    auto line = [&](double y) {
        auto label = std::make_shared<ui::Label>(ui::Rect{{10, y}, {leftPart - 20, 16}});
        label->setFont(ui::Font::systemFont(12));
        label->setTextColor(kBrandCardText);
        label->setTextAlignment(ui::TextAlignment::Center);
        bkgView->addSubview(label);
        return label;
    };
    brandYearLabel = line(120);
    seasonSubjectLabel = line(138);
}

void TStageBrandCell::layoutWithTStageData(const std::shared_ptr<QOVATStageData>& show)
{
    if (!show)
        return;
    // Both pictures are cleared first, so a reused card does not show the previous show's pictures
    // while the new ones load.
    suitImageView->setImage({});
    brandImageView->setImage({});
    // The cover is asked as a 300-size thumbnail.
    suitImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(show->smallCoverImage, 300));
    brandImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(show->brandAvatar));
    brandYearLabel->setText(show->brandAndYear());
    // Season and show type are joined with no separator.
    seasonSubjectLabel->setText(show->season + show->showTypeName);
}

// TStageListViewController -------------------------------------------------------------

TStageListViewController::TStageListViewController()
{
    trackedViewName = QStringLiteral("T台列表页面");
    stageListDataSource = std::make_shared<QOVAStyleDataSource>();
    // The piece lives in the screen: `this` outlives each call.
    paging_.setHolder(stageListDataSource);
    // Each page asked for goes to `requestPage`.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    paging_.setChanged([this](const PagedList::Ask&, PagedList::Change change) {
        // Any change other than the asking itself ends the loading state.
        if (change != PagedList::Change::Asked)
            stopLoading();
    });
}

void TStageListViewController::setCategoryData(const std::shared_ptr<QOVACategoryData>& category)
{
    categoryData = category;
    // A new holder is built from the local runway cache: the category's name and id (0 without a
    // category), the cached refresh time and hot shows, with more data allowed.
    const QVariantMap cache = QOVALocalDataManager::loadAllTStageCacheFromLocal();
    auto holder = std::make_shared<QOVAStyleDataSource>(category ? category->categoryName : QString());
    holder->categoryId = category ? category->categoryId : 0;
    holder->lastRefreshTime = safeFloatForKey(cache, "refreshTime");
    holder->addArrayData(QOVALocalDataManager::getTStageHotArrayFromAllTStageDict(cache));
    holder->noMoreData = false;
    // A reply still out for the list replaced leaves the new one alone.
    paging_.filterChanged();
    // The new holder is set on both the screen and the paging, so counts and replies use the same
    // list.
    stageListDataSource = holder;
    paging_.setHolder(holder);
    // The recommended show is cleared first, so a cache without a "today" entry leaves none.
    recommendTStageData.reset();
    if (const auto today = safeDictionaryForKey(cache, "today"))
        recommendTStageData = std::make_shared<QOVATStageData>(*today);
    if (auto bar = naviBar.lock())
        bar->setTitle(category ? category->categoryName : QString());
    if (auto table = tableView.lock())
        table->reloadData();
}

QList<std::shared_ptr<QOVATStageData>> TStageListViewController::hotShows() const
{
    QList<std::shared_ptr<QOVATStageData>> shows;
    // Only runway shows are kept; other items in the list are skipped.
    for (const auto& item : stageListDataSource->listArray())
        if (auto show = std::dynamic_pointer_cast<QOVATStageData>(item))
            shows.append(show);
    return shows;
}

void TStageListViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    auto self = std::static_pointer_cast<TStageListViewController>(shared_from_this());

    // The table starts 64 points down, under the bar added below.
    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 64}, {w, h - 64}}, ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    table->setBackgroundColor(ui::Color::white());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setShowBackToTopButton(false);
    view()->addSubview(table);
    tableView = table;

    auto bar = NaviBarView::create(1, 5);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    // The right button is given the search icon only when the bar has one.
    if (bar->rightButton)
        bar->rightButton->setImage(ui::Image::named(QStringLiteral("greenSearchIcon@2x.png")), ui::ControlStates::Normal);
    bar->setTitle(categoryData ? categoryData->categoryName : QString());
    view()->addSubview(bar);
    naviBar = bar;
}

void TStageListViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // Asks for a refresh given whether the list is empty and whether the holder reports it needs
    // one.
    if (shouldRefresh(stageListDataSource->listArray().isEmpty(), stageListDataSource->needRefresh()))
        refreshView();
}

void TStageListViewController::refreshView()
{
    refreshData();
}

void TStageListViewController::refreshData()
{
    // Refreshing goes through the paging, which asks `requestPage` for the first page.
    paging_.refresh();
}

void TStageListViewController::stopLoading()
{
    if (auto table = tableView.lock())
        table->setUserInteractionEnabled(true);
}

void TStageListViewController::requestPage(const PagedList::Ask& ask)
{
    std::weak_ptr<TStageListViewController> weak = std::static_pointer_cast<TStageListViewController>(shared_from_this());
    QOVADotNetAPIManager::getTStageHotWithBlock([weak, ask](const QList<std::shared_ptr<QOVATStageData>>& hot,
                                                            const QList<std::shared_ptr<QOVATStageData>>& today,
                                                            const std::optional<net::Error>& error) {
        // A reply for a list replaced meanwhile, failed or not, says nothing.
        auto self = weak.lock();
        if (!self || !self->paging_.isCurrent(ask))
            return;
        if (error) {
            // The load stays on meanwhile, so no other load starts.
            paging::failAfterTip(weak, ask, error->message);
            return;
        }
        // The time is set on the holder the request was made for, which is the current one after
        // the check above.
        ask.holder->lastRefreshTime = base::now();
        // Only the first of today's shows is kept; an empty list clears the recommendation.
        self->recommendTStageData = today.isEmpty() ? nullptr : today.first();
        // Sets no-more-data for an empty list only.
        self->paging_.loaded(ask, hot);
        // The hot list and recommendation are written back to the local cache that
        // `setCategoryData` reads.
        QOVALocalDataManager::saveTStageToLocalWithHotArray(*ask.holder, self->recommendTStageData);
        if (auto table = self->tableView.lock())
            table->reloadData();
    });
}

void TStageListViewController::openShow(const QOVATStageData& show)
{
    // The detail screen is opened by the show's id; no screen from the directory means no push.
    if (auto detail = screens::directory().content.tStageDetail(show.mediaId))
        pushViewController(detail, true);
}

bool TStageListViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // The right button is answered here; other bar events fall to the base class.
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void TStageListViewController::naviBarRightPressed(ui::Button&)
{
    openBrandIndex();
}

void TStageListViewController::openBrandIndex()
{
    if (auto index = screens::directory().content.tStageBrandList())
        pushViewController(index, true);
}

// Table.

bool TStageListViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Of the optional data source calls, only the section count is answered.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool TStageListViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::DidSelectRow;
}

int TStageListViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // The recommendation has one row when present and none otherwise; the hot list has a row per
    // item; all other sections have headers only.
    if (section == Recommend)
        return recommendTStageData ? 1 : 0;
    if (section == Hot)
        return int(stageListDataSource->listArray().size());
    return 0;
}

std::shared_ptr<ui::TableViewCell> TStageListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath path)
{
    // A reused card is taken when one is queued, otherwise a new one is built.
    auto cell = std::dynamic_pointer_cast<TStageBrandCell>(table.dequeueReusableCellWithIdentifier(TStageBrandCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<TStageBrandCell>();
    if (path.section == Recommend) {
        cell->layoutWithTStageData(recommendTStageData);
    } else {
        const auto& list = stageListDataSource->listArray();
        // Rows past the list's end keep the card as dequeued.
        if (path.row < list.size())
            cell->layoutWithTStageData(std::dynamic_pointer_cast<QOVATStageData>(list.at(path.row)));
    }
    return cell;
}

double TStageListViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    return TStageBrandCell::kHeight;
}

std::shared_ptr<ui::View> TStageListViewController::headerView(int section)
{
    // The hot header and the brand index block appear only once the hot list has items.
    const bool hasHot = !stageListDataSource->listArray().isEmpty();
    switch (section) {
    case RecommendHeader:
        // Each header is built once, on the first request that finds its data, and then kept;
        // until then it is null.
        if (!recommendHeadView && recommendTStageData)
            recommendHeadView = buildTitleHeader(QStringLiteral("今日推荐"), 15);
        return recommendHeadView;
    case HotHeader:
        if (!hotHeadView && hasHot)
            hotHeadView = buildTitleHeader(QStringLiteral("热门T台"), 8);
        return hotHeadView;
    case BrandIndex:
        if (!allStageView && hasHot)
            allStageView = buildBrandIndexBlock();
        return allStageView;
    default: return nullptr;
    }
}

double TStageListViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    auto header = headerView(section);
    // A missing header has height 0, so its section takes no room.
    return header ? header->height() : 0;
}

std::shared_ptr<ui::View> TStageListViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    return headerView(section);
}

void TStageListViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    table.deselectRowAtIndexPath(path, true);
    // A recommended row opens only while a recommendation is loaded.
    if (path.section == Recommend && recommendTStageData) {
        openShow(*recommendTStageData);
        return;
    }
    const auto& list = stageListDataSource->listArray();
    // A hot row opens only when the row is in range and holds a runway show.
    if (path.section == Hot && path.row < list.size())
        if (auto show = std::dynamic_pointer_cast<QOVATStageData>(list.at(path.row)))
            openShow(*show);
}

std::shared_ptr<ui::View> TStageListViewController::buildTitleHeader(const QString& title, double top)
{
    const double w = device::info().screenWidth;
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 35}});
    header->setBackgroundColor(ui::Color::white());
    // The label's top offset is passed in: 15 for the recommendation header, 8 for the hot one.
    auto label = std::make_shared<ui::Label>(ui::Rect{{24, top}, {w - 48, 18}});
    label->setFont(ui::Font::systemFont(15));
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setText(title);
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::View> TStageListViewController::buildBrandIndexBlock()
{
    const double w = device::info().screenWidth;
    auto block = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 75}});
    block->setBackgroundColor(ui::Color::white());
    auto button = std::make_shared<ui::Button>(ui::Rect{{17, 14}, {w - 34, 49}});
    button->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    button->setTitle(QStringLiteral("按品牌查找"), ui::ControlStates::Normal);
    button->setTitleColor(ui::Color::black(), ui::ControlStates::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    // The arrow sits 25 points from the button's right edge and is centred vertically: (49 − 13) /
    // 2 = 18.
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{w - 34 - 25, (49 - 13) / 2.0}, {8, 13}});
    arrow->setImage(ui::Image::named(QStringLiteral("subjectPinkArrow@2x.png")));
    arrow->setUserInteractionEnabled(false);
    button->addSubview(arrow);
    std::weak_ptr<TStageListViewController> weak = std::static_pointer_cast<TStageListViewController>(shared_from_this());
    // The weak pointer keeps the button from holding the screen alive.
    button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->openBrandIndex();
    }, this);
    block->addSubview(button);
    return block;
}
