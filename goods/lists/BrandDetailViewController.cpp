/*
 * Shows one brand group-buy in a three-section table: section 0's header is built from the
 * group-buy, section 1 holds the goods paired two to a row, and section 2's header previews the
 * next group-buy with a BrandGrouponView. viewDidLoad sends the first request only while the data
 * source has never been answered. requestPage's answer replaces the whole list, marks that no more
 * data follows and settles the paging ask. A failure waits two seconds, then shows its message and
 * fails the ask. headerHeight builds a throwaway description label, so the reported header height
 * and the built header measure the text alike.
 */
#include "goods/lists/BrandDetailViewController.h"

#include "goods/detail/GoodsDetailViewController.h"
#include "goods/PlainLabel.h"

#include "api/QOVADotNetAPIManager.h"
#include "app/QOVAShareUtils.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/SignedInUser.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include <cmath>

namespace {

using goods::plainLabel;

double brandScreenWidth() { return device::info().screenWidth; }

// The discount with its first character large and the rest small.
ui::StyledText discountStyled(const QString& text, int firstSize, int restSize, const ui::Color& colour, bool centred)
{
    ui::StyledText::Options options;
    options.defaultFont = ui::Font::systemFont(restSize);
    options.defaultColor = colour;
    // The larger size goes into a span around the first character only, and both parts are
    // HTML-escaped so a '<' in the text stays literal. For "8.5折" with sizes 16 and 9, the "8" is
    // 16 points and ".5折" takes the 9-point default font.
    const QString html = QStringLiteral("<span style='font-size:%1pt'>%2</span>%3")
                             .arg(firstSize)
                             .arg(text.left(1).toHtmlEscaped(), text.mid(1).toHtmlEscaped());
    // Centring wraps the whole html in a centred div. The preview card asks for it; the header's
    // label stays left-aligned and is sized to its text instead.
    return ui::StyledText(centred ? QStringLiteral("<div align='center'>%1</div>").arg(html) : html, options);
}

bool opensUserPage(qint64 userId)
{
    // Besides 0, these two fixed ids also leave the header's logo without a tap and the header
    // without a follow button.
    return userId != 0 && userId != 1000000000 && userId != 1000000001;
}

} // namespace

// The preview card -----------------------------------------------------------

BrandGrouponView::BrandGrouponView(const ui::Rect& frame)
    : View(ui::Rect{frame.origin, {300, 158}})
{
    setBackgroundColor(ui::Color::white());
    // The border is a hairline of one physical pixel: 0.5 points on a 2× screen. The max keeps it
    // at no more than 1 point when the scale is below 1.
    layer().setBorderWidth(1 / std::max(1.0, device::info().scale));
    layer().setBorderColor(ui::Color::white(204 / 255.0, 0.4));
    brandCoverImageView = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {192, 128}});
    brandCoverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    brandCoverImageView->setClipsToBounds(true);
    addSubview(brandCoverImageView);
    brandImageView = std::make_shared<QOVAImageView>(ui::Rect{{192 + 29, 10}, {50, 50}});
    addSubview(brandImageView);
    // The name, discount and free-shipping labels are centred under the 50-wide logo. The 102-wide
    // labels start 26 left of it, so their centre falls at the logo's left + 25, the same as the
    // logo's centre; the 50-wide shipping label starts at the logo's left.
    brandNameLabel = plainLabel({{brandImageView->left() - 26, brandImageView->bottom() + 5}, {102, 12}}, {},
                                ui::Font::systemFont(10), ui::Color::white(0.2));
    brandNameLabel->setTextAlignment(ui::TextAlignment::Center);
    addSubview(brandNameLabel);
    discountLabel = plainLabel({{brandNameLabel->left(), brandNameLabel->bottom() + 7}, {102, 20}}, {},
                               ui::Font::systemFont(16), ui::Color::rgb255(238, 108, 152));
    discountLabel->setTextAlignment(ui::TextAlignment::Center);
    addSubview(discountLabel);
    shippingFreeLabel = plainLabel({{brandNameLabel->left() + 26, discountLabel->bottom() + 5}, {50, 15}},
                                   QStringLiteral("全场包邮"), ui::Font::systemFont(10), ui::Color::white());
    shippingFreeLabel->setTextAlignment(ui::TextAlignment::Center);
    shippingFreeLabel->setBackgroundColor(ui::Color::rgb255(119, 196, 163));
    addSubview(shippingFreeLabel);

    // The strip below the 128-high cover fills the last 30 of the card's 158 points. previewView
    // hides it and trims the card to 128.
    rushBuyContentView = std::make_shared<ui::View>(ui::Rect{{0, 128}, {300, 30}});
    rushBuyContentView->setBackgroundColor(ui::Color::rgb255(249, 186, 34));
    auto grey = std::make_shared<ui::View>(ui::Rect{{0, 0}, {192, 30}});
    grey->setBackgroundColor(ui::Color::white(225 / 255.0));
    auto clock = std::make_shared<ui::ImageView>(ui::Rect{{10, 9}, {12, 12}});
    clock->setImage(ui::Image::named(QStringLiteral("blackClockIcon@2x.png")));
    grey->addSubview(clock);
    // Shrinks the font so a long time-left text still fits in its 160 points.
    rushBuyInfoLabel = plainLabel({{clock->right() + 6, 11}, {160, 10}}, {}, ui::Font::systemFont(10), ui::Color::white(0.2));
    rushBuyInfoLabel->setAdjustsFontSizeToFitWidth(true);
    grey->addSubview(rushBuyInfoLabel);
    rushBuyContentView->addSubview(grey);
    auto rush = plainLabel({{192, 0}, {108, 30}}, QStringLiteral("正在抢购"), ui::Font::boldSystemFont(15), ui::Color::white());
    rush->setTextAlignment(ui::TextAlignment::Center);
    rushBuyContentView->addSubview(rush);
    addSubview(rushBuyContentView);
}

