/*
 * Builds the category page of the outfit feed: a box of hot tags fetched from the network, a row
 * of four fixed entries, and three picture panels laid out from fixed tile tables. Every tap ends
 * in a screen handed to the page's push function, which defaults to the app-link router and is
 * read at tap time. The hot-tag request runs on swipe-in when the holder was never filled or is
 * due a refresh. Four or more names fill and show the box; fewer names or a failure squash the box
 * away and move the blocks below it up.
 */
#include "outfits/feeds/CategoryListView.h"

#include "outfits/feeds/CategoryImpressViewController.h"
#include "outfits/feeds/QOVASpecTagSuitListViewController.h"
#include "outfits/feeds/TagImpressViewController.h"

#include "app/CustomSuitsOpening.h"
#include "app/QOVAAppLinkManager.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "ui/QOVASmallWidgets.h"

#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/net/service_config.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/view_controller.h"

#include <cmath>

namespace {

const ui::Color kAccent = ui::Color::rgb255(255, 121, 168);
const ui::Color kPage = ui::Color::rgb255(250, 250, 250);
// Seconds used by both the show and the hide animation of the hot-tag box.
constexpr double kAnimation = 0.3;

// Default push: hands a non-null screen to the app-link router and drops a null one.
void routerPush(const screens::Screen& screen)
{
    if (screen)
        QOVAAppLinkManager::sharedManager().pushViewController(screen);
}

// White background and a faint shadow on all sides; the shadow path is taken from the bounds at
// call time, so call this once the view has its final size.
void softShadow(ui::View& view)
{
    view.setBackgroundColor(ui::Color::white());
    view.layer().setShadowOffset({0, 0});
    view.layer().setShadowOpacity(0.1);
    view.layer().setShadowRadius(0.5);
    view.layer().setShadowPath(view.bounds());
}

// The tag's list screen; its tag data is looked up by name in the global instance, and the bottom
// bar is hidden when it is pushed.
screens::Screen tagScreen(const QString& name)
{
    auto screen = std::make_shared<TagImpressViewController>();
    screen->setSuitTag(QOVAGlobalInstance::sharedInstance()->getSuitTagDataByTag(name));
    screen->hidesBottomBarWhenPushed = true;
    return screen;
}

// The tile pictures, served under the service's address.
QString tileAddress(const QString& file, double width)
{
    // For example "riji.jpg" becomes img/category/riji.jpg resolved against the service's base
    // URL, then is asked as a thumbnail at the given width.
    const QString url = net::serviceBaseUrl().resolved(QUrl(QStringLiteral("img/category/") + file)).toString();
    return CommonUtils::thumbnailUrlString(url, int(width));
}

enum class Shape { Short, Tall, Wide };
// One tile of a panel table: shape sets its size, column sets its x, and below with topOf sets its
// y relative to a tile listed earlier.
struct Tile {
    const char* tag;
    const char* file;
    Shape shape;
    int column;   // 0 left, 1 right, 2 the whole width
    int below;    // tile number (1-based) this one sits under, 0 for the top row
    bool topOf;   // at the top of `below` rather than under it
};

// Builds one titled panel of the given height and places the tiles of layout in table order. Each
// tile is also appended to tiles, a list the caller shares across all panels, and its taps go to
// push.
std::shared_ptr<ui::View> makePanel(const QString& title, double height, const std::vector<Tile>& layout,
                                    QList<std::shared_ptr<QOVATagImageView>>& tiles,
                                    const std::function<void(const screens::Screen&)>& push)
{
    const double W = device::info().screenWidth;
    // g is one column's width: 10-point margins on both sides and a 4-point gap between the
    // columns. On a 375-point screen g = 175.5 and a short tile's height h is about 94.9.
    const double g = (W - 24) / 2;
    const double h = g * 0.5405405;
    auto panel = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, height}});
    auto dot = std::make_shared<ui::ImageView>(ui::Rect{{10, 15}, {10, 10}});
    dot->setImage(CommonUtils::imageFromFile(QStringLiteral("pink_circle.png")));
    panel->addSubview(dot);
    auto label = std::make_shared<ui::Label>(ui::Rect{{30, 13}, {W - 80, 14}});
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::black());
    label->setFont(ui::Font::systemFont(14));
    label->setText(title);
    panel->addSubview(label);
    auto notch = std::make_shared<TriangleView>(ui::Rect{{20, -0.8}, {10, 10}});
    notch->setBackgroundColor(ui::Color::clear());
    notch->setType(1);
    notch->setTriangleColor(kPage);
    notch->setTransform(ui::Transform::rotation(4.712389));
    panel->addSubview(notch);

    std::vector<ui::Rect> frames;
    for (const Tile& t : layout) {
        // A tall tile covers two short ones plus their 5-point gap. A wide tile spans both columns
        // and the gap, W − 20, and is about 0.27 of that width high.
        ui::Size size = t.shape == Shape::Short ? ui::Size{g, h}
                        : t.shape == Shape::Tall ? ui::Size{g, 2 * h + 5}
                                                 : ui::Size{W - 20, (W - 20) * 0.26666668};
        // Columns 0 and 2 start at the left margin; column 1 starts after the first column and the
        // 4-point gap.
        const double x = t.column == 1 ? 10 + g + 4 : 10;
        double y = 40;
        if (t.below > 0) {
            // below must name a tile earlier in the table: at() throws std::out_of_range for a
            // tile not yet placed.
            const ui::Rect& above = frames.at(t.below - 1);
            // With topOf the tile shares the named tile's top; otherwise it goes 5 points under
            // its bottom. In the occasion table, tile 5 is topOf tall tile 4 in column 1, so it
            // sits beside it, and tile 6 goes under tile 5.
            y = t.topOf ? above.origin.y : above.origin.y + above.size.height + 5;
        }
        const ui::Rect frame{{x, y}, size};
        frames.push_back(frame);
        auto tile = std::make_shared<QOVATagImageView>(frame);
        tile->tagTitle = QString::fromUtf8(t.tag);
        tile->push = push;
        // The picture is asked at twice the tile's width.
        tile->setWebImageWithURL(tileAddress(QString::fromLatin1(t.file), 2 * size.width));
        panel->addSubview(tile);
        tiles.append(tile);
    }
    softShadow(*panel);
    return panel;
}

} // namespace

