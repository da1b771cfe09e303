/*
 * Runs a shopping category page with three tables that all use this controller as data source and
 * delegate, told apart by comparing the table against the weak pointers stored in viewDidLoad. The
 * left table lists tag types. The right table shows the selected type's fixed tags three to a row,
 * with banner headers in sections 0 and 1. The overlay table lists search matches, or the history
 * when searchResultDataArray is empty. The library comes first from the local cache and then from
 * a fetch whose result resets the selection and reloads on the main thread. Tag choices from the
 * cells come back through SelectTagDataDelegate and push a goods list; choices made from a search
 * are also saved to the history.
 */
#include "goods/search/SearchTagViewController.h"

#include "goods/GoodsSeams.h"
#include "storage/GoodsTagLibrary.h"

#include "outfits/feeds/TagSearchViews.h"

#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVATagData.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <cmath>

namespace categorypage {

const ui::Color kPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kStripColor = ui::Color::rgb255(251, 248, 246);
const ui::Color kDividerColor = ui::Color::rgb255(228, 220, 220);
const ui::Color kNameGrey = ui::Color::white(0.4);

double pageScreenWidth() { return device::info().screenWidth; }
double pageScreenHeight() { return device::info().screenHeight; }
// One device pixel on screens of scale 2 or more, otherwise one point.
double pageHairline() { return device::info().scale >= 2 ? 0.5 : 1; }
double adaptiveRatio()
{
    const double r = QOVAGlobalInstance::sharedInstance()->adaptiveRatio;
    // Falls back to the width measured against a 320-point screen when the global ratio is unset
    // or not positive; a 375-wide screen gives 1.171875, so leftWidth is floor(77.34) = 77.
    return r > 0 ? r : pageScreenWidth() / 320.0;
}
// The left table's width.
double leftWidth() { return std::floor(66 * adaptiveRatio()); }

// The strip spans y 63 to 133; the bar rests 10 points down inside it and moves to 0 while
// searching.
constexpr double kStripTop = 63;
constexpr double kStripHeight = 70;
constexpr double kBarRestTop = 10;

void applyShadow(ui::View& view)
{
    view.layer().setShadowColor(ui::Color::rgb255(5, 1, 1, 0.3));
    view.layer().setShadowOpacity(0.3);
    view.layer().setShadowRadius(3);
    view.layer().setShadowOffset({0, 0});
    // A layer shadow only shows outside the view's bounds when clipping is off.
    view.setClipsToBounds(false);
}

} // namespace categorypage

using namespace categorypage;

// Tag type row ------------------------------------------------------------------------

TagTypeCell::TagTypeCell(double width, const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    // The label is 22 tall at y 10 inside the 45-point row and spans the width passed in, which is
    // the left table's width.
    auto label = std::make_shared<ui::Label>(ui::Rect{{0, 10}, {width, 22}});
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(label);
    // Kept only weakly, since contentView holds the label.
    typeLabel = label;
    // Gives a new cell the unselected look before any selection arrives.
    restyle(false);
}

void TagTypeCell::setTypeName(const QString& name)
{
    // The name is stored even when the label is already gone.
    typeName_ = name;
    if (auto label = typeLabel.lock())
        label->setText(name);
}

void TagTypeCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    // Restyling after the base call keeps font and colour in step with selection: 16 pt pink when
    // selected, 13 pt grey otherwise.
    restyle(selected);
}

void TagTypeCell::restyle(bool selected)
{
    auto label = typeLabel.lock();
    if (!label)
        return;
    label->setFont(ui::Font::systemFont(selected ? 16 : 13));
    label->setTextColor(selected ? kPink : kNameGrey);
}

// Fixed tag row ---------------------------------------------------------------------------

double FixTagCell::pictureSide()
{
    // Computed once on the first call, so later changes to the ratio are not seen. It is the
    // screen width less 66 × ratio (unfloored) less 44 for a 10-point left margin, two 12-point
    // gaps and a 10-point right margin; a 320 screen at ratio 1 gives (320 − 66 − 44) / 3 = 70.
    static const double side = (pageScreenWidth() - 66 * adaptiveRatio() - 44) / 3;
    return side;
}

