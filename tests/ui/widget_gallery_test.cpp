// Every widget of the kit in its states, painted to one picture to look at
// (QOVA_GALLERY_DIR chooses the folder; the test's temporary folder
// otherwise). The test checks that every widget was laid out inside its
// cell and that the painted page is not blank.

#include "ui/CycleScrollView.h"
#include "ui/QOVAChatBubbleButton.h"
#include "ui/QOVAColorRotatyWheelControl.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAGoodsButton.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/QOVAPopViewCenter.h"
#include "ui/QOVAReviewLevelView.h"
#include "ui/QOVASlideView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaterfallWallView.h"
#include "ui/TimerLabel.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/StartupContentData.h"
#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/views/label.h"
#include "platform/views/painting.h"
#include "platform/views/text_field.h"
#include "tests/support/main_loop_test.h"
#include "tests/ui/goods_record.h"
#include "tests/ui/picture_support.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Two columns of captioned cells.
class Gallery {
public:
    // Width of one column in points; the page holds two of them, so it is 750 points wide, and the
    // renderer at scale 2 later gives the 1500-pixel width checked at the end.
    static constexpr double kColumn = 375;

    // The light grey page lets the white-backed widgets and the clear caption labels stand apart
    // from it.
    Gallery() { page->setBackgroundColor(ui::Color::rgb255(242, 242, 242)); }

    // Adds a caption, then the view below it at its own x within the column.
    void add(const QString& caption, const std::shared_ptr<ui::View>& view, double below = 8)
    {
        // The caption sits 6 points in from the column's left edge and is kColumn - 12 wide, so it
        // never crosses into the other column.
        auto label = std::make_shared<ui::Label>(ui::Rect{{x() + 6, y_[column_]}, {kColumn - 12, 16}});
        label->setFont(ui::Font::boldSystemFont(11));
        label->setTextColor(ui::Color::rgb255(90, 90, 90));
        label->setText(caption);
        label->setBackgroundColor(ui::Color::clear());
        page->addSubview(label);
        // 18 covers the 16-point caption plus a 2-point gap before the view.
        y_[column_] += 18;
        // The frame is copied before setOrigin moves the view, because its old origin is the
        // offset inside the cell: the carousel at {10, 0} in column 0 lands at x 10, and in column
        // 1 would land at 385.
        const ui::Rect f = view->frame();
        view->setOrigin({x() + f.origin.x, y_[column_] + f.origin.y});
        page->addSubview(view);
        // The recorded cell spans the whole column width and starts below the caption; its height
        // counts the view's own y offset, so the bounds check at the end compares each view
        // against exactly this box.
        cells.push_back({view, {{x(), y_[column_]}, {kColumn, f.size.height + f.origin.y}}});
        // The column advances by the view's height, its offset and the gap; the goods buttons pass
        // 4 instead of the default 8 to sit closer together.
        y_[column_] += f.size.height + f.origin.y + below;
    }
    // A plain holder for several views side by side.
    static std::shared_ptr<ui::View> row(double height, const std::vector<std::shared_ptr<ui::View>>& views)
    {
        // Views added here keep their own frames, which are relative to this full-width holder;
        // the clear background lets the grey page show through.
        auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {kColumn, height}});
        holder->setBackgroundColor(ui::Color::clear());
        for (const auto& v : views)
            holder->addSubview(v);
        return holder;
    }
    // Only switches columns; column 1 keeps its own y, which still starts at 6, so both columns
    // begin at the same height.
    void nextColumn() { column_ = 1; }
    // Must run after every add and before the checks, since the bounds check reads page->height();
    // the page takes the taller column plus a 10-point margin.
    void finish() { page->setFrame({{0, 0}, {2 * kColumn, std::max(y_[0], y_[1]) + 10}}); }

    // The page starts 10 points tall; finish gives it its final height.
    std::shared_ptr<ui::View> page = std::make_shared<ui::View>(ui::Rect{{0, 0}, {2 * kColumn, 10}});
    std::vector<std::pair<std::shared_ptr<ui::View>, ui::Rect>> cells;

private:
    // 0 for the first column and 375 for the second.
    double x() const { return column_ * kColumn; }
    int column_ = 0;
    double y_[2] = {6, 6};
};

using uitest::goodsRecord;

