// The runway show detail: loading the show and the brand's other shows, the
// eight sections and where their taps lead.

#include "content/runway/TStageDetailViewController.h"

#include "content/runway/TStageFullSlideViewController.h"
#include "content/themes/ThemeMetrics.h"

#include "app/QOVAShareUtils.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVAUserData.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <QDateTime>

#include <cmath>

namespace {

const ui::Color kDarkGrey = ui::Color::rgb255(85, 85, 85);
const ui::Color kTextGrey = ui::Color::rgb255(107, 107, 107);
const ui::Color kAliasGrey = ui::Color::rgb255(102, 102, 102);
const ui::Color kLightGrey = ui::Color::rgb255(250, 250, 250);
const ui::Color kCardBorder = ui::Color::rgb255(204, 204, 204);
const ui::Color kMint = ui::Color::rgb255(149, 233, 227);

// Content text is inset 15 from each side. Sixty is both the height above which text counts as
// long and the height of the collapsed content label.
constexpr double kTextInset = 15;
constexpr double kCollapsedTextHeight = 60;

// Width available to the content text, for example 320 - 30 = 290 on a 320-wide screen.
double textWidth() { return device::info().screenWidth - 2 * kTextInset; }

// Height of the text in 12pt system font, wrapped at textWidth() and capped at limit. Empty text
// gives 0, which callers take to mean there is no content.
double measuredText(const QString& text, double limit)
{
    if (text.isEmpty())
        return 0;
    return ui::measureText(text, ui::Font::systemFont(12), ui::Size{textWidth(), limit}, ui::LineBreakMode::WordWrap).height;
}

// A full-screen-wide header of the given height. Clipping keeps any child that reaches past that
// height from drawing over what follows.
std::shared_ptr<ui::View> headerOf(double height, const ui::Color& background)
{
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {device::info().screenWidth, height}});
    view->setBackgroundColor(background);
    view->setClipsToBounds(true);
    return view;
}

// The tiled background of the first three headers.
ui::Color tiledBackground()
{
    // The pattern colour repeats the image across whatever area it fills.
    return ui::Color::pattern(ui::Image::named(QStringLiteral("TStageBkg.png")));
}

// A fixed picture that does not take touches, so a tap on it reaches the button or view underneath
// (for example the arrows inside buttons).
std::shared_ptr<ui::ImageView> pictureView(const ui::Rect& frame, const QString& name)
{
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setImage(ui::Image::named(name));
    view->setUserInteractionEnabled(false);
    return view;
}

// The clear background lets the tiled or grey header show through behind the text.
std::shared_ptr<ui::Label> labelOf(const ui::Rect& frame, const ui::Font& font, const ui::Color& color)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

} // namespace

// RelatedTStageCell -----------------------------------------------------------------------

RelatedTStageCell::RelatedTStageCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    // The card sits 10 in from each side and 5 from the top, 50 tall, on the light grey row.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(kLightGrey);
    const double w = device::info().screenWidth;
    contentButton = std::make_shared<ui::Button>(ui::Rect{{10, 5}, {w - 20, 50}});
    contentButton->setBackgroundColor(ui::Color::white());
    contentButton->layer().setBorderWidth(1);
    contentButton->layer().setBorderColor(kCardBorder);
    contentView()->addSubview(contentButton);

    // The cover fills a 40×50 box at the card's left edge, cropped to keep its aspect.
    coverImageView = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {40, 50}});
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView->setClipsToBounds(true);
    coverImageView->setUserInteractionEnabled(false);
    contentButton->addSubview(coverImageView);

    // The title is centred between the cover (from x 50) and the arrow.
    titleLabel = labelOf({{50, 0}, {w - 120, 50}}, ui::Font::systemFont(13), kDarkGrey);
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setUserInteractionEnabled(false);
    contentButton->addSubview(titleLabel);

    // The arrow is 10 in from the card's right end and centred vertically: (50 - 13) / 2 = 18.5.
    arrowImageView = pictureView({{w - 40 - 10, 18.5}, {8, 13}}, QStringLiteral("pinkSmall_arrow.png"));
    contentButton->addSubview(arrowImageView);

    // Mint while pressed.
    auto card = contentButton.get();
    // These actions give a pressed highlight: mint on touch-down or drag-enter, and white again on
    // release, cancel or drag-exit. The raw pointer is captured so the button does not hold a
    // shared_ptr to itself through its own action.
    contentButton->addAction(ui::ControlEvent::TouchDown | ui::ControlEvent::TouchDragEnter, [card](ui::Control&) {
        card->setBackgroundColor(kMint);
    }, this);
    contentButton->addAction(ui::ControlEvent::TouchUpOutside | ui::ControlEvent::TouchCancel
                                 | ui::ControlEvent::TouchDragExit | ui::ControlEvent::TouchUpInside,
                             [card](ui::Control&) { card->setBackgroundColor(ui::Color::white()); }, this);
    // TouchUpInside is in both the white-reset group and this action, so a completed tap restores
    // the colour and also reports the show.
    contentButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { selectTStage(); }, this);
}