double FixTagCell::rowHeight()
{
    // The picture starts at 14 and the label ends at side + 32, so 35 leaves 3 points below the
    // label; a side of 70 gives 105.
    return pictureSide() + 35;
}

FixTagCell::FixTagCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double side = pictureSide();
    // Pointers to the member slots let one loop fill all three places.
    std::weak_ptr<QOVAImageView>* pictures[] = {&leftTagImage, &centerTagImage, &rightTagImage};
    std::weak_ptr<ui::Label>* labels[] = {&leftLabel, &centerLabel, &rightLabel};
    double x = 10;
    for (int place = 0; place < 3; ++place) {
        auto picture = std::make_shared<QOVAImageView>(ui::Rect{{x, 14}, {side, side}});
        picture->setBackgroundColor(ui::Color::white());
        picture->setClipsToBounds(true);
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->layer().setBorderWidth(0.5);
        picture->layer().setBorderColor(ui::Color::rgb255(232, 232, 232));
        picture->setUserInteractionEnabled(true);
        // The view tag carries the place, 0 to 2, to the shared tap handler.
        picture->setTag(place);
        // The handler captures nothing. It finds its cell by walking up from the tapped view to
        // the first FixTagCell, then passes the view's tag as the place.
        picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& tap) {
            auto view = tap.view();
            for (auto up = view ? view->superview() : nullptr; up; up = up->superview())
                if (auto cell = std::dynamic_pointer_cast<FixTagCell>(up)) {
                    cell->tagImageTapped(view->tag());
                    return;
                }
        }));
        contentView()->addSubview(picture);
        *pictures[place] = picture;

        // The name sits 6 points under the picture, 12 tall, as wide as the picture.
        auto label = std::make_shared<ui::Label>(ui::Rect{{x, 14 + side + 6}, {side, 12}});
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::systemFont(9));
        label->setTextColor(kNameGrey);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setBackgroundColor(ui::Color::clear());
        contentView()->addSubview(label);
        *labels[place] = label;
        // Places start at x 10, 10 + side + 12 and 10 + 2 × (side + 12).
        x += side + 12;
    }
}

void FixTagCell::setFixTagArray(const QList<std::shared_ptr<QOVATagData>>& tags)
{
    // At most the first three tags are kept; fewer leave the remaining places empty.
    fixTagArray_ = tags.mid(0, 3);
    const std::weak_ptr<QOVAImageView>* pictures[] = {&leftTagImage, &centerTagImage, &rightTagImage};
    const std::weak_ptr<ui::Label>* labels[] = {&leftLabel, &centerLabel, &rightLabel};
    for (int place = 0; place < 3; ++place) {
        auto picture = pictures[place]->lock();
        auto label = labels[place]->lock();
        if (!picture || !label)
            continue;
        const auto tag = place < fixTagArray_.size() ? fixTagArray_.at(place) : nullptr;
        if (!tag) {
            // Cancelling the load means a picture still loading from an earlier row does not land
            // in a place that is now hidden.
            picture->cancelCurrentWebImageLoad();
            picture->setHidden(true);
            label->setHidden(true);
            continue;
        }
        label->setText(tag->tagName);
        picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(tag->tagPicUrl));
        picture->setHidden(false);
        label->setHidden(false);
    }
}

void FixTagCell::tagImageTapped(int place)
{
    // Hidden places have no tag, so a tap on them, an out-of-range place or a null entry does
    // nothing.
    if (place < 0 || place >= fixTagArray_.size() || !fixTagArray_.at(place))
        return;
    // The delegate is called only when answering hands it back for this operation.
    if (auto d = ui::answering(delegate, SelectTagDataDelegate::Op::DidSelectWithTagData))
        d->didSelectWithTagData(fixTagArray_.at(place));
}

// Search overlay row -----------------------------------------------------------------------

SearchTagResultCell::SearchTagResultCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    // tagNameLabel and sepLine are used below without checks, so this call must leave both set.
    buildTagSearchRow(*this);
}