// Tile ------------------------------------------------------------------------------

QOVATagImageView::QOVATagImageView(const ui::Rect& frame)
    : QOVAImageView(frame)
{
    // Interaction is turned on so the tap recognizer gets touches; it calls meTaped.
    setUserInteractionEnabled(true);
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { meTaped(); }));
}

void QOVATagImageView::meTaped()
{
    // Nothing happens without a title or a push function. imageType 1 opens the tag's list, 2
    // opens a category list named by the title, and any other value does nothing.
    if (tagTitle.isEmpty() || !push)
        return;
    if (imageType == 1) {
        push(tagScreen(tagTitle));
    } else if (imageType == 2) {
        auto screen = std::make_shared<CategoryImpressViewController>();
        screen->setCategoryData(std::make_shared<QOVACategoryData>(QVariantMap{{"name", tagTitle}}));
        push(screen);
    }
}

// Hot-tag box -----------------------------------------------------------------------

std::shared_ptr<TagView> TagView::getStandardOneWithData()
{
    return std::make_shared<TagView>(ui::Rect{{0, 0}, {device::info().screenWidth, kHeight}});
}

TagView::TagView(const ui::Rect& frame)
    : ui::View(frame)
{
    const double W = frame.size.width;
    // Four cells, two per row: centred at a quarter and three quarters of the width, on rows at y
    // 16 and 48. For W = 320 the centres are at x 80 and 240.
    const ui::Point centres[] = {{W / 4, 16}, {3 * W / 4, 16}, {W / 4, 48}, {3 * W / 4, 48}};
    for (int i = 0; i < 4; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {150, 30}});
        button->setBackgroundColor(ui::Color::clear());
        button->setCenter(centres[i]);
        button->setTag(i);
        auto label = std::make_shared<ui::Label>(ui::Rect{{0, 8}, {150, 14}});
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setTextColor(kAccent);
        label->setFont(ui::Font::systemFont(14));
        label->setBackgroundColor(ui::Color::clear());
        // The label ignores touches, so a tap on its text reaches the button it sits in.
        label->setUserInteractionEnabled(false);
        button->addSubview(label);
        button->addAction(ui::ControlEvent::TouchUpInside, [this, i](ui::Control&) { tagButtonAction(i); });
        addSubview(button);
        buttons.append(button);
        tags.append(label);
    }
    // Dashed dividers form a cross between the cells. The two horizontal halves at y 32 leave a
    // 10-point gap at the centre, and the two vertical pieces on the centre line, y 10–27 and
    // 37–54, leave a gap between the rows.
    auto dashes = [&](const ui::Rect& r, int type) {
        auto line = std::make_shared<DaShesLine>(r, type);
        line->setDensity(2);
        line->setBlank(2);
        addSubview(line);
    };
    dashes({{15, 32}, {W / 2 - 5 - 15, 1}}, 2);
    dashes({{W / 2 + 5, 32}, {W - 15 - (W / 2 + 5), 1}}, 2);
    dashes({{W / 2 - 1, 10}, {1, 17}}, 1);
    dashes({{W / 2 - 1, 37}, {1, 17}}, 1);
}

