// The broadcast list: categories and their drop-down, one paged list and
// cache per category, the separator row, opening a post and following the
// follow changes made in its detail.

#include "community/broadcasts/QOVAShopperBroadcastViewController.h"

#include "community/CommunityMetrics.h"
#include "community/broadcasts/BroadcastContentCells.h"
#include "community/broadcasts/BroadcastDetailViewController.h"

#include "ui/PagedListFooter.h"
#include "ui/NaviBarView.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAChatData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/views/animation.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"

#include <cmath>

namespace {

constexpr int kNameTag = 10;
constexpr int kDottedTag = 11;
constexpr int kCheckTag = 12;
constexpr int kDimmingTag = 50;
const QString kSeparatorCell = QStringLiteral("seperateLineCell");
const QString kCategoryCell = QStringLiteral("BroadcastCategoryCell");

QString keyFor(qint64 categoryId)
{
    return QString::number(categoryId);
}

} // namespace

// Adapter ---------------------------------------------------------------------------

std::shared_ptr<QOVABroadcastCategoryData> QOVABroadcastCategoryAdapter::allCategory()
{
    return std::make_shared<QOVABroadcastCategoryData>(QVariantMap{{"name", QStringLiteral("全部")}, {"categoryId", "0"}});
}

void QOVABroadcastCategoryAdapter::loadBroadcastCategoryListFormLocal()
{
    categoryArray = QOVALocalDataManager::loadBroadcastCategoryListFromLocal().data;
}

void QOVABroadcastCategoryAdapter::loadBroadcastCategoryListCompletion(std::function<void()> completion)
{
    std::weak_ptr<QOVABroadcastCategoryAdapter> weak = shared_from_this();
    QOVADotNetAPIManager::getBroadcastCategoryListWithBlock(
        [weak, completion](const QList<std::shared_ptr<QOVABroadcastCategoryData>>& list, const std::optional<net::Error>& error) {
            if (error)
                return;
            auto categories = list;
            categories.prepend(allCategory());
            // Kept for the next visit even when the screen has closed.
            QOVALocalDataManager::saveBroadcastCategoryListToLocal(categories);
            auto self = weak.lock();
            if (!self)
                return;
            self->categoryArray = categories;
            if (completion)
                completion();
        });
}

std::shared_ptr<ui::TableViewCell> QOVABroadcastCategoryAdapter::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                       ui::IndexPath indexPath)
{
    const double w = community::screenWidth();
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCategoryCell);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCategoryCell);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto name = std::make_shared<ui::Label>(ui::Rect{{15, 10}, {250, 24}});
        name->setTag(kNameTag);
        name->setFont(ui::Font::systemFont(13));
        cell->contentView()->addSubview(name);
        auto dotted = std::make_shared<ui::ImageView>(ui::Rect{{0, 43}, {w, 1}});
        dotted->setTag(kDottedTag);
        dotted->setImage(ui::Image::named(QStringLiteral("dotted line")));
        cell->contentView()->addSubview(dotted);
    }
    const int row = indexPath.row;
    const auto& category = categoryArray.at(row);
    auto name = std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kNameTag));
    name->setText(category ? category->name : QString());
    name->setTextColor(row == selectIndex ? ui::Color::rgb255(0xFF, 0x79, 0xA8) : ui::Color::black());
    cell->contentView()->viewWithTag(kDottedTag)->setHidden(row == categoryArray.size() - 1);
    if (auto check = cell->contentView()->viewWithTag(kCheckTag))
        check->removeFromSuperview();
    if (row == selectIndex) {
        auto check = std::make_shared<ui::ImageView>(ui::Rect{{w - 29, 15}, {14, 14}});
        check->setTag(kCheckTag);
        check->setImage(ui::Image::named(QStringLiteral("selected")));
        cell->contentView()->addSubview(check);
    }
    return cell;
}

bool QOVABroadcastCategoryAdapter::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::DidSelectRow;
}

void QOVABroadcastCategoryAdapter::didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= categoryArray.size())
        return;
    selectIndex = indexPath.row;
    tableView.reloadData();
    if (didSelectBroadcastCategoryData)
        didSelectBroadcastCategoryData(categoryArray.at(indexPath.row));
}

// Screen ------------------------------------------------------------------------------