void SearchTagResultCell::setTagData(const std::shared_ptr<QOVATagData>& tag)
{
    tagData_ = tag;
    // A null tag is the no-result row. Otherwise the row shows selectedTagName, which is the
    // matching alias when the search found the tag by one.
    tagNameLabel->setText(tag ? tag->selectedTagName : kNoResultText);
}

void SearchTagResultCell::setIndex(int index)
{
    index_ = index;
    // The first row draws no separator above it.
    sepLine->setHidden(index == 0);
}

void SearchTagResultCell::touchInCell()
{
    // The no-result row has no tag, so tapping it does nothing.
    if (!tagData_)
        return;
    // History rows choose the tag without touching the history again; search rows go through
    // searchSelectWithTagData, which also records the tag in the history.
    if (isHistory) {
        if (auto d = ui::answering(delegate, SelectTagDataDelegate::Op::DidSelectWithTagData))
            d->didSelectWithTagData(tagData_);
        return;
    }
    if (auto d = ui::answering(delegate, SelectTagDataDelegate::Op::SearchSelectWithTagData))
        d->searchSelectWithTagData(tagData_);
}

// The page -------------------------------------------------------------------------------------

SearchTagViewController::SearchTagViewController()
{
    trackedViewName = QStringLiteral("逛街分类标签页面");
    // The history is read once, at construction, and is written back on each insert.
    searchHistoryArray = QOVALocalDataManager::loadSearchTagSearchHistory();
}

SearchTagViewController::~SearchTagViewController() = default;

std::shared_ptr<SearchTagViewController> SearchTagViewController::self()
{
    // shared_from_this requires the controller to be owned by a shared_ptr before viewDidLoad or
    // any callback runs; otherwise the call throws bad_weak_ptr.
    return std::static_pointer_cast<SearchTagViewController>(shared_from_this());
}

void SearchTagViewController::setCurrentCategoryIndex(int index)
{
    // Dropping the cached type makes the next selectedTagType read the new index.
    selectedTagType_.reset();
    currentCategoryIndex_ = index;
}

std::shared_ptr<QOVATagTypeData> SearchTagViewController::selectedTagType()
{
    // The cached type is returned while it lives, even if tagTypeArray has since changed;
    // getTagTypeArraySuccess clears it for that reason.
    if (auto type = selectedTagType_.lock())
        return type;
    // An out-of-range index returns null and caches nothing.
    if (currentCategoryIndex_ < 0 || currentCategoryIndex_ >= tagTypeArray.size())
        return nullptr;
    auto type = tagTypeArray.at(currentCategoryIndex_);
    selectedTagType_ = type;
    return type;
}

void SearchTagViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = pageScreenWidth();
    const double H = pageScreenHeight();
    const double L = leftWidth();
    auto root = view();
    auto me = self();
    root->setBackgroundColor(ui::Color::white());

    // The first showing draws the cached library; the fetch below may replace it.
    if (tagTypeArray.isEmpty())
        getTagTypeArraySuccess(QOVALocalDataManager::loadTagsTypeDataFromLocal());

    auto strip = std::make_shared<ui::View>(ui::Rect{{0, kStripTop}, {W, kStripHeight}});
    strip->setBackgroundColor(kStripColor);
    auto bar = std::make_shared<ui::SearchBar>(ui::Rect{{0, kBarRestTop}, {W, 50}});
    styleTagSearchBar(*bar, kPlaceholder);
    applyShadow(*bar);
    bar->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(me));
    strip->addSubview(bar);
    root->addSubview(strip);
    searchBar = bar;

    // 63 + 70 = 133: the tables' container starts under the strip and fills the rest of the
    // screen.
    const double stripBottom = kStripTop + kStripHeight;
    auto container = std::make_shared<ui::View>(ui::Rect{{0, stripBottom}, {W, H - stripBottom}});
    container->setBackgroundColor(ui::Color::clear());
    applyShadow(*container);
    const double containerHeight = container->height();

    auto right = std::make_shared<TouchAbleTableView>(ui::Rect{{L, 0}, {W - L, containerHeight}});
    right->setBackgroundColor(ui::Color::white());
    right->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    right->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    right->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    // Touches on the tables are forwarded to this controller's touchesBegan, which can close the
    // search.
    right->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    container->addSubview(right);
    tableView = right;
    mainScrollView = right;

    auto left = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 0}, {L, containerHeight}});
    left->setBackgroundColor(ui::Color::white());
    left->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    left->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    left->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    left->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    // The 20-point header pushes the first type row down to y 20. It is 66 wide, not L.
    left->setTableHeaderView(std::make_shared<ui::View>(ui::Rect{{0, 0}, {66, 20}}));
    container->addSubview(left);
    leftTableView = left;

    auto divider = std::make_shared<ui::View>(ui::Rect{{L, 0}, {pageHairline(), containerHeight}});
    divider->setBackgroundColor(kDividerColor);
    container->addSubview(divider);

    // 28 + 45 × index puts the marker 8 points into a row, given the 20-point header and 45-point
    // rows; index 2 gives 118. It is a subview of the left table, so it scrolls with the rows.
    auto marker = std::make_shared<ui::View>(ui::Rect{{L - 1, 28 + 45.0 * currentCategoryIndex_}, {1, 31}});
    marker->setBackgroundColor(kPink);
    left->addSubview(marker);
    selectLine = marker;
    root->addSubview(container);

    // Starting 20 above the strip bottom, at y 113, the overlay meets the bar's bottom while
    // searching: 63 + 0 + 50 = 113. Being added after the container puts it in front of the
    // tables.
    auto overlay = makeTagSearchOverlay(ui::Rect{{0, stripBottom - 20}, {W, H - stripBottom + 20}}, me);
    root->addSubview(overlay);
    // Above the strip too: while searching it starts right under the raised bar.
    searchResultTableView = overlay;

    auto navi = NaviBarView::create(1, 0);
    navi->setTitle(kTitle);
    navi->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(me);
    // Added last, so the navigation bar is in front of every other view.
    root->addSubview(navi);
    naviBar = navi;

    // The fetch starts only after every table exists, so its reload has views to reach.
    if (goodstags::libraryNeedsFetch(tagTypeArray.isEmpty()))
        requestTagsFromServer();
}

void SearchTagViewController::popViewControllerAnimated(bool)
{
    endSearchEditing();
    // The animated argument is ignored; the pop is always animated.
    QOVAViewController::popViewControllerAnimated(true);
}

void SearchTagViewController::goWeeklyHotView()
{
    // A null screen from the directory pushes nothing; this banner passes no type, while the type
    // banner passes the selected one.
    if (auto screen = screens::directory().goods.weeklyHot(nullptr))
        pushViewController(screen, true);
}

void SearchTagViewController::categoryWeeklyHotPressed()
{
    if (auto screen = screens::directory().goods.weeklyHot(selectedTagType()))
        pushViewController(screen, true);
}

// Library -------------------------------------------------------------------------------------

void SearchTagViewController::requestTagsFromServer()
{
    // The callback holds the controller weakly, so a controller that is already gone drops the
    // result.
    std::weak_ptr<SearchTagViewController> weak = self();
    goodstags::fetchLibrary([weak](const QList<std::shared_ptr<QOVATagTypeData>>& types) {
        if (auto me = weak.lock())
            me->getTagTypeArraySuccess(types);
    });
}