// A null show leaves the cell as it was. The id is remembered for the tap. The old cover is
// cleared first so a reused cell does not show the previous show's picture while the new one
// loads.
void RelatedTStageCell::layoutWithTStageData(const std::shared_ptr<QOVATStageData>& show)
{
    if (!show)
        return;
    shownMediaId = show->mediaId;
    coverImageView->setImage({});
    coverImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(show->smallCoverImage));
    titleLabel->setText(show->subject);
}

// Nothing happens until the owner sets the callback; the controller sets it when it creates the
// cell.
void RelatedTStageCell::selectTStage()
{
    if (selected)
        selected(shownMediaId);
}

// TStageDetailViewController --------------------------------------------------------------

TStageDetailViewController::TStageDetailViewController()
{
    trackedViewName = QStringLiteral("T台详情页面");
    // Sharing goes through this replaceable member rather than being called directly, so shareShow
    // only assembles the arguments.
    share = [](qint64 mediaId, const QString& link, const QString& name, const QString& detail, const QString& imageURL) {
        QOVAShareUtils::showShareTStageWithTStageId(mediaId, link, name, detail, imageURL);
    };
    // When a notification with this name arrives, the share is offered again. shareShow returns
    // quietly if there is no data yet.
    bindObserver_ = base::ScopedObserver(QStringLiteral("BIND_APP_SUCCESS"), [this](const base::Notification&) {
        shareShow();
    });
}

TStageDetailViewController::~TStageDetailViewController() = default;

std::shared_ptr<TStageDetailViewController> TStageDetailViewController::self()
{
    // Requires the controller to already be owned by a shared_ptr; shared_from_this throws
    // otherwise. Every weak capture and delegate hookup below depends on it.
    return std::static_pointer_cast<TStageDetailViewController>(shared_from_this());
}

// Empty text gives 0, which hides the section. Short text, or any collapsed text, gets 80 (60 of
// label plus margins). Expanded long text gets its full height + 20: measured 150 expanded → 170,
// collapsed → 80.
double TStageDetailViewController::contentHeight(const QString& text, bool expanded)
{
    const double h = measuredText(text, 100000);
    if (h <= 0)
        return 0;
    if (h <= kCollapsedTextHeight || !expanded)
        return 80;
    return h + 20;
}

bool TStageDetailViewController::showsExpandStrip(const QString& text)
{
    // The cap of 75 is enough to decide whether the text exceeds 60. Measured 45 → no strip; a
    // long text stops at 75 > 60 → strip. Empty text gives 0 → no strip.
    return measuredText(text, 75) > kCollapsedTextHeight;
}

// An outfit is matched on both suitId and userId, and the first match wins. If the tapped outfit
// is not in the list, or the list is empty, the viewer starts at 0.
unsigned TStageDetailViewController::startIndexFor(const TStageMediaData& show, const QOVASuitData& tapped)
{
    for (int i = 0; i < show.suitListArray.size(); ++i) {
        const auto& suit = show.suitListArray.at(i);
        if (suit->suitId == tapped.suitId && suit->userId == tapped.userId)
            return unsigned(i);
    }
    return 0;
}

// Loading.

void TStageDetailViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    view()->setBackgroundColor(kLightGrey);
    auto me = self();

    // The table starts 65 from the top, leaving room for the navigation bar.
    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 65}, {w, h - 65}}, ui::TableViewStyle::Plain);
    // The controller serves as the table's data source, its delegate and its touch delegate, all
    // through self().
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    table->setBackgroundColor(kLightGrey);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setShowBackToTopButton(false);
    view()->addSubview(table);
    tableView = table;
    mainScrollView = table;

    naviBarView = NaviBarView::create(1, 2);
    naviBarView->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(me);
    // The title is filled now only if data was handed in before loading. Otherwise it is set when
    // the fetch returns.
    naviBarView->setTitle(tStageData ? tStageData->subject : QString());
    view()->addSubview(naviBarView);

    // A controller given only a media id (see selectTStageWithMediaId) fetches its show here.
    if (!tStageData)
        getTStageMediaDataWithMediaID(mediaId_);
}

void TStageDetailViewController::getTStageMediaDataWithMediaID(qint64 mediaId)
{
    // The table stays hidden and the waiting view spins until the request answers.
    if (auto table = tableView.lock())
        table->setHidden(true);
    waitingView()->startAnimating();
    std::weak_ptr<TStageDetailViewController> weak = self();
    QOVADotNetAPIManager::getTStageMediaDataWithMediaId(
        mediaId, [weak, mediaId](const std::shared_ptr<TStageMediaData>& show, const std::optional<net::Error>& error) {
            auto self = weak.lock();
            // The weak capture means a pending request does not keep the controller alive. A
            // response for an id other than the current mediaId_ is dropped.
            if (!self || self->mediaId_ != mediaId)
                return;
            if (error || !show) {
                const QString message = error ? error->message : QString();
                // On failure the spinner and the hidden table stay for 2 more seconds, then the
                // message (if any) is shown and the table comes back. A missing show without an
                // error shows no tip.
                base::after(2.0, [weak, message] {
                    if (!message.isEmpty())
                        CommonUtils::popTipWithMessage(message);
                    if (auto self = weak.lock()) {
                        self->waitingView()->stopAnimating();
                        if (auto table = self->tableView.lock())
                            table->setHidden(false);
                    }
                });
                return;
            }
            self->waitingView()->stopAnimating();
            auto table = self->tableView.lock();
            if (table)
                table->setHidden(false);
            self->tStageData = show;
            // Cached headers built from the old data are discarded so they are rebuilt from the
            // new show. RelatedTip is reset by loadRelatedShows instead, once its list changes.
            for (int s : {Brand, Location, Content, ContentExtend, Comment})
                self->sections_[s].reset();
            if (self->naviBarView)
                self->naviBarView->setTitle(show->subject);
            if (table)
                table->reloadData();
            self->loadRelatedShows();
        });
}

void TStageDetailViewController::loadRelatedShows()
{
    if (!tStageData)
        return;
    std::weak_ptr<TStageDetailViewController> weak = self();
    const auto show = tStageData;
    // Asks for the first page of kRelatedPageSize shows with the same userId as this show.
    QOVADotNetAPIManager::getTStageListWithPage(
        1, kRelatedPageSize, show->userId,
        [weak, show](const QList<std::shared_ptr<QOVATStageData>>& shows, const std::optional<net::Error>& error) {
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            auto self = weak.lock();
            // The result applies only if the controller still shows the same show object it asked
            // for.
            if (!self || self->tStageData != show)
                return;
            self->relatedTStageListArray.clear();
            // The current show is left out, so 5 returned shows that include it give 4 related
            // rows.
            for (const auto& other : shows)
                if (other->mediaId != show->mediaId)
                    self->relatedTStageListArray.append(other);
            // RelatedTip's height depends on whether this list is empty, so its cached header is
            // discarded.
            self->sections_[RelatedTip].reset();
            if (auto table = self->tableView.lock())
                table->reloadData();
        });
}

