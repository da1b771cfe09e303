/*
 * Runs a three-step tag picker on a table with no rows, whose three section headers carry the
 * content: a step bar, the current step's grid of picture tiles, and the next or confirm button.
 * Each header view is built on first request and cached until changeStep drops the caches and
 * slides a fresh table in. selectTagTitleArray gathers names across all steps, while selectCount
 * counts only the current grid and caps it at kMaxPerStep. The last step sends every name to the
 * service, then rebuilds the tab's navigation stack with a new custom list and stores the names in
 * user defaults.
 */
#include "outfits/feeds/CustomSuitTagSelectorViewController.h"

#include "outfits/feeds/CustomSuitListViewController.h"
#include "outfits/feeds/CustomSuitTags.h"

#include "app/QOVAAppDelegate.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/transition.h"

#include <cmath>

namespace {

const ui::Color kStepPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kStepGrey = ui::Color::rgb255(204, 204, 204);

// Uses the global adaptive ratio when it is positive, and otherwise the screen width over 320. For
// example, a 375-wide screen gives 1.171875.
double tileRatio()
{
    const double r = QOVAGlobalInstance::sharedInstance()->adaptiveRatio;
    return r > 0 ? r : device::info().screenWidth / 320.0;
}

} // namespace

CustomSuitTagSelectorViewController::CustomSuitTagSelectorViewController()
{
    // Only names a step shows start out chosen: one no group offers could be
    // neither seen nor taken off here, yet would be saved as chosen.
    for (const QString& name : storedCustomSuitTags())
        if (isCustomSuitTag(name))
            selectTagTitleArray << name;
    // Loads the style group so the first table has names and pictures to show.
    setIndex(1);
}

CustomSuitTagSelectorViewController::~CustomSuitTagSelectorViewController() = default;

void CustomSuitTagSelectorViewController::setIndex(int index)
{
    index_ = index;
    // An out-of-range index is stored but leaves the previous step's names and pictures in place,
    // since at(index - 1) would otherwise go past the three groups.
    if (index < 1 || index > 3)
        return;
    const CustomSuitTagGroup& group = customSuitTagGroups().at(index - 1);
    tagTitleArray = group.tags;
    tagImageArray = group.pictures;
}

// Each table sits under the navigation bar and fills the rest of the view, with this controller as
// its data source and delegate. changeStep makes a new one for every step.
std::shared_ptr<ui::TableView> CustomSuitTagSelectorViewController::makeTable()
{
    auto self = std::static_pointer_cast<CustomSuitTagSelectorViewController>(shared_from_this());
    const double top = NaviBarView::kHeight;
    auto table = std::make_shared<ui::TableView>(ui::Rect{{0, top}, {view()->width(), view()->height() - top}});
    table->setBackgroundColor(view()->backgroundColor());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    return table;
}

void CustomSuitTagSelectorViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    auto bar = NaviBarView::create(1, 5);
    bar->setTitle(QStringLiteral("选择搭配标签"));
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(
        std::static_pointer_cast<CustomSuitTagSelectorViewController>(shared_from_this()));
    view()->addSubview(bar);
    auto table = makeTable();
    view()->addSubview(table);
    tableView = table;
}

bool CustomSuitTagSelectorViewController::implements(ui::TableViewDelegate::Op op) const
{
    // Only header height and header view are answered, because the table has no rows.
    return op == ui::TableViewDelegate::Op::HeightForHeader || op == ui::TableViewDelegate::Op::ViewForHeader;
}

double CustomSuitTagSelectorViewController::selectorHeight() const
{
    // Rows of three tiles, 83 per row scaled by the ratio, plus 12 for the hint line. For example,
    // 10 style tags at ratio 1 give ceil(10/3) = 4 rows, so 4 × 83 + 12 = 344.
    return std::ceil(tagTitleArray.size() / 3.0) * 83 * tileRatio() + 12;
}

double CustomSuitTagSelectorViewController::heightForHeaderInSection(ui::TableView& table, int section)
{
    switch (section) {
    case 0: return 80;
    case 1: return selectorHeight();
    // The button section fills what is left of the table under the 80-high step bar and the grid,
    // but is never under 140. For example, a 504-high table at ratio 1 with 6 tags gives 504 - 80
    // - 178 = 246.
    default: return std::max(140.0, table.height() - 80 - selectorHeight());
    }
}