void SearchTagViewController::getTagTypeArraySuccess(const QList<std::shared_ptr<QOVATagTypeData>>& types)
{
    tagTypeArray = types;
    // A library shorter than the remembered type starts again at the first.
    if (currentCategoryIndex_ >= tagTypeArray.size())
        currentCategoryIndex_ = 0;
    std::weak_ptr<SearchTagViewController> weak = std::static_pointer_cast<SearchTagViewController>(shared_from_this());
    // The array was replaced on the calling thread; only the view updates are moved to the main
    // thread.
    base::onMain([weak] {
        auto me = weak.lock();
        if (!me)
            return;
        // The cached type may not be in the new list, so it must be read again by index.
        me->selectedTagType_.reset();
        auto left = me->leftTableView.lock();
        if (left)
            left->reloadData();
        if (auto right = me->tableView.lock())
            right->reloadData();
        if (auto marker = me->selectLine.lock())
            marker->setTop(28 + 45.0 * me->currentCategoryIndex_);
        // The selection waits a turn more, so that the table has its rows.
        base::onMain([weak] {
            auto me = weak.lock();
            auto left = me ? me->leftTableView.lock() : nullptr;
            // Guards against a table that has fewer rows than the index.
            if (!left || me->currentCategoryIndex_ >= left->numberOfRowsInSection(0))
                return;
            left->selectRowAtIndexPath({0, me->currentCategoryIndex_}, true, ui::TableViewScrollPosition::None);
            // Scrolling is only needed when the rows are taller than the table.
            if (left->contentSize().height > left->height())
                left->scrollToRowAtIndexPath({0, me->currentCategoryIndex_}, ui::TableViewScrollPosition::None, true);
        });
    });
}

QList<std::shared_ptr<QOVATagData>> SearchTagViewController::searchTagsWithKeyWords(const QString& keyWords)
{
    QList<std::shared_ptr<QOVATagData>> found;
    // Empty text gives an empty list, not an empty optional.
    if (keyWords.isEmpty())
        return found;
    const auto take = [&](const std::shared_ptr<QOVATagData>& tag) {
        if (!tag)
            return;
        // A name match leaves selectedTagName as it was. The aliases are only checked when the
        // name does not match, and only the first matching alias is used.
        if (tag->tagName.contains(keyWords, Qt::CaseSensitive)) {
            found.append(tag);
            return;
        }
        for (const QString& alias : tag->aliasArray) {
            if (alias.contains(keyWords, Qt::CaseSensitive)) {
                // This writes into the tag object shared with the library, so the alias remains
                // its selectedTagName after the search.
                tag->selectedTagName = alias;
                found.append(tag);
                return;
            }
        }
    };
    // A tag object that sits in more than one list is appended once for each list it is in.
    for (const auto& type : tagTypeArray) {
        if (!type)
            continue;
        for (const auto& tag : type->fixTagsArray)
            take(tag);
        for (const auto& tag : type->flowTagsArray)
            take(tag);
    }
    return found;
}

void SearchTagViewController::historyInsertNewTag(const std::shared_ptr<QOVATagData>& tag)
{
    if (!tag)
        return;
    putFirstInHistory(searchHistoryArray, tag, kHistoryLimit,
                      [&tag](const QOVATagData& entry) { return entry.tagName == tag->tagName; });
    // Saved at once, then shown in the overlay by the reload.
    QOVALocalDataManager::saveSearchTagSearchHistory(searchHistoryArray);
    if (auto overlay = searchResultTableView.lock())
        overlay->reloadData();
}

// Tag choices -------------------------------------------------------------------------------

bool SearchTagViewController::implements(SelectTagDataDelegate::Op op) const
{
    // The cells query this before calling either choice method.
    return op == SelectTagDataDelegate::Op::DidSelectWithTagData || op == SelectTagDataDelegate::Op::SearchSelectWithTagData;
}

void SearchTagViewController::pushGoodsList(const std::shared_ptr<QOVATagData>& tag)
{
    // Only the tag's name is passed; the other arguments are empty or false. A null screen pushes
    // nothing.
    auto screen = screens::directory().goods.shoppingList(QVariantMap(), tag->tagName, QString(), false);
    if (!screen)
        return;
    screen->hidesBottomBarWhenPushed = true;
    pushViewController(screen, true);
}

void SearchTagViewController::didSelectWithTagData(const std::shared_ptr<QOVATagData>& tag)
{
    if (tag)
        pushGoodsList(tag);
}

void SearchTagViewController::searchSelectWithTagData(const std::shared_ptr<QOVATagData>& tag)
{
    if (!tag)
        return;
    // The history is updated before the push.
    historyInsertNewTag(tag);
    pushGoodsList(tag);
}

// Search bar and overlay ------------------------------------------------------------------