QOVAShopperBroadcastViewController::QOVAShopperBroadcastViewController()
{
    trackedViewName = QStringLiteral("店主广播");
    hidesBottomBarWhenPushed = true;
    lastReadTime = double(base::UserDefaults::standard().objectForKey(kSeperateLineKey).toLongLong());
    categoryTableviewAdapter = std::make_shared<QOVABroadcastCategoryAdapter>();
    categoryTableviewAdapter->loadBroadcastCategoryListFormLocal();
    currentCategoryData = QOVABroadcastCategoryAdapter::allCategory();
    changeDataSource();
    // Rows of every category held, whichever shows.
    commentCountObserver_ = base::ScopedObserver(kCommentCountNotification, [this](const base::Notification& note) {
        bool taken = false;
        for (const auto& source : std::as_const(dataSourceDic))
            taken = takeCommentCount(note, *source) || taken;
        if (auto table = tableView.lock(); table && taken)
            table->reloadData();
    });
}

bool QOVAShopperBroadcastViewController::takeCommentCount(const base::Notification& note, QOVAStyleDataSource& source)
{
    const qint64 id = note.userInfo.value(QStringLiteral("broadcastId")).toLongLong();
    const int count = note.userInfo.value(QStringLiteral("commentCount")).toInt();
    bool taken = false;
    for (const auto& item : source.listArray()) {
        auto row = std::dynamic_pointer_cast<QOVABroadcastData>(item);
        if (row && row->backUpType == QOVABroadcastData::Post && row->broadcastID == id) {
            row->commentCount = count;
            taken = true;
        }
    }
    return taken;
}

void QOVAShopperBroadcastViewController::commentCounted(qint64 broadcastId, int commentCount)
{
    QOVALocalDataManager::saveBroadcastCommentCount(broadcastId, commentCount);
    base::NotificationCenter::defaultCenter().post(
        kCommentCountNotification, QVariant(),
        {{QStringLiteral("broadcastId"), qlonglong(broadcastId)}, {QStringLiteral("commentCount"), commentCount}});
}

QOVAShopperBroadcastViewController::~QOVAShopperBroadcastViewController() = default;

std::shared_ptr<QOVAShopperBroadcastViewController> QOVAShopperBroadcastViewController::self()
{
    return std::static_pointer_cast<QOVAShopperBroadcastViewController>(shared_from_this());
}

QList<std::shared_ptr<QOVABroadcastData>> QOVAShopperBroadcastViewController::rows() const
{
    QList<std::shared_ptr<QOVABroadcastData>> out;
    for (const auto& item : const_cast<QOVAShopperBroadcastViewController*>(this)->dataSource()->listArray())
        if (auto row = std::dynamic_pointer_cast<QOVABroadcastData>(item))
            out << row;
    return out;
}

std::shared_ptr<QOVABroadcastData> QOVAShopperBroadcastViewController::rowAt(int index)
{
    const auto& list = dataSource()->listArray();
    return index >= 0 && index < list.size() ? std::dynamic_pointer_cast<QOVABroadcastData>(list.at(index)) : nullptr;
}

void QOVAShopperBroadcastViewController::viewDidLoad()
{
    QOVATableViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<QOVAShopperBroadcastViewController> weak = me;
    categoryTableviewAdapter->didSelectBroadcastCategoryData = [weak](const std::shared_ptr<QOVABroadcastCategoryData>& c) {
        if (auto screen = weak.lock())
            screen->didSelectBroadcastCategoryData(c);
    };
    if (auto table = tableView.lock()) {
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        table->setBackgroundColor(ui::Color::clear());
        auto footer = std::make_shared<ui::View>(ui::Rect{{0, 0}, {community::screenWidth(), 10}});
        footer->setBackgroundColor(ui::Color::clear());
        table->setTableFooterView(footer);
    }
    // The title with its triangle, a tap opening and closing the drop-down.
    const double w = community::screenWidth();
    titleView = std::make_shared<ui::View>(ui::Rect{{(w - 200) / 2, 22}, {200, 44}});
    titleView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->tapTitleViewAction();
    }));
    titleLabel = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {100, 44}});
    titleLabel->setText(QStringLiteral("店主广播"));
    titleLabel->setFont(ui::Font::boldSystemFont(17));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleView->addSubview(titleLabel);
    sanjiaoImageView = std::make_shared<ui::ImageView>(ui::Rect{{0, 18}, {12, 8}});
    sanjiaoImageView->setImage(ui::Image::named(QStringLiteral("sanjiao")));
    sanjiaoImageView->setTransform(ui::Transform::rotation(M_PI));
    titleView->addSubview(sanjiaoImageView);
    centerTitleView();
    if (auto bar = naviBarView.lock()) {
        bar->setTitle(QString());
        bar->addSubview(titleView);
    }
}

