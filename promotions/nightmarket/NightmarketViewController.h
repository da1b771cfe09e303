#pragma once

// One night market: a head (top banner, description, claimable coupons or
// the "ended" picture), its groups (a header card, then the items two to a
// row) loaded one page of 20 at a time, group after group, as the list nears
// its end, and a tail (share button, related activity) once every group is
// loaded. A market that had ended when it was read loads no groups and shows
// its related activity at once.

#include "content/activity_theme/MediaActivityViewController.h"
#include "ui/PagedList.h"
#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <memory>
#include <optional>

class NaviBarView;
class NightmarketData;
class NightmarketGroupDataSource;
class TouchAbleTableView;

// A group's header card: the title on a pink band, then an optional banner
// and an optional description.
class NightmarketTitleView : public ui::View {
public:
    explicit NightmarketTitleView(const ui::Rect& frame);
    void layoutWithGroupData(const std::shared_ptr<NightmarketGroupDataSource>& group);
    // The header's height in the list (15 more than the card with a banner
    // only, 5 more with a description only).
    static double heightWithGroupData(const NightmarketGroupDataSource& group);
    void bannerTap();

    std::shared_ptr<ui::View> whiteContentView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<QOVAImageView> bannerImageView;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<NightmarketGroupDataSource> groupDataSource;
};

class NightmarketViewController : public QOVAViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr int kPageSize = 20;

    NightmarketViewController();
    ~NightmarketViewController() override;

    void setNightMarketId(qint64 id) { nightMarketId_ = id; }
    qint64 nightMarketId() const { return nightMarketId_; }

    // A page of one group: the group's index in the market and its page.
    struct GroupPage {
        int groupIndex = 0;
        int page = 1;
    };
    // The page that comes next: the first group's first page (no market held
    // yet), the next page of the last group, or the next group's first page;
    // none once every group is loaded or the market has ended.
    static std::optional<GroupPage> nextPage(const NightmarketData* market);

    // Asks for the next page, unless a load runs or none comes next.
    void getNightmarketData();
    bool isLoading() { return paging_.holder()->isLoading; }
    IndexThreeDimension reIndexWithSection(int section) const;
    void share();

    // The head and tail pieces, built when their condition first holds.
    std::shared_ptr<ui::View> topBannerView();
    std::shared_ptr<ui::View> topContentView();
    std::shared_ptr<ui::View> couponsView();
    std::shared_ptr<ui::View> shareView();
    std::shared_ptr<ui::View> relatedView();

    std::shared_ptr<NightmarketData> nightmarketData;
    std::weak_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<NaviBarView> naviBarView;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;

    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

private:
    std::shared_ptr<NightmarketGroupDataSource> group(int index) const;
    std::shared_ptr<ui::View> headerView(int section);
    // Sends the request of the page that comes next; the reply goes back to
    // paging_.
    void requestPage(const PagedList::Ask& ask);

    qint64 nightMarketId_ = 0;
    // The market's load, page after page through its groups: the groups and
    // their pages live in nightmarketData; the piece's holder only tells
    // whether a load runs and whether every group is in.
    PagedList paging_{{.pageSize = kPageSize}};
    std::shared_ptr<ui::View> topBannerView_;
    std::shared_ptr<ui::View> topContentView_;
    std::shared_ptr<ui::View> couponsView_;
    std::shared_ptr<ui::View> shareView_;
    std::shared_ptr<ui::View> relatedView_;
};
