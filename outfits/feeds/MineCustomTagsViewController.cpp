/*
 * Lists the user's stored custom tags grouped by tag group, using only section headers, since
 * every section has zero rows. Each group gets a header with its name and its tags as buttons that
 * cannot be tapped. One last header holds the choose-again button, which pushes the tag selector.
 * The grouping is built lazily once and cached in groups_, and both the section count and the
 * headers read it.
 */
#include "outfits/feeds/MineCustomTagsViewController.h"

#include "outfits/feeds/CustomSuitTagSelectorViewController.h"
#include "outfits/feeds/CustomSuitTags.h"

#include "ui/ScreenDirectory.h"

#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"

namespace {
// The same pink draws the group rings and the choose-again button.
const ui::Color kTagsPink = ui::Color::rgb255(255, 121, 168);
} // namespace

void MineCustomTagsViewController::viewDidLoad()
{
    QOVATableViewController::viewDidLoad();
    if (auto bar = naviBarView.lock())
        bar->setTitle(QStringLiteral("我的标签"));
    if (auto table = tableView.lock()) {
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        // With scrolling off, every section header must fit in the table's own height.
        table->setScrollEnabled(false);
    }
}

const QList<QPair<QString, QStringList>>& MineCustomTagsViewController::mineCustomTagArray()
{
    // The grouping is built on the first call only, so tags stored later are not seen by this
    // controller instance.
    if (!groups_) {
        const QStringList stored = storedCustomSuitTags();
        QList<QPair<QString, QStringList>> groups;
        // Every group gets an entry even when none of its tags is stored, so each group still has
        // a header. Names keep their stored order. A stored name that no group contains is
        // dropped.
        for (const CustomSuitTagGroup& group : customSuitTagGroups()) {
            QStringList names;
            for (const QString& name : stored)
                if (group.tags.contains(name))
                    names << name;
            groups.append({group.name, names});
        }
        groups_ = groups;
    }
    return *groups_;
}

bool MineCustomTagsViewController::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool MineCustomTagsViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForHeader || op == ui::TableViewDelegate::Op::ViewForHeader;
}

int MineCustomTagsViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // The extra section is the choose-again button. For example, three groups give four sections,
    // with section 3 holding the button.
    return int(mineCustomTagArray().size()) + 1;
}

std::shared_ptr<ui::View> MineCustomTagsViewController::tagsViewWithData(const QPair<QString, QStringList>& group)
{
    const double w = device::info().screenWidth;
    auto box = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, kSectionHeight}});
    box->setBackgroundColor(ui::Color::clear());
    // A 12 by 12 view with radius 6 and only a border draws a hollow circle.
    auto ring = std::make_shared<ui::View>(ui::Rect{{10, 22.5}, {12, 12}});
    ring->setBackgroundColor(ui::Color::clear());
    ring->layer().setCornerRadius(6);
    ring->layer().setBorderWidth(2);
    ring->layer().setBorderColor(kTagsPink);
    box->addSubview(ring);
    auto name = std::make_shared<ui::Label>(ui::Rect{{27, 20}, {200, 15}});
    name->setBackgroundColor(ui::Color::clear());
    name->setFont(ui::Font::systemFont(15));
    name->setTextColor(ui::Color::rgb255(51, 51, 51));
    name->setText(group.first);
    box->addSubview(name);
    for (int j = 0; j < group.second.size(); ++j) {
        // Tags sit in one row 75 points apart, 70 wide plus a 5 point gap, with no wrapping. The
        // third tag (j = 2) starts at x = 160.
        auto tag = std::make_shared<ui::Button>(ui::Rect{{10 + 75.0 * j, 45}, {70, 40}});
        tag->setBackgroundColor(ui::Color::white());
        tag->layer().setBorderWidth(1);
        tag->layer().setBorderColor(ui::Color::rgb255(153, 153, 153));
        tag->layer().setCornerRadius(5);
        tag->setTitle(group.second.at(j), ui::ControlStates::Normal);
        tag->setTitle(group.second.at(j), ui::ControlStates::Highlighted);
        tag->setTitleColor(ui::Color::rgb255(153, 153, 153), ui::ControlStates::Normal);
        tag->titleLabel()->setFont(ui::Font::systemFont(14));
        tag->setEnabled(false);
        box->addSubview(tag);
    }
    return box;
}

std::shared_ptr<ui::View> MineCustomTagsViewController::viewForHeaderInSection(ui::TableView& table, int section)
{
    const auto& groups = mineCustomTagArray();
    // Any section past the last group builds the choose-again area.
    if (section < groups.size())
        return tagsViewWithData(groups.at(section));
    const double w = table.width();
    auto area = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 100}});
    area->setBackgroundColor(ui::Color::clear());
    auto again = std::make_shared<ui::Button>(ui::Rect{{10, 45}, {w - 20, 45}});
    again->setBackgroundColor(kTagsPink);
    again->setTitle(QStringLiteral("重新选择"), ui::ControlStates::Normal);
    again->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    again->titleLabel()->setFont(ui::Font::systemFont(16));
    // The action holds the controller weakly, so the button it owns does not keep it alive.
    std::weak_ptr<MineCustomTagsViewController> weak =
        std::static_pointer_cast<MineCustomTagsViewController>(shared_from_this());
    again->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->reSelectAction();
    });
    area->addSubview(again);
    return area;
}

void MineCustomTagsViewController::reSelectAction()
{
    auto selector = std::make_shared<CustomSuitTagSelectorViewController>();
    // The flag is set before the push so the selector has it from the start.
    selector->shouldPopToRoot = true;
    screens::directory().appShell.pushViewController(selector);
}
