// An outfit activity's page: the header built from the activity, the tiles
// of the outfits entered, and the upload that starts publishing for it.

#include "content/activities/ActivityDetailViewController.h"

#include "content/activities/ActivityListViewController.h"
#include "content/themes/ThemeMetrics.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "outfits/feeds/TileSuitCell.h"
#include "ui/NaviBarView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleCollectionView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/base/dispatch.h"
#include "platform/device/url_opener.h"
#include "platform/views/button.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <QUrl>

namespace {

// Pink marks a running activity and grey an ended one; resetActivityData switches the button
// background and both time labels between them.
const ui::Color kDetailPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kDetailGrey = ui::Color::lightGray();
// Lets resetActivityData find the camera icon inside the upload button after the header has been
// built.
constexpr int kCameraTag = 111;

// A plain grey view; callers give it a height of 0.5 to draw hairline rules.
std::shared_ptr<ui::View> greyLine(const ui::Rect& frame)
{
    auto line = std::make_shared<ui::View>(frame);
    line->setBackgroundColor(kDetailGrey);
    return line;
}

} // namespace

ActivityDetailViewController::ActivityDetailViewController()
{
    trackedViewName = QStringLiteral("活动详情页面");
}

ActivityDetailViewController::~ActivityDetailViewController() = default;

QString ActivityDetailViewController::timeSpanText(const QOVAActivityData* activity)
{
    // With no activity both ends format interval 0, so the span still shows two dates and the
    // separator rather than going empty.
    if (!activity)
        return QStringLiteral("%1 ~ %2").arg(CommonUtils::dateYYYYHHMMStringFromDateInterval(0),
                                             CommonUtils::dateYYYYHHMMStringFromDateInterval(0));
    return QStringLiteral("%1 ~ %2").arg(CommonUtils::dateYYYYHHMMStringFromDateInterval(activity->startTime),
                                         CommonUtils::dateYYYYHHMMStringFromDateInterval(activity->endTime));
}

// Screen.

void ActivityDetailViewController::viewDidLoad()
{
    // The base class sets up the navigation bar and collection view first; both are reached
    // through weak pointers here, so either may be gone.
    QOVASuitListViewController::viewDidLoad();
    if (auto bar = naviBarView.lock()) {
        bar->setTitle(QStringLiteral("活动详情"));
        if (bar->rightButton)
            bar->rightButton->setHidden(true);
    }
    auto list = collectionView.lock();
    if (!list)
        return;
    // The collection view becomes the main scroll view and gets a header built from whatever
    // activity is held now, which may be none.
    mainScrollView = list;
    list->setHeaderView(thisHeaderView());
    // With nothing loaded yet, the list stays hidden behind the waiting spinner; requestPage shows
    // it again on the first successful reply.
    if (dataSource()->listArray().isEmpty()) {
        list->setHidden(true);
        waitingView()->startAnimating();
        refreshData();
    } else {
        list->setHidden(false);
    }
}

void ActivityDetailViewController::viewWillAppear(bool animated)
{
    QOVASuitListViewController::viewWillAppear(animated);
    // Set by updateCollectSuitWithSuitId; the tiles are reloaded once on return, and clearing the
    // flag first keeps later appearances from reloading again.
    if (datachanged) {
        datachanged = false;
        if (auto list = collectionView.lock())
            list->reloadData();
    }
}

void ActivityDetailViewController::requestPage(const PagedList::Ask& ask)
{
    // The pending request holds only a weak pointer, so it does not keep the screen alive; a reply
    // that arrives after the screen is gone is dropped.
    std::weak_ptr<ActivityDetailViewController> weak =
        std::static_pointer_cast<ActivityDetailViewController>(shared_from_this());
    QOVADotNetAPIManager::getBeautySuitActivityDetailWithPage(
        ask.page, kPageSize, activityId_,
        [weak, ask](const std::shared_ptr<QOVAActivityData>& activity, const QList<std::shared_ptr<QOVASuitData>>& suits,
                    const std::optional<net::Error>& error) {
            auto self = weak.lock();
            // A reply to an older ask, such as one replaced by a refresh, is ignored so it cannot
            // overwrite newer pages.
            if (!self || !self->paging().isCurrent(ask))
                return;
            self->waitingView()->stopAnimating();
            if (error) {
                // The failure panel is shown only when no activity has ever loaded, so a failed
                // later page leaves the header in place.
                self->failLoading(ask, error->message, kErrorDelay);
                if (!self->activityData)
                    self->showLoadFailure(error->message); // nothing to show: say why
                return;
            }
            // A success removes any earlier failure panel and reveals the list hidden in
            // viewDidLoad.
            self->hideLoadFailure();
            if (auto list = self->collectionView.lock())
                list->setHidden(false);
            self->getActivityDetailDataSuccess(ask, activity, suits);
        });
}

