#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class AddingTagsCell;
class NaviBarView;
class QOVATagTypeData;
class TouchAbleTableView;

// Up to 5 goods tags for a photo, picked from the service's tag library
// (the cached copy while it is as new as the service's, else "tag.getList"),
// one section a tag type with an index at the side, three tags a row.
// Confirm hands the chosen names to `passSetValue` and pops; back pops and
// tells nothing.
class AddingTagsViewController : public QOVAViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    static constexpr int kMaxTags = 5;
    static constexpr double kHeaderHeight = 25;
    static constexpr int kTableTag = 200;

    using PassSetValue = std::function<void(const QSet<QString>& tagNames)>;

    AddingTagsViewController();
    ~AddingTagsViewController() override;

    // Set by the opener before the view loads.
    void setSelectedTags(const QSet<QString>& tags) { selectedTags = tags; }
    void setDelegate(PassSetValue passSetValue) { passSetValue_ = std::move(passSetValue); }

    static const QStringList& typeArray();
    static QString sectionTitle(int section);
    static int rowsForTagCount(int tags) { return (tags + 2) / 3; }
    // The section an index title leads to: its place, but never past the
    // last section the library has (none: 0).
    static int sectionForIndex(int index, int sections);

    QList<std::shared_ptr<QOVATagTypeData>> tagTypeArray;
    QSet<QString> selectedTags;
    std::weak_ptr<TouchAbleTableView> tableView;
    std::weak_ptr<NaviBarView> naviBar;

    void viewDidLoad() override;
    void requestTagsFromServer();
    void getTagTpeArraySuccess(const QList<std::shared_ptr<QOVATagTypeData>>& types);
    void tagPressed(ui::Button& tagButton);

    using QOVAViewController::implements;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;
    void naviBarRightPressed(ui::Button& sender) override;

    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    QStringList sectionIndexTitlesForTableView(ui::TableView& table) override;
    int sectionForSectionIndexTitle(ui::TableView& table, const QString& title, int index) override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 100; }
    double heightForHeaderInSection(ui::TableView&, int) override { return kHeaderHeight; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;

private:
    PassSetValue passSetValue_;
    QHash<int, std::shared_ptr<ui::View>> headers_;
};
