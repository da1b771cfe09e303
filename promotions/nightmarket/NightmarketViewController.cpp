// The night-market screen and its group header card.

#include "promotions/nightmarket/NightmarketViewController.h"

#include "promotions/nightmarket/NightMarketRows.h"

#include "content/themes/ThemeMetrics.h"

#include "api/QOVADotNetAPIManager.h"
#include "app/QOVAAppLinkManager.h"
#include "app/QOVAShareUtils.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "core/CommonUtils.h"
#include "core/QOVABannerData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <algorithm>

namespace {

// Background grey for the screen, the table and the header card strip.
const ui::Color kScreenGrey = ui::Color::white(241.0 / 255);
const ui::Color kMarkPink = ui::Color::rgb255(229, 73, 128);

double screenW() { return device::info().screenWidth; }

// Measures the height of the text wrapped to the given width in the system font. Both layout and
// the height calculation use it, so the two agree.
double textHeight(const QString& text, double fontSize, double width)
{
    return ui::measureText(text, ui::Font::systemFont(fontSize), width).height;
}

// A banner counts only with a non-empty image URL. layoutWithGroupData and heightWithGroupData
// share this test.
bool hasBanner(const NightmarketGroupDataSource& g)
{
    return g.banner && !g.banner->imageUrl.isEmpty();
}

// Keeps only the elements that cast to T, in order. A pair with one element of another type yields
// fewer items, and the missing item view is hidden.
template <class T>
QList<std::shared_ptr<T>> itemsOf(const QList<base::ObjectPtr>& list)
{
    QList<std::shared_ptr<T>> out;
    for (const auto& item : list)
        if (auto t = std::dynamic_pointer_cast<T>(item))
            out << t;
    return out;
}

} // namespace

// Group header card.

NightmarketTitleView::NightmarketTitleView(const ui::Rect& frame)
    : ui::View(frame)
{
    const double w = frame.size.width;
    setBackgroundColor(kScreenGrey);
    // Pink marks 10 points wide sit flush with each screen edge, outside the card, which spans 10
    // to w - 10.
    auto left = std::make_shared<ui::View>(ui::Rect{{0, 22}, {10, 30}});
    left->setBackgroundColor(kMarkPink);
    addSubview(left);
    auto right = std::make_shared<ui::View>(ui::Rect{{w - 10, 22}, {10, 30}});
    right->setBackgroundColor(kMarkPink);
    addSubview(right);

    // The card is 44 points tall by default: 7 above the title, the 30-point title and 7 below.
    whiteContentView = std::make_shared<ui::View>(ui::Rect{{10, 10}, {w - 20, 44}});
    whiteContentView->setBackgroundColor(ui::Color::white());
    whiteContentView->layer().setCornerRadius(7);
    whiteContentView->layer().setShadowColor(ui::Color::rgb255(5, 1, 1));
    whiteContentView->layer().setShadowOpacity(0.15);
    whiteContentView->layer().setShadowRadius(2);
    whiteContentView->layer().setShadowOffset({0, 0});
    // Clipping is off so the shadow around the rounded card stays visible.
    whiteContentView->setClipsToBounds(false);
    addSubview(whiteContentView);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{{0, 7}, {w - 20, 30}});
    titleLabel->setBackgroundColor(ui::Color::rgb255(255, 121, 168));
    titleLabel->setFont(ui::Font::systemFont(15));
    titleLabel->setTextColor(ui::Color::white());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    whiteContentView->addSubview(titleLabel);
    const double t = themes::hairline();
    // Two vertical dashed hairlines sit 10 points inside each end of the title.
    for (double x : {10.0, titleLabel->width() - 10 - t}) {
        auto dashes = std::make_shared<DaShesLine>(ui::Rect{{x, 0}, {t, 30}}, 1);
        dashes->setDashesLineColor(ui::Color::white());
        dashes->setDensity(2);
        dashes->setBlank(1);
        dashes->setBackgroundColor(ui::Color::clear());
        titleLabel->addSubview(dashes);
    }

    // The banner sits 5 points below the title, 5 points in from each side of the card. It has
    // zero height until layout sets it.
    bannerImageView = std::make_shared<QOVAImageView>(ui::Rect{{5, titleLabel->bottom() + 5}, {w - 30, 0}});
    auto* self = this;
    bannerImageView->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) { self->bannerTap(); }));
    whiteContentView->addSubview(bannerImageView);

    // The content label allows any number of lines. Layout sets its top and height.
    contentLabel = std::make_shared<ui::Label>(ui::Rect{{10, bannerImageView->bottom() + 15}, {w - 40, 0}});
    contentLabel->setNumberOfLines(0);
    contentLabel->setBackgroundColor(ui::Color::clear());
    contentLabel->setTextColor(ui::Color::white(0.6));
    contentLabel->setFont(ui::Font::systemFont(11));
    whiteContentView->addSubview(contentLabel);
}