void QOVAShopperBroadcastViewController::centerTitleView()
{
    const double width = broadcasts::textWidth(titleLabel->text(), 17) + 2; // bold is a little wider
    titleLabel->setWidth(width);
    titleLabel->setLeft((200 - width - 13) / 2);
    sanjiaoImageView->setLeft(titleLabel->right() + 5);
}

void QOVAShopperBroadcastViewController::viewDidAppear(bool animated)
{
    QOVATableViewController::viewDidAppear(animated);
    std::weak_ptr<QOVAShopperBroadcastViewController> weak = self();
    categoryTableviewAdapter->loadBroadcastCategoryListCompletion([weak] {
        auto screen = weak.lock();
        if (!screen || !screen->categoryTableView)
            return;
        screen->sizeDropDown();
        screen->categoryTableView->reloadData();
    });
    auto source = dataSource();
    if (source->listArray().isEmpty() || source->needRefresh() || hasNewBroadCast) {
        hasNewBroadCast = false;
        refreshView();
    }
}

// Categories -------------------------------------------------------------------------

void QOVAShopperBroadcastViewController::changeDataSource()
{
    const QString key = keyFor(currentCategoryData ? currentCategoryData->categoryId : 0);
    if (!dataSourceDic.contains(key)) {
        auto source = std::make_shared<QOVAStyleDataSource>(currentCategoryData ? currentCategoryData->name : QString());
        const auto cached = QOVALocalDataManager::loadBroadcastListFromLocalCategoryId(key.toLongLong());
        if (!cached.data.isEmpty()) {
            for (const auto& row : cached.data)
                source->mutableListArray().append(row);
            source->lastRefreshTime = cached.refreshTime;
        }
        dataSourceDic.insert(key, source);
    }
    setDataSource(dataSourceDic.value(key));
}

double QOVAShopperBroadcastViewController::barBottom() const
{
    auto bar = naviBarView.lock();
    return bar ? bar->bottom() : 64;
}

double QOVAShopperBroadcastViewController::dropDownHeight(int count) const
{
    const double room = community::screenHeight() - barBottom();
    return count * 44 > room ? room + 2 : count * 44;
}

void QOVAShopperBroadcastViewController::sizeDropDown()
{
    if (!categoryTableView)
        return;
    const int count = int(categoryTableviewAdapter->categoryArray.size());
    const double height = dropDownHeight(count);
    const bool open = isDropDownOpen();
    const bool fits = count * 44 <= community::screenHeight() - barBottom();
    categoryTableView->setHeight(height);
    categoryTableView->setScrollEnabled(!fits);
    categoryTableView->layer().setCornerRadius(fits ? 12 : 0);
    categoryTableView->layer().setMaskedCorners(ui::Layer::BottomLeft | ui::Layer::BottomRight);
    categoryTableView->setClipsToBounds(true);
    if (open)
        categoryTableView->setTop(barBottom() - 2);
    else
        categoryTableView->setBottom(barBottom() - 4);
}

bool QOVAShopperBroadcastViewController::isDropDownOpen() const
{
    return categoryTableView && categoryTableView->bottom() != barBottom() - 4;
}

