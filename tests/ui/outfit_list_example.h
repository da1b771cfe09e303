/*
 * Two example list screens over the same picks request, one as a table and one as a waterfall of
 * picture tiles, both seeded from a shared ListCache and both filled page by page through
 * loadDataWithPage and received. Each request asks for 20 outfits and answers through a weak
 * reference to the screen; received adds the page to the data source, writes page 1 back to the
 * cache, shows or hides the state label and ends the loading. The tile cell sizes each picture
 * from the outfit's own aspect ratio at the column width.
 */
#pragma once
// The pattern every list screen follows, on the picks list: the cached list
// shows at once, pull to refresh reloads page 1, the bottom loads the next
// page, a failure leaves what is shown and says so, an empty list says so.

#include "ui/QOVATableViewController.h"
#include "ui/QOVARefreshHeaderView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/KeyedList.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/views/label.h"

#include <functional>

namespace uiexample {

// The state label's two texts: the failure text after a failed request, the empty text otherwise;
// the label is seen only while the list is empty.
inline const QString kEmptyText = QStringLiteral("还没有搭配哦");
inline const QString kFailedText = QStringLiteral("加载失败，下拉重试");

// What the example keeps between runs: the first page as it arrived.
struct ListCache {
    QList<base::ObjectPtr> items;
    // Counts the page-1 answers written into items, so a test can tell a saved first page from a
    // cache seeded before the screen.
    int saves = 0;
};

class OutfitTableExample : public QOVATableViewController {
public:
    explicit OutfitTableExample(std::shared_ptr<ListCache> cache)
        : cache_(std::move(cache))
    {
        // Cache first: the last list shows before any request.
        if (cache_ && !cache_->items.isEmpty()) {
            // The cached items are added with the refreshing flag raised, and the flag is lowered
            // right after so no load looks in flight when the screen appears.
            dataSource()->isRefreshing = true;
            dataSource()->addArrayData(cache_->items);
            dataSource()->isRefreshing = false;
        }
    }

    void viewDidLoad() override
    {
        QOVATableViewController::viewDidLoad();
        // naviBarView is a weak reference, locked here after the base viewDidLoad has run.
        naviBarView.lock()->setTitle(QStringLiteral("精选搭配"));
        // The state label sits over the list at y 200 and stays hidden until received finds the
        // list empty.
        stateLabel = std::make_shared<ui::Label>(ui::Rect{{0, 200}, {375, 30}});
        stateLabel->setTextAlignment(ui::TextAlignment::Center);
        stateLabel->setTextColor(ui::Color::gray());
        stateLabel->setHidden(true);
        view()->addSubview(stateLabel);
    }

    void loadDataWithPage(int page) override
    {
        // Counts every page asked for, refresh or more, for the tests to read.
        ++requestsStarted;
        // shared_from_this needs the screen to be owned by a shared_ptr; the callback holds it
        // weakly, so a screen closed before the answer is freed and the answer is dropped.
        std::weak_ptr<OutfitTableExample> weak = std::static_pointer_cast<OutfitTableExample>(shared_from_this());
        QOVADotNetAPIManager::getChoicenessSuitWithPage(
            page, 20, [weak, page](const QOVASuitList& suits, const QOVAExpressList&, const DotNetError& error) {
                if (auto self = weak.lock())
                    self->received(page, suits, error);
            });
    }

    int numberOfRowsInSection(ui::TableView&, int) override
    {
        const int items = int(dataSource()->listArray().size());
        // For example, 20 items give 21 rows; an empty list gives 0, so no load-more row shows
        // with nothing above it.
        return items == 0 ? 0 : items + 1; // the load-more row after the items
    }

    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override
    {
        // The base returns a cell only for its load-more row; every other row gets an outfit cell.
        if (auto more = QOVATableViewController::cellForRowAtIndexPath(table, path))
            return more;
        auto cell = table.dequeueReusableCellWithIdentifier(QStringLiteral("outfit"));
        if (!cell)
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, QStringLiteral("outfit"));
        // Every listed item is taken as a QOVASuitData, the type the picks request adds.
        auto suit = std::static_pointer_cast<QOVASuitData>(dataSource()->listArray().at(path.row));
        cell->textLabel()->setText(suit->content);
        return cell;
    }

    std::shared_ptr<ui::Label> stateLabel;
    int requestsStarted = 0;

private:
    void received(int page, const QOVASuitList& suits, const DotNetError& error)
    {
        auto ds = dataSource();
        // A failure pops a tip and leaves the list and its page number as they were.
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
        } else {
            ds->page = page;
            ds->addArrayData(suits);
            // Only page 1 is cached, stored as the whole list after the add, e.g. the 20 outfits
            // of a fresh load.
            if (page == 1 && cache_) {
                cache_->items = ds->listArray();
                ++cache_->saves;
            }
        }
        const bool empty = ds->listArray().isEmpty();
        stateLabel->setHidden(!empty);
        stateLabel->setText(error ? kFailedText : kEmptyText);
        // Ends the loading state for this data source whether the answer failed or not.
        stopLoading(ds);
    }

    std::shared_ptr<ListCache> cache_;
};

} // namespace uiexample