// With both a banner and content, the card runs from the title bottom (37) through 5, the banner,
// 15, the content and 15. For example, a 375-point screen with a 750-by-300 banner gives a banner
// 138 tall ending at 180, and content 28 tall from 195 to 223. That makes the card 238 tall and
// the view 258. A null group keeps the previous texts.
void NightmarketTitleView::layoutWithGroupData(const std::shared_ptr<NightmarketGroupDataSource>& group)
{
    groupDataSource = group;
    if (!group)
        return;
    titleLabel->setText(group->title);
    const bool banner = hasBanner(*group), content = !group->content.isEmpty();
    if (!banner && !content) {
        bannerImageView->setHidden(true);
        contentLabel->setHidden(true);
        whiteContentView->setHeight(44);
    } else {
        // m tracks the bottom of the last shown part. Without a banner, the content is placed 15
        // points below the title.
        double m = titleLabel->bottom();
        bannerImageView->setHidden(!banner);
        if (banner) {
            // The height keeps the image's aspect ratio at the banner's fixed width.
            bannerImageView->setHeight(bannerImageView->width() * group->banner->imageHeight / group->banner->imageWidth);
            // The banner takes taps only when it has a link.
            bannerImageView->setUserInteractionEnabled(!group->banner->link.isEmpty());
            bannerImageView->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(group->banner->imageUrl));
            m = bannerImageView->bottom();
        }
        contentLabel->setHidden(!content);
        if (content) {
            contentLabel->setText(group->content);
            contentLabel->setTop(m + 15);
            contentLabel->setHeight(textHeight(group->content, 11, contentLabel->width()));
            m = contentLabel->bottom();
        }
        whiteContentView->setHeight(m + 15);
    }
    // The shadow path is set after the card's final height is known, so the shadow matches the
    // card's size.
    whiteContentView->layer().setShadowPath(whiteContentView->bounds());
    // 10 points above the card plus 10 below.
    setHeight(whiteContentView->height() + 20);
}

// Computes the header height from the data alone, without building a view. With nothing but a
// title, the height is 64: the 44-point card plus 20. Otherwise the height is 37 + banner +
// content + 55, where 55 = 5 + 15 + 15 + 20. For the example above this gives 37 + 138 + 28 + 55 =
// 258.
double NightmarketTitleView::heightWithGroupData(const NightmarketGroupDataSource& group)
{
    const double w = screenW();
    const bool banner = hasBanner(group), content = !group.content.isEmpty();
    if (!banner && !content)
        return 64;
    double h = 37;
    if (banner)
        h += (w - 30) * group.banner->imageHeight / group.banner->imageWidth;
    if (content)
        h += textHeight(group.content, 11, w - 40);
    return h + 55;
}

void NightmarketTitleView::bannerTap()
{
    // Re-checks the link at tap time against the group now held.
    if (groupDataSource && groupDataSource->banner && !groupDataSource->banner->link.isEmpty())
        QOVAAppLinkManager::sharedManager().parseLinkUrl(groupDataSource->banner->link, false, false);
}

// Screen.

NightmarketViewController::NightmarketViewController()
{
    trackedViewName = QStringLiteral("店主广播详情页面");
    // The piece lives in the screen: `this` outlives each call.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
}

