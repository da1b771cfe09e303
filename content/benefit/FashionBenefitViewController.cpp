// The benefit theme screen: loading pages into the theme record, the
// sections of headers and goods groups, and what taps open.

#include "content/benefit/FashionBenefitViewController.h"

#include "content/benefit/BenefitGoodsCell.h"
#include "content/themes/ThemeMetrics.h"
#include "content/themes/ThemeScreen.h"

#include "app/QOVAShareUtils.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/QOVAWebViewController.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

FashionBenefitViewController::FashionBenefitViewController()
{
    trackedViewName = QStringLiteral("新搭惠详情页面");
    // The piece lives in the screen: `this` outlives each call. The record
    // shows its readers whether a page loads and the last page taken.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (mediaData) {
            mediaData->isLoading = change == PagedList::Change::Asked;
            if (change == PagedList::Change::Loaded)
                mediaData->currentPage = ask.page;
        }
        if (change != PagedList::Change::Asked)
            stopLoading();
    });
}

FashionBenefitViewController::~FashionBenefitViewController() = default;

// Loading.

void FashionBenefitViewController::requestPage(const PagedList::Ask& ask)
{
    std::weak_ptr<FashionBenefitViewController> weak =
        std::static_pointer_cast<FashionBenefitViewController>(shared_from_this());
    const auto asked = mediaData;
    QOVADotNetAPIManager::getBenefitMedia(
        mediaId_, ask.page, ask.pageSize,
        [weak, ask, asked](const std::shared_ptr<QOVAMediaBenefitData>& media, const QVariantMap& goodsPage,
                           const std::optional<net::Error>& error) {
            auto self = weak.lock();
            if (!self || !self->paging_.isCurrent(ask))
                return;
            if (ask.refresh)
                self->takeTheme(ask, error ? nullptr : media);
            else
                self->takeGoodsPage(ask, asked, goodsPage, error.has_value());
        });
}

// The first page is the theme itself: without it the list stays empty and
// untitled.
void FashionBenefitViewController::takeTheme(const PagedList::Ask& ask, const std::shared_ptr<QOVAMediaBenefitData>& media)
{
    mediaData = media;
    if (naviBarView)
        naviBarView->setTitle(mediaData ? mediaData->subject : QString());
    dropHeaders();
    if (mediaData)
        paging_.took(ask, mediaData->noMoreData);
    else
        paging_.failed(ask);
}

// A later page joins the groups of the record it was asked for; one failed
// changes no paging state, so the next scroll asks the same page again.
void FashionBenefitViewController::takeGoodsPage(const PagedList::Ask& ask, const std::shared_ptr<QOVAMediaBenefitData>& asked,
                                                 const QVariantMap& goodsPage, bool failed)
{
    if (!asked || mediaData != asked) {
        // The record was replaced meanwhile: the page is not its own.
        paging_.filterChanged();
        return;
    }
    if (failed) {
        paging_.failed(ask);
        return;
    }
    asked->appendGroupDataWithDict(goodsPage);
    paging_.took(ask, asked->noMoreData);
}

void FashionBenefitViewController::loadNextPage()
{
    if (!mediaData)
        return;
    // The record keeps the paging state (one handed over whole brings its
    // own): the piece asks from it.
    auto holder = paging_.holder();
    holder->page = mediaData->currentPage;
    holder->noMoreData = mediaData->noMoreData;
    paging_.loadMore();
}

void FashionBenefitViewController::stopLoading()
{
    waitingView()->stopAnimating();
    if (auto table = tableView.lock()) {
        table->setHidden(false);
        table->reloadData();
    }
}

void FashionBenefitViewController::dropHeaders()
{
    briefImageHeader.reset();
    briefContentHeader.reset();
    recommendUserHeader.reset();
    couponsHeader.reset();
}

// Screen.

void FashionBenefitViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    auto self = std::static_pointer_cast<FashionBenefitViewController>(shared_from_this());
    const auto frame = themes::buildScreenFrame(self, mediaData ? mediaData->subject : QStringLiteral("主题详情"));
    auto table = frame.table;
    table->setBackgroundColor(ui::Color::rgb255(246, 243, 238));
    themes::endWithEmptyFooter(*table);
    tableView = table;
    naviBarView = frame.bar;

    // A view built again after a memory warning shows the held theme at once.
    if (mediaData)
        return;
    table->setHidden(true);
    waitingView()->startAnimating();
    paging_.refresh();
}

bool FashionBenefitViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void FashionBenefitViewController::naviBarRightPressed(ui::Button&)
{
    share();
}

