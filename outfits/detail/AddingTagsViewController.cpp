// The photo tag picker: the tag library by type, and choosing up to five.

#include "outfits/detail/AddingTagsViewController.h"

#include "outfits/detail/AddingTagsCell.h"

#include "core/CommonUtils.h"
#include "core/QOVATagData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "storage/GoodsTagLibrary.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

#include <algorithm>

AddingTagsViewController::AddingTagsViewController()
{
    trackedViewName = QStringLiteral("颜色选择界面");
}

AddingTagsViewController::~AddingTagsViewController() = default;

const QStringList& AddingTagsViewController::typeArray()
{
    // These are the side index titles in section order; sectionForIndex maps a title's position to
    // a section.
    static const QStringList titles{QStringLiteral("衣"), QStringLiteral("裤"), QStringLiteral("裙"),
                                    QStringLiteral("鞋"), QStringLiteral("包"), QStringLiteral("饰")};
    return titles;
}

QString AddingTagsViewController::sectionTitle(int section)
{
    static const QStringList titles{QStringLiteral("上衣"), QStringLiteral("裤子"), QStringLiteral("裙装"),
                                    QStringLiteral("鞋子"), QStringLiteral("包包"), QStringLiteral("配饰")};
    // QStringList::value returns an empty string past the sixth entry, so any extra tag types get
    // blank header labels.
    return titles.value(section);
}

int AddingTagsViewController::sectionForIndex(int index, int sections)
{
    if (sections <= 0)
        return 0;
    // Example: index 5 with 4 sections gives 3. An unknown title (indexOf -1) gives 0.
    return std::clamp(index, 0, sections - 1);
}

void AddingTagsViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    // shared_from_this needs the controller to be owned by a shared_ptr before viewDidLoad runs.
    // The table, touch handler and bar all get this pointer as their delegate.
    auto self = std::static_pointer_cast<AddingTagsViewController>(shared_from_this());

    // The table starts below the 44-point bar and is sized from the screen, not from the view.
    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{0, 44, W, H - 64}, ui::TableViewStyle::Plain);
    table->setBackgroundColor(ui::Color::white());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    table->setTag(kTableTag);
    view()->addSubview(table);
    tableView = table;

    auto bar = NaviBarView::create(1, 4);
    bar->setTitle(QStringLiteral("搭配单品"));
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    view()->addSubview(bar);
    naviBar = bar;

    const auto cached = QOVALocalDataManager::loadTagsTypeDataFromLocal();
    // libraryNeedsFetch is told only whether the cache is empty. If it says no fetch is needed,
    // the cached types are shown and the server is never asked.
    if (!goodstags::libraryNeedsFetch(cached.isEmpty())) {
        getTagTpeArraySuccess(QList<std::shared_ptr<QOVATagTypeData>>(cached.begin(), cached.end()));
        return;
    }
    requestTagsFromServer();
}

void AddingTagsViewController::requestTagsFromServer()
{
    auto waiting = waitingView();
    // The waiting view is brought to the front so it covers the table and bar that viewDidLoad
    // added after it.
    view()->bringSubviewToFront(waiting.get());
    waiting->startAnimating();
    // Both callbacks capture the controller weakly, so a controller popped before the reply
    // neither gets the data nor is kept alive by the request.
    std::weak_ptr<AddingTagsViewController> weak = std::static_pointer_cast<AddingTagsViewController>(shared_from_this());
    goodstags::fetchLibrary(
        [weak](const QList<std::shared_ptr<QOVATagTypeData>>& types) {
            if (auto s = weak.lock()) {
                s->waitingView()->stopAnimating();
                s->getTagTpeArraySuccess(types);
            }
        },
        [weak] {
            if (auto s = weak.lock())
                s->waitingView()->stopAnimating();
        });
}

void AddingTagsViewController::getTagTpeArraySuccess(const QList<std::shared_ptr<QOVATagTypeData>>& types)
{
    // New types are appended to whatever is already held, each becoming another section.
    tagTypeArray += types;
    // Cached headers are dropped because section numbers may now belong to other types.
    headers_.clear();
    if (auto table = tableView.lock())
        table->reloadData();
}

