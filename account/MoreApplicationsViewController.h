#pragma once

#include "account/LinkAppGridView.h"

#include "ui/QOVATableViewController.h"

#include "platform/views/table_view_cell.h"

#include <memory>
#include <optional>

class LinkAppData;
class QOVAImageView;

// A row of the recommended apps: icon, name and the reason.
class LinkAppCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("LinkAppCell");
    LinkAppCell();
    ~LinkAppCell() override;

    std::shared_ptr<QOVAImageView> mImageView;
    void setImageURL(const QString& url);
    void layoutSubviews() override;
};

// "应用推荐": every recommended app, 20 a page, with pull to refresh and
// the load-more row once ten apps are listed. A tap asks before the app's
// address leaves for the system.
class MoreApplicationsViewController : public QOVATableViewController {
public:
    static constexpr int kPageSize = 20;

    MoreApplicationsViewController();
    ~MoreApplicationsViewController() override;

    std::shared_ptr<LinkAppData> tempLinkAppData;
    std::shared_ptr<LinkAppAsker> asker = std::make_shared<LinkAppAsker>();

    void viewDidLoad() override;
    void requestPage(const PagedList::Ask& ask) override;
    // The apps listed now.
    QList<std::shared_ptr<LinkAppData>> apps() const;

    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override
    {
        return op == ui::TableViewDelegate::Op::DidSelectRow || op == ui::TableViewDelegate::Op::WillSelectRow;
    }
    using QOVATableViewController::implements;
    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    std::optional<ui::IndexPath> willSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
};