void TagView::layoutViewWithData(const QStringList& names)
{
    // Fills no more labels than exist and wraps each name in # signs. Extra names are ignored, and
    // labels past the last name keep their old text.
    for (int i = 0; i < names.size() && i < tags.size(); ++i)
        tags[i]->setText(QStringLiteral("#%1#").arg(names.at(i)));
}

void TagView::tagButtonAction(int index)
{
    // An index outside the labels, or no push function, does nothing.
    if (index < 0 || index >= tags.size() || !push)
        return;
    const QString text = tags.at(index)->text();
    // No tag has come yet: "#" signs with nothing between them, or nothing.
    if (text.size() <= 2)
        return;
    // Strips the # pair: "#abc#" has 5 characters, so mid(1, 3) gives "abc".
    push(tagScreen(text.mid(1, text.size() - 2)));
}

// Page ------------------------------------------------------------------------------

std::shared_ptr<CategoryListView> CategoryListView::create(const ui::Rect& frame)
{
    // The page is its own scroll delegate. Wiring that needs a shared_ptr, so it is done here and
    // not in the constructor, where shared_from_this cannot yet be used.
    auto page = std::make_shared<CategoryListView>(frame);
    page->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(page));
    return page;
}

CategoryListView::CategoryListView(const ui::Rect& frame)
    : ui::ScrollView(frame)
    , push(&routerPush)
{
    const double W = device::info().screenWidth;
    // Same column width g and short height h as makePanel; the panel heights below are given in h.
    const double g = (W - 24) / 2;
    const double h = g * 0.5405405;
    setBackgroundColor(kPage);
    // Children get this forwarder rather than push itself, so push is read at tap time, and a
    // later change to it or its removal applies to every tile, tag and entry.
    auto forward = [this](const screens::Screen& screen) {
        if (push)
            push(screen);
    };

    tagView = TagView::getStandardOneWithData();
    tagView->push = forward;
    tagView->setFrame({{0, kBoxTop}, {W, TagView::kHeight}});
    softShadow(*tagView);
    addSubview(tagView);

    tagView2 = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 95}});
    softShadow(*tagView2);
    const struct {
        const char* label;
        const char* picture;
    } entries[] = {{"Girl", "categoryGirl@2x.png"},
                   {"Lady", "categoryWoman@2x.png"},
                   {"定制搭配", "categoryCustomSuit@2x.png"},
                   {"一周热门", "categoryWeekHot@2x.png"}};
    for (int i = 0; i < 4; ++i) {
        // Four 45-point pictures with 25-point outer margins and equal gaps of (W − 230)/3, where
        // 230 = 4 × 45 + 2 × 25. On W = 375 each gap is about 48.3, and the last picture runs from
        // x 305 to 350.
        auto picture = std::make_shared<ui::ImageView>(ui::Rect{{25 + i * (45 + (W - 230) / 3), 15}, {45, 45}});
        picture->setImage(CommonUtils::imageFromFile(QString::fromLatin1(entries[i].picture)));
        picture->setBackgroundColor(ui::Color::white());
        picture->setTag(i);
        picture->setUserInteractionEnabled(true);
        picture->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([this, i](ui::GestureRecognizer&) { categoryTagAction(i); }));
        tagView2->addSubview(picture);
        // 16 high rather than the font's 12, so descenders are not cut.
        auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {60, 16}});
        // Label centred 11 points below the picture's bottom.
        label->setCenter({picture->center().x, picture->bottom() + 11});
        label->setBackgroundColor(ui::Color::clear());
        label->setTextColor(ui::Color::rgb255(51, 51, 51));
        label->setFont(ui::Font::systemFont(12));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setText(QString::fromUtf8(entries[i].label));
        tagView2->addSubview(label);
    }
    addSubview(tagView2);

    using S = Shape;
    // Heights are worked out by hand from each table, counting a wide banner as about one h. For
    // the style table: 40 at the top + 5h + two banners + 30 of gaps ≈ 7h + 70, plus a bottom
    // margin, gives 7h + 80. A table change needs its height changed too.
    categoryView_style = makePanel(QStringLiteral("风格"), 7 * h + 80,
                                   {{"日系", "riji.jpg", S::Short, 0, 0, false},
                                    {"韩系", "hanxi.jpg", S::Short, 0, 1, false},
                                    {"欧美", "oumei.jpg", S::Tall, 1, 0, false},
                                    {"森系", "banner_senxi.jpg", S::Wide, 2, 3, false},
                                    {"学院", "xueyuan.jpg", S::Short, 0, 4, false},
                                    {"轻熟", "qingshu.jpg", S::Short, 0, 5, false},
                                    {"清新", "qingxin.jpg", S::Tall, 1, 4, false},
                                    {"休闲", "banner_xiuxian.jpg", S::Wide, 2, 7, false},
                                    {"BF风", "bf.jpg", S::Short, 0, 8, false},
                                    {"复古风", "fugu.jpg", S::Short, 1, 8, false}},
                                   tiles, forward);
    categoryView_place = makePanel(QStringLiteral("场合"), 4 * h + 65,
                                   {{"逛街", "guangjie.jpg", S::Short, 0, 0, false},
                                    {"上学", "shangxue.jpg", S::Short, 0, 1, false},
                                    {"约会", "yuehui.jpg", S::Tall, 1, 0, false},
                                    {"聚会", "juhui.jpg", S::Tall, 0, 2, false},
                                    {"出行", "chuxing.jpg", S::Short, 1, 4, true},
                                    {"职场", "zhichang.jpg", S::Short, 1, 5, false}},
                                   tiles, forward);
    categoryView_body = makePanel(QStringLiteral("体型"), 5 * h + 70,
                                  {{"显瘦", "xianshou.jpg", S::Short, 0, 0, false},
                                   {"显白", "xianbai.jpg", S::Short, 0, 1, false},
                                   {"显高", "xiangao.jpg", S::Tall, 1, 0, false},
                                   {"遮粗腿", "banner_zhecutui.jpg", S::Wide, 2, 2, false},
                                   {"遮PP", "zhepp.jpg", S::Tall, 0, 4, false},
                                   {"遮肚腩", "zhedunan.jpg", S::Short, 1, 5, true},
                                   {"遮粗臂", "zhecubi.jpg", S::Short, 1, 6, false}},
                                  tiles, forward);
    addSubview(categoryView_style);
    addSubview(categoryView_place);
    addSubview(categoryView_body);
    // The box starts shown: the entries row goes 10 below it, and the content ends 40 below the
    // last panel.
    placeBlocks(tagView->bottom() + 10);
    setContentSize({W, categoryView_body->bottom() + 40});
}