void AddingTagsViewController::tagPressed(ui::Button& tagButton)
{
    // The button's superview is the slot, which also holds the check mark.
    auto slot = tagButton.superview();
    if (!slot)
        return;
    auto check = slot->viewWithTag(AddingTagsCell::kCheckTag);
    auto name = std::dynamic_pointer_cast<ui::Label>(tagButton.viewWithTag(AddingTagsCell::kNameTag));
    if (!check || !name)
        return;
    // Only adding a tag is capped. With five chosen, a sixth tap shows the tip and changes
    // nothing; removing a tag works at any count.
    if (check->isHidden() && selectedTags.size() >= kMaxTags) {
        CommonUtils::popTipWithMessage(QStringLiteral("每张照片最多5个标签哦"));
        return;
    }
    // The selection is keyed by the label's text, which is the tag name layoutCellWithTagsArray
    // checks when a cell is reused.
    check->setHidden(!check->isHidden());
    if (check->isHidden())
        selectedTags.remove(name->text());
    else
        selectedTags.insert(name->text());
}

bool AddingTagsViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::LeftPressed || op == QOVANaviBarDelegate::Op::RightPressed;
}

void AddingTagsViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}

void AddingTagsViewController::naviBarRightPressed(ui::Button&)
{
    if (passSetValue_) {
        // keep holds the controller alive in case the callback drops its last owner before the pop
        // below.
        auto keep = shared_from_this();
        // The whole current set is handed over, including any tags preset through setSelectedTags.
        passSetValue_(selectedTags);
    }
    popViewControllerAnimated(true);
}

// Table ---------------------------------------------------------------------------------

bool AddingTagsViewController::implements(ui::TableViewDataSource::Op) const
{
    // Every data-source op is claimed.
    return true;
}

bool AddingTagsViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

int AddingTagsViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return int(tagTypeArray.size());
}

int AddingTagsViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Sections outside the loaded types have no rows.
    if (section < 0 || section >= tagTypeArray.size())
        return 0;
    // rowsForTagCount rounds up: 7 tags give (7 + 2) / 3 = 3 rows, and the last row holds one tag.
    return rowsForTagCount(int(tagTypeArray.at(section)->fixTagsArray.size()));
}

std::shared_ptr<ui::TableViewCell> AddingTagsViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<AddingTagsCell>(table.dequeueReusableCellWithIdentifier(AddingTagsCell::kReuseIdentifier));
    // Only a new cell gets its pressed hook. A reused cell keeps the one it had, which reaches
    // this controller through a weak pointer.
    if (!cell) {
        cell = std::make_shared<AddingTagsCell>();
        std::weak_ptr<AddingTagsViewController> weak =
            std::static_pointer_cast<AddingTagsViewController>(shared_from_this());
        cell->pressed = [weak](ui::Button& button) {
            if (auto s = weak.lock())
                s->tagPressed(button);
        };
    }
    const auto& tags = tagTypeArray.at(path.section)->fixTagsArray;
    // mid(3 * row, 3) gives each row at most three tags. With seven tags, row 2 gets only the tag
    // at index 6.
    cell->layoutCellWithTagsArray(tags.mid(3 * path.row, 3), selectedTags);
    return cell;
}

QStringList AddingTagsViewController::sectionIndexTitlesForTableView(ui::TableView&)
{
    return typeArray();
}

int AddingTagsViewController::sectionForSectionIndexTitle(ui::TableView&, const QString& title, int)
{
    // A title not in typeArray gives indexOf -1, which sectionForIndex clamps to section 0.
    return sectionForIndex(int(typeArray().indexOf(title)), int(tagTypeArray.size()));
}

std::shared_ptr<ui::View> AddingTagsViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    // A section's header is made once and shown again as it comes back.
    if (auto made = headers_.value(section))
        return made;
    // The header is a fixed 320 wide, and its background image is 316, whatever the screen width.
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kHeaderHeight});
    header->setBackgroundColor(ui::Color::clear());
    auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 316, kHeaderHeight});
    background->setImage(CommonUtils::imageFromFile(QStringLiteral("checkInLibraryelements.png")));
    header->addSubview(background);
    auto label = std::make_shared<ui::Label>(ui::Rect{3, 2, 40, 20});
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFont(13));
    label->setBackgroundColor(ui::Color::clear());
    label->setText(sectionTitle(section));
    background->addSubview(label);
    // The header is stored by section number, so later calls return this same view until
    // getTagTpeArraySuccess clears the cache.
    headers_.insert(section, header);
    return header;
}