void BrandGrouponView::layoutWithData(const std::shared_ptr<QOVABrandGrouponData>& data)
{
    // A null group-buy leaves the card as built, with empty labels.
    if (!data)
        return;
    brandCoverImageView->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(data->image));
    shippingFreeLabel->setHidden(!data->isShippingFree);
    brandNameLabel->setText(data->title);
    brandImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(data->brandImage));
    // The label is hidden when the discount is empty, and no styled text is built for it.
    discountLabel->setHidden(data->discountText.isEmpty());
    if (!data->discountText.isEmpty())
        discountLabel->setStyledText(discountStyled(data->discountText, 16, 9, ui::Color::rgb255(238, 108, 152), true));
    // Two spaces separate the time left from the buyers here; the header uses one.
    rushBuyInfoLabel->setText(BrandDetailViewController::remainText(data->endTime, data->soldCount, QStringLiteral("  ")));
}

// The screen -----------------------------------------------------------------

BrandDetailViewController::BrandDetailViewController()
{
    // The goods detail opened from this screen is given the same page id.
    pageId = 5;
    trackedViewName = QStringLiteral("品牌详情页面");
}

QString BrandDetailViewController::remainText(int endTime, int soldCount, const QString& separator)
{
    const QString left = CommonUtils::dateDiffFromNowToInterval(endTime);
    // Once the end has passed there is no time left to show.
    if (left.isEmpty())
        return QStringLiteral("已结束%1%2人已购买").arg(separator).arg(soldCount);
    // The two-argument arg fills %1 and %2 in one pass, so a '%' inside the time text is never
    // substituted again. %3 then takes the buyers; with 12 buyers and a single-space separator,
    // the ended form reads "已结束 12人已购买".
    return QStringLiteral("距离结束%1%2%3人已购买").arg(left, separator).arg(soldCount);
}

void BrandDetailViewController::viewDidLoad()
{
    QOVATableViewController::viewDidLoad();
    const double W = brandScreenWidth(), H = device::info().screenHeight;
    view()->setBackgroundColor(ui::Color::white(250 / 255.0));
    auto table = tableView.lock();
    // The table starts 65 points down, below the navigation bar added further on, and fills the
    // rest of the screen.
    table->setFrame({{0, 65}, {W, H - 65}});
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // isRequested is set only by a successful answer, so after a failure the table stays hidden
    // and the flag stays clear.
    if (!dataSource()->isRequested) {
        table->setHidden(true);
        waitingView()->startAnimating();
        // The first load shows the waiting view, not the refresh header: it
        // goes out without an ask of paging(), so its answer ends no load.
        requestPage({});
    }
    // A bar left from an earlier load is removed first, so only one is on screen.
    if (auto old = naviBarView.lock())
        old->removeFromSuperview();
    auto bar = NaviBarView::create(1, 2);
    // The controller becomes the bar's delegate, which is how the share press reaches
    // naviBarRightPressed.
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(std::static_pointer_cast<BrandDetailViewController>(shared_from_this()));
    // navTitle shows until loadDataSuccessful replaces it with the group-buy's title.
    bar->setTitle(navTitle);
    view()->addSubview(bar);
    naviBarView = bar;
}

