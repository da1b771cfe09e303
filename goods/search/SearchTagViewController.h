#pragma once

#include "outfits/feeds/HowToDressViewController.h"
#include "outfits/feeds/TagSearchViews.h"

#include "ui/QOVAViewController.h"

#include "platform/views/search_bar.h"
#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace ui {
class ImageView;
class Label;
}
class NaviBarView;
class QOVAImageView;
class QOVATagData;
class QOVATagTypeData;
class TouchAbleTableView;

// A row of the left table: the tag type's name, large and pink while the row
// is selected.
class TagTypeCell : public ui::TableViewCell {
public:
    static inline const QString kIdentifier = QStringLiteral("TagTypeCell");
    static constexpr double kRowHeight = 45;

    explicit TagTypeCell(double width, const QString& reuseIdentifier = kIdentifier);

    const QString& typeName() const { return typeName_; }
    void setTypeName(const QString& name);
    void setSelected(bool selected, bool animated) override;

    std::weak_ptr<ui::Label> typeLabel;

private:
    void restyle(bool selected);
    QString typeName_;
};

// A row of three tag pictures with their names; a tapped picture hands its
// tag to the delegate. Places without a tag are empty and take no taps.
class FixTagCell : public ui::TableViewCell {
public:
    static inline const QString kIdentifier = QStringLiteral("FixTagCell");

    explicit FixTagCell(const QString& reuseIdentifier = kIdentifier);

    // The picture side: the right table's width less the margins, in three.
    static double pictureSide();
    static double rowHeight();

    const QList<std::shared_ptr<QOVATagData>>& fixTagArray() const { return fixTagArray_; }
    // Up to three tags, left to right.
    void setFixTagArray(const QList<std::shared_ptr<QOVATagData>>& tags);
    // The picture at place 0, 1 or 2 was tapped.
    void tagImageTapped(int place);

    std::weak_ptr<SelectTagDataDelegate> delegate;
    std::weak_ptr<QOVAImageView> leftTagImage, centerTagImage, rightTagImage;
    std::weak_ptr<ui::Label> leftLabel, centerLabel, rightLabel;

private:
    QList<std::shared_ptr<QOVATagData>> fixTagArray_;
};

// A row of the search overlay: the name by which a tag was found, a history
// entry, or the note that nothing was found. A tap anywhere is the row's action.
class SearchTagResultCell : public ui::TableViewCell {
public:
    static inline const QString kIdentifier = QStringLiteral("SearchTagResultCell");
    static inline const QString kNoResultText = QStringLiteral("没有搜索结果～");

    explicit SearchTagResultCell(const QString& reuseIdentifier = kIdentifier);

    std::shared_ptr<QOVATagData> tagData() const { return tagData_; }
    void setTagData(const std::shared_ptr<QOVATagData>& tag);
    int index() const { return index_; }
    void setIndex(int index);
    void touchInCell();

    bool isHistory = false;
    std::weak_ptr<SelectTagDataDelegate> delegate;
    std::shared_ptr<ui::Label> tagNameLabel;
    std::shared_ptr<ui::ImageView> sepLine;

private:
    std::shared_ptr<QOVATagData> tagData_;
    int index_ = 0;
};

// The shopping category page: the goods tag library by type (left), the
// chosen type's tags as pictures (right), and a search of every tag by name
// or alias with the last three tags chosen from a search. A tag opens its
// goods list; the weekly-hot banner and a type's own banner open the weekly
// hot goods; confirmed text that names no shown match opens the goods search.
class SearchTagViewController : public TagSearchPage,
                                public SelectTagDataDelegate,
                                public ui::SearchBarDelegate,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static inline const QString kTitle = QStringLiteral("逛街分类");
    static inline const QString kPlaceholder = QStringLiteral("搜索你要找的单品");
    // The fixed weekly-hot banner picture (234 : 61) on the image host.
    static inline const QString kWeeklyHotBannerUrl = QStringLiteral("img/banner/weeklyhot.jpg");
    static constexpr int kHistoryLimit = 3;
    static constexpr double kSearchFade = 0.2;
    static constexpr double kOverlayRowHeight = 42;

    SearchTagViewController();
    ~SearchTagViewController() override;

    int currentCategoryIndex() const { return currentCategoryIndex_; }
    // Forgets the selected type, then stores the index.
    void setCurrentCategoryIndex(int index);
    // The type at currentCategoryIndex (remembered until forgotten); null out of range.
    std::shared_ptr<QOVATagTypeData> selectedTagType();

    QList<std::shared_ptr<QOVATagTypeData>> tagTypeArray;
    // The matches of the typed text; none while nothing is typed (the overlay
    // then lists the history).
    std::optional<QList<std::shared_ptr<QOVATagData>>> searchResultDataArray;
    // Newest first, at most three.
    QList<std::shared_ptr<QOVATagData>> searchHistoryArray;

    std::weak_ptr<NaviBarView> naviBar;
    std::weak_ptr<TouchAbleTableView> tableView;     // right: banners and tags
    std::weak_ptr<TouchAbleTableView> leftTableView; // tag types
    std::weak_ptr<TouchAbleTableView> searchResultTableView;
    std::weak_ptr<ui::View> selectLine;
    // The weekly-hot banner above the first type's tags; made on first use.
    std::shared_ptr<ui::View> weeklyHotView();

    void viewDidLoad() override;
    // Ends the search field's editing first, as a push does.
    void popViewControllerAnimated(bool animated);

    void goWeeklyHotView();
    void categoryWeeklyHotPressed();

    // The library.
    void requestTagsFromServer();
    void getTagTypeArraySuccess(const QList<std::shared_ptr<QOVATagTypeData>>& types);
    // Tags whose name, or else one of whose aliases, contains the text
    // literally (case counts): each type in order, fixed tags before flowing
    // ones; a tag found by an alias has that alias as its selectedTagName.
    QList<std::shared_ptr<QOVATagData>> searchTagsWithKeyWords(const QString& keyWords);
    void historyInsertNewTag(const std::shared_ptr<QOVATagData>& tag);

    // Tag choices from the cells.
    bool implements(SelectTagDataDelegate::Op op) const override;
    void didSelectWithTagData(const std::shared_ptr<QOVATagData>& tag) override;
    void searchSelectWithTagData(const std::shared_ptr<QOVATagData>& tag) override;

    // Search bar.
    bool implements(ui::SearchBarDelegate::Op op) const override;
    bool searchBarShouldBeginEditing(ui::SearchBar& bar) override;
    void searchBarTextDidBeginEditing(ui::SearchBar& bar) override;
    bool searchBarShouldEndEditing(ui::SearchBar& bar) override;
    void textDidChange(ui::SearchBar& bar, const QString& searchText) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar&) override {}

    // Touches on the page and, forwarded, on its tables.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    using TagSearchPage::touchesBegan;
    using QOVAViewController::touchesCancelled;
    using QOVAViewController::touchesEnded;
    using QOVAViewController::touchesMoved;

    // The three tables.
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

private:
    std::shared_ptr<SearchTagViewController> self();
    // The bar's top within the strip and the overlay's alpha, in 0.2 s or at once.
    void showSearchState(bool searching, bool animated, bool reloadAfter = false);
    void pushGoodsList(const std::shared_ptr<QOVATagData>& tag);
    std::shared_ptr<ui::View> typeBannerView();

    int currentCategoryIndex_ = 0;
    std::weak_ptr<QOVATagTypeData> selectedTagType_;
    std::shared_ptr<ui::View> weeklyHotView_;
};
