// The outfit activity list and its card.

#include "content/activities/ActivityListViewController.h"

#include "content/themes/ThemeMetrics.h"

#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/dispatch.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"

namespace {

// Pink for a running activity's state and dot, grey for an ended one and for the count text.
const ui::Color kCardPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kCardGrey = ui::Color::lightGray();

// The grey, 12-point, left-aligned label used for both count lines under the picture.
std::shared_ptr<ui::Label> countLabel(const ui::Rect& frame)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(12));
    label->setTextColor(kCardGrey);
    label->setTextAlignment(ui::TextAlignment::Left);
    return label;
}

// Places an icon by its centre: the origin is the centre minus half the size, so a 10×11 icon
// centred at (15, 160) starts at (10, 154.5).
std::shared_ptr<ui::ImageView> centredIcon(const QString& name, ui::Size size, ui::Point centre)
{
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{{centre.x - size.width / 2, centre.y - size.height / 2}, size});
    icon->setImage(ui::Image::named(name));
    return icon;
}

} // namespace

// Card.

double ActivityListCell::pictureHeight()
{
    // Scales 135 points for every 320 points of screen width: on a 375-point screen this gives
    // 375·135/320 ≈ 158.2.
    return themes::screenWidth() * 135 / 320;
}

ActivityListCell::ActivityListCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    const double w = themes::screenWidth(), p = pictureHeight();
    // The white panel is inset 10 points on each side and is P + 55 tall, 10 less than rowHeight,
    // which leaves a gap between rows.
    auto panel = std::make_shared<ui::View>(ui::Rect{{10, 10}, {w - 20, p + 55}});
    panel->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(panel);
    auto dot = std::make_shared<ui::View>(ui::Rect{{10, 11}, {8, 8}});
    dot->setBackgroundColor(kCardPink);
    dot->layer().setCornerRadius(4);
    panel->addSubview(dot);
    // A width of W − 140 leaves room on the right for the state label and the clock.
    titleLabel = std::make_shared<ui::Label>(ui::Rect{{dot->right() + 10, 7.5}, {w - 140, 15}});
    titleLabel->setFont(ui::Font::systemFont(15));
    titleLabel->setTextColor(ui::Color::black());
    panel->addSubview(titleLabel);
    mainImageView = std::make_shared<QOVAImageView>(ui::Rect{{10, 30}, {panel->width() - 20, p}});
    mainImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    mainImageView->setClipsToBounds(true);
    panel->addSubview(mainImageView);
    // Placed at x 0 for now; checkIsOpen moves it so it ends at the picture's right edge once its
    // width is set.
    stateTitleLabel = std::make_shared<ui::Label>(ui::Rect{{0, 9.5}, {60, 13}});
    stateTitleLabel->setFont(ui::Font::systemFont(13));
    panel->addSubview(stateTitleLabel);
    clockIconImageView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {9.5, 10}});
    panel->addSubview(clockIconImageView);
    const double below = mainImageView->bottom();
    // The icons and counts form one line under the picture: the person icon is centred 12.5 points
    // below it, and the cloth icon is centred 11.5 points past the end of the first count label.
    auto person = centredIcon(QStringLiteral("person_icon@2x.png"), {10, 11}, {mainImageView->left() + 5, below + 12.5});
    panel->addSubview(person);
    personCountLabel = countLabel({{person->right() + 3, below + 6.5}, {100, 12}});
    panel->addSubview(personCountLabel);
    auto cloth = centredIcon(QStringLiteral("cloth_icon@2x.png"), {15, 11},
                             {personCountLabel->right() + 11.5, person->center().y});
    panel->addSubview(cloth);
    daCountLabel = countLabel({{cloth->right() + 3, below + 6.5}, {100, 12}});
    panel->addSubview(daCountLabel);
    // The card starts in the ended look, so the state label and clock are positioned before any
    // data arrives.
    checkIsOpen(false);
}

void ActivityListCell::checkIsOpen(bool isOpen)
{
    stateTitleLabel->setText(isOpen ? QStringLiteral("正在进行") : QStringLiteral("已结束"));
    stateTitleLabel->setTextColor(isOpen ? kCardPink : kCardGrey);
    // The width follows the text, 60 for the longer running text and 40 for the ended one, so the
    // right alignment below keeps each flush with the picture.
    stateTitleLabel->setWidth(isOpen ? 60 : 40);
    clockIconImageView->setImage(
        ui::Image::named(isOpen ? QStringLiteral("pinkClock@2x.png") : QStringLiteral("grayClock@2x.png")));
    // Order matters: the label is first right-aligned to the picture, then the clock is placed 3
    // points to its left and centred on it vertically.
    stateTitleLabel->setLeft(mainImageView->right() - stateTitleLabel->width());
    clockIconImageView->setLeft(stateTitleLabel->left() - 3 - clockIconImageView->width());
    clockIconImageView->setTop(stateTitleLabel->center().y - clockIconImageView->height() / 2);
}