void BrandDetailViewController::requestPage(const PagedList::Ask& ask)
{
    // The controller is captured weakly, so an answer that arrives after the screen is gone does
    // nothing.
    std::weak_ptr<BrandDetailViewController> weak = std::static_pointer_cast<BrandDetailViewController>(shared_from_this());
    QOVADotNetAPIManager::getBrandDetailWithBrandID(
        brandGrouponID, [weak, ask](const std::shared_ptr<QOVABrandGrouponData>& data, const std::shared_ptr<QOVABrandGrouponData>& next,
                                    const QList<std::shared_ptr<QOVAGoodsData>>& goods, const DotNetError& error) {
            auto self = weak.lock();
            if (!self)
                return;
            // The waiting view stops on every answer, whether it failed or not.
            self->waitingView()->stopAnimating();
            // An error and a missing group-buy both count as failure. Without an error object the
            // message is empty and no tip pops up.
            if (error || !data) {
                const QString message = error ? error->message : QString();
                // Two seconds later the tip shows and the ask fails, which ends a pull's refresh.
                // The controller is looked up again because it may have closed in the meantime.
                base::after(2, [weak, ask, message] {
                    if (!message.isEmpty())
                        CommonUtils::popTipWithMessage(message);
                    if (auto later = weak.lock())
                        later->paging().failed(ask);
                });
                return;
            }
            // The table hidden for the first load is shown again only on success.
            if (auto table = self->tableView.lock())
                table->setHidden(false);
            self->dataSource()->isRequested = true;
            self->loadDataSuccessful(ask, data, next, goods);
        });
}

void BrandDetailViewController::loadDataSuccessful(const PagedList::Ask& ask, const std::shared_ptr<QOVABrandGrouponData>& data,
                                                   const std::shared_ptr<QOVABrandGrouponData>& next,
                                                   const QList<std::shared_ptr<QOVAGoodsData>>& goods)
{
    auto ds = dataSource();
    // The list is replaced, not appended to, because each answer carries all of the group-buy's
    // goods.
    ds->mutableListArray().clear();
    for (const auto& g : goods)
        ds->mutableListArray().append(g);
    ds->noMoreData = true; // one page: nothing more to load
    brandGrouponData = data;
    nextBrandGrouponData = next;
    if (auto bar = naviBarView.lock())
        bar->setTitle(data->title);
    paging().took(ask, true);
    if (auto table = tableView.lock())
        table->reloadData();
}

namespace {

// The brand's description: grey 12-point text whose web addresses are links
// (opened through the app's link router), as wide as given and as high as
// its text.
std::shared_ptr<QOVARichTextLabel> descriptionLabel(const QString& content, ui::Point origin, double width)
{
    // The label starts with zero height; the height is set after the text, so sizeThatFits
    // measures the text wrapped at the given width.
    auto label = std::make_shared<QOVARichTextLabel>(ui::Rect{origin, {width, 0}});
    label->font = ui::Font::systemFont(12);
    label->textColorStr = QStringLiteral("rgb(128, 128, 128)");
    label->setText(content);
    // The text is measured against an effectively unlimited height and rounded up to whole points.
    // An empty description takes 0.
    label->setHeight(content.isEmpty() ? 0 : std::ceil(label->sizeThatFits({width, 1e6}).height));
    return label;
}

} // namespace

double BrandDetailViewController::headerHeight() const
{
    // Without a description the header is the fixed 170. Otherwise the label is built only to be
    // measured, at the same width (screen minus 16) that grouponHeaderView gives it.
    if (!brandGrouponData || brandGrouponData->content.isEmpty())
        return 170;
    return 170 + descriptionLabel(brandGrouponData->content, {}, brandScreenWidth() - 16)->height();
}