void QOVAShopperBroadcastViewController::tapTitleViewAction()
{
    const double w = community::screenWidth();
    if (!categoryTableView) {
        categoryTableView = std::make_shared<ui::TableView>(ui::Rect{{0, barBottom()}, {w, 0}}, ui::TableViewStyle::Plain);
        categoryTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        categoryTableView->setDataSource(categoryTableviewAdapter);
        categoryTableView->setDelegate(categoryTableviewAdapter);
        categoryTableView->setBottom(barBottom() - 4);
        sizeDropDown();
        auto bar = naviBarView.lock();
        view()->insertSubviewBelow(categoryTableView, bar.get());
        dimmingView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, community::screenHeight()}});
        dimmingView->setBackgroundColor(ui::Color::black());
        dimmingView->setAlpha(0.5);
        dimmingView->setTag(kDimmingTag);
        dimmingView->setHidden(true);
        std::weak_ptr<QOVAShopperBroadcastViewController> weak = self();
        dimmingView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->tapTitleViewAction();
        }));
        view()->insertSubviewBelow(dimmingView, categoryTableView.get());
        categoryTableView->reloadData();
    }
    auto table = categoryTableView;
    auto dim = dimmingView;
    auto triangle = sanjiaoImageView;
    const double bottom = barBottom();
    const ui::Transform turned = ui::Transform::concat(triangle->transform(), ui::Transform::rotation(M_PI));
    if (!isDropDownOpen()) {
        dim->setHidden(false);
        ui::animate(0.3, [&] {
            table->setTop(bottom - 2);
            dim->setAlpha(0.5);
            triangle->setTransform(turned);
        });
    } else {
        std::weak_ptr<ui::View> weakDim = dim;
        ui::animate(0.3, [&] {
            table->setBottom(bottom - 4);
            dim->setAlpha(0);
            triangle->setTransform(turned);
        }, [weakDim](bool) {
            if (auto d = weakDim.lock())
                d->setHidden(true);
        });
    }
}

void QOVAShopperBroadcastViewController::didSelectBroadcastCategoryData(const std::shared_ptr<QOVABroadcastCategoryData>& category)
{
    tapTitleViewAction();
    if (!category || category == currentCategoryData)
        return;
    currentCategoryData = category;
    titleLabel->setText(category->name == QStringLiteral("全部") ? QStringLiteral("店主广播") : category->name);
    centerTitleView();
    changeDataSource();
    if (auto table = tableView.lock())
        table->reloadData();
    if (dataSource()->listArray().isEmpty() || dataSource()->needRefresh())
        refreshView();
}

// Pages -------------------------------------------------------------------------------

void QOVAShopperBroadcastViewController::requestPage(const PagedList::Ask& ask)
{
    // The reply belongs to the category asked for, whichever shows by then.
    const qint64 categoryId = currentCategoryData ? currentCategoryData->categoryId : 0;
    std::weak_ptr<QOVAShopperBroadcastViewController> weak = self();
    QOVADotNetAPIManager::getBroadcastListWithCategoryId(
        categoryId, ask.page, kPageSize, 0,
        [weak, ask, categoryId](const QList<std::shared_ptr<QOVABroadcastData>>& received,
                                const std::optional<net::Error>& error) {
            auto screen = weak.lock();
            if (!screen || !paging::takesAnswer(screen->paging(), ask, error))
                return;
            screen->pageArrived(ask, categoryId, received);
        });
}

void QOVAShopperBroadcastViewController::pageArrived(const PagedList::Ask& ask, qint64 categoryId,
                                                     const QList<std::shared_ptr<QOVABroadcastData>>& received)
{
    const auto& source = ask.holder;
    if (ask.page == 1) {
        source->mutableListArray().clear();
        QOVALocalDataManager::saveBroadcastListToLocal(received, categoryId);
        source->lastRefreshTime = base::now();
    }
    for (const auto& row : received)
        source->mutableListArray().append(row);
    if (!isSeperateLineShow)
        placeSeparator(*source);
    if (!received.isEmpty() && received.first()) {
        auto& defaults = base::UserDefaults::standard();
        const qint64 stored = defaults.objectForKey(kSeperateLineKey).toLongLong();
        if (stored < received.first()->updateTime) {
            defaults.setInteger(kSeperateLineKey, received.first()->updateTime);
            defaults.synchronize();
        }
    }
    // The page is listed whole; an empty one, and only that, ends the list.
    paging().took(ask, received.isEmpty());
}

void QOVAShopperBroadcastViewController::placeSeparator(QOVAStyleDataSource& source)
{
    auto& list = source.mutableListArray();
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        auto row = std::dynamic_pointer_cast<QOVABroadcastData>(list.at(i));
        if (row && row->backUpType == QOVABroadcastData::Post && double(row->updateTime) > lastReadTime) {
            auto separator = std::make_shared<QOVABroadcastData>();
            separator->backUpType = QOVABroadcastData::SeenSeparator;
            list.insert(i + 1, separator);
            isSeperateLineShow = true;
            return;
        }
    }
}

