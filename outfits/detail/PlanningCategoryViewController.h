#pragma once

#include "platform/net/http.h"
#include "platform/views/picker_view.h"
#include "platform/views/table_view.h"
#include "ui/QOVAViewController.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {
class Label;
class ScrollView;
}
class RecommendCategoryData;

// The screen that asks for a recommendation for another occasion. It calls
// the completion exactly once: with the error on failure, with none on
// success.
class RefreshRecommendDelegate {
public:
    enum class Op { RefreshRecommend };
    virtual ~RefreshRecommendDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void refreshRecommendWithNewCategoryId(
        int categoryId, std::function<void(const std::optional<net::Error>& error)> block) = 0;
};

// The ring around the first occasion's picture: three quarters of a circle
// from the top clockwise to the left, open at the upper left.
class CircleView : public ui::View {
public:
    explicit CircleView(const ui::Rect& frame);
    void draw(QPainter& painter, const ui::Rect& rect) override;
};

// The occasion panel of tomorrow's outfit, 250 points wide: the occasions
// (the first as a round picture, the others as coloured rows) and, at its
// foot, the daily dress reminder's switch and time. A chosen occasion goes
// to the delegate; the panel's waiting view runs until it answers.
class PlanningCategoryViewController : public QOVAViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::PickerViewDataSource,
                                       public ui::PickerViewDelegate {
public:
    static constexpr double kPanelWidth = 250;
    static constexpr int kKnobTag = 123;
    static constexpr int kDotTag = 10;
    static constexpr int kNameTag = 11;
    static constexpr int kHeaderImageTag = 100;

    PlanningCategoryViewController();
    ~PlanningCategoryViewController() override;

    std::weak_ptr<RefreshRecommendDelegate> delegate;
    QList<std::shared_ptr<RecommendCategoryData>> categoryArray;
    std::weak_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::View> headerView;
    std::weak_ptr<ui::Label> timeLabel;
    std::weak_ptr<ui::Label> switchLabel;
    std::weak_ptr<ui::ScrollView> footerScrollerView;
    std::weak_ptr<ui::View> timePickerView;
    std::weak_ptr<ui::PickerView> timePicker;
    QStringList hoursArray;
    QStringList minutesArray;
    bool shouldUpdateDressPlanSchedule = false;

    const std::vector<ui::Color>& colors();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void getCategoryList();
    void headerImageViewTapAction();
    void timingDressRemindsAction();
    void selectTimeData();
    void timeCancelPressed();
    void timeSurePressed();
    void setDisplayTimeValueWithHour(int hour, int minute);
    static int maxRowInIndexPaths(const std::vector<ui::IndexPath>& indexPaths);
    // Whether the reminder switch shows ON.
    bool isSwitchOn() const;

    // Table.
    bool implements(ui::TableViewDataSource::Op) const override { return true; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;

    // Time wheels.
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
    int numberOfRowsInComponent(ui::PickerView&, int component) override { return component == 0 ? 24 : 60; }
    bool implements(ui::PickerViewDelegate::Op op) const override;
    QString titleForRow(ui::PickerView& picker, int row, int component) override;

private:
    void chooseCategoryAtIndex(int index);
    void showSwitch(bool on);

    double oldy_ = 0;
    std::vector<int> delayArray_;
    std::vector<ui::Color> colors_;
};