void FashionBenefitViewController::share()
{
    if (!mediaData)
        return;
    const auto& m = *mediaData;
    QOVAShareUtils::showShareMediaWithMediaId(m.mediaId, m.shareLink, m.subject, m.brief, m.briefImage);
}

// Taps.

void FashionBenefitViewController::didSelectCouponWithCouponData(const std::shared_ptr<QOVACouponsData>& coupon)
{
    if (!coupon)
        return;
    // The coupon is claimed on its page: without one a browser would stay
    // blank, so the tap says so instead.
    if (!QOVAWebViewController::isWebAddress(QOVAWebViewController::requestUrlFromString(coupon->couponURL))) {
        CommonUtils::popTipWithMessage(QStringLiteral("这张优惠券暂时不能领取"));
        return;
    }
    auto& directory = screens::directory();
    if (auto page = directory.uiKit.webPage(coupon->couponURL, false, false))
        directory.appShell.presentModalNavi(page);
}

void FashionBenefitViewController::selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    if (!goods || themes::openAsShopPage(*goods))
        return;
    if (auto detail = screens::directory().goods.goodsDetail(goods->goodsId))
        pushViewController(detail, true);
}

// Table.

bool FashionBenefitViewController::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool FashionBenefitViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

bool FashionBenefitViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

int FashionBenefitViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return kHeaderSections + 2 * (mediaData ? int(mediaData->groupArray.size()) : 0);
}

int FashionBenefitViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (!mediaData || section < kHeaderSections + 1 || (section - kHeaderSections) % 2 == 0)
        return 0;
    const int group = (section - kHeaderSections - 1) / 2;
    if (group >= mediaData->groupArray.size())
        return 0;
    return int(mediaData->groupArray.at(group)->goodsArray.size());
}

std::shared_ptr<ui::TableViewCell> FashionBenefitViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<BenefitGoodsCell>(
        table.dequeueReusableCellWithIdentifier(BenefitGoodsCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<BenefitGoodsCell>();
        cell->delegate = std::static_pointer_cast<QOVASelectGoodsDelegate>(
            std::static_pointer_cast<FashionBenefitViewController>(shared_from_this()));
    }
    const int group = (path.section - kHeaderSections - 1) / 2;
    cell->layoutCellWithGoodsData(mediaData->groupArray.at(group)->goodsArray.at(path.row));
    return cell;
}

double FashionBenefitViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    const int group = (path.section - kHeaderSections - 1) / 2;
    return BenefitGoodsCell::heightForCellWithGoodsData(*mediaData->groupArray.at(group)->goodsArray.at(path.row));
}

double FashionBenefitViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    auto view = headerView(section);
    return view ? view->height() : 0;
}

std::shared_ptr<ui::View> FashionBenefitViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    return headerView(section);
}

void FashionBenefitViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (!mediaData)
        return;
    if (scrollView.contentOffset().y + scrollView.height() > scrollView.contentSize().height - kLoadMoreDistance)
        loadNextPage();
}

// Headers.

std::shared_ptr<ui::View> FashionBenefitViewController::headerView(int section)
{
    if (!mediaData)
        return nullptr;
    switch (section) {
    case PictureHeader:
        if (!briefImageHeader)
            briefImageHeader = buildPictureHeader();
        return briefImageHeader;
    case TextHeader:
        if (!briefContentHeader)
            briefContentHeader = buildTextHeader();
        return briefContentHeader;
    case PublisherHeader:
        if (!recommendUserHeader)
            recommendUserHeader = buildPublisherHeader();
        return recommendUserHeader;
    case CouponHeader:
        if (!couponsHeader)
            couponsHeader = buildCouponHeader();
        return couponsHeader;
    default: break;
    }
    if ((section - kHeaderSections) % 2 != 0)
        return nullptr;
    const int group = (section - kHeaderSections) / 2;
    if (group < 0 || group >= mediaData->groupArray.size())
        return nullptr;
    const QString& name = mediaData->groupArray.at(group)->groupName;
    return name.isEmpty() ? nullptr : buildGroupTitle(name);
}

