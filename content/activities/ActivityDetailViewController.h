#pragma once

#include "outfits/feeds/QOVASuitListViewController.h"

#include <memory>

namespace ui {
class Button;
class Label;
class View;
} // namespace ui
class ActivityListCell;
class QOVAActivityData;
class QOVARichTextLabel;

// One outfit activity: its card, text (links open outside the app), the
// upload button ("      立即上传" while it runs, "活动已结束" disabled
// after), its time span and the outfits entered, as tiles that open the
// detail pager on the activity's outfits. The header is rebuilt after every
// load from the activity the first page gave.
class ActivityDetailViewController : public QOVASuitListViewController {
public:
    static constexpr int kPageSize = 20;
    static constexpr double kErrorDelay = 2.0;

    ActivityDetailViewController();
    ~ActivityDetailViewController() override;

    void setActivityId(qint64 activityId) { activityId_ = activityId; }
    qint64 activityId() const { return activityId_; }

    // "2026.03.01 ~ 2026.03.31".
    static QString timeSpanText(const QOVAActivityData* activity);

    // A new header (refresh header, card, panel, divider) for the activity held.
    std::shared_ptr<ui::View> thisHeaderView();
    void resetActivityData(const std::shared_ptr<QOVAActivityData>& activity);
    void uploadSuitPressed();
    void getActivityDetailDataSuccess(const PagedList::Ask& ask, const std::shared_ptr<QOVAActivityData>& activity,
                                      const QList<std::shared_ptr<QOVASuitData>>& suits);

    std::shared_ptr<QOVAActivityData> activityData;
    std::weak_ptr<ActivityListCell> activityListCell;
    std::weak_ptr<ui::Button> activityStateButton;
    std::weak_ptr<ui::Label> activityTimeLabel;
    std::weak_ptr<ui::Label> activityDetailTimeLabel;
    std::weak_ptr<QOVARichTextLabel> activityTextLabel;
    std::weak_ptr<ui::View> bgView;
    std::weak_ptr<ui::View> headerContainer;
    bool datachanged = false;

    // Screen.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void startLoadData() override {}
    // Only the reply to the ask still out is taken.
    void requestPage(const PagedList::Ask& ask) override;
    // The header shows the latest activity after every load.
    void endLoad(const PagedList::Ask& ask, PagedList::Change change) override;

    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;
    void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) override;

private:
    void layoutHeaderView(ui::View& container);
    qint64 activityId_ = 0;
};