bool SearchTagViewController::implements(ui::SearchBarDelegate::Op op) const
{
    using Op = ui::SearchBarDelegate::Op;
    // Cancel is answered but its body is empty.
    return op == Op::ShouldBeginEditing || op == Op::DidBeginEditing || op == Op::ShouldEndEditing ||
           op == Op::TextDidChange || op == Op::SearchButtonClicked || op == Op::CancelButtonClicked;
}

void SearchTagViewController::showSearchState(bool searching, bool animated, bool reloadAfter)
{
    auto bar = searchBar.lock();
    auto overlay = searchResultTableView.lock();
    if (!bar || !overlay)
        return;
    // The overlay's alpha is used elsewhere as the "search shown" state: textDidChange and
    // touchesBegan check it.
    const auto changes = [bar, overlay, searching] {
        bar->setTop(searching ? 0 : kBarRestTop);
        overlay->setAlpha(searching ? 1 : 0);
    };
    if (!animated) {
        // Without animation the reload, if asked for, follows at once.
        ui::performWithoutAnimation(changes);
        if (reloadAfter)
            overlay->reloadData();
        return;
    }
    std::weak_ptr<TouchAbleTableView> weakOverlay = overlay;
    // Animated, the reload waits for the fade to finish. It holds the overlay weakly, so a list
    // that is gone by then is skipped.
    ui::animate(kSearchFade, changes, [weakOverlay, reloadAfter](bool) {
        if (auto list = weakOverlay.lock(); list && reloadAfter)
            list->reloadData();
    });
}

bool SearchTagViewController::searchBarShouldBeginEditing(ui::SearchBar&)
{
    // The tables under the overlay stop taking taps while the field is edited, and
    // searchBarShouldEndEditing gives them back.
    if (auto left = leftTableView.lock())
        left->setUserInteractionEnabled(false);
    if (auto right = tableView.lock())
        right->setUserInteractionEnabled(false);
    return true;
}

bool SearchTagViewController::searchBarShouldEndEditing(ui::SearchBar&)
{
    if (auto left = leftTableView.lock())
        left->setUserInteractionEnabled(true);
    if (auto right = tableView.lock())
        right->setUserInteractionEnabled(true);
    return true;
}

void SearchTagViewController::searchBarTextDidBeginEditing(ui::SearchBar&)
{
    // Reloading before the fade-in shows the current matches or the history right away.
    if (auto overlay = searchResultTableView.lock())
        overlay->reloadData();
    showSearchState(true, true);
}

void SearchTagViewController::textDidChange(ui::SearchBar&, const QString& searchText)
{
    auto overlay = searchResultTableView.lock();
    if (!searchText.isEmpty()) {
        // Typed text replaces the matches and shows the overlay at once. showSearchState does not
        // reload here, so the explicit reload follows.
        searchResultDataArray = searchTagsWithKeyWords(searchText);
        showSearchState(true, false);
        if (overlay)
            overlay->reloadData();
        return;
    }
    // Clearing the text while the overlay is shown drops the matches, so the overlay lists the
    // history again; with the overlay hidden nothing changes.
    if (overlay && overlay->alpha() > 0) {
        searchResultDataArray.reset();
        overlay->reloadData();
    }
}

void SearchTagViewController::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    // If the text equals the selectedTagName of a shown match, that tag is chosen and recorded in
    // the history. Any other text, including text with no matches, opens the goods search.
    const QString text = bar.text();
    bar.resignFirstResponder();
    if (searchResultDataArray) {
        for (const auto& tag : *searchResultDataArray) {
            if (tag && tag->selectedTagName == text) {
                searchSelectWithTagData(tag);
                return;
            }
        }
    }
    // A null screen pushes nothing.
    if (auto screen = goods::seams().searchGoods(text))
        pushViewController(screen, true);
}

void SearchTagViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    QOVAViewController::touchesBegan(touches, event);
    auto bar = searchBar.lock();
    auto overlay = searchResultTableView.lock();
    if (!bar || !overlay)
        return;
    // While editing, a touch only ends the editing. The overlay stays when matches exist and fades
    // out when it shows the history.
    if (bar->isEditing()) {
        bar->resignFirstResponder();
        if (!searchResultDataArray)
            showSearchState(false, true);
        return;
    }
    // A hidden overlay leaves nothing to close.
    if (overlay->alpha() <= 0)
        return;
    if (searchResultDataArray && !searchResultDataArray->isEmpty())
        return; // the matches stay for the user to pick
    // The history or the no-result note is dismissed: the text and matches are cleared, and the
    // overlay reloads after fading out.
    bar->setText(QString());
    searchResultDataArray.reset();
    showSearchState(false, true, true);
}

// Tables -----------------------------------------------------------------------------------------

bool SearchTagViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Of the optional data-source operations, only the section count is answered.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool SearchTagViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::DidSelectRow;
}

int SearchTagViewController::numberOfSectionsInTableView(ui::TableView& table)
{
    // The right table has three sections: the weekly-hot header, the type banner header, and the
    // tag rows in section 2. The other two tables have one.
    return &table == tableView.lock().get() ? 3 : 1;
}

int SearchTagViewController::numberOfRowsInSection(ui::TableView& table, int section)
{
    if (&table == searchResultTableView.lock().get())
        return tagSearchRowCount(searchResultDataArray, searchHistoryArray, kHistoryLimit);
    if (&table == leftTableView.lock().get())
        return int(tagTypeArray.size());
    if (section != 2)
        return 0;
    const auto type = selectedTagType();
    // Rows of three, rounded up: 7 tags give (7 + 2) / 3 = 3 rows, the last holding one tag; no
    // type gives 0.
    return type ? int((type->fixTagsArray.size() + 2) / 3) : 0;
}

std::shared_ptr<ui::TableViewCell> SearchTagViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    auto me = self();
    if (&table == searchResultTableView.lock().get()) {
        auto cell = std::dynamic_pointer_cast<SearchTagResultCell>(table.dequeueReusableCellWithIdentifier(SearchTagResultCell::kIdentifier));
        if (!cell)
            cell = std::make_shared<SearchTagResultCell>();
        cell->delegate = std::static_pointer_cast<SelectTagDataDelegate>(me);
        cell->setIndex(path.row);
        // With no matches the rows are history entries. A null entry becomes the no-result row.
        cell->isHistory = !searchResultDataArray;
        cell->setTagData(tagSearchRowEntry(searchResultDataArray, searchHistoryArray, path.row));
        return cell;
    }
    if (&table == leftTableView.lock().get()) {
        auto cell = std::dynamic_pointer_cast<TagTypeCell>(table.dequeueReusableCellWithIdentifier(TagTypeCell::kIdentifier));
        // The cell takes the table's width so its label spans the row.
        if (!cell)
            cell = std::make_shared<TagTypeCell>(table.width());
        // A row past the list gets an empty name instead of reading out of range.
        const auto type = path.row < tagTypeArray.size() ? tagTypeArray.at(path.row) : nullptr;
        cell->setTypeName(type ? type->typeName : QString());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<FixTagCell>(table.dequeueReusableCellWithIdentifier(FixTagCell::kIdentifier));
    if (!cell)
        cell = std::make_shared<FixTagCell>();
    cell->delegate = std::static_pointer_cast<SelectTagDataDelegate>(me);
    const auto type = selectedTagType();
    // Row 2 of 7 tags gets mid(6, 3), just the seventh tag. A missing type gives an empty list,
    // which hides all three places.
    cell->setFixTagArray(type ? type->fixTagsArray.mid(path.row * 3, 3) : QList<std::shared_ptr<QOVATagData>>());
    return cell;
}

double SearchTagViewController::heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath)
{
    if (&table == searchResultTableView.lock().get())
        return kOverlayRowHeight;
    if (&table == leftTableView.lock().get())
        return TagTypeCell::kRowHeight;
    return FixTagCell::rowHeight();
}

