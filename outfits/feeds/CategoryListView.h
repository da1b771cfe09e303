#pragma once

#include "outfits/feeds/ImpressVCSyncDelegate.h"

#include "ui/QOVAImageView.h"
#include "ui/ScreenDirectory.h"

#include "platform/views/scroll_view.h"

#include <functional>
#include <memory>

class QOVAStyleDataSource;
namespace ui {
class Button;
class Label;
}

// A picture tile standing for one outfit tag (type 1, the outfits of the
// tag) or category (type 2); the picture carries the visible text.
class QOVATagImageView : public QOVAImageView {
public:
    explicit QOVATagImageView(const ui::Rect& frame);
    QString tagTitle;
    int imageType = 1;
    void meTaped();
    // Where the tile's screen goes (the category page's push).
    std::function<void(const screens::Screen&)> push;
};

// The four hot outfit tags, "#tag#" in a two-by-two grid split by a dashed cross.
class TagView : public ui::View {
public:
    static constexpr double kHeight = 64;
    static std::shared_ptr<TagView> getStandardOneWithData();
    explicit TagView(const ui::Rect& frame);
    // Label i shows tag i; further tags are left out, labels without a tag keep their text.
    void layoutViewWithData(const QStringList& tags);
    void tagButtonAction(int index);

    QList<std::shared_ptr<ui::Label>> tags;
    QList<std::shared_ptr<ui::Button>> buttons;
    std::function<void(const screens::Screen&)> push;
};

// The "分类" page of the outfits tab: the hot-tag box, the entries Girl,
// Lady, 定制搭配 and 一周热门, and the style, occasion and figure panels of
// picture tiles, each opening its outfit list.
class CategoryListView : public ui::ScrollView, public ui::ScrollViewDelegate {
public:
    static constexpr double kBoxTop = 85;
    static std::shared_ptr<CategoryListView> create(const ui::Rect& frame);
    explicit CategoryListView(const ui::Rect& frame);
    ~CategoryListView() override;

    std::weak_ptr<ImpressVCSyncDelegate> barHideDelegate;
    std::shared_ptr<QOVAStyleDataSource> myDataSource() const { return myDataSource_.lock(); }
    void setMyDataSource(const std::shared_ptr<QOVAStyleDataSource>& holder);
    // Shows a screen the page opens; the link router's push unless replaced.
    std::function<void(const screens::Screen&)> push;

    std::shared_ptr<TagView> tagView;
    std::shared_ptr<ui::View> tagView2;
    std::shared_ptr<ui::View> categoryView_style;
    std::shared_ptr<ui::View> categoryView_place;
    std::shared_ptr<ui::View> categoryView_body;
    // The tiles of the three panels, in panel order.
    QList<std::shared_ptr<QOVATagImageView>> tiles;

    void willSwipeIn();
    void willSwipeOut();
    void refreshData();
    void loadData();
    void loadDataSuccess(const QStringList& names);
    void loadDataFaild();
    void tagViewShow();
    void tagViewHide();
    bool isTagViewOpen() const { return !tagView->isHidden(); }
    void categoryTagAction(int index);

    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point& target) override;

private:
    void placeBlocks(double entryTop);
    void hideBars(bool hidden);
    std::weak_ptr<QOVAStyleDataSource> myDataSource_;
};