void ActivityDetailViewController::getActivityDetailDataSuccess(const PagedList::Ask& ask,
                                                                const std::shared_ptr<QOVAActivityData>& activity,
                                                                const QList<std::shared_ptr<QOVASuitData>>& suits)
{
    // Only the first page carries the activity; a later page keeps it.
    if (activity && ask.page == 1 && paging().isCurrent(ask))
        activityData = activity;
    // The outfits go to the shared list handling in every case, including when the activity was
    // not taken.
    loadSuitDataSuccess(ask, suits);
}

void ActivityDetailViewController::endLoad(const PagedList::Ask& ask, PagedList::Change change)
{
    // The base class finishes paging first; the header rebuild and reload are posted to the main
    // thread, so they run after this call returns and only if the screen still exists.
    QOVASuitListViewController::endLoad(ask, change);
    std::weak_ptr<ActivityDetailViewController> weak =
        std::static_pointer_cast<ActivityDetailViewController>(shared_from_this());
    base::onMain([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto list = self->collectionView.lock()) {
            // A whole new header is built instead of updating the old one, because its height
            // depends on the activity's text length.
            list->setHeaderView(self->thisHeaderView());
            list->reloadData();
        }
    });
}

// Tiles.

std::shared_ptr<ui::View> ActivityDetailViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    // A reused tile already has its delegate; only a newly created tile is sized to the column
    // width and given this screen as its delegate.
    auto cell = view.dequeueReusableViewForClass<TileSuitCell>();
    if (!cell) {
        cell = TileSuitCell::initWithColumnWidth(int(view.colWidth()));
        cell->setDelegate(std::static_pointer_cast<QOVASuitListViewController>(shared_from_this()));
    }
    auto suit = suitAt(index);
    cell->fillCellWithObject(view, suit, index);
    cell->layoutCellWithSuitData(suit);
    return cell;
}

double ActivityDetailViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    // Height is computed from the suit and the column width, so it must agree with the layout
    // cellForRowAtIndex gives the same tile.
    return TileSuitCell::heightForCellWithSuitData(suitAt(index), view.colWidth());
}

void ActivityDetailViewController::updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus)
{
    // Only marks the tiles stale; the reload waits until viewWillAppear.
    QOVASuitListViewController::updateCollectSuitWithSuitId(suitId, userId, newCollectStatus);
    datachanged = true;
}

// Header.

std::shared_ptr<ui::View> ActivityDetailViewController::thisHeaderView()
{
    const double w = themes::screenWidth();
    // Starts at zero height; layoutHeaderView sets the final height after placing everything.
    auto container = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 0}});
    container->setBackgroundColor(ui::Color::clear());
    // The pull-to-refresh view sits at the container's top and is stored as headerView, replacing
    // the one from any earlier header.
    auto refresh = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, 0}});
    container->addSubview(refresh);
    headerView = refresh;
    headerContainer = container;
    layoutHeaderView(*container);
    return container;
}

