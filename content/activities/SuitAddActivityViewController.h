#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <QList>

#include <functional>
#include <memory>

class NaviBarView;
class QOVAActivityData;
class TouchAbleTableView;

// The publish form's activity picker ("添加活动"): the open activities, the
// one chosen so far in pink; a tap hands the activity to the caller and
// closes. Without a caller it stays. A failed load leaves the list hidden
// with the waiting view turning; the close button still works.
class SuitAddActivityViewController : public QOVAViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 43;
    static inline const QString kReuseIdentifier = QStringLiteral("ActivitySelectCell");

    SuitAddActivityViewController();
    ~SuitAddActivityViewController() override;

    qint64 selectedActivityId = 0;
    std::function<void(const std::shared_ptr<QOVAActivityData>& activity)> didSelectActivityData;
    QList<std::shared_ptr<QOVAActivityData>> activityArray;
    std::weak_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<NaviBarView> naviBarView;

    void getAllActivities();

    void viewDidLoad() override;

    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
};