std::shared_ptr<ui::View> FashionBenefitViewController::buildPictureHeader()
{
    if (mediaData->briefImage.isEmpty())
        return nullptr;
    const double w = themes::screenWidth();
    const double h = w * mediaData->briefPicHeight() / mediaData->briefPicWidth();
    if (!(h > 0))
        return nullptr;
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, h}});
    header->setClipsToBounds(true);
    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, h}});
    picture->setBackgroundColor(ui::Color::white());
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->layer().setShadowOffset({0, 2});
    picture->layer().setShadowRadius(1);
    picture->layer().setShadowOpacity(0.2);
    picture->layer().setShadowColor(ui::Color::rgb255(20, 19, 19).withAlpha(0.34));
    header->addSubview(picture);
    std::weak_ptr<QOVAImageView> weakPicture = picture;
    picture->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(mediaData->briefImage),
                                [weakPicture, w, h](const QOVAImageView::Result& result) {
                                    auto picture = weakPicture.lock();
                                    const ui::Size size = result.image.size();
                                    if (!picture || result.error || size.width <= 0)
                                        return;
                                    // A taller picture keeps its proportions and shows its lower part.
                                    const double extra = size.height / size.width * w - h;
                                    if (extra > 0)
                                        picture->setFrame({{0, -extra}, {w, h + extra}});
                                });
    return header;
}

std::shared_ptr<ui::View> FashionBenefitViewController::buildTextHeader()
{
    if (mediaData->brief.isEmpty())
        return nullptr;
    const double w = themes::screenWidth();
    const double textH = themes::textHeight(mediaData->content, 12, w - 20);
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, textH + 20}});
    auto label = std::make_shared<ui::Label>(ui::Rect{{10, 8}, {w - 20, textH}});
    label->setNumberOfLines(0);
    label->setFont(ui::Font::systemFont(12));
    label->setTextColor(ui::Color::rgb255(96, 96, 96));
    label->setText(mediaData->content);
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::View> FashionBenefitViewController::buildPublisherHeader()
{
    const auto& user = mediaData->publishUser;
    if (!user || themes::isReservedUser(user->userId))
        return nullptr;
    const double w = themes::screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 60}});
    auto card = std::make_shared<ui::View>(ui::Rect{{10, 5}, {w - 20, 50}});
    card->setBackgroundColor(ui::Color::white());
    card->layer().setBorderWidth(themes::hairline());
    card->layer().setBorderColor(ui::Color::rgb255(204, 204, 204));
    header->addSubview(card);
    auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{8, 5}, {40, 40}});
    avatar->uid = user->userId;
    avatar->userType = user->userType;
    avatar->setThumnailImageWithUrl(user->userHeadPicUrl);
    avatar->delegate = std::static_pointer_cast<QOVAViewController>(shared_from_this());
    card->addSubview(avatar);
    auto name = std::make_shared<ui::Label>(ui::Rect{{avatar->right() + 6, 18}, {w - 160, 15}});
    name->setFont(ui::Font::systemFont(12));
    name->setTextColor(ui::Color::rgb255(86, 86, 86));
    name->setText(user->userNickname);
    card->addSubview(name);
    auto follow = std::make_shared<QOVAFollowButton>();
    follow->layoutWithFansData(user, false, ui::Point{w - 105, 13});
    card->addSubview(follow);
    return header;
}

std::shared_ptr<ui::View> FashionBenefitViewController::buildCouponHeader()
{
    auto& strip = screens::directory().promotions.couponListView;
    if (mediaData->couponsArray.isEmpty() || !strip.isFilled())
        return nullptr;
    std::weak_ptr<FashionBenefitViewController> weak =
        std::static_pointer_cast<FashionBenefitViewController>(shared_from_this());
    auto made = strip(nullptr, mediaData->couponsArray, [weak](const std::shared_ptr<QOVACouponsData>& coupon) {
        if (auto self = weak.lock())
            self->didSelectCouponWithCouponData(coupon);
    });
    if (!made)
        return nullptr;
    const double w = themes::screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, made->height()}});
    made->setFrame({{0, 0}, {w, made->height()}});
    header->addSubview(made);
    return header;
}

std::shared_ptr<ui::View> FashionBenefitViewController::buildGroupTitle(const QString& groupName)
{
    const double w = themes::screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 40}});
    header->setBackgroundColor(ui::Color::rgb255(246, 243, 238));
    auto label = std::make_shared<ui::Label>(ui::Rect{{10, 5}, {150, 18}});
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::rgb255(102, 102, 102));
    label->setText(groupName);
    header->addSubview(label);
    auto dots = std::make_shared<ui::ImageView>(ui::Rect{{10, 33}, {w - 20, 1}});
    dots->setImage(ui::Image::named(QStringLiteral("antsLine.png")));
    header->addSubview(dots);
    return header;
}