std::shared_ptr<ui::View> BrandDetailViewController::grouponHeaderView()
{
    if (!brandGrouponData)
        return nullptr;
    const auto& d = *brandGrouponData;
    const double W = brandScreenWidth();
    // The header is built at headerHeight, so it matches what heightForHeaderInSection reported
    // for section 0.
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, headerHeight()}});
    header->setBackgroundColor(ui::Color::white());
    // The card's height starts at 0 and is set once the description's bottom is known.
    auto card = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 0}});
    card->setBackgroundColor(ui::Color::white(240 / 255.0));
    header->addSubview(card);

    auto logo = std::make_shared<QOVAImageView>(ui::Rect{{8, 8}, {50, 50}});
    logo->setWebImageWithURL(CommonUtils::thumbnailUrlString(d.brandImage));
    card->addSubview(logo);
    auto name = plainLabel({{logo->right() + 8, 26}, {160, 16}}, d.brandName, ui::Font::systemFont(14), ui::Color::black());
    card->addSubview(name);
    // Only a user id outside the excluded ones makes the logo tappable and adds a follow button
    // beside the name.
    if (opensUserPage(d.userID)) {
        const qint64 uid = d.userID;
        const int type = d.userType;
        std::weak_ptr<BrandDetailViewController> weak = std::static_pointer_cast<BrandDetailViewController>(shared_from_this());
        logo->setUserInteractionEnabled(true);
        // The tap holds the controller weakly and does nothing once the controller is gone.
        logo->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, uid, type](ui::GestureRecognizer&) {
            if (auto self = weak.lock())
                self->goUserDetailWithUid(uid, type);
        }));
        auto follow = std::make_shared<QOVAFollowButton>();
        // The follow button is told whether the brand's user is the signed-in user and is placed
        // at the name's right edge.
        follow->layoutWithTargetUserId(uid, uid == signedInUserId(), d.isFollowed, d.isFans, true, {name->right(), 16});
        card->addSubview(follow);
    }
    // The description starts 4 points below the logo at x 8 and spans the width minus 16, which
    // leaves 8 on each side.
    auto text = descriptionLabel(d.content, {logo->left(), logo->bottom() + 4}, W - 16);
    card->addSubview(text);
    // There are 10 points of padding below the description. With a 20-point text the card is
    // 8+50+4+20+10 = 92 high.
    card->setHeight(text->bottom() + 10);

    auto picture = std::make_shared<ui::ImageView>(ui::Rect{{0, card->bottom()}, {W, 43}});
    picture->setImage(ui::Image::named(QStringLiteral("brand_detail_header_img.png")));
    header->addSubview(picture);
    auto bar = std::make_shared<ui::View>(ui::Rect{{0, picture->bottom()}, {W, 40}});
    bar->setBackgroundColor(ui::Color::white(225 / 255.0));
    auto left = std::make_shared<ui::View>(ui::Rect{{0, 0}, {125, 40}});
    left->setBackgroundColor(ui::Color::rgb255(249, 185, 72));
    bar->addSubview(left);
    // freeLeft is where the free-shipping label starts: 4 after the discount, or 20 without one.
    // Both branches overwrite the initial 16.
    double freeLeft = 16;
    if (!d.discountText.isEmpty()) {
        auto discount = std::make_shared<ui::Label>(ui::Rect{{16, 10}, {0, 20}});
        discount->setBackgroundColor(ui::Color::clear());
        const ui::StyledText styled = discountStyled(d.discountText, 20, 12, ui::Color::white(), false);
        discount->setStyledText(styled);
        // The label is made as wide as its styled text, measured with a 1000-point limit, so the
        // free-shipping mark can follow right after it.
        discount->setWidth(std::ceil(styled.sizeThatFits(1000).width));
        bar->addSubview(discount);
        freeLeft = discount->right() + 4;
    } else {
        freeLeft = 20;
    }
    if (d.isShippingFree) {
        auto free = plainLabel({{freeLeft, 12}, {52, 16}}, QStringLiteral("全场包邮"), ui::Font::systemFont(11), ui::Color::black());
        free->setTextAlignment(ui::TextAlignment::Center);
        free->setBackgroundColor(ui::Color::white());
        bar->addSubview(free);
    }
    // The clock and the time-left text sit right of the 125-wide orange block, starting at 143.
    auto clock = std::make_shared<ui::ImageView>(ui::Rect{{143, 12.5}, {15, 15}});
    clock->setImage(ui::Image::named(QStringLiteral("blackClockIcon@2x.png")));
    bar->addSubview(clock);
    bar->addSubview(plainLabel({{clock->right() + 2, 15}, {W - clock->right() - 4, 11}}, remainText(d.endTime, d.soldCount, QStringLiteral(" ")),
                               ui::Font::systemFont(10), ui::Color::black()));
    header->addSubview(bar);
    // The max keeps the header from ending above the bar. With these fixed heights the bar ends at
    // 155 plus the text's height, so the header keeps its 170 plus the text's height.
    header->setHeight(std::max(header->height(), bar->bottom()));
    return header;
}

