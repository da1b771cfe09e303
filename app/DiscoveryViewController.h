#pragma once

#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/table_view.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
class View;
}
class TouchAbleTableView;

// A row of the discovery menu: icon, bold title, arrow and a bottom line.
class DiscoveryCell : public ui::TableViewCell {
public:
    explicit DiscoveryCell(const QString& reuseIdentifier);
    void layoutSubviews() override;
    std::shared_ptr<ui::View> separateLineView;
};

// The root screen of the discovery tab: nine entries in three groups into
// the content, community and promotion screens, with the unread-theme count
// on "主题" (kept in step with the tab's badge) and a dot on "店主广播" while
// a new broadcast exists.
class DiscoveryViewController : public QOVAViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static constexpr int kPageId = 3;
    static inline const QString kCellIdentifier = QStringLiteral("DiscoveryCell");
    struct Entry {
        int section;
        int row;
        const char* title;
        const char* icon;
    };
    static const std::vector<Entry>& entries();

    DiscoveryViewController();
    ~DiscoveryViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void getInitSuccess();
    void showUnreadTips();
    // Opens the entry of a row, as a tap on it does.
    void openEntry(int section, int row);

    std::shared_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<ui::ImageView> notifyImageView;
    std::shared_ptr<ui::Label> notifyLabel;
    std::shared_ptr<ui::View> unReadShopKeeperTip;

    // Table.
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override { return 6; }
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    using ui::TableViewDataSource::cellForRowAtIndexPath;

private:
    void push(const std::shared_ptr<ui::ViewController>& screen, bool hidesBottomBar);
    base::ScopedObserver initObserver_;
};
