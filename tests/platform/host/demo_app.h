/*
 * Builds the demo app and its screens, and keeps them in an App so tests can reach each controller
 * and the views they create. build() wires a window to a tab bar controller whose first tab is a
 * navigation controller rooted at the outfit list and whose second is the profile screen. The list
 * acts as its own table data source and delegate, and pushes a new OutfitScreen for the row that
 * is tapped. Each OutfitScreen is the delegate of its own pager and moves its dots when a page
 * settles.
 */
#pragma once

// A small app built from the controllers and lists of the view layer: a tab
// bar of two tabs; the first a navigation stack whose root lists outfits in a
// table, a row opening a page of pictures that pages sideways; the second a
// profile with a switch. Shared by the headless and the window tests.

#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/page_control.h"
#include "platform/views/scroll_view.h"
#include "platform/views/switch.h"
#include "platform/views/tab_bar_controller.h"
#include "platform/views/table_view.h"
#include "platform/views/window.h"

#include <QPainter>

namespace demo {

// Gives each index its own hue, (i * 47) % 360, at fixed saturation 120 and value 230; i = 3 gives
// hue 141. The picture is 40 by 40 points at scale 2.
inline ui::Image swatch(int i)
{
    ui::ImageContext context({40, 40}, true, 2);
    context.painter().fillRect(QRectF(0, 0, 40, 40), QColor::fromHsv((i * 47) % 360, 120, 230));
    return context.image();
}

// Pictures of one outfit, a page each, with dots that follow the page.
class OutfitScreen : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    // Outfits are numbered from 1 in the title, so outfit 6 is titled "第7套".
    explicit OutfitScreen(int outfit) : outfit_(outfit) { setTitle(QStringLiteral("第%1套").arg(outfit + 1)); }

    void viewDidLoad() override
    {
        auto root = view();
        root->setBackgroundColor(ui::Color::white());
        const ui::Rect b = root->bounds();
        // The pager is a square as wide as the view, placed 64 points down, the same height the
        // list keeps clear with its top inset. At width 375 the content is 4 × 375 = 1500 points
        // wide.
        pager = std::make_shared<ui::ScrollView>(ui::Rect{{0, 64}, {b.size.width, b.size.width}});
        pager->setPagingEnabled(true);
        pager->setShowsHorizontalScrollIndicator(false);
        pager->setContentSize({b.size.width * kPages, b.size.width});
        // shared_from_this requires the screen to be owned by a shared_ptr, as it is when
        // didSelectRowAtIndexPath creates it. The cast gives the pager the delegate side of this
        // object.
        pager->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
        for (int i = 0; i < kPages; ++i) {
            // Page i starts at x = width × i, so paging by one width shows the next picture; its
            // picture uses index outfit_ × kPages + i, which gives each outfit its own run of
            // hues.
            auto page = std::make_shared<ui::ImageView>(ui::Rect{{b.size.width * i, 0}, {b.size.width, b.size.width}});
            page->setImage(swatch(outfit_ * kPages + i));
            page->setTag(500 + i);
            pager->addSubview(page);
        }
        root->addSubview(pager);
        // The dots cover the bottom 30 points of the pager: y = 64 + width − 30.
        dots = std::make_shared<ui::PageControl>(ui::Rect{{0, 64 + b.size.width - 30}, {b.size.width, 30}});
        dots->setNumberOfPages(kPages);
        // Taps on the dots do nothing, so the current dot changes only through
        // scrollViewDidEndDecelerating.
        dots->setUserInteractionEnabled(false);
        root->addSubview(dots);
    }
    // Reports only DidEndDecelerating, the one scroll callback this class overrides.
    bool implements(Op op) const override { return op == Op::DidEndDecelerating; }
    void scrollViewDidEndDecelerating(ui::ScrollView& scroll) override
    {
        // The page is the offset divided by the page width, truncated: offset 375 at width 375
        // gives page 1.
        dots->setCurrentPage(int(scroll.contentOffset().x / scroll.bounds().size.width));
    }

    static constexpr int kPages = 4;
    std::shared_ptr<ui::ScrollView> pager;
    std::shared_ptr<ui::PageControl> dots;

private:
    int outfit_;
};

