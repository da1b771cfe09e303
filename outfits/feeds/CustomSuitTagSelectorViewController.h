#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <QStringList>

// The user's custom-outfit tags, chosen in three steps (style, occasion,
// figure) of one to four picture tiles each. The last step saves every
// choice on the service and replaces this screen by a new custom outfit list.
class CustomSuitTagSelectorViewController : public QOVAViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate {
public:
    static constexpr int kMaxPerStep = 4;
    static constexpr int kCheckMarkTag = 13;
    static constexpr double kStepDuration = 0.45;

    // The stored names that a step offers start out chosen; step 1.
    CustomSuitTagSelectorViewController();
    ~CustomSuitTagSelectorViewController() override;

    int index() const { return index_; }
    // 1 to 3 loads that step's names and pictures; other values only store.
    void setIndex(int index);

    QStringList tagTitleArray;
    QStringList tagImageArray;
    QStringList selectTagTitleArray; // every chosen name of all steps, in the order chosen
    int selectCount = 0;             // chosen in the current step
    // On a save, also leave the two screens below (the my-tags screen and
    // the custom list it was opened from).
    bool shouldPopToRoot = false;

    std::shared_ptr<ui::View> scheduleView();
    std::shared_ptr<ui::View> viewSelector();
    std::shared_ptr<ui::View> nextStepView();
    std::weak_ptr<ui::TableView> tableView;
    std::weak_ptr<ui::TableView> nextTableView;

    void viewDidLoad() override;

    void selectImageAction(ui::View& tile);
    void nextStepAction();
    void naviBarLeftPressed(ui::Button& sender) override;

    // Table: three sections without rows; their headers carry the content.
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op) const override { return true; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 0; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return nullptr; }
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;

private:
    std::shared_ptr<ui::TableView> makeTable();
    void changeStep(int delta);
    void save();
    double selectorHeight() const;

    int index_ = 0;
    std::shared_ptr<ui::View> scheduleView_;
    std::shared_ptr<ui::View> viewSelector_;
    std::shared_ptr<ui::View> nextStepView_;
    bool saving_ = false;
};
