/*
 * Runs the how-to-dress screen: a table of service suggestions for the type chosen in a picker,
 * with a tag search overlay over it. viewDidLoad builds the views and makes the screen the data
 * source and delegate of both tables, and isOverlay tells each callback which table is asking. A
 * type choice goes to getDataWithNowTypeWithOrientation, which reuses a filled holder or asks the
 * service. The answer fills the holder stored under the answer's category, and the section is
 * redrawn only if that category is still the chosen one. Search results are matched against the
 * global tag array, and opened hits are kept in a saved history of at most kHistoryLimit tags.
 */
#include "outfits/feeds/HowToDressViewController.h"

#include "outfits/feeds/SuitTagsUpdate.h"
#include "outfits/feeds/TagSearchViews.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <QPainter>
#include <QPainterPath>

namespace howtodress {

double screenWidth() { return device::info().screenWidth; }
double screenHeight() { return device::info().screenHeight; }

} // namespace howtodress

using howtodress::screenHeight;
using howtodress::screenWidth;

// Picker background ------------------------------------------------------------

HowToDressTabBgView::HowToDressTabBgView(const ui::Rect& frame)
    : View(frame)
{
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

void HowToDressTabBgView::draw(QPainter& painter, const ui::Rect&)
{
    const double w = width();
    const double h = height();
    QPainterPath path;
    // The path traces the rectangle and cuts a V into the bottom edge. For w = 375 and h = 100 it
    // runs from (197.5, 100) up to the tip at (187.5, 90) and back down to (177.5, 100).
    path.moveTo(0, 0);
    path.lineTo(w, 0);
    path.lineTo(w, h);
    path.lineTo(w / 2 + 10, h);
    path.lineTo(w / 2, h - 10);
    path.lineTo(w / 2 - 10, h);
    path.lineTo(0, h);
    path.closeSubpath();
    painter.fillPath(path, kFillColor.toBrush());
}

// Result row -------------------------------------------------------------------

SearchSuitTagResultCell::SearchSuitTagResultCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    buildTagSearchRow(*this);
}

void SearchSuitTagResultCell::setTagData(const std::shared_ptr<QOVASuitTag>& tag)
{
    tagData_ = tag;
    if (!tag) {
        tagNameLabel->setText(kNoResultText);
        return;
    }
    // Search sets selectedTagName to the name or alias that matched, so a hit shows that text. A
    // tag whose selectedTagName was never set falls back to its own name.
    const auto name = tag->selectedTagName ? tag->selectedTagName : tag->suitTagName;
    if (!name) {
        tagNameLabel->setText(QString());
        return;
    }
    // An empty showName is replaced by the default show name made from the tag name.
    tagNameLabel->setText(!name->showName.isEmpty() ? name->showName : QOVASuitTagName::defaultShowName(name->tagName));
}

void SearchSuitTagResultCell::setIndex(int index)
{
    index_ = index;
    sepLine->setHidden(index == 0);
}

void SearchSuitTagResultCell::touchInCell()
{
    // A tagless row is the no-result row, so a tap on it does nothing.
    if (!tagData_)
        return;
    // The delegate is reached only through ui::answering for this operation, so a delegate that
    // does not implement it is never called.
    if (auto d = ui::answering(delegate, SelectTagDataDelegate::Op::SearchSelectWithSuitTag))
        d->searchSelectWithSuitTag(tagData_);
}

// Screen -------------------------------------------------------------------------

HowToDressViewController::HowToDressViewController()
{
    trackedViewName = QStringLiteral("怎么搭搜索页面");
    // The history is loaded at construction, so the overlay's row count already has it on the
    // first reload.
    searchHistoryArray = QOVALocalDataManager::loadHowToDressSearchHistory();
}

HowToDressViewController::~HowToDressViewController() = default;

void HowToDressViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = screenWidth();
    const double H = screenHeight();
    auto root = view();
    // shared_from_this requires the screen to be owned by a shared_ptr before the view loads.
    auto self = std::static_pointer_cast<HowToDressViewController>(shared_from_this());
    root->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    // The search strip stands in front of everything.
    auto strip = std::make_shared<ui::View>(ui::Rect{{0, 63}, {W, 50}});
    strip->setBackgroundColor(ui::Color::white());
    strip->layer().setShadowOffset({0, 0});
    strip->layer().setShadowRadius(3);
    strip->layer().setShadowOpacity(0.3);
    strip->layer().setShadowColor(ui::Color::rgb255(5, 1, 1, 0.3));
    strip->setClipsToBounds(false);
    auto bar = std::make_shared<ui::SearchBar>(strip->bounds());
    styleTagSearchBar(*bar, kPlaceholder);
    bar->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self));
    strip->addSubview(bar);
    root->addSubview(strip);
    searchStrip = strip;
    searchBar = bar;

    auto navi = NaviBarView::create(1, 0);
    navi->setTitle(kTitle);
    navi->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    root->addSubview(navi);
    naviBar = navi;

    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 120}});
    header->setBackgroundColor(ui::Color::clear());
    auto tabBg = std::make_shared<HowToDressTabBgView>(ui::Rect{{0, 0}, {root->width(), 100}});
    header->addSubview(tabBg);
    auto picker = std::make_shared<QOVAHowToDressScrollView>(ui::Rect{{0, 0}, {W, 100}});
    // The picker is centred in the notched background, so its middle lines up with the notch tip.
    picker->setCenter({tabBg->width() / 2, tabBg->height() / 2});
    picker->thisDelegate = std::static_pointer_cast<QOVAHowToDressScrollViewDelegate>(self);
    tabBg->addSubview(picker);
    picker->setContentOffset({QOVAHowToDressScrollView::kPitch, 0});
    howToDressScrollView = picker;

    auto list = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 100}, {root->width(), root->height() - 100}});
    list->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    list->setBackgroundColor(ui::Color::clear());
    list->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    list->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    list->setTableHeaderView(header);
    root->addSubview(list);
    howToDressTableView = list;
    mainScrollView = list;

    auto overlay = makeTagSearchOverlay(ui::Rect{{0, 113}, {W, H - 113}}, self);
    root->addSubview(overlay);
    searchResultTableView = overlay;

    // The navi bar, table and overlay were added after the strip and would cover it, so the strip
    // is raised to keep its bar and shadow above them.
    root->bringSubviewToFront(strip.get());

    refreshSuitTagsIfNeeded();
    // howToDressType starts at 0, so choosing 2 is never a repeat and loads forward, with rows
    // sliding in from the left.
    typeSelected(2);
}

// Types ----------------------------------------------------------------------------

ui::Color HowToDressViewController::colorForType(int type)
{
    // Types 1 to 8 each have a row colour, and any other value gets white.
    switch (type) {
    case 1: return ui::Color::rgb255(100, 167, 222);
    case 2: return ui::Color::rgb255(246, 181, 58);
    case 3: return ui::Color::rgb255(251, 93, 105);
    case 4: return ui::Color::rgb255(224, 117, 171);
    case 5: return ui::Color::rgb255(81, 205, 202);
    case 6: return ui::Color::rgb255(170, 234, 104);
    case 7: return ui::Color::rgb255(224, 89, 255);
    case 8: return ui::Color::rgb255(226, 194, 131);
    default: return ui::Color::white();
    }
}

ui::Color HowToDressViewController::colorWithType() const
{
    return colorForType(howToDressType);
}

std::shared_ptr<QOVAStyleDataSource> HowToDressViewController::holderOf(int type) const
{
    // Holders are keyed by the type's decimal text: type 3 looks up "3", and a type never answered
    // yields null.
    return howToDressDataDict.value(QString::number(type));
}

void HowToDressViewController::typeSelected(int type)
{
    // Choosing the shown type again neither reloads nor asks the service.
    if (type == howToDressType)
        return;
    const int oldType = howToDressType;
    howToDressType = type;
    // Moving to a higher type slides rows in from the left. Going from 5 to 3 gives forward false,
    // so they slide in from the right.
    getDataWithNowTypeWithOrientation(type >= oldType);
}