NightmarketViewController::~NightmarketViewController() = default;

void NightmarketViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = screenW(), h = device::info().screenHeight;
    view()->setBackgroundColor(kScreenGrey);
    // shared_from_this requires the controller to be owned by a shared_ptr. This pointer is then
    // cast to each delegate role the table and bar take.
    auto self = std::static_pointer_cast<NightmarketViewController>(shared_from_this());
    // The table starts below the 64-point bar and fills the rest of the screen.
    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 64}, {w, h - 64}}, ui::TableViewStyle::Plain);
    table->setBackgroundColor(kScreenGrey);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    table->setClipsToBounds(false);
    table->setShowBackToTopButton(false);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->addSubview(table);
    // The table is kept through tableView, which the reply reads with lock(), so the view
    // hierarchy owns it.
    tableView = table;
    mainScrollView = table;

    naviBarView = NaviBarView::create(1, 2);
    naviBarView->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBarView);

    // The first load starts only while no market is held.
    if (!nightmarketData)
        getNightmarketData();
}

void NightmarketViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // A first request that failed is asked again.
    if (!nightmarketData)
        getNightmarketData();
}

std::shared_ptr<NightmarketGroupDataSource> NightmarketViewController::group(int index) const
{
    // Returns null for any index outside the held groups, and when no market is held yet.
    if (!nightmarketData || index < 0 || index >= nightmarketData->groupArray.size())
        return nullptr;
    return nightmarketData->groupArray.at(index);
}

// Decides which group page to ask for next. It gives none once the market reports no more data or
// has ended. It gives a default GroupPage when nothing or no group is held. It gives the next page
// of the last group while that group has more. Otherwise it gives page 1 of the next group, until
// groupCount groups exist. For example, with 2 groups held, groupCount 3 and the last group done,
// the result is {2, 1}.
std::optional<NightmarketViewController::GroupPage> NightmarketViewController::nextPage(const NightmarketData* market)
{
    if (market && (market->noMoreData() || market->isEnd))
        return std::nullopt;
    if (!market || market->groupArray.isEmpty())
        return GroupPage{};
    const auto& last = market->groupArray.last();
    if (!last->noMoreData)
        return GroupPage{int(market->groupArray.size()) - 1, last->page + 1};
    const int next = int(market->groupArray.size());
    if (next >= market->groupCount)
        return std::nullopt;
    return GroupPage{next, 1};
}

void NightmarketViewController::getNightmarketData()
{
    // The pager starts only when a page is due. It then calls requestPage through the fetch set in
    // the constructor.
    if (nextPage(nightmarketData.get()))
        paging_.loadMore();
}