#include "ui/QOVACollectionViewController.h"
#include "ui/QOVAImageView.h"

namespace uiexample {

// One outfit: its picture at the column width and its text under it.
class OutfitTileCell : public WFCollectionViewCell {
public:
    static constexpr double kTextHeight = 30;
    explicit OutfitTileCell(int width)
        : WFCollectionViewCell(width)
    {
        setBackgroundColor(ui::Color::white());
        picture = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {double(width), double(width)}});
        picture->setBackgroundColor(ui::Color::rgb255(238, 230, 232));
        addSubview(picture);
        // The text starts at y 0 here; fillCellWithObject moves it below the picture once the
        // height is known.
        text = std::make_shared<ui::Label>(ui::Rect{{6, 0}, {double(width) - 12, kTextHeight}});
        text->setFont(ui::Font::systemFont(12));
        addSubview(text);
    }
    static double heightFor(const base::ObjectPtr& item, double columnWidth)
    {
        auto suit = std::dynamic_pointer_cast<QOVASuitData>(item);
        if (!suit || suit->picWidth() <= 0)
            return 0;
        // For example, a 640×853 picture in a 180-point column: 180 × 853 / 640 = 239.9, floored
        // to 239, plus 30 for the text gives 269. Items that are not outfits or have no positive
        // width get 0.
        return std::floor(columnWidth * suit->picHeight() / suit->picWidth()) + kTextHeight;
    }
    void fillCellWithObject(WFCollectionView& view, const base::ObjectPtr& item, int i) override
    {
        WFCollectionViewCell::fillCellWithObject(view, item, i);
        auto suit = std::static_pointer_cast<QOVASuitData>(item);
        // The picture takes the height without the text row, so picture and text stack to exactly
        // heightFor.
        const double pictureHeight = heightFor(item, columnWidth) - kTextHeight;
        picture->setFrame({{0, 0}, {double(columnWidth), pictureHeight}});
        picture->setWebImageWithURL(suit->picUrl);
        text->setFrame({{6, pictureHeight}, {double(columnWidth) - 12, kTextHeight}});
        text->setText(suit->content);
    }
    std::shared_ptr<QOVAImageView> picture;
    std::shared_ptr<ui::Label> text;
};

class OutfitWaterfallExample : public QOVACollectionViewController {
public:
    explicit OutfitWaterfallExample(std::shared_ptr<ListCache> cache)
        : cache_(std::move(cache))
    {
        if (cache_ && !cache_->items.isEmpty()) {
            dataSource()->isRefreshing = true;
            dataSource()->addArrayData(cache_->items);
            dataSource()->isRefreshing = false;
        }
    }

    void viewDidLoad() override
    {
        QOVACollectionViewController::viewDidLoad();
        naviBarView.lock()->setTitle(QStringLiteral("精选搭配"));
        stateLabel = std::make_shared<ui::Label>(ui::Rect{{0, 200}, {375, 30}});
        stateLabel->setTextAlignment(ui::TextAlignment::Center);
        stateLabel->setTextColor(ui::Color::gray());
        stateLabel->setHidden(true);
        view()->addSubview(stateLabel);
    }

    void loadDataWithPage(int page) override
    {
        std::weak_ptr<OutfitWaterfallExample> weak =
            std::static_pointer_cast<OutfitWaterfallExample>(shared_from_this());
        QOVADotNetAPIManager::getChoicenessSuitWithPage(
            page, 20, [weak, page](const QOVASuitList& suits, const QOVAExpressList&, const DotNetError& error) {
                if (auto self = weak.lock())
                    self->received(page, suits, error);
            });
    }

    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override
    {
        auto cell = view.dequeueReusableViewForClass<OutfitTileCell>();
        if (!cell)
            cell = std::make_shared<OutfitTileCell>(int(view.colWidth()));
        cell->fillCellWithObject(view, dataSource()->listArray().at(index), index);
        return cell;
    }

    std::shared_ptr<ui::Label> stateLabel;

private:
    void received(int page, const QOVASuitList& suits, const DotNetError& error)
    {
        auto ds = dataSource();
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
        } else {
            ds->page = page;
            ds->addArrayData(suits);
            if (page == 1 && cache_) {
                cache_->items = ds->listArray();
                ++cache_->saves;
            }
        }
        // As in the table screen, the label shows only while the list is empty.
        stateLabel->setHidden(!ds->listArray().isEmpty());
        stateLabel->setText(error ? kFailedText : kEmptyText);
        stopLoading();
    }

    std::shared_ptr<ListCache> cache_;
};

} // namespace uiexample