CategoryListView::~CategoryListView() = default;

// Moves the entries row to entryTop and restacks the three panels under it, 10 points apart,
// keeping their sizes; the box itself is not moved.
void CategoryListView::placeBlocks(double entryTop)
{
    tagView2->setFrame({{0, entryTop}, tagView2->frame().size});
    categoryView_style->setFrame({{0, tagView2->bottom() + 10}, categoryView_style->frame().size});
    categoryView_place->setFrame({{0, categoryView_style->bottom() + 10}, categoryView_place->frame().size});
    categoryView_body->setFrame({{0, categoryView_place->bottom() + 10}, categoryView_body->frame().size});
}

void CategoryListView::setMyDataSource(const std::shared_ptr<QOVAStyleDataSource>& holder)
{
    myDataSource_ = holder;
    if (!holder)
        return;
    QStringList names;
    // Only QOVASuitTagName items give names; other item types in the holder are skipped.
    for (const auto& item : holder->listArray())
        if (auto name = std::dynamic_pointer_cast<QOVASuitTagName>(item))
            names << name->tagName;
    tagView->layoutViewWithData(names);
}

void CategoryListView::willSwipeIn()
{
    // Only the page swiped in takes the scroll-to-top gesture; willSwipeOut gives it up again.
    setScrollsToTop(true);
    auto holder = myDataSource();
    // Refreshes when there is no holder, the holder was never filled, or it reports that a refresh
    // is due.
    if (!holder || !holder->isRequested || holder->needRefresh())
        refreshData();
}