std::shared_ptr<ui::View> CustomSuitTagSelectorViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0: return scheduleView();
    case 1: return viewSelector();
    default: return nextStepView();
    }
}

std::shared_ptr<ui::View> CustomSuitTagSelectorViewController::scheduleView()
{
    // The cached bar reflects index_ at build time, which is why changeStep must reset it.
    if (scheduleView_)
        return scheduleView_;
    const double w = device::info().screenWidth;
    auto box = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 80}});
    box->setBackgroundColor(ui::Color::clear());
    // The two connector lines span x = 60 to w - 60. On a 320-wide screen they are 100 long each,
    // running 60 to 160 and 160 to 260.
    const double lineLength = (w - 120) / 2;
    for (int k = 0; k < 2; ++k) {
        auto line = std::make_shared<ui::View>(ui::Rect{{60 + k * lineLength, 29}, {lineLength, 2}});
        // Line k turns pink once the step after it is reached, so the first line is pink from step
        // 2 and the second from step 3.
        line->setBackgroundColor(index_ > k + 1 ? kStepPink : kStepGrey);
        box->addSubview(line);
    }
    static const char* const names[] = {"风格", "场合", "体型"};
    for (int k = 1; k <= 3; ++k) {
        // On a 320-wide screen the circles start at x = 40, 150 and 260, so their centres (50,
        // 160, 270) fall on the line ends.
        auto circle = std::make_shared<ui::ImageView>(ui::Rect{{40 + (k - 1) * ((w - 140) / 2 + 20), 20}, {20, 20}});
        circle->setBackgroundColor(view() ? view()->backgroundColor() : ui::Color::rgb255(250, 250, 250));
        circle->layer().setCornerRadius(10);
        circle->layer().setBorderWidth(2);
        circle->layer().setBorderColor(k <= index_ ? kStepPink : kStepGrey);
        circle->setClipsToBounds(true);
        // Steps already passed get the tick image. The current step is only outlined in pink.
        if (k < index_)
            circle->setImage(ui::Image::named(QStringLiteral("haveSubscribe@2x.png")));
        box->addSubview(circle);
        auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {70, 15}});
        label->setCenter({circle->center().x, circle->bottom() + 12.5});
        label->setBackgroundColor(ui::Color::clear());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::systemFont(15));
        label->setTextColor(k <= index_ ? kStepPink : ui::Color::rgb255(102, 102, 102));
        label->setText(QString::fromUtf8(names[k - 1]));
        box->addSubview(label);
    }
    scheduleView_ = box;
    return box;
}

std::shared_ptr<ui::View> CustomSuitTagSelectorViewController::viewSelector()
{
    if (viewSelector_)
        return viewSelector_;
    const double w = device::info().screenWidth, r = tileRatio();
    auto grid = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 400}});
    grid->setBackgroundColor(ui::Color::clear());
    auto hint = std::make_shared<ui::Label>(ui::Rect{{10, 0}, {w - 20, 12}});
    hint->setBackgroundColor(ui::Color::clear());
    hint->setFont(ui::Font::systemFont(12));
    hint->setTextColor(ui::Color::rgb255(153, 153, 153));
    hint->setText(QStringLiteral("(最多选择4个)"));
    grid->addSubview(hint);
    // The count restarts and is rebuilt from names already chosen. Returning to a step therefore
    // shows its earlier picks ticked and counted toward the limit.
    selectCount = 0;
    std::weak_ptr<CustomSuitTagSelectorViewController> weak =
        std::static_pointer_cast<CustomSuitTagSelectorViewController>(shared_from_this());
    for (int i = 0; i < tagTitleArray.size(); ++i) {
        auto tile = std::make_shared<ui::ImageView>(
            ui::Rect{{10 * r + (i % 3) * 103 * r, 12 + 10 * r + (i / 3) * (70 * r + 18)}, {93 * r, 60 * r}});
        tile->setBackgroundColor(ui::Color::rgb255(128, 128, 128));
        tile->layer().setCornerRadius(4);
        tile->setClipsToBounds(true);
        tile->setImage(ui::Image::named(tagImageArray.value(i)));
        tile->layer().setBorderColor(kStepPink);
        tile->layer().setBorderWidth(0);
        // The view tag is the index into tagTitleArray, which is how selectImageAction finds the
        // tile's name.
        tile->setTag(i);
        tile->setUserInteractionEnabled(true);
        // The recognizer holds the controller only weakly, so the tiles it owns do not keep it
        // alive.
        tile->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
            auto self = weak.lock();
            if (auto tapped = g.view(); self && tapped)
                self->selectImageAction(*tapped);
        }));
        auto check = std::make_shared<ui::ImageView>(ui::Rect{{tile->width() - 19.5, 5}, {14.5, 14.5}});
        check->setBackgroundColor(ui::Color::white());
        check->layer().setCornerRadius(7.25);
        check->setClipsToBounds(true);
        check->setHidden(true);
        // selectImageAction finds the tick through this tag, and its hidden state is what marks
        // the tile as chosen.
        check->setTag(kCheckMarkTag);
        check->setImage(ui::Image::named(QStringLiteral("haveSubscribe@2x.png")));
        tile->addSubview(check);
        grid->addSubview(tile);
        auto name = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {90, 13}});
        name->setCenter({tile->center().x, tile->bottom() + 11.5});
        name->setBackgroundColor(ui::Color::clear());
        name->setFont(ui::Font::systemFont(13));
        name->setTextAlignment(ui::TextAlignment::Center);
        name->setTextColor(ui::Color::rgb255(153, 153, 153));
        name->setText(tagTitleArray.at(i));
        grid->addSubview(name);
        // Tiles for names already chosen start ticked and bordered, and count toward this step's
        // limit.
        if (selectTagTitleArray.contains(tagTitleArray.at(i))) {
            check->setHidden(false);
            tile->layer().setBorderWidth(2);
            ++selectCount;
        }
    }
    viewSelector_ = grid;
    return grid;
}