void NightmarketViewController::requestPage(const PagedList::Ask& ask)
{
    // Asked by getNightmarketData() just now: a page comes next.
    const GroupPage next = nextPage(nightmarketData.get()).value_or(GroupPage{});
    // A weak pointer, so a closed screen drops the reply.
    std::weak_ptr<NightmarketViewController> weak =
        std::static_pointer_cast<NightmarketViewController>(shared_from_this());
    QOVADotNetAPIManager::getNightmarketInfoWithId(
        nightMarketId_, next.groupIndex, next.page, ask.pageSize,
        [weak, ask, groupIndex = next.groupIndex, page = next.page](
            const std::shared_ptr<NightmarketData>& market, const std::shared_ptr<NightmarketGroupDataSource>& newGroup,
            const QList<base::ObjectPtr>& items, const std::optional<net::Error>& error) {
            auto self = weak.lock();
            // Replies for a request the pager no longer treats as current are dropped.
            if (!self || !self->paging_.isCurrent(ask))
                return;
            auto table = self->tableView.lock();
            if (error) {
                // The page is asked again by the next scroll (or drag of an
                // empty list, or appearance).
                self->paging_.failed(ask);
                if (table)
                    table->setHidden(false);
                self->waitingView()->stopAnimating();
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            // A reply with a market replaces the held one and drops the cached top banner and
            // coupons pieces, so they are rebuilt from the new data.
            if (market) {
                self->nightmarketData = market;
                self->topBannerView_.reset();
                self->couponsView_.reset();
                if (self->naviBarView)
                    self->naviBarView->setTitle(market->subject);
            }
            const auto held = self->nightmarketData;
            // A reply for a page no market was asked with (no market held yet)
            // has nothing to join.
            if (held && !held->isEnd) {
                // A group is appended only with its first page, so it is added once.
                if (newGroup && page == 1)
                    held->groupArray.append(newGroup);
                if (auto g = self->group(groupIndex)) {
                    g->addArrayData(items);
                    g->page = page;
                    // A group is marked done on an empty page or when its last page arrives.
                    if (items.isEmpty() || page == g->maxPageCount)
                        g->noMoreData = true;
                }
            }
            if (table) {
                table->reloadData();
                table->setHidden(false);
            }
            // Tells the pager whether this request finished the list, so scrolling stops asking
            // for more.
            self->paging_.took(ask, held && (held->noMoreData() || held->isEnd));
            self->waitingView()->stopAnimating();
        });
}

// Maps a flat section to (area, group, part). Sections 0 to 2 are the head pieces. Then each group
// takes two sections, its header card and its rows. The rest are the tail. For example, with 2
// groups, section 5 gives {1, 1, 0}, 6 gives {1, 1, 1} and 7 gives {2, 0, 0}.
IndexThreeDimension NightmarketViewController::reIndexWithSection(int section) const
{
    const int g = nightmarketData ? int(nightmarketData->groupArray.size()) : 0;
    if (section < 3)
        return {0, 0, section};
    if (section < 2 * g + 3)
        return {1, (section - 3) / 2, (section - 3) % 2};
    return {2, 0, section - (2 * g + 3)};
}

// Head and tail pieces.

std::shared_ptr<ui::View> NightmarketViewController::topBannerView()
{
    // Built once when a top banner image exists, then cached. The piece adds 5 points below the
    // banner.
    if (!topBannerView_ && nightmarketData && nightmarketData->topBanner && !nightmarketData->topBanner->imageUrl.isEmpty()) {
        const double w = screenW();
        auto banner = QOVAImageView::viewWithBannerData(*nightmarketData->topBanner, w);
        auto piece = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, banner->height() + 5}});
        piece->addSubview(banner);
        topBannerView_ = piece;
    }
    return topBannerView_;
}

std::shared_ptr<ui::View> NightmarketViewController::topContentView()
{
    // Built once from the market's text, then cached, with 10 points of inset above and 5 below.
    if (!topContentView_ && nightmarketData && !nightmarketData->content.isEmpty()) {
        const double w = screenW();
        auto label = std::make_shared<ui::Label>(
            ui::Rect{{10, 10}, {w - 20, textHeight(nightmarketData->content, 11, w - 20)}});
        label->setFont(ui::Font::systemFont(11));
        label->setTextColor(ui::Color::white(0.4));
        label->setBackgroundColor(ui::Color::clear());
        label->setNumberOfLines(0);
        label->setText(nightmarketData->content);
        auto piece = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, label->bottom() + 5}});
        piece->addSubview(label);
        topContentView_ = piece;
    }
    return topContentView_;
}

// An ended market shows the end picture, 200 tall, instead of coupons. Once built, the piece is
// cached.
std::shared_ptr<ui::View> NightmarketViewController::couponsView()
{
    if (couponsView_ || !nightmarketData)
        return couponsView_;
    const double w = screenW();
    if (nightmarketData->isEnd) {
        auto piece = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 200}});
        auto picture = std::make_shared<ui::ImageView>(CommonUtils::imageFromFile(QStringLiteral("nightmarketEnd@2x.jpg")));
        picture->setCenter({w / 2, 100});
        piece->addSubview(picture);
        couponsView_ = piece;
    } else if (!nightmarketData->couponsArray.isEmpty()) {
        auto list = screens::directory().promotions.couponGetListView(nullptr, w, nightmarketData->couponsArray);
        // When no list view is returned, nothing is cached and the next call tries again.
        if (list) {
            list->setFrame({{0, 5}, {w, list->height()}});
            auto piece = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, list->height() + 10}});
            piece->addSubview(list);
            couponsView_ = piece;
        }
    }
    return couponsView_;
}