std::shared_ptr<ui::View> BrandDetailViewController::previewView()
{
    // With no next group-buy there is no preview, and section 2's header height is 0.
    if (!nextBrandGrouponData)
        return nullptr;
    const double W = brandScreenWidth();
    // The content ends at 162.5 (15.5 + 15 + 4 above a card trimmed to 128), which fits within the
    // 180 reported for section 2.
    auto v = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 300}});
    v->setBackgroundColor(ui::Color::clear());
    auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 0.5}});
    line->setBackgroundColor(ui::Color::lightGray().withAlpha(0.6));
    v->addSubview(line);
    auto title = plainLabel({{8, 15.5}, {100, 15}}, QStringLiteral("下期预告"), ui::Font::systemFont(14), ui::Color::black());
    v->addSubview(title);
    // The card keeps its own 300×158 size; only the origin of the passed frame is used.
    auto card = std::make_shared<BrandGrouponView>(ui::Rect{{10, title->bottom() + 4}, {300, 158}});
    card->layoutWithData(nextBrandGrouponData);
    // Hiding the strip and cutting 30 points leaves only the 128-high cover and the brand column.
    card->rushBuyContentView->setHidden(true);
    card->setHeight(card->height() - 30);
    v->addSubview(card);
    return v;
}

bool BrandDetailViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Of the optional data-source operations, only the section count is claimed.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool BrandDetailViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

int BrandDetailViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Goods fill section 1 only, two per row, rounding up: 5 goods give 3 rows.
    return section == 1 ? int((dataSource()->listArray().size() + 1) / 2) : 0;
}

std::shared_ptr<ui::TableViewCell> BrandDetailViewController::cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath)
{
    const QString id = QString::fromLatin1(PriceCheapCell::kReuseIdentifier);
    // Cells are reused, so hiding the heart and setting the delegate happen once at creation and
    // carry over on reuse.
    auto cell = std::dynamic_pointer_cast<PriceCheapCell>(tableView.dequeueReusableCellWithIdentifier(id));
    if (!cell) {
        cell = PriceCheapCell::create(ui::TableViewCellStyle::Default, id);
        cell->setHeartHidden(true);
        cell->setThisDelegate(std::static_pointer_cast<QOVAPriceCheapDelegate>(
            std::static_pointer_cast<BrandDetailViewController>(shared_from_this())));
    }
    const auto& items = dataSource()->listArray();
    // Row r shows goods 2r and 2r+1. QList::value gives a null pointer past the end, so an odd
    // last row has a null right side.
    cell->layoutWithLeft(std::dynamic_pointer_cast<QOVAGoodsData>(items.value(2 * indexPath.row)),
                         std::dynamic_pointer_cast<QOVAGoodsData>(items.value(2 * indexPath.row + 1)));
    return cell;
}

double BrandDetailViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    return PriceCheapCell::getHeight();
}

double BrandDetailViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Section 0 has a header only once the group-buy has arrived; section 1 never has one.
    if (section == 0)
        return brandGrouponData ? headerHeight() : 0;
    if (section == 2)
        return nextBrandGrouponData ? 180 : 0;
    return 0;
}

std::shared_ptr<ui::View> BrandDetailViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    if (section == 0)
        return grouponHeaderView();
    if (section == 2)
        return previewView();
    return nullptr;
}

void BrandDetailViewController::didSelectCheapGoods(const std::shared_ptr<QOVAGoodsData>& goods)
{
    // Presses are ignored until the group-buy arrives, because its flag picks where the press
    // leads.
    if (!goods || !brandGrouponData)
        return;
    // isShowGoodsDetail opens the in-app goods detail; otherwise the goods' buy link is opened.
    if (brandGrouponData->isShowGoodsDetail) {
        auto screen = std::make_shared<GoodsDetailViewController>();
        screen->setGoodsId(goods->goodsId);
        screen->delegate = std::static_pointer_cast<QOVACollectGoodsDelegate>(
            std::static_pointer_cast<BrandDetailViewController>(shared_from_this()));
        screen->pageId = 5;
        pushViewController(screen, true);
        return;
    }
    screens::openGoodsLink(goods->buyLink);
}

bool BrandDetailViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Adds the right-button press to whatever the base table controller already handles.
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVATableViewController::implements(op);
}

void BrandDetailViewController::naviBarRightPressed(ui::Button&)
{
    // Nothing can be shared before the group-buy arrives.
    if (!brandGrouponData)
        return;
    const auto& d = *brandGrouponData;
    // The share text wraps the title and the discount in #…# marks and carries the cover image.
    QOVAShareUtils::showShareGrouponWithShareLink(
        d.shareLink, QStringLiteral("#%1#, #%2#, 朵拉百搭正在热卖，速来抢购~").arg(d.title, d.discountText), d.image);
}