// The outfits, a row each; a tap opens the outfit.
class OutfitListScreen : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    OutfitListScreen() { setTitle(QStringLiteral("今日穿搭")); }

    void viewDidLoad() override
    {
        auto root = view();
        table = std::make_shared<ui::TableView>(root->bounds());
        table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        // The 64-point top inset together with the −64 offset set below puts row 0 just under the
        // top strip, and −64 is the offset the tests expect at rest.
        table->setContentInset({64, 0, 0, 0});
        table->setRowHeight(60);
        // Cast once to the concrete type, then statically to each interface, because the object
        // has two table-related bases and each setter takes one of them.
        auto self = std::dynamic_pointer_cast<OutfitListScreen>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        root->addSubview(table);
        table->reloadData();
        table->setContentOffset({0, -64});
    }
    // One implements() for each delegate interface; of these, only row selection is reported.
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override { return op == ui::TableViewDelegate::Op::DidSelectRow; }
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int) override { return kOutfits; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath path) override
    {
        // Reuses a cell queued under "SuitCell" when there is one, and otherwise makes a Subtitle
        // cell with the same identifier so that it can be reused later.
        auto cell = tableView.dequeueReusableCellWithIdentifier(QStringLiteral("SuitCell"));
        if (!cell)
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, QStringLiteral("SuitCell"));
        cell->textLabel()->setText(QStringLiteral("第%1套搭配").arg(path.row + 1));
        cell->detailTextLabel()->setText(QStringLiteral("连衣裙 · 小白鞋"));
        cell->imageView()->setImage(swatch(path.row));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath path) override
    {
        // The row is deselected before the push, so the list shows it unselected on the way back.
        tableView.deselectRowAtIndexPath(path, true);
        auto outfit = std::make_shared<OutfitScreen>(path.row);
        // Set before the push, so the tab bar hides while this screen is on top.
        outfit->hidesBottomBarWhenPushed = true;
        // When the list is not inside a navigation stack, a tap makes the screen and drops it
        // without showing it.
        if (auto nav = navigationController())
            nav->pushViewController(outfit, true);
    }

    // The row count the data source reports, and the range of outfits that can be opened: 0 to 39.
    static constexpr int kOutfits = 40;
    std::shared_ptr<ui::TableView> table;
};

class ProfileScreen : public ui::ViewController {
public:
    ProfileScreen() { setTitle(QStringLiteral("我的")); }
    void viewDidLoad() override
    {
        auto root = view();
        root->setBackgroundColor(ui::Color::white(0.95));
        auto label = std::make_shared<ui::Label>(ui::Rect{{20, 100}, {200, 31}});
        label->setText(QStringLiteral("推送通知"));
        root->addSubview(label);
        // The switch gets an origin only; its size is left empty.
        notices = std::make_shared<ui::Switch>(ui::Rect{{250, 100}, {}});
        root->addSubview(notices);
    }
    std::shared_ptr<ui::Switch> notices;
};

// Holds shared pointers to the window and every screen, keeping them alive for as long as a test
// holds the App and letting it reach inside them.
struct App {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> outfits;
    std::shared_ptr<OutfitListScreen> list;
    std::shared_ptr<ProfileScreen> profile;
};

// Tab items are titled and tagged, 1000 and 1001, before the controllers go into the tab bar. The
// window gets its root controller before it is made key and visible.
inline App build(const ui::Rect& frame)
{
    App app;
    app.window = std::make_shared<ui::Window>(frame);
    app.list = std::make_shared<OutfitListScreen>();
    app.outfits = std::make_shared<ui::NavigationController>(app.list);
    app.outfits->tabBarItem.title = QStringLiteral("搭配");
    app.outfits->tabBarItem.tag = 1000;
    app.profile = std::make_shared<ProfileScreen>();
    app.profile->tabBarItem.title = QStringLiteral("我的");
    app.profile->tabBarItem.tag = 1001;
    app.tabs = std::make_shared<ui::TabBarController>();
    app.tabs->setViewControllers({app.outfits, app.profile});
    app.window->setRootViewController(app.tabs);
    app.window->makeKeyAndVisible();
    return app;
}

} // namespace demo
