#pragma once

#include "ui/QOVATableViewController.h"

#include <QList>
#include <QPair>
#include <QStringList>

// The user's custom tags by group, and 重新选择 (choose again), which opens
// the tag selector.
class MineCustomTagsViewController : public QOVATableViewController {
public:
    static constexpr double kSectionHeight = 85;

    void viewDidLoad() override;

    // Per group in order (风格, 场合, 体型): the stored names of that group, in
    // the stored order; read once.
    const QList<QPair<QString, QStringList>>& mineCustomTagArray();
    std::shared_ptr<ui::View> tagsViewWithData(const QPair<QString, QStringList>& group);
    void reSelectAction();

    using QOVATableViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int) override { return 0; }
    double heightForHeaderInSection(ui::TableView&, int) override { return kSectionHeight; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;

private:
    std::optional<QList<QPair<QString, QStringList>>> groups_;
};
