#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui
class MediaActivityData;
class NaviBarView;
class TouchAbleTableView;

// Where a section of the activity theme lies: the top area (0: picture,
// user, text), a group's seven sections (1) or the tail (2: gap, collect
// panel, separator, comment button, related title, related rows).
struct IndexThreeDimension {
    int area = 0;
    int groupIndex = 0;
    int sectionIndex = 0;
    bool operator==(const IndexThreeDimension&) const = default;
};

// An activity theme: 3 top sections, 7 for each group (title, user, banner,
// text, tiles, outfit tag, goods tag) and 6 tail sections. Loaded on each
// appearance while it has no theme; no paging, refresh or cache.
class MediaActivityViewController : public QOVAViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    enum GroupSection { Title, User, Banner, Content, Tiles, SuitTag, GoodsTag };
    enum TailSection { Gap, Collect, Separator, Comment, RelatedTitle, Related };
    static constexpr double kUndoDelay = 2.0;

    MediaActivityViewController();
    ~MediaActivityViewController() override;

    void setMediaId(qint64 mediaId) { mediaId_ = mediaId; }
    qint64 mediaId() const { return mediaId_; }

    static int sectionCount(int groups) { return 7 * groups + 9; }
    IndexThreeDimension reIndexWithSection(int section) const;
    static QString commentButtonTitle(int commentCount);

    // The header view of a section (null when it shows nothing).
    std::shared_ptr<ui::View> headerView(int section);
    void loadMedia();
    void collectMedia();
    void goComment();
    void userDoComment();
    void share();

    std::shared_ptr<MediaActivityData> mediaData;
    std::weak_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<NaviBarView> naviBarView;
    std::shared_ptr<ui::View> topBannerView;
    std::shared_ptr<ui::View> recommendUserView;
    std::shared_ptr<ui::View> topContentView;
    std::shared_ptr<ui::View> tailCollectView;
    std::shared_ptr<ui::View> tailSepView;
    std::shared_ptr<ui::View> tailCommentView;
    std::shared_ptr<ui::View> tailRelatedMediaView;
    std::weak_ptr<ui::Button> collectButton;
    std::weak_ptr<ui::ImageView> collectImage;
    std::weak_ptr<ui::Label> collectCountLabel;

    // Screen.
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;

    // Table.
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;

private:
    std::shared_ptr<ui::View> groupHeader(int groupIndex, int sectionIndex);
    std::shared_ptr<ui::View> buildTopBanner();
    std::shared_ptr<ui::View> buildRecommendUser();
    std::shared_ptr<ui::View> buildTopContent();
    std::shared_ptr<ui::View> buildCollectView();
    std::shared_ptr<ui::View> buildSepView();
    std::shared_ptr<ui::View> buildCommentView();
    std::shared_ptr<ui::View> buildRelatedTitle();
    void dropLazyViews();
    void showCollect();
    int tileCount(int groupIndex) const;

    qint64 mediaId_ = 0;
    bool loading_ = false;
    bool collecting_ = false; // one collect request at a time, also across a rebuilt panel
};