void TStageDetailViewController::expandContent()
{
    expandBool = !expandBool;
    // The existing arrow is flipped 180° in place; the strip itself is not rebuilt.
    if (doubleImageView)
        doubleImageView->setTransform(expandBool ? ui::Transform::rotation(M_PI) : ui::Transform());
    // The Content header is discarded so it is rebuilt at the new height, and only that section
    // fades in again.
    sections_[Content].reset();
    if (auto table = tableView.lock())
        table->reloadSections({Content}, ui::TableViewRowAnimation::Fade);
}

// Taps.

bool TStageDetailViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Only the right button is handled here; other navigation bar operations follow the base
    // controller.
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void TStageDetailViewController::naviBarRightPressed(ui::Button&)
{
    shareShow();
}

void TStageDetailViewController::shareShow()
{
    if (!tStageData || !share)
        return;
    // The shared picture is the first outfit's; with no outfits an empty string is passed.
    const QString picture = tStageData->suitListArray.isEmpty() ? QString() : tStageData->suitListArray.first()->picUrl;
    share(tStageData->mediaId, tStageData->shareLink, tStageData->subject, tStageData->content, picture);
}

void TStageDetailViewController::touchInAvatar()
{
    // Reserved users open no page, and no page is pushed when the directory returns none.
    if (!tStageData || themes::isReservedUser(tStageData->userId))
        return;
    if (auto page = screens::directory().content.brandStar(tStageData->userId, 8))
        pushViewController(page, true);
}

bool TStageDetailViewController::implements(QOVAGridCellDelegate::Op op) const
{
    // Like reports are not needed: the rows and the viewer share the records.
    return op == QOVAGridCellDelegate::Op::TouchInSuitPic;
}

void TStageDetailViewController::touchInSuitPic(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!tStageData || !suit)
        return;
    // The viewer gets the whole outfit list, starts at the tapped outfit and reports back to this
    // controller.
    auto viewer = std::make_shared<TStageFullSlideViewController>();
    viewer->setSuitArray(tStageData->suitListArray);
    viewer->setStartIndex(startIndexFor(*tStageData, *suit));
    viewer->setDelegate(std::static_pointer_cast<QOVAGridCellDelegate>(self()));
    viewer->hidesBottomBarWhenPushed = true;
    pushViewController(viewer, true);
}

void TStageDetailViewController::showComment()
{
    if (!tStageData)
        return;
    screens::CommunityScreens::CommentListOptions options;
    options.commentType = 0;
    options.mediaId = tStageData->mediaId;
    options.titleStr = QStringLiteral("《%1》的评论").arg(tStageData->subject);
    std::weak_ptr<TStageDetailViewController> weak = self();
    // The comment list reports new comments through a weak capture, so it does not keep this
    // controller alive.
    options.userDoComment = [weak](const std::shared_ptr<QOVACommentData>&) {
        if (auto self = weak.lock())
            self->userDoComment();
    };
    if (auto list = screens::directory().community.commentListWithOptions(options))
        pushViewController(list, true);
}

void TStageDetailViewController::userDoComment()
{
    if (!tStageData)
        return;
    // The count is raised locally without a new fetch. The Comment header is dropped so its label
    // is rebuilt with the new count.
    ++tStageData->commentCount;
    sections_[Comment].reset();
    if (auto table = tableView.lock())
        table->reloadData();
}

void TStageDetailViewController::selectTStageWithMediaId(qint64 mediaId)
{
    // The new controller gets only the id; having no data, it fetches the show in its own
    // viewDidLoad.
    auto detail = std::make_shared<TStageDetailViewController>();
    detail->setMediaId(mediaId);
    pushViewController(detail, true);
}

// Table.

bool TStageDetailViewController::implements(ui::TableViewDataSource::Op op) const
{
    // The section count is the only optional data-source operation answered.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool TStageDetailViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    // Row heights and header heights and views come from this controller; other optional delegate
    // operations are not handled.
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

// Only Outfits and Related have rows. The other sections exist only through their header views.
int TStageDetailViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (section == Outfits)
        return tStageData ? int(tStageData->suitGridArray.size()) : 0;
    if (section == Related)
        return tStageData ? int(relatedTStageListArray.size()) : 0;
    return 0;
}

