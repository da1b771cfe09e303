#pragma once

#include "ui/QOVATableViewController.h"

#include <functional>

class QOVAExpressData;

// The theme list: every theme ("media.getList", its first page kept in the
// theme cache so that it shows at once on the next visit) or the themes of
// one tag ("media.getListByTag", never cached), 10 a page, one card a row.
// A tap opens the theme's screen by its type through the link router; an
// item whose type opens nothing follows its jump link and is reported as an
// advertisement click.
class SubjectViewController : public QOVATableViewController {
public:
    static constexpr int kPageSize = 10;
    // How a tap leaves the list; the link router's by default.
    struct Routing {
        std::function<bool(qint64 mediaId, int type)> goMediaDetail;
        std::function<bool(const QString& link)> parseLink;
        std::function<void(qint64 mediaId)> reportClick;
    };

    // The untagged list, filled from the theme cache.
    SubjectViewController();
    // The themes of one tag, from an empty list.
    explicit SubjectViewController(const QString& tagName);

    const QString tagName;
    // Set by the opener when new themes exist: the next appearance refreshes.
    bool haveNewSubject = false;
    Routing routing;

    // Opens an item as a tap does.
    static void openItem(const QOVAExpressData& item, const Routing& routing);
    // Whether appearing refreshes the list.
    static bool shouldRefreshOnAppear(bool listEmpty, bool needRefresh, bool haveNewSubject);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Sends the request of one page; only the reply to the ask still out is taken.
    void requestPage(const PagedList::Ask& ask) override;

    using QOVATableViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

private:
    void received(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAExpressData>>& items);
    void followPaging();
    // The end of a load: the header slides back after a refresh, the
    // load-more prompt tells whether more may come.
    void endLoading(const PagedList::Ask& ask, PagedList::Change change);
};