void CategoryListView::willSwipeOut()
{
    setScrollsToTop(false);
}

void CategoryListView::refreshData()
{
    auto holder = myDataSource();
    // While a request for the holder is running, no second one is sent.
    if (holder && holder->isLoading)
        return;
    loadData();
}

void CategoryListView::loadData()
{
    // Marked while the request runs, so a second swipe-in sends none.
    if (auto holder = myDataSource())
        holder->isLoading = true;
    std::weak_ptr<CategoryListView> weak = std::static_pointer_cast<CategoryListView>(shared_from_this());
    QOVADotNetAPIManager::getTagSuitList([weak](const QStringList& names, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (error)
            self->loadDataFaild();
        else
            self->loadDataSuccess(names);
    });
}

void CategoryListView::loadDataSuccess(const QStringList& names)
{
    if (auto holder = myDataSource()) {
        holder->isLoading = false;
        holder->isRequested = true;
        holder->lastRefreshTime = base::now();
        // With fewer than four names the stored list is kept, but the holder still counts as
        // requested and fresh.
        if (names.size() > 3) {
            holder->mutableListArray().clear();
            QList<base::ObjectPtr> items;
            for (const QString& name : names)
                items.append(std::make_shared<QOVASuitTagName>(name, name));
            holder->addArrayData(items);
        }
    }
    // The box is shown and filled only for four or more names; otherwise it is hidden if it is
    // showing.
    if (names.size() > 3) {
        if (tagView->isHidden())
            tagViewShow();
        tagView->layoutViewWithData(names);
    } else if (!tagView->isHidden()) {
        tagViewHide();
    }
}