std::shared_ptr<ui::View> SearchTagViewController::weeklyHotView()
{
    // Made once and kept, at the width seen on the first call.
    if (weeklyHotView_)
        return weeklyHotView_;
    auto right = tableView.lock();
    const double T = right ? right->width() : pageScreenWidth() - leftWidth();
    // The banner keeps 234 : 61. A right table 254 wide gives a picture 234 × 61 and a holder 71
    // tall.
    const double B = (T - 20) * 61 / 234;
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {T, B + 10}});
    holder->setBackgroundColor(ui::Color::white());
    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{10, 10}, {T - 20, B}});
    picture->setBackgroundColor(ui::Color::white());
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setUserInteractionEnabled(true);
    picture->setWebImageWithURL(kWeeklyHotBannerUrl);
    std::weak_ptr<SearchTagViewController> weak = self();
    picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto me = weak.lock())
            me->goWeeklyHotView();
    }));
    holder->addSubview(picture);
    weeklyHotView_ = holder;
    return holder;
}

std::shared_ptr<ui::View> SearchTagViewController::typeBannerView()
{
    // A type without its own banner picture gets no header.
    const auto type = selectedTagType();
    if (!type || !type->weeklyHotImage)
        return nullptr;
    auto right = tableView.lock();
    const double T = right ? right->width() : pageScreenWidth() - leftWidth();
    const auto& image = *type->weeklyHotImage;
    // Height follows the picture's aspect at width T − 20: a 468 × 122 picture in a 254-wide table
    // gives 61, and the holder is 81 tall.
    const double pictureHeight = (T - 20) * image.imageHeight() / image.imageWidth();
    // Unlike the weekly-hot banner, this view is built again on each call.
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {T, pictureHeight + 20}});
    holder->setBackgroundColor(ui::Color::white());
    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{10, 10}, {T - 20, pictureHeight}});
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setUserInteractionEnabled(true);
    picture->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(image.imageUrl));
    std::weak_ptr<SearchTagViewController> weak = self();
    picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto me = weak.lock())
            me->categoryWeeklyHotPressed();
    }));
    holder->addSubview(picture);
    // The dotted line sits 9 points under the picture, inside the holder's 20-point margin.
    auto line = std::make_shared<ui::ImageView>(ui::Rect{{10, picture->bottom() + 9}, {T - 20, pageHairline()}});
    line->setContentMode(ui::ContentMode::ScaleToFill);
    line->setImage(ui::Image::named(QStringLiteral("dotted line@2x.png")));
    holder->addSubview(line);
    return holder;
}

double SearchTagViewController::heightForHeaderInSection(ui::TableView& table, int section)
{
    // Only the right table has headers.
    if (&table != tableView.lock().get())
        return 0;
    if (section == 0)
        return currentCategoryIndex_ == 0 ? weeklyHotView()->height() : 0;
    if (section == 1) {
        const auto type = selectedTagType();
        if (!type || !type->weeklyHotImage)
            return 0;
        const double T = table.width();
        // Must equal typeBannerView's holder height: the picture height plus 20.
        return type->weeklyHotImage->imageHeight() / type->weeklyHotImage->imageWidth() * (T - 20) + 20;
    }
    return 0;
}

std::shared_ptr<ui::View> SearchTagViewController::viewForHeaderInSection(ui::TableView& table, int section)
{
    if (&table != tableView.lock().get())
        return nullptr;
    if (section == 0)
        return currentCategoryIndex_ == 0 ? weeklyHotView() : nullptr;
    if (section == 1)
        return typeBannerView();
    return nullptr;
}

void SearchTagViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    // Only left-table taps act here, and tapping the current type does nothing; the other tables
    // handle taps inside their cells.
    if (&table != leftTableView.lock().get() || path.row == currentCategoryIndex_)
        return;
    // Resets the cached type, so the reload shows the new type's tags and banners.
    setCurrentCategoryIndex(path.row);
    if (auto right = tableView.lock())
        right->reloadData();
    if (auto marker = selectLine.lock()) {
        // With the 20-point header and 45-point rows, row 1 gives 20 + 45 + 8 = 73, the same 28 +
        // 45 × 1 that viewDidLoad uses.
        const double top = table.rectForRowAtIndexPath(path).origin.y + 8;
        ui::animate(0.3, [marker, top] { marker->setTop(top); });
    }
}