std::shared_ptr<ui::View> CustomSuitTagSelectorViewController::nextStepView()
{
    if (nextStepView_)
        return nextStepView_;
    const double w = device::info().screenWidth;
    // Before any table exists the area falls back to 140. Otherwise it uses the same formula as
    // heightForHeaderInSection, so the button lands 95 above the section's bottom.
    double height = 140;
    if (auto table = tableView.lock())
        height = std::max(140.0, table->height() - 80 - selectorHeight());
    auto area = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, height}});
    area->setBackgroundColor(ui::Color::clear());
    auto next = std::make_shared<ui::Button>(ui::Rect{{10, height - 95}, {w - 20, 45}});
    next->setBackgroundColor(kStepPink);
    // The last step's button confirms instead of advancing.
    next->setTitle(index_ == 3 ? QStringLiteral("确定") : QStringLiteral("下一步"), ui::ControlStates::Normal);
    next->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    next->titleLabel()->setFont(ui::Font::systemFont(16));
    std::weak_ptr<CustomSuitTagSelectorViewController> weak =
        std::static_pointer_cast<CustomSuitTagSelectorViewController>(shared_from_this());
    // The action holds the controller only weakly, so the button it owns does not keep it alive.
    next->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->nextStepAction();
    });
    area->addSubview(next);
    nextStepView_ = area;
    return area;
}

void CustomSuitTagSelectorViewController::selectImageAction(ui::View& tile)
{
    // A tag outside the names gives an empty name, and such a tile or one without a tick is
    // ignored.
    const QString name = tagTitleArray.value(tile.tag());
    auto check = tile.viewWithTag(kCheckMarkTag);
    if (name.isEmpty() || !check)
        return;
    if (check->isHidden()) {
        // The limit blocks only adding, so a ticked tile can always be cleared.
        if (selectCount >= kMaxPerStep) {
            CommonUtils::popTipWithMessage(QStringLiteral("最多选择4个标签"));
            return;
        }
        check->setHidden(false);
        tile.layer().setBorderWidth(2);
        selectTagTitleArray.append(name);
        ++selectCount;
    } else {
        check->setHidden(true);
        tile.layer().setBorderWidth(0);
        // Removes the first match only, which is enough because the limit and the tick state keep
        // one name from being added twice through its tile.
        selectTagTitleArray.removeOne(name);
        --selectCount;
    }
}

void CustomSuitTagSelectorViewController::nextStepAction()
{
    // Each step needs at least one tick in its own grid, not just names chosen in earlier steps.
    if (selectCount <= 0) {
        CommonUtils::popTipWithMessage(QStringLiteral("至少选择1个标签"));
        return;
    }
    if (index_ < 3)
        changeStep(+1);
    else
        save();
}