void HowToDressViewController::getDataWithNowTypeWithOrientation(bool forward)
{
    const int type = howToDressType;
    auto holder = holderOf(type);
    // A load already running will redraw the section when its answer comes, so no second request
    // is sent.
    if (holder && holder->isLoading)
        return; // redrawn when the answer arrives
    // Only a holder that was answered with a non-empty list counts as cached. An empty answer is
    // asked again on every choice of its type.
    if (holder && !holder->listArray().isEmpty() && holder->isRequested) {
        reloadSuggestions(forward);
        return;
    }
    // A holder exists only after a first answer, so the first request for a type marks nothing as
    // loading.
    if (holder)
        holder->isLoading = true;
    std::weak_ptr<HowToDressViewController> weak = std::static_pointer_cast<HowToDressViewController>(shared_from_this());
    QOVADotNetAPIManager::getTagListByCategory(
        type, [weak, type, forward](const QList<std::shared_ptr<QOVACategoryTagData>>& items, int categoryId,
                                    const DotNetError& error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (error) {
                // The answer names category 0 then: the asked type may be asked again.
                if (auto asked = self->holderOf(type))
                    asked->isLoading = false;
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            // The answer is filed under the category the service names, not the asked type. The
            // holder is created on the first answer for that category.
            const QString key = QString::number(categoryId);
            auto holder = self->howToDressDataDict.value(key);
            if (!holder) {
                holder = std::make_shared<QOVAStyleDataSource>();
                self->howToDressDataDict.insert(key, holder);
            }
            holder->isLoading = false;
            holder->isRequested = true;
            // Clearing before adding means each answer replaces the holder's list rather than
            // extending it.
            holder->mutableListArray().clear();
            holder->addArrayData(items);
            // An answer for a type the user has since left is only stored, and it is shown from
            // the cache when that type is chosen again.
            if (categoryId == self->howToDressType)
                base::onMain([weak, forward] {
                    if (auto screen = weak.lock())
                        screen->reloadSuggestions(forward);
                });
        });
}

void HowToDressViewController::reloadSuggestions(bool forward)
{
    if (auto list = howToDressTableView.lock())
        list->reloadSections({0}, forward ? ui::TableViewRowAnimation::Left : ui::TableViewRowAnimation::Right);
}

// Tags -------------------------------------------------------------------------------

void HowToDressViewController::refreshSuitTagsIfNeeded()
{
    std::weak_ptr<HowToDressViewController> weak = std::static_pointer_cast<HowToDressViewController>(shared_from_this());
    // The callback holds the screen weakly, so tags that arrive after the screen is gone are
    // dropped.
    updateSuitTagsIfNeeded([weak](const QList<std::shared_ptr<QOVASuitTag>>& tags) {
        if (auto self = weak.lock())
            self->getAllSuitTagArraySuccess(tags);
    });
}

void HowToDressViewController::getAllSuitTagArraySuccess(const QList<std::shared_ptr<QOVASuitTag>>& tags)
{
    // The global tag array is replaced, and every later search on any screen reads this array.
    QOVAGlobalInstance::sharedInstance()->allSuitTagArray() = tags;
    std::weak_ptr<HowToDressViewController> weak = std::static_pointer_cast<HowToDressViewController>(shared_from_this());
    base::onMain([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        auto bar = self->searchBar.lock();
        const QString text = bar ? bar->text() : QString();
        // The open search is run again over the new tags, so shown hits match the fresh array.
        // Empty text leaves no result list.
        if (!text.isEmpty())
            self->searchResultDataArray = self->searchTagsWithKeyWords(text);
        else
            self->searchResultDataArray.reset();
        if (auto overlay = self->searchResultTableView.lock())
            overlay->reloadData();
    });
}

QList<std::shared_ptr<QOVASuitTag>> HowToDressViewController::searchTagsWithKeyWords(const QString& text)
{
    QList<std::shared_ptr<QOVASuitTag>> found;
    if (text.isEmpty())
        return found;
    // selectedTagName is written on the shared tag objects, so each search overwrites the
    // selection left by earlier ones, and unmatched tags keep their old value.
    for (const auto& tag : QOVAGlobalInstance::sharedInstance()->allSuitTagArray()) {
        if (!tag)
            continue;
        // The name match wins over aliases, and only the first alias that matches, in aliasArray
        // order, is selected. For text "裙", a tag named "半身裙" is found by its name.
        if (tag->suitTagName && tag->suitTagName->tagName.contains(text, Qt::CaseSensitive)) {
            tag->selectedTagName = tag->suitTagName;
            found.append(tag);
            continue;
        }
        for (const auto& alias : tag->aliasArray) {
            if (alias && alias->tagName.contains(text, Qt::CaseSensitive)) {
                tag->selectedTagName = alias;
                found.append(tag);
                break;
            }
        }
    }
    return found;
}

void HowToDressViewController::historyInsertNewTag(const std::shared_ptr<QOVASuitTag>& tag)
{
    // A tag without a name could not be compared with the history entries, so it is not stored.
    if (!tag || !tag->suitTagName)
        return;
    // Entries are treated as the same tag when their tag names are equal. The history is handed
    // over with kHistoryLimit as its cap.
    putFirstInHistory(searchHistoryArray, tag, kHistoryLimit, [&tag](const QOVASuitTag& entry) {
        return entry.suitTagName && entry.suitTagName->tagName == tag->suitTagName->tagName;
    });
    // The history is saved on every insertion, so it outlives the screen.
    QOVALocalDataManager::saveHowToDressSearchHistory(searchHistoryArray);
    if (auto overlay = searchResultTableView.lock())
        overlay->reloadData();
}

void HowToDressViewController::didSelectWithTagName(const QString& tagName)
{
    auto tag = QOVAGlobalInstance::sharedInstance()->getSuitTagDataByTag(tagName);
    // A null tag screen means nothing is pushed.
    if (auto screen = screens::directory().outfitFeeds.tagImpress(QVariantMap(), tag))
        pushViewController(screen, true);
}

void HowToDressViewController::searchSelectWithSuitTag(const std::shared_ptr<QOVASuitTag>& tag)
{
    if (!tag)
        return;
    const auto name = tag->selectedTagName ? tag->selectedTagName : tag->suitTagName;
    if (!name)
        return;
    // The hit is swapped for the global record found by the selected name, so the history stores
    // that record and not the search hit.
    auto resolved = QOVAGlobalInstance::sharedInstance()->getSuitTagDataByTag(name->tagName);
    auto screen = screens::directory().outfitFeeds.tagImpress(QVariantMap(), resolved);
    // The history is updated before the push and even when no screen could be built.
    historyInsertNewTag(resolved);
    if (screen)
        pushViewController(screen, true);
}

void HowToDressViewController::didSelectWithSuitTagCombination(const std::shared_ptr<QOVASuitTagCombination>& combination)
{
    if (auto screen = screens::directory().outfitFeeds.tagCombinationImpress(combination))
        pushViewController(screen, true);
}

// Search bar and overlay ---------------------------------------------------------------

bool HowToDressViewController::implements(ui::SearchBarDelegate::Op op) const
{
    using Op = ui::SearchBarDelegate::Op;
    // Only these three search bar operations are answered. The bar leaves the others to its
    // defaults.
    return op == Op::DidBeginEditing || op == Op::TextDidChange || op == Op::SearchButtonClicked;
}

void HowToDressViewController::fadeOverlay(double alpha, bool reloadAfter)
{
    auto overlay = searchResultTableView.lock();
    if (!overlay)
        return;
    std::weak_ptr<TouchAbleTableView> weakOverlay = overlay;
    // The overlay is held strongly until the fade finishes but only weakly for the reload.
    // reloadAfter lets the rows change only after the overlay is hidden.
    ui::animate(kOverlayFade, [overlay, alpha] { overlay->setAlpha(alpha); }, [weakOverlay, reloadAfter](bool) {
        if (auto list = weakOverlay.lock(); list && reloadAfter)
            list->reloadData();
    });
}

void HowToDressViewController::searchBarTextDidBeginEditing(ui::SearchBar&)
{
    fadeOverlay(1);
}

void HowToDressViewController::textDidChange(ui::SearchBar&, const QString& searchText)
{
    auto overlay = searchResultTableView.lock();
    if (!searchText.isEmpty()) {
        searchResultDataArray = searchTagsWithKeyWords(searchText);
        // Typing makes the overlay fully visible at once, with no fade.
        if (overlay)
            ui::performWithoutAnimation([&] { overlay->setAlpha(1); });
    } else {
        // Emptied text leaves the overlay as it is and only drops the result list before the
        // reload.
        searchResultDataArray.reset();
    }
    if (overlay)
        overlay->reloadData();
}

void HowToDressViewController::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    bar.resignFirstResponder();
}

void HowToDressViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    QOVAViewController::touchesBegan(touches, event);
    auto bar = searchBar.lock();
    auto overlay = searchResultTableView.lock();
    if (!bar || !overlay)
        return;
    // While the bar is editing, a touch only ends editing. The overlay fades out only when there
    // is no result list, which means the text is empty.
    if (bar->isEditing()) {
        bar->resignFirstResponder();
        if (!searchResultDataArray)
            fadeOverlay(0);
        return;
    }
    // With the overlay shown and editing over, a touch keeps real hits on screen. An empty result
    // list or empty text clears the bar and fades the overlay out, reloading it afterwards.
    if (overlay->alpha() == 1) {
        if (searchResultDataArray && !searchResultDataArray->isEmpty())
            return;
        bar->setText(QString());
        searchResultDataArray.reset();
        fadeOverlay(0, true);
    }
}

// Tables -----------------------------------------------------------------------------------

bool HowToDressViewController::isOverlay(const ui::TableView& table) const
{
    // The table is told apart by address from the overlay the screen holds weakly. Once the
    // overlay is gone, every table counts as the suggestion table.
    return searchResultTableView.lock().get() == &table;
}

bool HowToDressViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::DidSelectRow;
}

int HowToDressViewController::numberOfRowsInSection(ui::TableView& table, int)
{
    if (isOverlay(table))
        return tagSearchRowCount(searchResultDataArray, searchHistoryArray, kHistoryLimit);
    auto holder = holderOf(howToDressType);
    return holder ? int(holder->listArray().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> HowToDressViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    if (isOverlay(table)) {
        auto cell = std::dynamic_pointer_cast<SearchSuitTagResultCell>(
            table.dequeueReusableCellWithIdentifier(SearchSuitTagResultCell::kIdentifier));
        if (!cell)
            cell = std::make_shared<SearchSuitTagResultCell>();
        cell->delegate = std::static_pointer_cast<SelectTagDataDelegate>(
            std::static_pointer_cast<HowToDressViewController>(shared_from_this()));
        cell->setIndex(path.row);
        cell->setTagData(tagSearchRowEntry(searchResultDataArray, searchHistoryArray, path.row));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QOVAHowToDressCell>(table.dequeueReusableCellWithIdentifier(QOVAHowToDressCell::kIdentifier));
    if (!cell)
        cell = std::make_shared<QOVAHowToDressCell>();
    auto holder = holderOf(howToDressType);
    std::shared_ptr<QOVACategoryTagData> item;
    // A row past the holder's list, or with no holder, gets a null item rather than an
    // out-of-range read.
    if (holder && path.row < holder->listArray().size())
        item = std::dynamic_pointer_cast<QOVACategoryTagData>(holder->listArray().at(path.row));
    cell->layoutWithData(item, colorWithType());
    return cell;
}

double HowToDressViewController::heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath)
{
    // Overlay rows are 42 high, and suggestion rows take the height the cell class gives.
    return isOverlay(table) ? 42 : QOVAHowToDressCell::cellForHeight();
}

void HowToDressViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    // Overlay rows act through touchInCell, so a row selection there would open the tag a second
    // time.
    if (isOverlay(table))
        return; // the rows take their own taps
    auto holder = holderOf(howToDressType);
    if (!holder || path.row >= holder->listArray().size())
        return;
    auto item = std::dynamic_pointer_cast<QOVACategoryTagData>(holder->listArray().at(path.row));
    if (!item || item->tagArray.isEmpty())
        return; // nothing to open
    // Type 1 lists tag combinations, so its suggestion becomes a combination built from the item's
    // image, content and tag names. Any other type opens only the first tag, looked up by name.
    if (howToDressType == 1) {
        auto combination = std::make_shared<QOVASuitTagCombination>();
        combination->image = item->image;
        combination->keyPoint = item->content;
        for (const QString& name : item->tagArray) {
            auto tag = std::make_shared<CombinationTag>();
            tag->tagName = name;
            combination->tagArray.append(tag);
        }
        didSelectWithSuitTagCombination(combination);
        return;
    }
    didSelectWithTagName(item->tagArray.first());
}