// The share button appears only after every page has loaded and only while the market has not
// ended. It is then cached.
std::shared_ptr<ui::View> NightmarketViewController::shareView()
{
    if (!shareView_ && nightmarketData && !nightmarketData->shareLink.isEmpty() && nightmarketData->noMoreData() &&
        !nightmarketData->isEnd) {
        const double w = screenW();
        auto piece = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 70}});
        auto button = std::make_shared<ui::Button>(ui::Rect{{10, 20}, {w - 20, 40}});
        button->layer().setCornerRadius(8);
        button->setClipsToBounds(true);
        button->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(150, 216, 8), button->frame().size),
                                   ui::ControlStates::Normal);
        button->setImage(CommonUtils::imageFromFile(QStringLiteral("shareWhiteIcon@2x.png")), ui::ControlStates::Normal);
        button->setTitle(QStringLiteral("   分   享"), ui::ControlStates::Normal);
        button->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
        button->titleLabel()->setFont(ui::Font::systemFont(16));
        auto* self = this;
        button->addAction(ui::ControlEvent::TouchUpInside, [self](ui::Control&) { self->share(); }, this);
        piece->addSubview(button);
        shareView_ = piece;
    }
    return shareView_;
}

std::shared_ptr<ui::View> NightmarketViewController::relatedView()
{
    // The related piece appears only once every page has loaded or the market has ended.
    if (relatedView_ || !nightmarketData || !nightmarketData->relatedBanner ||
        !(nightmarketData->noMoreData() || nightmarketData->isEnd))
        return relatedView_;
    // The dots are 2.5 points across on screens with a scale of 2 or more, and 3 otherwise.
    const double w = screenW(), t = themes::hairline(), d = device::info().scale >= 2 ? 2.5 : 3;
    const auto grey = ui::Color::white(0.4);
    auto piece = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 100}});
    auto addPlain = [&](const ui::Rect& r, double radius) {
        auto v = std::make_shared<ui::View>(r);
        v->setBackgroundColor(grey);
        v->layer().setCornerRadius(radius);
        piece->addSubview(v);
        return v;
    };
    // Grey hairlines 131 points long run in from each edge, each ending at a dot, with the label
    // centred between the dots.
    addPlain({{0, 16}, {131, t}}, 0);
    addPlain({{w - 131, 16}, {131, t}}, 0);
    auto dot1 = addPlain({{131, 15}, {d, d}}, d / 2);
    auto dot2 = addPlain({{w - 131 - d, 15}, {d, d}}, d / 2);
    auto label = std::make_shared<ui::Label>(ui::Rect{{dot1->right(), 10}, {dot2->left() - dot1->right(), 12}});
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::systemFont(11));
    label->setTextColor(grey);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(QStringLiteral("相关活动"));
    piece->addSubview(label);
    auto banner = QOVAImageView::viewWithBannerData(*nightmarketData->relatedBanner, w - 20);
    banner->setLeft(10);
    banner->setTop(30);
    piece->addSubview(banner);
    // The piece height fits the banner plus 10 points.
    piece->setHeight(banner->bottom() + 10);
    relatedView_ = piece;
    return relatedView_;
}

// Head and tail sections return their cached pieces. A group's header section builds a new title
// card on each call. A group's rows section, and any tail section past the second, has no header.
std::shared_ptr<ui::View> NightmarketViewController::headerView(int section)
{
    const auto index = reIndexWithSection(section);
    if (index.area == 0) {
        switch (index.sectionIndex) {
        case 0: return topBannerView();
        case 1: return topContentView();
        default: return couponsView();
        }
    }
    if (index.area == 2)
        return index.sectionIndex == 0 ? shareView() : index.sectionIndex == 1 ? relatedView() : nullptr;
    if (index.sectionIndex != 0)
        return nullptr;
    auto header = std::make_shared<NightmarketTitleView>(ui::Rect{{0, 0}, {screenW(), 0}});
    header->layoutWithGroupData(group(index.groupIndex));
    return header;
}