void ActivityDetailViewController::layoutHeaderView(ui::View& container)
{
    // P is the card picture's height: on a 320-point screen W = 320 and P = 135, so the panel
    // starts 300 wide and 298 tall before it is trimmed to its content.
    const double w = themes::screenWidth(), p = ActivityListCell::pictureHeight();
    auto panel = std::make_shared<ui::View>(ui::Rect{{10, 10}, {w - 20, p + 163}});
    panel->setBackgroundColor(ui::Color::white());
    container.addSubview(panel);
    bgView = panel;

    // A list card serves as the header's top. It is added to the container after the white panel,
    // so it draws over the panel's upper part, and its state label and clock are hidden because
    // the upload button shows the state.
    auto card = std::make_shared<ActivityListCell>(QString());
    card->setFrame({{0, 0}, {w, p + 65}});
    card->stateTitleLabel->setHidden(true);
    card->clockIconImageView->setHidden(true);
    card->layoutWithActivityData(activityData);
    container.addSubview(card);
    activityListCell = card;

    // The rule sits at P + 55 within the panel, just below where the card's picture and counts
    // end.
    auto line = greyLine({{0, p + 55}, {panel->width(), 0.5}});
    panel->addSubview(line);

    const double textWidth = panel->width() - 16;
    auto text = std::make_shared<QOVARichTextLabel>(ui::Rect{{8, line->bottom() + 5}, {textWidth, 0}});
    text->font = ui::Font::systemFont(12);
    text->textColorStr = QStringLiteral("#aaaaaa");
    text->setNumberOfLines(0);
    // Links in an activity's text open outside the app.
    text->linkHandler = [](const QString& url) { device::openURL(QUrl(url)); };
    text->setText(activityData ? activityData->activityDescription : QString());
    // The height is measured for the text width and capped at 1000 points, so a very long
    // description is cut off instead of growing the header without limit.
    text->setHeight(std::min(1000.0, text->sizeThatFits({textWidth, 1000}).height));
    panel->addSubview(text);
    activityTextLabel = text;

    auto button = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {112, 30}});
    // Centred across the panel; the centre is 8 points below the text plus 15, half the button's
    // 30-point height.
    button->setCenter({panel->width() / 2, text->bottom() + 8 + 15});
    button->titleLabel()->setFont(ui::Font::systemFont(11));
    button->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    std::weak_ptr<ActivityDetailViewController> weak =
        std::static_pointer_cast<ActivityDetailViewController>(shared_from_this());
    button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->uploadSuitPressed();
    }, this);
    // The leading spaces in the running title leave room for this icon at x 20.
    auto camera = std::make_shared<ui::ImageView>(ui::Rect{{20, 6}, {18, 18}});
    camera->setImage(ui::Image::named(QStringLiteral("camera_white_icon.png")));
    camera->setTag(kCameraTag);
    // The icon lets touches pass through to the button.
    camera->setUserInteractionEnabled(false);
    button->addSubview(camera);
    panel->addSubview(button);
    activityStateButton = button;

    auto caption = std::make_shared<ui::Label>(ui::Rect{{50, button->bottom() + 8}, {65, 13}});
    caption->setFont(ui::Font::systemFont(13));
    caption->setBackgroundColor(ui::Color::clear());
    caption->setText(QStringLiteral("活动时间："));
    panel->addSubview(caption);
    activityTimeLabel = caption;
    // The span starts at the caption's right edge and shares its top; resetActivityData fills in
    // its text.
    auto span = std::make_shared<ui::Label>(ui::Rect{{caption->right(), caption->top()}, {160, 13}});
    span->setFont(ui::Font::systemFont(13));
    span->setBackgroundColor(ui::Color::clear());
    panel->addSubview(span);
    activityDetailTimeLabel = span;
    // The panel shrinks to end 10 points below the time line, replacing the starting P + 163
    // height.
    panel->setHeight(caption->bottom() + 10);

    // Two equal rules flank the 62-point label inside 10-point margins: with W = 320 each one is
    // (320 − 82) / 2 = 119 wide.
    const double lineWidth = (w - 62 - 20) / 2;
    auto left = greyLine({{10, panel->bottom() + 20}, {lineWidth, 0.5}});
    container.addSubview(left);
    auto divider = std::make_shared<ui::Label>(ui::Rect{{left->right(), panel->bottom() + 14}, {62, 12}});
    divider->setFont(ui::Font::systemFont(11));
    divider->setTextColor(kDetailGrey);
    divider->setTextAlignment(ui::TextAlignment::Center);
    divider->setBackgroundColor(ui::Color::clear());
    divider->setText(QStringLiteral("大家上传的"));
    container.addSubview(divider);
    container.addSubview(greyLine({{divider->right(), panel->bottom() + 20}, {lineWidth, 0.5}}));
    // The container's final height ends 5 points past the divider label.
    container.setHeight(divider->bottom() + 5);

    // The button, the label colours, the card and the time span are set last, once all of them
    // exist.
    resetActivityData(activityData);
}

void ActivityDetailViewController::resetActivityData(const std::shared_ptr<QOVAActivityData>& activity)
{
    // A missing activity counts as ended, so the button stays grey and disabled until data
    // arrives.
    const bool running = activity && activity->isOpen;
    if (auto button = activityStateButton.lock()) {
        if (auto camera = button->viewWithTag(kCameraTag))
            camera->setHidden(!running);
        button->setTitle(running ? QStringLiteral("      立即上传") : QStringLiteral("活动已结束"), ui::ControlStates::Normal);
        button->setEnabled(running);
        button->setBackgroundImage(CommonUtils::imageFromColor(running ? kDetailPink : kDetailGrey, button->frame().size),
                                   ui::ControlStates::Normal);
    }
    // The caption and the span share the state colour.
    for (const auto& weakLabel : {activityTimeLabel, activityDetailTimeLabel})
        if (auto label = weakLabel.lock())
            label->setTextColor(running ? kDetailPink : kDetailGrey);
    // The card is laid out again here, so a direct call with a different activity also refreshes
    // it.
    if (auto card = activityListCell.lock())
        card->layoutWithActivityData(activity);
    if (auto span = activityDetailTimeLabel.lock())
        span->setText(timeSpanText(activity.get()));
}

void ActivityDetailViewController::uploadSuitPressed()
{
    // The button is already disabled when the activity is not running; this check also covers
    // direct calls and a missing activity.
    if (!activityData || !activityData->isOpen)
        return;
    auto app = QOVAAppDelegate::shared();
    // Publishing is started by the main tab controller with -1, the activity's id and its name;
    // with no app or no tab controller nothing happens.
    if (app && app->mainTabViewController)
        app->mainTabViewController->takePhotoWithSuitFrom(-1, activityData->activityId, activityData->name);
}
