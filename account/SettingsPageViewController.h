#pragma once

#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/picker_view.h"
#include "platform/views/table_view.h"

#include <QStringList>

#include <functional>
#include <memory>

class TouchAbleTableView;
namespace ui {
class Switch;
class TableViewCell;
}

// The "系统设置" screen: which push notices the service sends to the account
// (official notices, comments, new fans, chat), quiet hours with a start and
// end hour, and a row that shares the app. The values are the service's:
// loaded when the screen opens, changed here, written back once when the
// user leaves by the back button. The switches last chosen on this device
// are kept in the settings and stand in for the service while offline.
class SettingsPageViewController : public QOVAViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::PickerViewDataSource,
                                   public ui::PickerViewDelegate {
public:
    static inline const QString kOfflineTip = QStringLiteral("哎呀，您的网络好像有问题，请检查网络设置");
    static inline const QString kShareRow = QStringLiteral("把朵拉百搭分享给好友");
    static constexpr int kDefaultStart = 82800; // 23:00
    static constexpr int kDefaultEnd = 25200;   // 07:00

    struct SwitchRow {
        int tag;
        QString text;
        QString defaultsKey;
    };
    // The five switches by tag: 800 official, 801 comments, 802 new fans,
    // 804 chat (section 3, in this order), 803 quiet hours (section 5).
    static const SwitchRow kSwitches[5];

    SettingsPageViewController();
    ~SettingsPageViewController() override;

    bool isReceiveOfficial = false;
    bool isReceiveComment = false;
    bool isReceiveNewFans = false;
    bool isReceiveChatSend = false;
    bool isAntiDisturb = false;
    int startTime = 0;
    int endTime = 0;
    // Whether the values shown are the service's (a reply came): only
    // those are written back.
    bool isLoaded = false;
    QStringList timeArray;
    int bindPlatform = 0;
    // Makes the microblog's binding page (tests give their own).
    std::function<std::shared_ptr<ui::ViewController>()> makeBindingPage;

    std::shared_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<ui::View> timeView;
    std::shared_ptr<ui::PickerView> timePickerView;
    std::shared_ptr<NaviBarView> naviBar;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getAntiDisturbStatus();
    void setAntiDisturbStatus();
    bool& valueForTag(int tag);
    void switchNotify(ui::Switch& sender);
    void setTimePicker();
    void timeSurelPressed();
    void timeCancelPressed();
    void shareApp();
    // The hour title of a time (seconds after midnight), its hour kept
    // within the day.
    QString hourTitle(int seconds) const;
    static int hourIndex(int seconds);

    // Table.
    bool implements(ui::TableViewDataSource::Op op) const override
    {
        return op == ui::TableViewDataSource::Op::NumberOfSections;
    }
    int numberOfSectionsInTableView(ui::TableView&) override { return 6; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;

    // Hour picker.
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
    int numberOfRowsInComponent(ui::PickerView&, int) override { return int(timeArray.size()); }
    bool implements(ui::PickerViewDelegate::Op op) const override;
    QString titleForRow(ui::PickerView&, int row, int component) override;

    bool implements(QOVANaviBarDelegate::Op op) const override { return op == QOVANaviBarDelegate::Op::LeftPressed; }
    void naviBarLeftPressed(ui::Button& sender) override;
    using QOVAViewController::implements;

private:
    void showTable();
    void addWeiboNotify();
    void removeWeiboNotify();
    base::ScopedObserver bindSuccess_;
    base::ScopedObserver bindExisted_;
    base::ScopedObserver bindFailed_;
    bool sharing_ = false;
    bool binding_ = false;
};
