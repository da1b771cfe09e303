#pragma once

// "店主广播": shopkeepers' broadcast posts by category. A drop-down under
// the title picks the category ("全部" shows all); every category has its
// own paged list and cache. A separator row marks where the posts seen on
// an earlier visit begin. A post opens its detail; follow changes made
// there reach the tags of that shop's rows.

#include "community/broadcasts/ShopperBroadcastTableViewCell.h"

#include "ui/QOVATableViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/table_view.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace ui {
class ImageView;
class Label;
class View;
}
class QOVABroadcastCategoryData;
class QOVABroadcastData;

// The drop-down's rows: the categories, "全部" first, the chosen one marked.
class QOVABroadcastCategoryAdapter : public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public std::enable_shared_from_this<QOVABroadcastCategoryAdapter> {
public:
    static std::shared_ptr<QOVABroadcastCategoryData> allCategory();

    QList<std::shared_ptr<QOVABroadcastCategoryData>> categoryArray;
    // Told of a choice.
    std::function<void(const std::shared_ptr<QOVABroadcastCategoryData>&)> didSelectBroadcastCategoryData;
    int selectIndex = 0;

    void loadBroadcastCategoryListFormLocal();
    // Asks the service; on success "全部" goes first, the list is cached and
    // `completion` runs. A failure changes nothing.
    void loadBroadcastCategoryListCompletion(std::function<void()> completion);

    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int) override { return int(categoryArray.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
};

class QOVAShopperBroadcastViewController : public QOVATableViewController,
                                           public broadcasts::ShopperBroadcastTableViewCellDelegate {
public:
    static inline const QString kSeperateLineKey = QStringLiteral("kSeperateLineIdentifier");
    static constexpr int kPageSize = 20;

    QOVAShopperBroadcastViewController();
    ~QOVAShopperBroadcastViewController() override;

    bool hasNewBroadCast = false;
    bool isSeperateLineShow = false;
    double lastReadTime = 0;
    std::weak_ptr<QOVABroadcastData> broadcastData; // the row whose detail is open
    std::shared_ptr<QOVABroadcastCategoryAdapter> categoryTableviewAdapter;
    std::shared_ptr<ui::TableView> categoryTableView;
    std::shared_ptr<ui::View> dimmingView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> sanjiaoImageView;
    std::shared_ptr<ui::View> titleView;
    QHash<QString, std::shared_ptr<QOVAStyleDataSource>> dataSourceDic;
    std::shared_ptr<QOVABroadcastCategoryData> currentCategoryData;

    // The rows of the list shown (posts and the separator).
    QList<std::shared_ptr<QOVABroadcastData>> rows() const;
    std::shared_ptr<QOVABroadcastData> rowAt(int index);
    bool isDropDownOpen() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void requestPage(const PagedList::Ask& ask) override;
    void tapTitleViewAction();
    void didSelectBroadcastCategoryData(const std::shared_ptr<QOVABroadcastCategoryData>& category);
    // A follow change reported by the detail opened from broadcastData.
    void followChanged(bool followed);
    // The post's comment count after a comment of the signed-in user the
    // service took: every stored list and every list screen alive shows it.
    static inline const QString kCommentCountNotification = QStringLiteral("BROADCAST_COMMENT_COUNT");
    static void commentCounted(qint64 broadcastId, int commentCount);
    // Gives the rows of `source` the count of such a notification; whether
    // any row took it. Every screen listing posts answers it through this.
    static bool takeCommentCount(const base::Notification& note, QOVAStyleDataSource& source);
    void avatarViewTouch(QOVARoundAvatarView& avatar) override;
    // The drop-down's height for `count` categories: count × 44, or the
    // room below the bar + 2 when they do not fit.
    double dropDownHeight(int count) const;

    // Table
    bool implements(ui::TableViewDataSource::Op op) const override { return QOVATableViewController::implements(op); }
    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    using QOVATableViewController::implements;

private:
    std::shared_ptr<QOVAShopperBroadcastViewController> self();
    void centerTitleView();
    void changeDataSource();
    void sizeDropDown();
    void pageArrived(const PagedList::Ask& ask, qint64 categoryId, const QList<std::shared_ptr<QOVABroadcastData>>& received);
    void placeSeparator(QOVAStyleDataSource& source);
    double barBottom() const;

    base::ScopedObserver commentCountObserver_;
};