void ActivityListCell::layoutWithActivityData(const std::shared_ptr<QOVAActivityData>& activity)
{
    titleLabel->setText(activity ? activity->name : QString());
    // A null activity still fills the card, with counts of 0 and an empty title and picture.
    personCountLabel->setText(QStringLiteral("%1人参与").arg(activity ? activity->joinUserCount : 0));
    daCountLabel->setText(QStringLiteral("%1张搭配").arg(activity ? activity->suitCount : 0));
    mainImageView->setWebImageWithURL(activity ? CommonUtils::bigThumbnailUrlString(activity->image) : QString());
    // A null activity counts as ended.
    checkIsOpen(activity && activity->isOpen);
}

// List.

ActivityListViewController::ActivityListViewController()
{
    // Starts from the saved list when one exists, so the screen has rows before the first reply;
    // otherwise it starts from an empty source.
    auto cached = QOVALocalDataManager::loadActivityListDataFromLocal();
    setDataSource(cached ? cached : std::make_shared<QOVAStyleDataSource>());
    trackedViewName = QStringLiteral("搭配活动列表页面");
}

ActivityListViewController::~ActivityListViewController() = default;

void ActivityListViewController::viewDidLoad()
{
    QOVATableViewController::viewDidLoad();
    if (auto bar = naviBarView.lock()) {
        bar->setTitle(QStringLiteral("搭配活动"));
        if (bar->rightButton)
            bar->rightButton->setHidden(true);
    }
    if (auto table = tableView.lock()) {
        table->setBackgroundColor(ui::Color::clear());
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        // Every row has the same fixed height, which heightForRowAtIndexPath also returns.
        table->setRowHeight(ActivityListCell::rowHeight());
        mainScrollView = table;
    }
}

void ActivityListViewController::viewDidAppear(bool animated)
{
    QOVATableViewController::viewDidAppear(animated);
    auto ds = dataSource();
    // Loads when there are no rows or when the source says it needs a refresh; otherwise the
    // cached rows stay.
    if (ds->listArray().isEmpty() || ds->needRefresh())
        refreshView();
}

void ActivityListViewController::requestPage(const PagedList::Ask& ask)
{
    startLoading();
    std::weak_ptr<ActivityListViewController> weak =
        std::static_pointer_cast<ActivityListViewController>(shared_from_this());
    QOVADotNetAPIManager::getBeautySuitActivityListWithPage(
        ask.page, kPageSize,
        [weak, ask](const QList<std::shared_ptr<QOVAActivityData>>& activities, const std::optional<net::Error>& error) {
            auto self = weak.lock();
            if (!self || !self->paging().isCurrent(ask))
                return;
            if (error) {
                // On failure, both the paging failure and the tip wait kErrorDelay seconds; the
                // tip is shown even if the screen is gone by then.
                base::after(kErrorDelay, [weak, ask, message = error->message] {
                    if (auto self = weak.lock())
                        self->paging().failed(ask);
                    CommonUtils::popTipWithMessage(message);
                });
                return;
            }
            self->getActivityDataSuccess(ask, activities);
        });
}

void ActivityListViewController::getActivityDataSuccess(const PagedList::Ask& ask,
                                                        const QList<std::shared_ptr<QOVAActivityData>>& activities)
{
    // Writes into the source carried by the ask.
    auto ds = ask.holder;
    // Page 1 clears the list, so a refresh drops the old rows before the new ones are added.
    if (ask.page == 1)
        ds->mutableListArray().clear();
    waitingView()->stopAnimating();
    // An empty page, and only that, ends the list.
    paging().loaded(ask, activities);
    // Only a refresh writes the cache (and stamps the refresh time).
    if (ask.refresh)
        QOVALocalDataManager::saveActivityDataToLocal(*ds);
}

bool ActivityListViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    // Only row height and selection are answered from the delegate; the data source overload
    // answers false for every optional operation.
    return op == Op::HeightForRow || op == Op::DidSelectRow;
}

int ActivityListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataSource()->listArray().size());
}

std::shared_ptr<ui::TableViewCell> ActivityListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<ActivityListCell>(
        table.dequeueReusableCellWithIdentifier(ActivityListCell::kReuseIdentifier));
    // A dequeued cell of another type casts to null, and a new card is made in its place.
    if (!cell)
        cell = std::make_shared<ActivityListCell>();
    const auto& items = dataSource()->listArray();
    // value() gives a null pointer for a row out of range, and an item that is not an activity
    // also casts to null; either case lays out an empty card.
    cell->layoutWithActivityData(std::dynamic_pointer_cast<QOVAActivityData>(items.value(path.row)));
    return cell;
}

double ActivityListViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    return ActivityListCell::rowHeight();
}

void ActivityListViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    const auto& items = dataSource()->listArray();
    auto activity = std::dynamic_pointer_cast<QOVAActivityData>(items.value(path.row));
    if (!activity)
        return;
    // The detail page comes from the directory slot, so this list never creates that controller
    // itself; nothing is pushed if the slot returns no screen.
    if (auto page = screens::directory().content.activityDetail(activity->activityId))
        pushViewController(page, true);
}