// Sharing and the bar.

bool NightmarketViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Adds the bar's right button, which shares the market, to whatever the base class handles.
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void NightmarketViewController::naviBarRightPressed(ui::Button&)
{
    share();
}

void NightmarketViewController::share()
{
    if (!nightmarketData)
        return;
    QOVAShareUtils::showShareNightmarketWithShareLink(nightmarketData->shareLink, nightMarketId_,
                                                      nightmarketData->shareContent, nightmarketData->shareImage);
}

// Table.

bool NightmarketViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Among the data source's operations, only the section count is reported as implemented.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool NightmarketViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

bool NightmarketViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll || op == ui::ScrollViewDelegate::Op::WillBeginDragging;
}

int NightmarketViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // Two sections per group plus 5: three head pieces and two tail pieces.
    return 2 * (nightmarketData ? int(nightmarketData->groupArray.size()) : 0) + 5;
}

int NightmarketViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    const auto index = reIndexWithSection(section);
    if (index.area != 1 || index.sectionIndex != 1)
        return 0;
    auto g = group(index.groupIndex);
    // Two items per row, rounded up, so 5 items give 3 rows.
    return g ? int((g->listArray().size() + 1) / 2) : 0;
}

std::shared_ptr<ui::TableViewCell> NightmarketViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath path)
{
    const auto index = reIndexWithSection(path.section);
    auto g = group(index.groupIndex);
    if (!g)
        return nullptr;
    // The row's pair of items. An odd list's last row gets one item.
    const auto items = g->listArray().mid(2 * path.row, 2);
    // Groups of type 1 use outfit rows; any other type uses goods rows.
    if (g->type == 1) {
        auto cell = std::dynamic_pointer_cast<NightMarketSuitCell>(
            table.dequeueReusableCellWithIdentifier(NightMarketSuitCell::kReuseIdentifier));
        if (!cell)
            cell = std::make_shared<NightMarketSuitCell>();
        // The id is set before layout, because layout copies it into the item views.
        cell->setNightmarketId(nightMarketId_);
        cell->layoutCellWithSubSuitArray(itemsOf<QOVASuitData>(items));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<NightMarketGoodsCell>(
        table.dequeueReusableCellWithIdentifier(NightMarketGoodsCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<NightMarketGoodsCell>();
    cell->setNightmarketId(nightMarketId_);
    cell->layoutCellWithSubGoodsArray(itemsOf<QOVAGoodsData>(items), g->timeLimitDiscountData);
    return cell;
}

double NightmarketViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    auto g = group(reIndexWithSection(path.section).groupIndex);
    // Without a group, the goods row height is used; only row sections report any rows.
    return g && g->type == 1 ? NightMarketSuitCell::heightForCell() : NightMarketGoodsCell::heightForCell();
}

double NightmarketViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    const auto index = reIndexWithSection(section);
    if (index.area == 1) {
        auto g = group(index.groupIndex);
        // Group header heights are computed from data without building the card. Other areas
        // build, and cache, the piece to read its height.
        return index.sectionIndex == 0 && g ? NightmarketTitleView::heightWithGroupData(*g) : 0;
    }
    auto piece = headerView(section);
    return piece ? piece->height() : 0;
}

std::shared_ptr<ui::View> NightmarketViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    return headerView(section);
}

void NightmarketViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // Stops while no market is held, while a load is running, or once every page is in.
    if (!nightmarketData || isLoading() || nightmarketData->noMoreData())
        return;
    // Loads more when the visible bottom comes within 30 points of the content's end. For example,
    // with content 2000 tall and a 600-point table, this happens at an offset past 1370.
    if (scrollView.contentOffset().y + scrollView.height() > scrollView.contentSize().height - 30)
        getNightmarketData();
}

void NightmarketViewController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    // A drag of the empty list asks again for a market that failed to load.
    if (!nightmarketData)
        getNightmarketData();
}