void CustomSuitTagSelectorViewController::naviBarLeftPressed(ui::Button& sender)
{
    // On the first step, back leaves the screen through the base handler; later steps go back one
    // step.
    if (index_ <= 1)
        QOVAViewController::naviBarLeftPressed(sender);
    else
        changeStep(-1);
}

void CustomSuitTagSelectorViewController::changeStep(int delta)
{
    // The count is zeroed here and rebuilt when the new table asks for the grid.
    setIndex(index_ + delta);
    selectCount = 0;
    // The leaving table keeps showing the old step while it slides away; the
    // new table asks for the new step's views.
    scheduleView_.reset();
    viewSelector_.reset();
    nextStepView_.reset();
    // After an earlier transition finishes, tableView is cleared and the table on screen is the
    // one in nextTableView. It is promoted here so the correct table slides away.
    if (!tableView.lock() && nextTableView.lock())
        tableView = nextTableView;
    auto leaving = tableView.lock();
    auto coming = makeTable();
    view()->addSubview(coming);
    nextTableView = coming;
    coming->reloadData();
    std::weak_ptr<ui::TableView> weakLeaving = leaving;
    std::weak_ptr<CustomSuitTagSelectorViewController> weak =
        std::static_pointer_cast<CustomSuitTagSelectorViewController>(shared_from_this());
    // Moving forward brings the new table in from the right, and going back brings it in from the
    // left.
    ui::pushTransition(leaving, coming, delta > 0 ? ui::TransitionSide::FromRight : ui::TransitionSide::FromLeft,
                       kStepDuration, ui::TimingCurve::EaseInOut, [weak, weakLeaving](bool finished) {
                           auto self = weak.lock();
                           if (!self || !finished)
                               return;
                           if (auto old = weakLeaving.lock())
                               old->removeFromSuperview();
                           // Cleared only if it still points at the removed table, so the next
                           // change promotes nextTableView.
                           if (self->tableView.lock() == weakLeaving.lock())
                               self->tableView.reset();
                       });
}

void CustomSuitTagSelectorViewController::save()
{
    // Blocks a second send while a reply is pending. The flag clears when the reply reaches a
    // living controller, on success or failure.
    if (saving_)
        return;
    saving_ = true;
    std::weak_ptr<CustomSuitTagSelectorViewController> weak =
        std::static_pointer_cast<CustomSuitTagSelectorViewController>(shared_from_this());
    QOVADotNetAPIManager::setUserFavoriteTags(selectTagTitleArray, [weak](bool done, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->saving_ = false;
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            return;
        }
        // A reply without an error but not marked done gets a generic failure tip and leaves the
        // screen in place.
        if (!done) {
            CommonUtils::popTipWithMessage(QStringLiteral("设定定制搭配标签失败 --!"));
            return;
        }
        // The names are copied, so the new list and the stored value do not depend on this
        // controller once it is taken off the stack.
        const QStringList chosen = self->selectTagTitleArray;
        if (auto stack = self->tabNavigationController()) {
            auto controllers = stack->viewControllers();
            // This screen goes, with the my-tags screen and the list under it
            // when asked; the stack's root always stays.
            const int leaving = self->shouldPopToRoot ? 3 : 1;
            // Pops three screens when asked, otherwise one, but never the last. For example, root,
            // list, my-tags, selector with shouldPopToRoot becomes just the root before the new
            // list is pushed.
            for (int i = 0; i < leaving && controllers.size() > 1; ++i)
                controllers.pop_back();
            auto list = std::make_shared<CustomSuitListViewController>();
            list->setShouldPopNotice(true);
            // A list made by init counts as requested and would show the cache for the old tags.
            // Clearing the mark makes it load for the new ones.
            list->dataSource()->isRequested = false;
            list->setMineCustomSuitTags(chosen);
            list->hidesBottomBarWhenPushed = true;
            controllers.push_back(list);
            stack->setViewControllers(controllers, true);
        }
        // Stored off the main thread after a successful save. This is the list that
        // storedCustomSuitTags reads on the next visit.
        base::onBackground([chosen] {
            auto& defaults = base::UserDefaults::standard();
            defaults.setObject(QOVAAppDelegate::kCustomSuitTagsKey, QVariant(QVariantList(chosen.begin(), chosen.end())));
            defaults.synchronize();
        });
    });
}
