#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace ui {
class Label;
}
class NaviBarView;
class QOVAImageView;
class QOVAUserData;

// Told which user of a row was tapped.
class QOVASelectUserDelegate {
public:
    enum class Op { SelectUser };
    virtual ~QOVASelectUserDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void selectUserDataWithUserData(const std::shared_ptr<QOVAUserData>&) {}
};

// One row of up to three runway brands: avatar (82r square) and name.
class TStageBrandListCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("TStageBrandListCell");

    TStageBrandListCell();
    // One to three brands, left to right; positions without one are hidden.
    void setBrandDataArray(const QList<std::shared_ptr<QOVAUserData>>& brands);
    void tapInBrandView(int index);

    QList<std::shared_ptr<QOVAUserData>> brandDataArray;
    std::weak_ptr<QOVASelectUserDelegate> delegate;
    std::shared_ptr<QOVAImageView> brandImages[3];
    std::shared_ptr<ui::Label> brandNameLabels[3];
};

// The index of the runway brands: grouped under A to Z by the first letter
// of their nickname (plain Latin letters in either case), the rest under "#"
// last, three a row, with the index bar. The cached list shows at once; the
// service's list replaces it each time the view loads.
class TStageBrandListViewController : public QOVAViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public QOVASelectUserDelegate {
public:
    TStageBrandListViewController();

    QList<QList<std::shared_ptr<QOVAUserData>>> brandArray;
    QStringList brandIndexArray;
    std::weak_ptr<TouchAbleTableView> tableView;
    std::weak_ptr<NaviBarView> naviBar;

    // Nicknames in order: letters without case, runs of digits by their
    // value ("Look 9" before "Look 10"); a missing nickname last.
    static bool nicknameLess(const QString& a, const QString& b);
    static double rowHeight();

    void refreshData();
    // Rebuilds the sections from a list; a non-empty list is written to the
    // cache first, an empty one empties the screen and keeps the cache.
    void getBrandListSuccess(const QList<std::shared_ptr<QOVAUserData>>& list);

    void viewDidLoad() override;
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override { return int(brandArray.size()); }
    QStringList sectionIndexTitlesForTableView(ui::TableView&) override { return brandIndexArray; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return rowHeight(); }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForHeaderInSection(ui::TableView&, int) override { return 20; }

    bool implements(QOVASelectUserDelegate::Op) const override { return true; }
    void selectUserDataWithUserData(const std::shared_ptr<QOVAUserData>& brand) override;

private:
    const QStringList cArray;
    QList<std::shared_ptr<ui::View>> headerViews_;
};
