#pragma once

#include "goods/lists/GoodsCollectionCell.h"
#include "outfits/feeds/ImpressCollectionCell.h"
#include "platform/net/http.h"
#include "platform/views/table_view.h"
#include "platform/views/text_view.h"
#include "ui/PagedList.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/QOVAViewController.h"
#include "ui/WFCollectionView.h"

#include <QList>
#include <QStringList>

#include <array>
#include <memory>

class QOVAFansData;
class QOVALoadMoreCell;
class QOVAPlaceholderTextView;
class QOVAStyleDataSource;
class QOVASuitTag;
class QOVATagData;
class QOVATagTypeData;
class TouchAbleCollectionView;
class TouchAbleTableView;
namespace ui {
class Button;
class Label;
}

// One history word or tag suggestion: the word in grey, each character that
// occurs in the typed text in pink.
class SearchCell : public ui::TableViewCell {
public:
    explicit SearchCell(const QString& reuseIdentifier);
    void layoutCellWithSearchTitle(const QString& title, const QString& keyWords);
    static double heightForCell() { return 39; }
    std::shared_ptr<ui::Label> titleLabel;
};

// One user found.
class SearchUserResultCell : public ui::TableViewCell {
public:
    explicit SearchUserResultCell(const QString& reuseIdentifier);
    void layoutWithFansData(const std::shared_ptr<QOVAFansData>& fans);
    static double heightForCell() { return 64; }
    std::shared_ptr<class QOVARoundAvatarView> avatarView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> infoLabel;
};

// The general search: one field for three kinds (0 outfits, 1 goods, 2
// users), switched by tabs or a sideways swipe. While typing it suggests
// outfit or goods tags whose name or alias contains the text; an empty field
// lists the last three words of the kind. A word that is exactly a tag's name
// or alias asks for that tag's list, any other word runs a keyword search.
// Each kind keeps its own results (and scroll position) until the text is
// edited; a reply for a word its kind no longer shows is dropped.
class SearchHomeViewController : public QOVAViewController,
                                 public ui::TextViewDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public WFCollectionViewDataSource,
                                 public WFCollectionViewDelegate,
                                 public QOVASelectSuitDelegate,
                                 public QOVASelectGoodsDelegate {
public:
    SearchHomeViewController();
    ~SearchHomeViewController() override;

    int currentSearchType = 0;
    bool isSearchResult = false;
    bool isFirstDisPlay = true;
    QStringList suitSearchHistory, goodsSearchHistory, userSearchHistory;
    QList<std::shared_ptr<QOVASuitTag>> suitTagTipsArray;
    QList<std::shared_ptr<QOVATagData>> goodsTagTipsArray;
    QList<std::shared_ptr<QOVATagTypeData>> tagTypeArray;
    std::array<std::shared_ptr<QOVAStyleDataSource>, 3> searchResults; // per kind

    std::shared_ptr<QOVAPlaceholderTextView> textView;
    std::shared_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<TouchAbleCollectionView> collectionView;
    // Holds both lists; a change of kind pushes its new look in from a side.
    std::shared_ptr<ui::View> listsContentView;
    std::shared_ptr<ui::View> selectLine;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The holder of the kind shown in result mode; none otherwise.
    std::shared_ptr<QOVAStyleDataSource> dataSource() const;
    QStringList& historyOf(int kind);
    // The word a row of the history or tip list stands for.
    QString wordOfRow(int row);

    void searchWords();
    void changeSearchTypeTo(int kind);
    void handleSwipe(bool toLeft);
    void loadMoreData();
    void updateSearchTipsWithKeywords();
    // The tag whose name, or failing that one of whose aliases, is exactly the word.
    std::shared_ptr<QOVASuitTag> getMatchingSuitTagWithKeyWords(const QString& word) const;
    std::shared_ptr<QOVATagData> getMatchingGoodsTagWithKeyWords(const QString& word) const;
    QList<std::shared_ptr<QOVASuitTag>> searchSuitTagsWithKeyWords(const QString& text) const;
    QList<std::shared_ptr<QOVATagData>> searchGoodsTagsWithKeyWords(const QString& text) const;
    // Newest first, at most 3, no repeats.
    static void historyInsertKeyWords(const QString& word, QStringList& history);
    // Trailing white space (U+0085 too) off; leading kept.
    static QString trimmedTrailing(const QString& text);

    // Field.
    bool implements(ui::TextViewDelegate::Op op) const override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const QString& text) override;
    void textViewDidChange(ui::TextView& view) override;

    // Table: history, suggestions and users.
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // Waterfall: outfits and goods.
    int numberOfRowsInCollectionView(WFCollectionView&) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;
    bool implements(WFCollectionViewDelegate::Op) const override { return false; }

    bool implements(QOVASelectSuitDelegate::Op op) const override;
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    void clickProductButton(const std::shared_ptr<QOVASuitData>& suit) override;
    bool implements(QOVASelectGoodsDelegate::Op op) const override;
    void selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods) override;

    using QOVAViewController::implements;

    // Ends editing of the field (a touch anywhere on the screen).
    void endInputWords();
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    using QOVAViewController::touchesBegan;
    // Transparent, over the lists while the field is edited: a touch on it
    // ends editing and never reaches a list.
    std::shared_ptr<ui::View> maskView;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;

private:
    // Sends the request of one page of the ask's kind; the reply goes back
    // to paging_.
    void requestPage(const PagedList::Ask& ask);
    // A reply of kind `kind` for the ask's page of `word`: dropped unless the
    // ask's holder is still the kind's one.
    void searchDoneWithError(const std::optional<net::Error>& error, const QList<base::ObjectPtr>& list,
                             const PagedList::Ask& ask, int kind, const QString& word);
    // After a reply was dropped: the waiting view stops unless the kind
    // shown still awaits a page.
    void stopWaitingUnlessLoading();

    void stopLoadingWithSearchType(int kind);
    void updateHideView();
    void reloadLists();
    void styleTabs();
    void requestTagLists();
    void openSuit(const std::shared_ptr<QOVASuitData>& suit, bool toGoods);
    std::shared_ptr<QOVALoadMoreCell> loadMoreCellInTableView();
    std::shared_ptr<QOVALoadMoreCell> loadMoreCellInCollectionView();
    std::shared_ptr<ui::View> emptyView();
    QList<std::shared_ptr<ui::Button>> tabs_;
    std::shared_ptr<QOVALoadMoreCell> loadMoreTable_, loadMoreCollection_;
    std::shared_ptr<ui::View> emptyTable_, emptyCollection_, historyHeader_;
    // The paging of the shown kind's result holder.
    PagedList paging_;
};