std::shared_ptr<ui::TableViewCell> TStageDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath path)
{
    if (path.section == Outfits) {
        // The delegate is set only on a new cell; a reused cell keeps the one it was given when
        // created.
        auto cell = std::dynamic_pointer_cast<TStageCell>(table.dequeueReusableCellWithIdentifier(TStageCell::kReuseIdentifier));
        if (!cell) {
            cell = std::make_shared<TStageCell>();
            cell->delegate = std::static_pointer_cast<QOVAGridCellDelegate>(self());
        }
        cell->setRow(tStageData->suitGridArray.at(path.row));
        return cell;
    }
    // Any section other than Outfits gets a related-show cell. This holds because only Outfits and
    // Related report rows.
    auto cell = std::dynamic_pointer_cast<RelatedTStageCell>(
        table.dequeueReusableCellWithIdentifier(RelatedTStageCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<RelatedTStageCell>();
        std::weak_ptr<TStageDetailViewController> weak = self();
        // The callback captures the controller weakly, so a cell in the table does not keep the
        // controller alive.
        cell->selected = [weak](qint64 mediaId) {
            if (auto self = weak.lock())
                self->selectTStageWithMediaId(mediaId);
        };
    }
    cell->layoutWithTStageData(relatedTStageListArray.at(path.row));
    return cell;
}

double TStageDetailViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    // Outfit rows take their height from the grid row (pair or single); related rows have a fixed
    // height.
    if (path.section == Outfits)
        return TStageCell::heightForCellWithData(tStageData->suitGridArray.at(path.row));
    return RelatedTStageCell::kHeight;
}

double TStageDetailViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    return sectionHeight(section);
}

std::shared_ptr<ui::View> TStageDetailViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    return sectionView(section);
}

double TStageDetailViewController::sectionHeight(int section)
{
    // Before data arrives every header is 0 tall, so nothing is built.
    if (!tStageData)
        return 0;
    switch (section) {
    case Brand: return 84;
    case Location: return 30;
    case Content: return contentHeight(tStageData->content, expandBool);
    // The expand strip appears only when the text runs past the collapsed height.
    case ContentExtend: return showsExpandStrip(tStageData->content) ? 30 : 0;
    case Comment: return 55;
    case RelatedTip: return relatedTStageListArray.isEmpty() ? 0 : 30;
    default: return 0;
    }
}

std::shared_ptr<ui::View> TStageDetailViewController::sectionView(int section)
{
    // A zero-height section gets no view, so nothing is built for empty content, the missing strip
    // or an empty related list.
    if (section < 0 || section >= kSectionCount || !tStageData || sectionHeight(section) <= 0)
        return nullptr;
    // A built header is cached in sections_ and reused until one of the resets above discards it.
    if (!sections_[section])
        sections_[section] = buildSection(section);
    return sections_[section];
}

std::shared_ptr<ui::View> TStageDetailViewController::buildSection(int section)
{
    switch (section) {
    case Brand: return buildBrandView();
    case Location: return buildLocationView();
    case Content: return buildContentView();
    case ContentExtend: return buildContentExtendView();
    case Comment: return buildCommentView();
    case RelatedTip: return buildRelatedTipView();
    default: return nullptr;
    }
}