// Rows --------------------------------------------------------------------------------

int QOVAShopperBroadcastViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataSource()->listArray().size());
}

std::shared_ptr<ui::TableViewCell> QOVAShopperBroadcastViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                             ui::IndexPath indexPath)
{
    const auto row = rowAt(indexPath.row);
    if (!row || row->backUpType == QOVABroadcastData::SeenSeparator) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kSeparatorCell);
        if (!cell) {
            const double w = community::screenWidth();
            const ui::Color grey = ui::Color::rgb255(0xE0, 0xE0, 0xE0);
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kSeparatorCell);
            cell->setBackgroundColor(ui::Color::clear());
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            auto background = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w - 10, 22}});
            background->setBackgroundColor(ui::Color::clear());
            cell->setBackgroundView(background);
            for (const double x : {10.0, 210.0}) {
                auto line = std::make_shared<ui::View>(ui::Rect{{x, 21}, {100, 1}});
                line->setBackgroundColor(grey);
                cell->contentView()->addSubview(line);
            }
            auto label = std::make_shared<ui::Label>(ui::Rect{{110, 15}, {100, 12}});
            label->setText(QStringLiteral("你上次看到这里"));
            label->setTextAlignment(ui::TextAlignment::Center);
            label->setFont(ui::Font::systemFont(12));
            label->setTextColor(grey);
            label->setBackgroundColor(ui::Color::clear());
            cell->contentView()->addSubview(label);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<broadcasts::ShopperBroadcastTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(broadcasts::ShopperBroadcastTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = broadcasts::ShopperBroadcastTableViewCell::create();
        cell->thisDelegate = std::static_pointer_cast<broadcasts::ShopperBroadcastTableViewCellDelegate>(self());
    }
    cell->layoutWithData(row);
    return cell;
}

bool QOVAShopperBroadcastViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::DidSelectRow;
}

double QOVAShopperBroadcastViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    const auto row = rowAt(indexPath.row);
    if (!row || row->backUpType == QOVABroadcastData::SeenSeparator)
        return 32;
    return broadcasts::ShopperBroadcastTableViewCell::cellForHeight(row);
}

void QOVAShopperBroadcastViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    const auto list = rows();
    if (indexPath.row < 0 || indexPath.row >= list.size())
        return;
    const auto row = list.at(indexPath.row);
    broadcastData = row;
    if (!row || row->backUpType == QOVABroadcastData::SeenSeparator)
        return;
    auto detail = std::make_shared<BroadcastDetailViewController>();
    std::weak_ptr<QOVAShopperBroadcastViewController> weak = self();
    detail->followChanged = [weak](bool followed) {
        if (auto screen = weak.lock())
            screen->followChanged(followed);
    };
    detail->broadcastId = row->broadcastID;
    pushViewController(detail, true);
}

void QOVAShopperBroadcastViewController::followChanged(bool followed)
{
    // Only a row the detail was opened from, still in the list, and whose
    // tag holds nothing but the follow bit.
    const auto opened = broadcastData.lock();
    if (opened && opened->socialShowType <= 1) {
        const auto list = rows();
        bool changedEarly = false;
        for (int i = 0; i < list.size(); ++i) {
            const auto& row = list.at(i);
            if (!row || row->backUpType != QOVABroadcastData::Post || row->userID != opened->userID)
                continue;
            const QVariant value = followed ? CommonUtils::numberSetBit(row->socialShowType, 1)
                                            : CommonUtils::numberClearBit(row->socialShowType, 1);
            row->socialShowType = value.toInt();
            changedEarly = changedEarly || i < kPageSize;
        }
        if (changedEarly) {
            QList<std::shared_ptr<QOVABroadcastData>> first;
            for (const auto& row : list) {
                if (first.size() == kPageSize)
                    break;
                if (row && row->backUpType == QOVABroadcastData::Post)
                    first << row;
            }
            QOVALocalDataManager::saveBroadcastListToLocal(first, currentCategoryData ? currentCategoryData->categoryId : 0);
        }
    }
    if (auto table = tableView.lock())
        table->reloadData();
}

void QOVAShopperBroadcastViewController::avatarViewTouch(QOVARoundAvatarView& avatar)
{
    didTouchUpInsideAtRoundAvatarView(avatar);
}
