// The liked-category filter: loading the categories, laying out the rows,
// marking the chosen one and reporting a tap before closing.

#include "profile/QOVAFilterViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/base/dispatch.h"
#include "profile/ProfileMetrics.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"

namespace {

// The title colour of the marked row; unmarked rows use light grey.
const ui::Color kMarkedTitle = ui::Color::rgb255(228, 79, 246);

} // namespace

// Row ----------------------------------------------------------------------------

QOVACategoryView::QOVACategoryView()
    : ui::View(ui::Rect{{0, 0}, {profile::screenWidth(), kHeight}})
{
    // The tap button covers the whole row, so a tap anywhere on it calls meTaped.
    const double w = profile::screenWidth();
    setBackgroundColor(ui::Color::white());
    tapButton = std::make_shared<ui::Button>(bounds());
    tapButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { meTaped(); }, this);
    addSubview(tapButton);
    titleLabel = std::make_shared<ui::Label>(ui::Rect{{20, 14}, {260, 16}});
    titleLabel->setFont(ui::Font::systemFont(16));
    titleLabel->setTextColor(ui::Color::lightGray());
    titleLabel->setBackgroundColor(ui::Color::clear());
    addSubview(titleLabel);
    // The check mark sits near the right edge and stays hidden until setIsActivity(true).
    pickedIndicator = std::make_shared<ui::ImageView>(ui::Rect{{w - 42, 17}, {13, 10}});
    pickedIndicator->setImage(ui::Image::named(QStringLiteral("purpleNike.png")));
    pickedIndicator->setHidden(true);
    addSubview(pickedIndicator);
    dotLineImage = std::make_shared<ui::ImageView>(ui::Rect{{0, 43.5}, {w, 0.5}});
    dotLineImage->setImage(ui::Image::named(QStringLiteral("dotted line.png")));
    addSubview(dotLineImage);
}

QOVACategoryView::~QOVACategoryView() = default;

void QOVACategoryView::layoutSubViewsWithData(const QOVACollectCategoryData& data)
{
    titleLabel->setText(QStringLiteral("%1 (%2)").arg(data.name).arg(data.count));
    categoryName = data.name;
}

void QOVACategoryView::setIsActivity(bool activity)
{
    // An unchanged value returns early, so marking the same row twice does no recolouring.
    if (activity == isActivity_)
        return;
    isActivity_ = activity;
    titleLabel->setTextColor(activity ? kMarkedTitle : ui::Color::lightGray());
    pickedIndicator->setHidden(!activity);
}

void QOVACategoryView::meTaped()
{
    // Without a live delegate, a tap does nothing.
    if (auto delegate = thisDelegate.lock())
        delegate->categoryViewTaped(*this);
}

// Screen -------------------------------------------------------------------------

QOVAFilterViewController::QOVAFilterViewController(int type)
    : filterType(type)
{
}

QOVAFilterViewController::~QOVAFilterViewController() = default;

std::shared_ptr<QOVAFilterViewController> QOVAFilterViewController::self()
{
    return std::static_pointer_cast<QOVAFilterViewController>(shared_from_this());
}

void QOVAFilterViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = profile::screenWidth();
    const double h = profile::screenHeight();
    auto bar = NaviBarView::create(5, 0);
    bar->leftButton->setImage(ui::Image::fromFile(QStringLiteral("button_close@2x.png")), ui::ControlStates::Normal);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self());
    naviBar_ = bar;
    // The scroll view starts right under the bar and is barHeight shorter than the screen. The bar
    // is added after it, so it lies above.
    const double barHeight = bar->frame().size.height;
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{{0, bar->frame().maxY()}, {w, h - barHeight}});
    view()->addSubview(scroll);
    scroll_ = scroll;
    mainScrollView = scroll;
    view()->addSubview(bar);
    // specificViewsProperty reads naviBar_, so it must run after the bar has been stored.
    specificViewsProperty();
}

void QOVAFilterViewController::specificViewsProperty()
{
    auto bar = naviBar_.lock();
    // Only kinds 1 and 2 get a title and a tracked name. Any other kind leaves the bar untitled,
    // and loadData returns without a request.
    if (filterType == 1) {
        bar->setTitle(QStringLiteral("喜欢的搭配分类"));
        trackedViewName = QStringLiteral("喜欢的搭配分类页面");
    } else if (filterType == 2) {
        bar->setTitle(QStringLiteral("喜欢的宝贝分类"));
        trackedViewName = QStringLiteral("喜欢的宝贝分类页面");
    }
}

QString QOVAFilterViewController::title() const
{
    auto bar = naviBar_.lock();
    return bar ? bar->title() : QString();
}

void QOVAFilterViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // Reloads each time the screen is about to appear, so the rows follow the server's current
    // categories.
    loadData();
}