void CategoryListView::loadDataFaild()
{
    if (auto holder = myDataSource()) {
        holder->isLoading = false;
        // isRequested goes back to false, so the next swipe-in tries again.
        holder->isRequested = false;
    }
    if (!tagView->isHidden())
        tagViewHide();
}

void CategoryListView::tagViewShow()
{
    // The box is unhidden before the animation, so it can be seen growing back from its squashed
    // state.
    tagView->setHidden(false);
    std::weak_ptr<CategoryListView> weak = std::static_pointer_cast<CategoryListView>(shared_from_this());
    ui::animate(kAnimation, [weak] {
        if (auto self = weak.lock()) {
            // The blocks return to their places under the full box, and the box's squash is
            // undone.
            self->placeBlocks(kBoxTop + TagView::kHeight + 10);
            self->tagView->setTransform(ui::Transform::identity());
        }
    }, [weak](bool) {
        if (auto self = weak.lock())
            self->setContentSize({self->width(), self->categoryView_body->bottom() + 10});
    });
}

void CategoryListView::tagViewHide()
{
    std::weak_ptr<CategoryListView> weak = std::static_pointer_cast<CategoryListView>(shared_from_this());
    ui::animate(kAnimation, [weak] {
        if (auto self = weak.lock()) {
            // The entries row moves up to y 90 while the box is squashed vertically to nothing.
            self->placeBlocks(90);
            self->tagView->setTransform(ui::Transform::scale(1, 0));
        }
    }, [weak](bool) {
        if (auto self = weak.lock()) {
            // The box is hidden only once the animation ends, so the squash stays visible while it
            // runs.
            self->tagView->setHidden(true);
            self->setContentSize({self->width(), self->categoryView_body->bottom() + 10});
        }
    });
}

void CategoryListView::categoryTagAction(int index)
{
    switch (index) {
    case 0:
    case 1: {
        auto screen = std::make_shared<QOVASpecTagSuitListViewController>();
        // Entries 0 and 1 open the special-tag list with types 1 and 2.
        screen->setSuitSpecType(index + 1);
        screen->hidesBottomBarWhenPushed = true;
        if (push)
            push(screen);
        break;
    }
    case 2:
        // The custom-outfit flow picks its own screen and hands it on through push.
        openCustomSuits([this](const screens::Screen& screen) {
            if (push)
                push(screen);
        });
        break;
    case 3: {
        auto screen = std::make_shared<CategoryImpressViewController>();
        // The weekly-hot entry opens the category screen for a category named by that title alone.
        screen->setCategoryData(std::make_shared<QOVACategoryData>(QVariantMap{{"name", QStringLiteral("一周热门")}}));
        screen->hidesBottomBarWhenPushed = true;
        if (push)
            push(screen);
        break;
    }
    default:
        break;
    }
}

// Bars ----------------------------------------------------------------------------

bool CategoryListView::implements(ui::ScrollViewDelegate::Op op) const
{
    using Op = ui::ScrollViewDelegate::Op;
    // Only these three scroll callbacks are delivered to the page.
    return op == Op::DidScroll || op == Op::DidEndScrollingAnimation || op == Op::WillEndDragging;
}

void CategoryListView::hideBars(bool hidden)
{
    // With no bar-hiding delegate, nothing happens.
    if (auto home = barHideDelegate.lock())
        home->hideBarsWithAnimation(true, hidden);
}

void CategoryListView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // Within 50 points of the top, the bars are shown.
    if (scrollView.contentOffset().y < 50)
        hideBars(false);
}

void CategoryListView::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView)
{
    if (scrollView.contentOffset().y < 50)
        hideBars(false);
}

void CategoryListView::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point&)
{
    // barsHiddenAfterDrag decides from the drag's vertical velocity; when it gives no value, the
    // bars stay as they are.
    if (const auto hidden = barsHiddenAfterDrag(scrollView, velocity.y))
        hideBars(*hidden);
}