// Supplies four fixed coloured banners to the carousel.
class ColourPages : public CycleScrollViewDatasource {
public:
    int numberOfPages() override { return 4; }
    std::shared_ptr<ui::View> pageAtIndex(int index) override
    {
        // The four colours are indexed directly by the page index, matching the four pages
        // numberOfPages reports.
        static const ui::Color colours[] = {ui::Color::rgb255(255, 121, 168), ui::Color::rgb255(94, 213, 212),
                                            ui::Color::rgb255(36, 210, 231), ui::Color::rgb255(150, 216, 8)};
        // Each page is the same 355 x 110 size as the carousel frame it fills.
        auto page = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {355, 110}});
        page->setBackgroundColor(colours[index]);
        page->setTextAlignment(ui::TextAlignment::Center);
        page->setTextColor(ui::Color::white());
        page->setFont(ui::Font::boldSystemFont(18));
        page->setText(QStringLiteral("横幅 %1 · 春季新品").arg(index + 1));
        return page;
    }
};

class GalleryTest : public testsupport::MainLoopTest {
protected:
    void TearDown() override
    {
        MainLoopTest::TearDown();
        // The test body replaces the global service info for the service tip views; restoring the
        // value saved at construction keeps that change from leaking into other tests.
        QOVAGlobalInstance::sharedInstance()->platformServiceInfo = savedServiceInfo;
    }
    // Initialised when the fixture is built, before the test body runs, so it holds the value from
    // before the test.
    std::shared_ptr<PlatformServiceInfo> savedServiceInfo = QOVAGlobalInstance::sharedInstance()->platformServiceInfo;
    uitest::ScriptedPictures pictures;
};