void QOVAFilterViewController::loadData()
{
    if (filterType != 1 && filterType != 2)
        return;
    if (!dataSource)
        dataSource = std::make_shared<QOVAStyleDataSource>();
    std::weak_ptr<QOVAFilterViewController> weak = self();
    // The reply holds only a weak pointer. An error pops its message and keeps the previous list
    // and rows. A success replaces the list, skipping null records, then rebuilds every row.
    auto done = [weak](const QList<std::shared_ptr<QOVACollectCategoryData>>& records, const DotNetError& error) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            return;
        }
        auto& list = screen->dataSource->mutableListArray();
        list.clear();
        for (const auto& record : records)
            if (record)
                list.append(record);
        screen->reloadData();
    };
    // Kind 1 asks for the outfit categories; kind 2, the only other kind that gets here, asks for
    // the goods categories.
    if (filterType == 1)
        QOVADotNetAPIManager::getCollectCategoryListWithBlock(done);
    else
        QOVADotNetAPIManager::getGoodsCollectCategoryListWithBlock(done);
}

void QOVAFilterViewController::reloadData()
{
    configScrollView();
    scrollData();
}

void QOVAFilterViewController::configScrollView()
{
    auto scroll = scroll_.lock();
    if (!scroll || !dataSource)
        return;
    const int n = int(dataSource->listArray().size());
    // The height makes room for the all row plus n rows and 40 points more, but never less than
    // the frame plus 1. For example, n = 3 gives 4 * 44 + 40 = 216, and with a 500-point frame the
    // content becomes 501, so the list can always be dragged.
    scroll->setContentSize({profile::screenWidth(), std::max((n + 1) * QOVACategoryView::kHeight + 40,
                                                    scroll->frame().size.height + 1)});
}

void QOVAFilterViewController::scrollData()
{
    auto scroll = scroll_.lock();
    if (!scroll || !dataSource)
        return;
    // The rows of an earlier reply go before the new ones are laid out.
    for (const auto& weak : rows_)
        if (auto row = weak.lock())
            row->removeFromSuperview();
    // Clearing the tracked rows and the mark means old rows are never unmarked or returned by
    // rows().
    rows_.clear();
    active_.reset();

    auto me = std::static_pointer_cast<QOVACategoryViewDelegate>(self());
    // The all row keeps its default frame at y 0 and its categoryName stays empty, so tapping it
    // reports no category. Its dotted line is replaced by a plain grey one.
    auto all = std::make_shared<QOVACategoryView>();
    all->thisDelegate = me;
    all->titleLabel->setText(QStringLiteral("全部分类"));
    all->dotLineImage->setImage(CommonUtils::imageFromColor(ui::Color::lightGray(), {profile::screenWidth(), 0.5}));
    scroll->addSubview(all);
    rows_ << all;
    // An empty choice from the caller marks the all row.
    if (categoryName.isEmpty())
        setCurrentActiveCategoryView(all);

    int i = 0;
    // i counts only category items that were laid out, so the k-th category lands at y 44 * k: the
    // third at 132. A skipped item leaves no gap.
    for (const auto& item : dataSource->listArray()) {
        auto data = std::dynamic_pointer_cast<QOVACollectCategoryData>(item);
        if (!data)
            continue;
        auto row = std::make_shared<QOVACategoryView>();
        row->setFrame({{0, QOVACategoryView::kHeight * (i + 1)}, row->frame().size});
        row->thisDelegate = me;
        row->layoutSubViewsWithData(*data);
        scroll->addSubview(row);
        rows_ << row;
        // If no name matches, no row is marked. If two rows share the name, the later one ends up
        // marked, since each call unmarks the one before.
        if (!categoryName.isEmpty() && data->name == categoryName)
            setCurrentActiveCategoryView(row);
        ++i;
    }
}

QList<std::shared_ptr<QOVACategoryView>> QOVAFilterViewController::rows() const
{
    QList<std::shared_ptr<QOVACategoryView>> list;
    for (const auto& weak : rows_)
        if (auto row = weak.lock())
            list << row;
    return list;
}

void QOVAFilterViewController::setCurrentActiveCategoryView(const std::shared_ptr<QOVACategoryView>& view)
{
    // The previous row is unmarked before the new one is marked; passing null only clears the
    // mark.
    if (auto previous = active_.lock())
        previous->setIsActivity(false);
    if (view)
        view->setIsActivity(true);
    active_ = view;
}

void QOVAFilterViewController::categoryViewTaped(QOVACategoryView& view)
{
    // The steps run in this order: mark the row, report its name (empty for the all row), then
    // close after kDismissDelay seconds. The new mark shows during that delay, and the close does
    // nothing if the screen is already gone.
    setCurrentActiveCategoryView(std::static_pointer_cast<QOVACategoryView>(view.shared_from_this()));
    if (auto delegate = filterViewDelegate.lock())
        delegate->didSelectCategory(view.categoryName);
    std::weak_ptr<QOVAFilterViewController> weak = self();
    base::after(kDismissDelay, [weak] {
        if (auto screen = weak.lock())
            screen->dismissViewControllerAnimated(true);
    });
}

bool QOVAFilterViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::LeftPressed || QOVAViewController::implements(op);
}

void QOVAFilterViewController::naviBarLeftPressed(ui::Button&)
{
    // The close button dismisses without reporting any category to the delegate.
    dismissViewControllerAnimated(true);
}