std::shared_ptr<ui::View> TStageDetailViewController::buildBrandView()
{
    const double w = device::info().screenWidth;
    auto view = headerOf(84, tiledBackground());
    std::weak_ptr<TStageDetailViewController> weak = self();
    const auto& user = tStageData->recommendUser;

    auto avatar = std::make_shared<QOVAImageView>(ui::Rect{{15, 15}, {52.5, 52.5}});
    avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    avatar->setClipsToBounds(true);
    avatar->layer().setBorderWidth(0.5);
    avatar->layer().setBorderColor(kCardBorder);
    avatar->setUserInteractionEnabled(true);
    if (user)
        avatar->setWebImageWithURL(CommonUtils::thumbnailUrlString(user->userHeadPicUrl));
    // Tapping the avatar leads to touchInAvatar through a weak capture.
    avatar->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->touchInAvatar();
    }));
    view->addSubview(avatar);

    // The nickname and the space after it in black, the alias in grey.
    const QString nickname = (user ? user->userNickname : QString()) + QLatin1Char(' ');
    const QString alias = tStageData->alias.isEmpty() ? QString() : QStringLiteral("(%1)").arg(tStageData->alias);
    // Each part is as wide as its text in the face it is drawn in (at most
    // 240 together), so that neither is cut.
    const ui::Font font = ui::Font::named(QStringLiteral("Helvetica"), 15);
    // The nickname takes at most 240, and the alias gets what remains. Nickname 100 and alias 160
    // → alias cut to 140. Nickname 260 → name 240, alias 0 wide.
    const double nameWidth = std::min(240.0, ui::measureText(nickname, font, ui::Size{1000, 30}, ui::LineBreakMode::WordWrap).width);
    auto name = labelOf({{77, 13}, {nameWidth, 20}}, font, ui::Color::black());
    name->setText(nickname);
    view->addSubview(name);
    if (!alias.isEmpty()) {
        const double aliasWidth =
            std::min(240.0 - nameWidth, ui::measureText(alias, font, ui::Size{1000, 30}, ui::LineBreakMode::WordWrap).width);
        auto aliasLabel = labelOf({{77 + nameWidth, 13}, {std::max(0.0, aliasWidth), 20}}, font, kAliasGrey);
        aliasLabel->setText(alias);
        view->addSubview(aliasLabel);
    }

    auto follow = std::make_shared<QOVAFollowButton>();
    // The followed state comes from the recommending user and is false when there is none.
    follow->layoutWithTargetUserId(tStageData->userId, false, user && user->isFollowed, false, true, {76, 45});
    view->addSubview(follow);

    auto bubble = pictureView({{155, 35}, {93, 33}}, QStringLiteral("tstageNewVerTip@2x.png"));
    auto tip = labelOf({{6, 2}, {81, 29}}, ui::Font::boldSystemFont(9), ui::Color::white());
    tip->setNumberOfLines(2);
    tip->setTextAlignment(ui::TextAlignment::Center);
    tip->setText(QStringLiteral("关注品牌，第一时\n间获取最新T台秀"));
    bubble->addSubview(tip);
    view->addSubview(bubble);

    // A dotted rule near the bottom edge of the 84-tall header.
    view->addSubview(pictureView({{10, 82}, {w - 20, 1}}, QStringLiteral("antsLine.png")));
    return view;
}

std::shared_ptr<ui::View> TStageDetailViewController::buildLocationView()
{
    auto view = headerOf(30, tiledBackground());
    const ui::Font font = ui::Font::systemFont(11);
    view->addSubview(pictureView({{15, 8}, {12, 14}}, QStringLiteral("locationIcon@2x.png")));
    // The place takes at most 150 and is truncated at the tail. The clock follows 16 after the
    // place's right edge, and the date 19 after the clock's x.
    const double placeWidth = std::min(150.0, ui::measureText(tStageData->location, font, ui::Size{1000, 20}, ui::LineBreakMode::WordWrap).width);
    auto place = labelOf({{31, 7}, {placeWidth, 16}}, font, kDarkGrey);
    place->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    place->setText(tStageData->location);
    view->addSubview(place);
    const double clockX = place->right() + 16;
    view->addSubview(pictureView({{clockX, 9}, {12, 12}}, QStringLiteral("BlueTimeIcon@2x.png")));
    auto date = labelOf({{clockX + 19, 7}, {150, 16}}, font, kDarkGrey);
    // publishTime is read as seconds since the epoch and shown as a local date.
    date->setText(QDateTime::fromSecsSinceEpoch(tStageData->publishTime).toLocalTime().toString(QStringLiteral("yyyy年MM月dd日")));
    view->addSubview(date);
    return view;
}

std::shared_ptr<ui::View> TStageDetailViewController::buildContentView()
{
    const QString& text = tStageData->content;
    const double height = contentHeight(text, expandBool);
    auto view = headerOf(height, tiledBackground());
    // The whole text shows only when expanded and taller than 60. The label's height is then
    // height - 20, which is the measured height, with no line limit. Otherwise the label is 60
    // tall, at most 4 lines, cut at the tail.
    const bool whole = expandBool && measuredText(text, 100000) > kCollapsedTextHeight;
    auto label = labelOf({{kTextInset, 8}, {textWidth(), whole ? height - 20 : kCollapsedTextHeight}},
                         ui::Font::systemFont(12), kTextGrey);
    label->setNumberOfLines(whole ? 0 : 4);
    label->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setText(text);
    view->addSubview(label);
    return view;
}

