#pragma once

#include "outfits/feeds/QOVAHowToDressScrollView.h"
#include "outfits/feeds/TagSearchViews.h"

#include "ui/QOVAViewController.h"

#include "platform/views/search_bar.h"
#include "platform/views/table_view.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace ui {
class ImageView;
class Label;
}
class NaviBarView;
class QOVAStyleDataSource;
class QOVASuitTag;
class QOVASuitTagCombination;
class TouchAbleTableView;

class QOVATagData;

// What a tag row or tag picture asks its page for: the outfit tag pages use
// the suit tag operations, the goods category page the goods tag ones.
// Every operation is optional.
class SelectTagDataDelegate {
public:
    enum class Op { SearchSelectWithSuitTag, DidSelectWithSuitTagCombination, DidSelectWithTagData, SearchSelectWithTagData };
    virtual ~SelectTagDataDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void searchSelectWithSuitTag(const std::shared_ptr<QOVASuitTag>&) {}
    virtual void didSelectWithSuitTagCombination(const std::shared_ptr<QOVASuitTagCombination>&) {}
    // A goods tag chosen from the library or the history.
    virtual void didSelectWithTagData(const std::shared_ptr<QOVATagData>&) {}
    // A goods tag chosen from search results.
    virtual void searchSelectWithTagData(const std::shared_ptr<QOVATagData>&) {}
};

// The background of the type picker: its rectangle less a notch 20 wide and
// 10 high in the middle of the bottom edge, pointing at the centred picture.
class HowToDressTabBgView : public ui::View {
public:
    explicit HowToDressTabBgView(const ui::Rect& frame);
    static inline const ui::Color kFillColor = ui::Color::rgb255(246, 243, 237);
    void draw(QPainter& painter, const ui::Rect& rect) override;
};

// A row of the search results or of the history: the tag's shown title on a
// pink dotted line (none above the first row); without a tag it says that
// nothing was found. A tap hands the row's tag to the delegate.
class SearchSuitTagResultCell : public ui::TableViewCell {
public:
    static inline const QString kIdentifier = QStringLiteral("SearchSuitTagResultCell");
    static inline const QString kNoResultText = QStringLiteral("没有搜索结果～");

    explicit SearchSuitTagResultCell(const QString& reuseIdentifier = kIdentifier);

    std::shared_ptr<QOVASuitTag> tagData() const { return tagData_; }
    void setTagData(const std::shared_ptr<QOVASuitTag>& tag);
    int index() const { return index_; }
    void setIndex(int index);
    void touchInCell();

    std::weak_ptr<SelectTagDataDelegate> delegate;
    std::shared_ptr<ui::Label> tagNameLabel;
    std::shared_ptr<ui::ImageView> sepLine;

private:
    std::shared_ptr<QOVASuitTag> tagData_;
    int index_ = 0;
};

// How to dress: a picker of eight types (tag combinations and seven figure
// concerns) over the service's suggestions for the chosen type, and a search
// of all outfit tags with a history of the last three opened. A suggestion or
// a search hit opens the outfits of its tag or tag combination.
class HowToDressViewController : public TagSearchPage,
                                 public QOVAHowToDressScrollViewDelegate,
                                 public SelectTagDataDelegate,
                                 public ui::SearchBarDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    static inline const QString kTitle = QStringLiteral("怎么搭");
    static inline const QString kPlaceholder = QStringLiteral("新买的衣服不会搭? 搜索看看~");
    static constexpr int kHistoryLimit = 3;
    static constexpr double kOverlayFade = 0.2;

    HowToDressViewController();
    ~HowToDressViewController() override;

    int howToDressType = 0;
    // Holders by the type's decimal text.
    QHash<QString, std::shared_ptr<QOVAStyleDataSource>> howToDressDataDict;
    // None while the search text is empty.
    std::optional<QList<std::shared_ptr<QOVASuitTag>>> searchResultDataArray;
    // Newest first.
    QList<std::shared_ptr<QOVASuitTag>> searchHistoryArray;

    std::weak_ptr<NaviBarView> naviBar;
    std::weak_ptr<ui::View> searchStrip;
    std::weak_ptr<TouchAbleTableView> searchResultTableView;
    std::weak_ptr<TouchAbleTableView> howToDressTableView;
    std::weak_ptr<QOVAHowToDressScrollView> howToDressScrollView;

    void viewDidLoad() override;

    // The picker.
    void typeSelected(int type) override;
    void getDataWithNowTypeWithOrientation(bool forward);

    // Tags.
    void getAllSuitTagArraySuccess(const QList<std::shared_ptr<QOVASuitTag>>& tags);
    // The tags whose name, or else one of whose aliases, holds the text
    // (literally, case-sensitively), with that name selected; in the order
    // of all tags.
    QList<std::shared_ptr<QOVASuitTag>> searchTagsWithKeyWords(const QString& text);
    void historyInsertNewTag(const std::shared_ptr<QOVASuitTag>& tag);
    void didSelectWithTagName(const QString& tagName);
    // The row colour of the selected type; white for any other.
    ui::Color colorWithType() const;
    static ui::Color colorForType(int type);

    // Result rows and the screen's own combination opening.
    bool implements(SelectTagDataDelegate::Op op) const override
    {
        return op == SelectTagDataDelegate::Op::SearchSelectWithSuitTag ||
               op == SelectTagDataDelegate::Op::DidSelectWithSuitTagCombination;
    }
    void searchSelectWithSuitTag(const std::shared_ptr<QOVASuitTag>& tag) override;
    void didSelectWithSuitTagCombination(const std::shared_ptr<QOVASuitTagCombination>& combination) override;

    // Search bar.
    bool implements(ui::SearchBarDelegate::Op op) const override;
    void searchBarTextDidBeginEditing(ui::SearchBar& bar) override;
    void textDidChange(ui::SearchBar& bar, const QString& searchText) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;

    // Touches on the screen's view and, forwarded, on the overlay.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    using TagSearchPage::touchesBegan;
    using QOVAViewController::touchesMoved;
    using QOVAViewController::touchesEnded;
    using QOVAViewController::touchesCancelled;

    // Both tables.
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

private:
    bool isOverlay(const ui::TableView& table) const;
    std::shared_ptr<QOVAStyleDataSource> holderOf(int type) const;
    void reloadSuggestions(bool forward);
    void fadeOverlay(double alpha, bool reloadAfter = false);
    void refreshSuitTagsIfNeeded();
};
