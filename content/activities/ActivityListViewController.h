#pragma once

#include "ui/QOVATableViewController.h"

#include "platform/views/table_view_cell.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class QOVAActivityData;
class QOVAImageView;

// An outfit activity's card: title, picture (W·135/320 high), running or
// over state, "%d人参与" and "%d张搭配". Also the head of an activity's page.
class ActivityListCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ActivityListCell");
    explicit ActivityListCell(const QString& reuseIdentifier = kReuseIdentifier);

    // The picture's height P = W·135/320; a row is P + 65.
    static double pictureHeight();
    static double rowHeight() { return pictureHeight() + 65; }

    // Nothing shows an empty card with zero counts.
    void layoutWithActivityData(const std::shared_ptr<QOVAActivityData>& activity);
    void checkIsOpen(bool isOpen);

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<QOVAImageView> mainImageView;
    std::shared_ptr<ui::Label> stateTitleLabel;
    std::shared_ptr<ui::ImageView> clockIconImageView;
    std::shared_ptr<ui::Label> personCountLabel;
    std::shared_ptr<ui::Label> daCountLabel;
};

// Every outfit activity, 20 a page, from the activity cache; refreshed on
// appearing when empty or older than 30 minutes. Only a refresh rewrites the
// cache. A row opens the activity's page.
class ActivityListViewController : public QOVATableViewController {
public:
    static constexpr int kPageSize = 20;
    static constexpr double kErrorDelay = 2.0;

    ActivityListViewController();
    ~ActivityListViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Sends the request of one page; only the reply to the ask still out is taken.
    void requestPage(const PagedList::Ask& ask) override;
    void getActivityDataSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAActivityData>>& activities);

    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
};