std::shared_ptr<ui::View> TStageDetailViewController::buildContentExtendView()
{
    const double w = device::info().screenWidth;
    auto view = headerOf(30, kLightGrey);
    auto button = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {w, 26.5}});
    button->setBackgroundImage(ui::Image::named(QStringLiteral("moreContent_bg.png")), ui::ControlStates::Normal);
    // The arrow sits at (w - 320) / 2 + 150: x 150 on a 320 screen, 177.5 on 375. It is kept in a
    // member so expandContent can flip it without rebuilding.
    doubleImageView = pictureView({{(w - 320) / 2 + 150, 5}, {18, 11}}, QStringLiteral("doubleDown.png"));
    doubleImageView->setTransform(expandBool ? ui::Transform::rotation(M_PI) : ui::Transform());
    button->addSubview(doubleImageView);
    std::weak_ptr<TStageDetailViewController> weak = self();
    button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->expandContent();
    }, this);
    view->addSubview(button);
    return view;
}

std::shared_ptr<ui::View> TStageDetailViewController::buildCommentView()
{
    const double w = device::info().screenWidth;
    auto view = headerOf(55, kLightGrey);
    // A dotted rule at the top separates the strip from the outfits above it.
    view->addSubview(pictureView({{10, 0}, {w - 20, 1}}, QStringLiteral("antsLine.png")));
    auto strip = std::make_shared<ui::Button>(ui::Rect{{0, 6}, {w, 43}});
    strip->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
    strip->addSubview(pictureView({{15, 14}, {15, 15}}, QStringLiteral("newComment.png")));
    auto count = labelOf({{38, 12}, {w - 90, 19}}, ui::Font::boldSystemFont(13), ui::Color::rgb255(153, 153, 153));
    // The label shows commentCount, which userDoComment raises before the header is rebuilt.
    count->setText(QStringLiteral("%1条相关评论").arg(tStageData->commentCount));
    count->setUserInteractionEnabled(false);
    strip->addSubview(count);
    strip->addSubview(pictureView({{w - 20 - 8, 15}, {8, 13}}, QStringLiteral("new_pink_arrow_tableview@2x.png")));
    std::weak_ptr<TStageDetailViewController> weak = self();
    strip->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->showComment();
    }, this);
    view->addSubview(strip);
    return view;
}

std::shared_ptr<ui::View> TStageDetailViewController::buildRelatedTipView()
{
    const double w = device::info().screenWidth;
    auto view = headerOf(30, kLightGrey);
    const ui::Font font = ui::Font::systemFont(12);
    const QString title = QStringLiteral("相关时装秀");
    // Rounded up to whole points so the centred title is not cut.
    const double titleWidth = std::ceil(ui::measureText(title, font, ui::Size{1000, 20}, ui::LineBreakMode::WordWrap).width);
    auto label = labelOf({{(w - titleWidth) / 2, 8}, {titleWidth, 15}}, font, kDarkGrey);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(title);
    view->addSubview(label);
    const ui::Image rule = ui::Image::named(QStringLiteral("shadowLine@2x.png"));
    // The rules run from 9.5 to 10.5 before the title, and from 12 after it to 8 from the right
    // edge. Clamping at 0 keeps a wide title from giving negative widths.
    auto left = std::make_shared<ui::ImageView>(ui::Rect{{9.5, 14}, {std::max(0.0, label->left() - 10.5 - 9.5), 1.5}});
    left->setImage(rule);
    view->addSubview(left);
    const double rightStart = label->right() + 12;
    auto right = std::make_shared<ui::ImageView>(ui::Rect{{rightStart, 14}, {std::max(0.0, w - 8 - rightStart), 1.5}});
    right->setImage(rule);
    view->addSubview(right);
    return view;
}