TEST_F(GalleryTest, EveryWidgetInItsStates)
{
    // A fixed clock makes the countdown labels below deterministic; their destination times are
    // written as offsets from this value.
    clock->setNow(2400000000.0);
    Gallery g;

    // Follow buttons.
    {
        std::vector<std::shared_ptr<ui::View>> buttons;
        // Each row gives the three flags passed as s[0], s[1] and s[2] below, in the same order as
        // the five states named in the caption.
        const bool states[][3] = {{true, false, false}, {false, true, true}, {false, true, false}, {false, false, true}, {false, false, false}};
        // Buttons are placed 72 points apart, at x 6, 78, 150, 222 and 294, through the last
        // argument of the layout call.
        double left = 6;
        for (const auto& s : states) {
            auto b = std::make_shared<QOVAFollowButton>();
            b->layoutWithTargetUserId(9, s[0], s[1], s[2], false, {left, 0});
            left += 72;
            buttons.push_back(b);
        }
        g.add("关注按钮：自己 / 已关注(粉丝) / 已关注 / 加关注(粉丝) / 加关注", Gallery::row(24, buttons));
    }
    // Placeholder text views, bubbles, badges, title text.
    {
        auto empty = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{{6, 0}, {175, 60}});
        empty->setPlaceholder("说点什么吧~ 提示文字会换行显示");
        empty->setBackgroundColor(ui::Color::white());
        auto typed = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{{190, 0}, {175, 60}});
        typed->setPlaceholder("说点什么吧~");
        typed->setText("今天穿了碎花裙，很适合春天。");
        typed->setBackgroundColor(ui::Color::white());
        g.add("占位文字输入框：空 / 有文字", Gallery::row(60, {empty, typed}));

        auto left = std::make_shared<QOVAChatBubbleLeftButton>(ui::Rect{{6, 0}, {170, 40}});
        left->setTitle("你好，请问有货吗？", ui::ControlStates::Normal);
        left->setTitleColor(ui::Color::black(), ui::ControlStates::Normal);
        auto right = std::make_shared<QOVAChatBubbleRightButton>(ui::Rect{{190, 0}, {170, 40}});
        right->setTitle("有的，今天发货", ui::ControlStates::Normal);
        right->setTitleColor(ui::Color::black(), ui::ControlStates::Normal);
        g.add("聊天气泡：左 / 右", Gallery::row(40, {left, right}));

        auto tipRight = QOVAMessageTipView::obtainRightSideTipView();
        tipRight->setOrigin({6, 0});
        tipRight->layoutTipsCount(3);
        auto tipLeft = QOVAMessageTipView::obtainLeftSideTipView();
        tipLeft->setOrigin({30, 0});
        tipLeft->layoutTipsCount(7);
        auto title = std::make_shared<QOVATitleText>(ui::Rect{{60, -4}, {300, 24}});
        title->setText("标题文字 QOVATitleText");
        g.add("消息角标（右 / 左）与标题文字", Gallery::row(20, {tipRight, tipLeft, title}));
    }
    // Countdown.
    {
        auto label = std::make_shared<TimerLabel>(ui::Rect{{6, 0}, {360, 20}});
        label->setFont(ui::Font::systemFont(14));
        label->setTextColor(ui::Color::rgb255(243, 3, 116));
        label->preText = "距离恢复原价还有:";
        // The destination is 86400 + 10800 + 1500 + 9 = 98709 seconds after the fixed clock value.
        label->setDestinationTime(2400000000 + 86400 + 3 * 3600 + 25 * 60 + 9);
        advance(1);
        auto shortOne = std::make_shared<TimerLabel>(ui::Rect{{6, 22}, {360, 20}});
        shortOne->setFont(ui::Font::systemFont(14));
        // The + 1 matches the advance(1) above, so this label's destination is 90 seconds after
        // the advanced clock.
        shortOne->setDestinationTime(2400000000 + 1 + 90);
        g.add("倒计时标签", Gallery::row(42, {label, shortOne}));
    }
    // Carousel.
    auto pages = std::make_shared<ColourPages>();
    {
        auto carousel = std::make_shared<CycleScrollView>(ui::Rect{{10, 0}, {355, 110}});
        // Page index 1 is chosen before the data source is set; the caption calls it page 2 of 4.
        carousel->setCurPage(1);
        carousel->setDataSource(pages);
        g.add("轮播图（第 2 页，共 4 页）", carousel);
    }
    // Slide switches.
    {
        auto zero = QOVASlideView::getOne(0);
        zero->setLeftSideTitle("通知");
        zero->setRightSideTitle("对话");
        zero->setOrigin({6, 0});
        zero->showRightTagView();
        auto one = QOVASlideView::getOne(1);
        one->setLeftSideTitle("通知");
        one->setRightSideTitle("对话");
        // Type 1 is moved to its right side, as the caption describes.
        one->resetSlideToRight();
        one->showLeftTagView();
        one->setOrigin({140, 0});
        auto holder = Gallery::row(30, {zero, one});
        // A white holder, unlike the clear default from row, so the two switches are drawn on
        // white.
        holder->setBackgroundColor(ui::Color::white());
        g.add("双边滑块：类型 0（右侧红点）/ 类型 1 选右", holder);
    }
    // Goods buttons and tile.
    {
        auto twoPrices = std::make_shared<QOVAGoodsButton>(ui::Rect{{0, 0}, {375, 50}});
        // 59 against 99 gives the struck-through original price the caption names; the sold-out
        // record below passes equal prices and true.
        twoPrices->setButtonLayout(goodsRecord(3, "碎花雪纺长裙", 59, 99, false));
        g.add("单品按钮：紧凑（原价划线）", twoPrices, 4);
        auto soldOut = std::make_shared<QOVAGoodsButton>(ui::Rect{{0, 0}, {375, 60}});
        soldOut->setButtonLayout(goodsRecord(1, "针织开衫", 128, 128, true));
        g.add("单品按钮：已下架", soldOut, 4);
        auto waiting = std::make_shared<QOVAGoodsButton>(ui::Rect{{0, 0}, {375, 50}});
        // A null record leaves the button in the waiting state the caption shows.
        waiting->setButtonLayout(nullptr);
        g.add("单品按钮：等待数据", waiting, 4);
        // Starting at x 15 with width 345, it ends at 360, inside the 375-point cell.
        auto suit = std::make_shared<QOVAGoodsButton>(ui::Rect{{15, 0}, {345, 65}});
        suit->setIsSuitDetail(true);
        suit->setButtonLayout(goodsRecord(2, "高腰阔腿裤", 89.9f, 129, false));
        g.add("单品按钮：搭配详情样式", suit);
        auto tile = std::make_shared<QOVAGoodsView>(ui::Rect{{6, 0}, {100, 118}});
        tile->setLayoutWithGoodsdata(goodsRecord(1, "条纹衬衫", 79, 79, false), 0);
        auto stars = std::make_shared<QOVAReviewLevelView>(ui::Rect{{130, 10}, {140, 20}});
        // Per the caption, 35 is shown as 3.5 stars and 50 as 5; the third view gets no layout
        // call and shows 0.
        stars->layoutWithTotalScale(35);
        auto full = std::make_shared<QOVAReviewLevelView>(ui::Rect{{130, 50}, {140, 20}});
        full->layoutWithTotalScale(50);
        auto none = std::make_shared<QOVAReviewLevelView>(ui::Rect{{130, 90}, {140, 20}});
        g.add("单品格子 / 评分星：3.5、5、0", Gallery::row(118, {tile, stars, full, none}));
    }

    // Every widget after this point goes into the right-hand column, starting again at y 6.
    g.nextColumn();
    // The height and weight form.
    {
        auto form = QOVAPopViewFactory::heightWeightPopView();
        form->setOrigin({35, 0});
        // A height of 256 is outside the form's range; confirmAction is then called so the
        // out-of-range hint appears in the picture.
        form->heightInputTextField->setText("256");
        form->weightInputTextField->setText("48");
        form->confirmAction();
        g.add("身高体重表单（超出范围的提示）", form);
    }
    // Small widgets.
    {
        auto cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, "none");
        // The cell is built from a style and identifier, so its frame is set here before add reads
        // it.
        cell->setFrame({{0, 0}, {375, 252}});
        cell->setNoneDisplayText("还没有搭配日记，快去记录吧~", 4);
        g.add("空列表行（类型 4）", cell);

        std::vector<std::shared_ptr<ui::View>> triangles;
        for (int type = 0; type <= 4; ++type) {
            // Triangle types 0 to 4 are placed 40 points apart, each 30 x 20.
            auto t = std::make_shared<TriangleView>(ui::Rect{{6 + type * 40.0, 0}, {30, 20}});
            t->setType(type);
            t->setTriangleColor(ui::Color::rgb255(255, 121, 168));
            triangles.push_back(t);
        }
        g.add("三角形：类型 0–4", Gallery::row(20, triangles));

        g.add("登录提示", LoginTipView::viewWithTipMessage("你还没有登录，登录后喜欢的搭配才能永久保存哦~ "));

        // The promise image is supplied directly as an in-memory colour image; the fixture's
        // TearDown puts the previous global value back.
        auto info = std::make_shared<PlatformServiceInfo>();
        info->promiseImageUrl = "http://127.0.0.1:8080/img/promise.png";
        info->promiseImage = ui::Image::fromColor(ui::Color::rgb255(255, 236, 242), {640, 60});
        QOVAGlobalInstance::sharedInstance()->platformServiceInfo = info;
        g.add("服务承诺条（类型 0 / 类型 2）", std::make_shared<ServiceTipView>(0, false), 2);
        // An empty caption still takes its 18 points, so both tip types stay listed under the one
        // caption.
        g.add("", std::make_shared<ServiceTipView>(2, false));

        // The frame starts 0 points tall; add reads the frame only after layoutViewWithKeyPoint,
        // so the cell uses whatever height the layout gave it.
        auto key = std::make_shared<KeyPointView>(ui::Rect{{0, 0}, {375, 0}});
        key->layoutViewWithKeyPoint("高腰阔腿裤拉长腿部线条，上身选短款针织衫，整体比例更好；颜色以米白和浅蓝为主。");
        g.add("搭配要点", key);

        g.add("搜索栏（单品）", SearchBarView::getSearchGoodsView());

        auto dashesH = std::make_shared<DaShesLine>(ui::Rect{{6, 4}, {200, 1}}, 2);
        dashesH->setDensity(4);
        dashesH->setDashesLineColor(ui::Color::rgb255(204, 204, 204));
        auto dashesV = std::make_shared<DaShesLine>(ui::Rect{{230, 0}, {1, 30}}, 1);
        dashesV->setDensity(3);
        dashesV->setBlank(2);
        dashesV->setDashesLineColor(ui::Color::rgb255(255, 121, 168));
        // With zero density and zero blank, the caption says nothing is drawn; the check still
        // requires its frame to stay inside the cell.
        auto broken = std::make_shared<DaShesLine>(ui::Rect{{250, 4}, {100, 1}}, 2);
        broken->setDensity(0);
        broken->setBlank(0);
        g.add("虚线：横 / 竖 /（虚线与间隔都为 0：不画）", Gallery::row(30, {dashesH, dashesV, broken}));

        std::vector<std::shared_ptr<ui::View>> badges;
        double left = 6;
        // The counts cover zero, single digits, the step from 9 to 10, and a three-digit value;
        // the badges are placed 26 points apart.
        for (int count : {0, 3, 9, 10, 250}) {
            auto badge = std::make_shared<QOVANotifyCountView>(ui::Rect{{left, 0}, {16, 16}});
            badge->setNotifyCount(count);
            badges.push_back(badge);
            left += 26;
        }
        // The -6 offset raises the 30-point flag so it centres on the 24-point row; the bounds
        // check tests x and the page bottom, not the cell top.
        auto flag = std::make_shared<QOVADateFlag>(ui::Rect{{140, -6}, {235, 30}});
        flag->setDateWithYear(2026, 3, 7);
        badges.push_back(flag);
        g.add("数字角标 0 / 3 / 9 / 10 / 250，日期标记", Gallery::row(24, badges));

        auto subtitle = std::make_shared<QOVASubtitleButton>(ui::Rect{{6, 0}, {100, 80}});
        subtitle->setBackgroundImage(ui::Image::fromColor(ui::Color::rgb255(94, 213, 212), {100, 80}), ui::ControlStates::Normal);
        subtitle->setSubtitle("连衣裙 · 新品");
        auto pressed = std::make_shared<QOVASubtitleButton>(ui::Rect{{116, 0}, {100, 80}});
        pressed->setBackgroundImage(ui::Image::fromColor(ui::Color::rgb255(94, 213, 212), {100, 80}), ui::ControlStates::Normal);
        pressed->setSubtitle("按下");
        // Highlighting this copy paints the pressed state next to the normal one.
        pressed->setHighlighted(true);
        g.add("带字幕按钮：常态 / 按下", Gallery::row(80, {subtitle, pressed}));

        auto wheel = std::make_shared<QOVAColorRotatyWheelControl>(ui::Rect{{87, 0}, {200, 200}},
                                                                   std::weak_ptr<QOVAColorRotatyProtocal>(), 10);
        wheel->setBackgroundColor(ui::Color::white());
        g.add("色轮（图片缺失时只见标记位置）", wheel);

        QList<DressDiary> diaries;
        for (int i = 0; i < 7; ++i) {
            DressDiary d;
            d.feedId = i;
            // The hue steps by 1/7 around the wheel, and the heights cycle through 46, 64 and 82,
            // so the wall gets tiles of different heights.
            d.picData = ui::Image::fromColor(ui::Color::hsb(i / 7.0, 0.35, 0.95), {46, 46.0 + (i % 3) * 18}).pngData();
            diaries.append(d);
        }
        auto wall = std::make_shared<QOVAWaterfallWallView>(ui::Rect{{27, 0}, {320, 420}}, diaries, 0);
        wall->setBackgroundColor(ui::Color::white());
        g.add("照片墙（上方 230 点留空）", wall);
    }
    // Lets the running animations finish so the frames measured and painted below are their final
    // ones.
    advance(1); // fades and slides end
    g.finish();

    // Every cell inside the page and its own column, nothing spilling over.
    for (const auto& [view, cell] : g.cells) {
        const ui::Rect f = view->frame();
        EXPECT_GE(f.minX(), cell.minX() - 0.01) << view->frame().origin.y;
        EXPECT_LE(f.maxX(), cell.maxX() + 0.01) << view->frame().origin.y;
        EXPECT_LE(f.maxY(), g.page->height());
    }

    // The picture goes to QOVA_GALLERY_DIR when it is set, otherwise to the temporary folder;
    // mkpath creates the folder if it is missing.
    const QString folder = qEnvironmentVariableIsSet("QOVA_GALLERY_DIR") ? qEnvironmentVariable("QOVA_GALLERY_DIR") : base::tmpPath();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath("widget_gallery.png");
    // Scale 2 turns the 750-point page into 1500 pixels; a height over 1500 means the page is
    // taller than 750 points.
    ASSERT_TRUE(host::Renderer(2).savePng(*g.page, path));
    const QImage painted(path);
    ASSERT_FALSE(painted.isNull());
    EXPECT_EQ(painted.width(), 1500);
    EXPECT_GT(painted.height(), 1500);
}

} // namespace
