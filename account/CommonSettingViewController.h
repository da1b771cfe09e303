#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/alert_view.h"
#include "platform/views/table_view.h"

#include <memory>

class TouchAbleTableView;

// The settings menu of the "my" tab: profile and password (a registered
// account only), notification settings, cache clearing, social accounts,
// business cooperation, help, about, the store rating, and log-out. Which
// rows show is asked of the account each time the table asks.
class CommonSettingViewController : public QOVAViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::AlertViewDelegate {
public:
    static inline const QString kCleared = QStringLiteral("清理成功");
    static inline const QString kLogoutQuestion = QStringLiteral("确定登出吗？");

    CommonSettingViewController();
    ~CommonSettingViewController() override;

    std::shared_ptr<TouchAbleTableView> commonSettingTableView;
    std::shared_ptr<ui::AlertView> logoutAlert;
    std::shared_ptr<NaviBarView> naviBar;
    // The cache clearing under way (its tip comes when it has finished).
    bool isClearing = false;

    void viewDidLoad() override;

    // The row texts of a section for the account as it is now.
    static QStringList rowsInSection(int section);
    void loginOutButton();
    void clearCache();
    void setAntiDisturbStatus();

    bool implements(ui::TableViewDataSource::Op op) const override
    {
        return op == ui::TableViewDataSource::Op::NumberOfSections;
    }
    int numberOfSectionsInTableView(ui::TableView&) override { return 7; }
    int numberOfRowsInSection(ui::TableView&, int section) override { return int(rowsInSection(section).size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 45; }
    double heightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;

    bool implements(ui::AlertViewDelegate::Op op) const override
    {
        return op == ui::AlertViewDelegate::Op::ClickedButtonAtIndex;
    }
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override;

    bool implements(QOVANaviBarDelegate::Op op) const override { return op == QOVANaviBarDelegate::Op::LeftPressed; }
    void naviBarLeftPressed(ui::Button& sender) override;
    using QOVAViewController::implements;
};
