// The runway show detail and its outfit rows: the text and its expand strip,
// the outfit grid, the brand's other shows, comments, the brand page, the
// share, and the row's geometry, picture taps and likes.

#include "tests/content/runway_support.h"
#include "tests/support/layout_checks.h"

#include "content/runway/TStageCell.h"
#include "content/runway/TStageDetailViewController.h"
#include "content/runway/TStageFullSlideViewController.h"

#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "platform/base/json.h"
#include "platform/base/notification_center.h"
#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"
#include "platform/views/touch_simulator.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using Detail = TStageDetailViewController;
using runwaytest::keyed;
using runwaytest::okReply;
using runwaytest::showDetail;

// One sentence repeated eight times, which runs past four lines so that the expand strip appears.
const QString kLongText = QString(QStringLiteral("秀场以城市清晨的光线为灵感，廓形利落的大衣与柔软的针织层叠。")).repeated(8);

// Builds a related-shows reply from the given ids; the default empty list leaves no related rows.
QByteArray relatedReply(const QList<qint64>& ids)
{
    QVariantList list;
    for (qint64 id : ids)
        list << runwaytest::showSummary(id);
    return okReply({{"list", keyed(list)}});
}

// Holds one call of the share callback, field by field.
struct Shared {
    qint64 mediaId = 0;
    QString link, name, detail, picture;
};

class RunwayDetailTest : public runwaytest::RunwayScreenTest {
protected:
    // Queues the detail and the brand's show list, takes the media id from the show map, records
    // each share and shows the screen.
    std::shared_ptr<Detail> open(const QVariantMap& show, const QByteArray& related = relatedReply({}))
    {
        answer("media.getMedia", okReply(show));
        answer("media.getListByUserId", related);
        auto detail = std::make_shared<Detail>();
        detail->setMediaId(show.value("mediaId").toLongLong());
        detail->share = [this](qint64 id, const QString& link, const QString& name, const QString& text, const QString& picture) {
            shares << Shared{id, link, name, text, picture};
        };
        show_(detail);
        return detail;
    }
    // Shows the screen and runs until idle, so both replies are handled before the test reads it.
    void show_(const std::shared_ptr<Detail>& detail)
    {
        show(detail);
        runUntilIdle();
    }
    // The table is held weakly; lock yields null once it is gone.
    std::shared_ptr<TouchAbleTableView> table(const std::shared_ptr<Detail>& d) { return d->tableView.lock(); }
    QList<Shared> shares;
};

TEST_F(RunwayDetailTest, TheTextTakesNoneFourLinesOrAllOfItsLines)
{
    // The full height of the long text is measured first, for comparison once the text is
    // expanded.
    const double wholeLong = Detail::contentHeight(kLongText, true);
    const struct {
        const char* name;
        QString text;
        double collapsed, strip;
    } cases[] = {
        {"none", QString(), 0, 0},
        {"short", QStringLiteral("极简线条与大地色。"), 80, 0},
        {"long", kLongText, 80, 30},
    };
    // No text takes no height and no strip; short text takes 80 with no strip; long text collapses
    // to 80 and gets a 30-point strip.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto detail = open(showDetail(801, 2, c.text));
        ASSERT_TRUE(detail->tStageData);
        EXPECT_DOUBLE_EQ(detail->sectionHeight(Detail::Content), c.collapsed);
        EXPECT_DOUBLE_EQ(detail->sectionHeight(Detail::ContentExtend), c.strip);
        EXPECT_EQ(bool(detail->sectionView(Detail::ContentExtend)), c.strip > 0);
    }
    // Expanding twice: all lines with the arrow turned, then four lines again.
    auto detail = open(showDetail(801, 2, kLongText));
    ASSERT_GT(wholeLong, 100);
    // The strip is built first, because it creates the arrow image that expanding turns.
    detail->sectionView(Detail::ContentExtend);
    ASSERT_TRUE(detail->doubleImageView);
    // The first expand shows every line (numberOfLines 0) and turns the arrow by π; the second
    // goes back to 80 points, 4 lines and angle 0.
    detail->expandContent();
    runUntilIdle();
    EXPECT_DOUBLE_EQ(detail->sectionHeight(Detail::Content), wholeLong);
    EXPECT_NEAR(std::abs(detail->doubleImageView->transform().angle()), M_PI, 1e-6);
    // The label is read again from the rebuilt section view, so the check sees the current line
    // limit.
    auto label = std::dynamic_pointer_cast<ui::Label>(detail->sectionView(Detail::Content)->subviews().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->numberOfLines(), 0);
    detail->expandContent();
    runUntilIdle();
    EXPECT_DOUBLE_EQ(detail->sectionHeight(Detail::Content), 80);
    EXPECT_NEAR(detail->doubleImageView->transform().angle(), 0, 1e-6);
    label = std::dynamic_pointer_cast<ui::Label>(detail->sectionView(Detail::Content)->subviews().front());
    EXPECT_EQ(label->numberOfLines(), 4);
}

TEST_F(RunwayDetailTest, TheFirstThreeHeadersLieOnTheTiledBackgroundWithTheirTextsWhole)
{
    // Each of three widths gives header views as wide as the screen, with a patterned background.
    for (const double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        contenttest::ScreenSize size(width, 667);
        auto detail = open(showDetail(801, 2, QStringLiteral("极简线条与大地色。")));
        ASSERT_TRUE(detail->tStageData);
        for (const Detail::Section section : {Detail::Brand, Detail::Location, Detail::Content}) {
            SCOPED_TRACE(int(section));
            auto header = detail->sectionView(section);
            ASSERT_TRUE(header);
            EXPECT_DOUBLE_EQ(header->width(), width);
            EXPECT_TRUE(header->backgroundColor().isPattern());
            // Down its left edge, clear of any picture or text: the tile
            // covers every point (no see-through gaps between round marks)
            // and nothing is darker than the pale tile.
            const QImage tile = host::Renderer(1).render(*header);
            for (int y = 0; y < tile.height(); y += 3) {
                const QColor c = tile.pixelColor(1, y);
                ASSERT_EQ(c.alpha(), 255) << y;
                ASSERT_GE(std::min({c.red(), c.green(), c.blue()}), 230) << y;
            }
            // An empty list means no text in the header is cut short.
            EXPECT_EQ(testsupport::cutTexts(*header), QStringList());
        }
    }
}

TEST_F(RunwayDetailTest, OutfitsTwoToARowTheOddOneAloneAndNoneWithoutAPicture)
{
    auto odd = open(showDetail(801, 9));
    auto t = table(odd);
    // Nine outfits make five rows, four pairs and a last one alone, whose left picture takes 375 −
    // 20 = 355.
    ASSERT_EQ(t->numberOfRowsInSection(Detail::Outfits), 5);
    auto last = std::dynamic_pointer_cast<TStageCell>(odd->cellForRowAtIndexPath(*t, {Detail::Outfits, 4}));
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->isPair());
    EXPECT_TRUE(last->rightImageView->isHidden());
    EXPECT_DOUBLE_EQ(last->leftImageView->width(), 375 - 20);
    EXPECT_EQ(odd->naviBarView->title(), "秀801");
    // The share sends the first outfit's picture, the media id and the show's title.
    odd->shareShow();
    ASSERT_EQ(shares.size(), 1);
    EXPECT_EQ(shares.last().picture, odd->tStageData->suitListArray.first()->picUrl);
    EXPECT_EQ(shares.last().mediaId, 801);
    EXPECT_EQ(shares.last().name, "秀801");

    // 2^40 + 802 needs more than 32 bits; the checks below see it reach the request and the record
    // unchanged.
    const qint64 wide = (qint64(1) << 40) + 802;
    auto none = open(showDetail(wide, 0));
    // The brand's show list is asked for after the detail, so it is the last request.
    EXPECT_EQ(lastParam("method"), "media.getListByUserId");
    EXPECT_EQ(none->tStageData->mediaId, wide);
    QString askedId;
    // Keeps the media id of the last detail request sent.
    for (const auto& r : transport->requests())
        if (feedstest::param(r, "method") == "media.getMedia")
            askedId = feedstest::param(r, "mediaId");
    EXPECT_EQ(askedId, QString::number(wide));
    EXPECT_EQ(table(none)->numberOfRowsInSection(Detail::Outfits), 0);
    none->shareShow();
    // With no outfits the share has no picture.
    EXPECT_TRUE(shares.last().picture.isEmpty());
    EXPECT_EQ(shares.last().mediaId, wide);
    // A bound social account shares again.
    base::NotificationCenter::defaultCenter().post(QStringLiteral("BIND_APP_SUCCESS"));
    EXPECT_EQ(shares.size(), 4) << "both open screens share again";
}

// The brand line, in Helvetica 15: the nickname in black, then the alias in
// grey right after it; each part as wide as its text in that face, at most
// 240 together.
TEST_F(RunwayDetailTest, TheBrandLineFitsItsTextInHelvetica)
{
    const struct {
        const char* name;
        QString nickname, alias;
        QStringList texts;
        bool capped;
    } cases[] = {
        {"name and alias", "Maison Qiu", "秋之屋", {"Maison Qiu ", "(秋之屋)"}, false},
        {"name only", "Yunshan", "", {"Yunshan "}, false},
        {"a name past 240", QString("Maison Margaux Archive ").repeated(3), "秋之屋", {}, true},
    };
    // Each part of the brand line must use this face and be exactly as wide as its text measured
    // in it.
    const ui::Font helvetica = ui::Font::named("Helvetica", 15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap show = showDetail(801, 2, QStringLiteral("简短的说明"), 8801, c.alias);
        QVariantMap user = show.value("recommendUser").toMap();
        user["username"] = c.nickname;
        show["recommendUser"] = user;
        auto detail = open(show);
        auto block = detail->sectionView(Detail::Brand);
        ASSERT_TRUE(block);
        QList<std::shared_ptr<ui::Label>> line;
        // The brand line's parts are the labels whose top is 13.
        for (const auto& sub : block->subviews())
            if (auto l = std::dynamic_pointer_cast<ui::Label>(sub); l && l->top() == 13)
                line << l;
        ASSERT_FALSE(line.isEmpty());
        EXPECT_DOUBLE_EQ(line.first()->left(), 77);
        EXPECT_EQ(line.first()->textColor(), ui::Color::black());
        double right = 77;
        for (const auto& l : line) {
            EXPECT_EQ(l->font(), helvetica);
            EXPECT_DOUBLE_EQ(l->left(), right) << "the parts follow each other";
            // Measured with word wrap in a 1000 × 30 box, so the whole text stays on one line.
            const double textWidth = ui::measureText(l->text(), helvetica, ui::Size{1000, 30}, ui::LineBreakMode::WordWrap).width;
            if (!c.capped)
                EXPECT_DOUBLE_EQ(l->width(), textWidth) << l->text().toStdString() << " shows whole";
            // The next part has to start where this one ends.
            right = l->right();
        }
        if (c.capped) {
            // A name too long for the line caps its right edge at 77 + 240 = 317.
            EXPECT_DOUBLE_EQ(right, 77 + 240);
        } else {
            QStringList texts;
            for (const auto& l : line)
                texts << l->text();
            EXPECT_EQ(texts, c.texts);
        }
    }
}

TEST_F(RunwayDetailTest, TheBrandsOtherShowsLeaveOutTheCurrentOne)
{
    const struct {
        const char* name;
        QByteArray reply;
        int rows;
        QStringList tips;
    } cases[] = {
        {"others", relatedReply({801, 803, 804}), 2, {}},
        {"only this one", relatedReply({801}), 0, {}},
        {"failure", feedstest::serviceError("相关秀加载失败"), 0, {"相关秀加载失败"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears tips and requests, so each case's last parameters and tips are its own.
        presenter->tips.clear();
        transport->clearRequests();
        auto detail = open(showDetail(801, 2), c.reply);
        EXPECT_EQ(lastParam("viewUserId"), "8801");
        EXPECT_EQ(lastParam("pageSize"), "20");
        // Of 801, 803 and 804, the current 801 is dropped, leaving two rows; a list of only 801
        // leaves none.
        EXPECT_EQ(table(detail)->numberOfRowsInSection(Detail::Related), c.rows);
        // The 30-point tip header above related shows appears only when at least one row is left.
        EXPECT_DOUBLE_EQ(detail->sectionHeight(Detail::RelatedTip), c.rows ? 30 : 0);
        EXPECT_EQ(presenter->tips, c.tips);
    }
    // A related row opens that show on a screen of its own.
    auto detail = open(showDetail(801, 2), relatedReply({801, 803}));
    auto row = std::dynamic_pointer_cast<RelatedTStageCell>(detail->cellForRowAtIndexPath(*table(detail), {Detail::Related, 0}));
    ASSERT_TRUE(row);
    // The reply for 803 is queued before the tap, so the new screen's request finds it.
    answer("media.getMedia", okReply(showDetail(803, 1)));
    row->contentButton->sendActions(ui::ControlEvent::TouchUpInside);
    // Moves the clock a second on and settles before reading the top screen.
    advance(1);
    runUntilIdle();
    auto second = std::dynamic_pointer_cast<Detail>(nav->topViewController());
    ASSERT_TRUE(second);
    EXPECT_NE(second, detail);
    EXPECT_EQ(second->mediaId(), 803);
    EXPECT_EQ(detail->tStageData->mediaId, 801);
}

TEST_F(RunwayDetailTest, AFailedShowTipsTwoSecondsLaterAndLeavesTheTableEmpty)
{
    answer("media.getMedia", feedstest::serviceError("秀不存在"));
    auto detail = std::make_shared<Detail>();
    detail->setMediaId(801);
    show(detail);
    runUntilIdle();
    // Right after loading the tip may be shown already or still pending; both are accepted.
    EXPECT_TRUE(presenter->tips.isEmpty() || presenter->tips == QStringList{"秀不存在"});
    advance(2.1);
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList{"秀不存在"});
    EXPECT_FALSE(table(detail)->isHidden());
    EXPECT_FALSE(detail->tStageData);
    // With no record every section has height 0.
    for (int s = 0; s < Detail::kSectionCount; ++s)
        EXPECT_DOUBLE_EQ(detail->sectionHeight(s), 0) << s;
    // Without a record there is no brand to ask for, so the brand's show list is never requested.
    EXPECT_EQ(sent("media.getListByUserId"), 0);
}

TEST_F(RunwayDetailTest, ASentCommentCountsOneMore)
{
    std::optional<screens::CommunityScreens::CommentListOptions> asked;
    screens::directory().community.commentListWithOptions.fill([&](const screens::CommunityScreens::CommentListOptions& o) {
        asked = o;
        return std::make_shared<ui::ViewController>();
    });
    auto detail = open(showDetail(801, 2));
    auto bar = detail->sectionView(Detail::Comment);
    ASSERT_TRUE(bar);
    std::shared_ptr<ui::Button> strip;
    // Takes the last button in the comment bar as the strip that opens the list.
    for (const auto& sub : bar->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(sub))
            strip = b;
    ASSERT_TRUE(strip);
    strip->sendActions(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->commentType, 0);
    EXPECT_EQ(asked->mediaId, 801);
    EXPECT_EQ(asked->titleStr, "《秀801》的评论");
    ASSERT_TRUE(asked->userDoComment);
    // Calling the sent-comment callback counts one more comment, so the record reads 13.
    asked->userDoComment(nullptr);
    EXPECT_EQ(detail->tStageData->commentCount, 13);
    bool found = false;
    // Looks through each button's labels for the updated count text.
    for (const auto& sub : detail->sectionView(Detail::Comment)->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(sub))
            for (const auto& inner : b->subviews())
                if (auto l = std::dynamic_pointer_cast<ui::Label>(inner))
                    found = found || l->text() == "13条相关评论";
    EXPECT_TRUE(found);
}

TEST_F(RunwayDetailTest, TheAvatarOpensTheBrandPageExceptForReservedIds)
{
    // Ids 0, 1000000000 and 1000000001 open nothing; only 8801 opens the brand page, with type 8.
    for (const qint64 id : {qint64(0), qint64(1000000000), qint64(1000000001), qint64(8801)}) {
        SCOPED_TRACE(id);
        QList<std::pair<qint64, int>> opened;
        // The factory is filled again on each pass, so opened only holds this id's calls.
        screens::directory().content.brandStar.fill([&](qint64 userId, int type) {
            opened << std::pair{userId, type};
            return std::make_shared<ui::ViewController>();
        });
        auto detail = open(showDetail(801, 2, QStringLiteral("说明"), id));
        detail->touchInAvatar();
        if (id == 8801)
            EXPECT_EQ(opened, (QList<std::pair<qint64, int>>{{8801, 8}}));
        else
            EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(RunwayDetailTest, APictureOpensTheViewerAtTheFirstOutfitWithItsIds)
{
    auto detail = open(showDetail(801, 5));
    const auto& suits = detail->tStageData->suitListArray;
    QOVASuitData same;
    same.suitId = suits.at(3)->suitId;
    same.userId = suits.at(3)->userId;
    // A match needs both the outfit id and the owner; the same id under another owner falls back
    // to index 0.
    EXPECT_EQ(Detail::startIndexFor(*detail->tStageData, same), 3u);
    same.userId = 1;
    EXPECT_EQ(Detail::startIndexFor(*detail->tStageData, same), 0u) << "another owner's outfit of that id";

    // Tapping the right picture of the second row.
    auto t = table(detail);
    // Row 1 is scrolled into view so its cell exists; its right picture is outfit index 3, after 0
    // and 1 in row 0 and 2 on its left.
    t->scrollRectToVisible(t->rectForRowAtIndexPath({Detail::Outfits, 1}), false);
    runUntilIdle();
    auto row = std::dynamic_pointer_cast<TStageCell>(t->cellForRowAtIndexPath(ui::IndexPath{Detail::Outfits, 1}));
    ASSERT_TRUE(row);
    ui::TouchSimulator fingers(window);
    // The tap lands in window coordinates, halfway across the picture and 20 points below its top.
    const ui::Rect r = row->rightImageView->convertRectTo(row->rightImageView->bounds(), nullptr);
    fingers.tap({r.origin.x + r.size.width / 2, r.origin.y + 20});
    advance(1);
    runUntilIdle();
    auto viewer = std::dynamic_pointer_cast<TStageFullSlideViewController>(nav->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->startIndex, 3u);
    EXPECT_EQ(viewer->suitArray.size(), 5);
    // The viewer's label counts from one, so index 3 of 5 reads "4/5".
    EXPECT_EQ(viewer->topLabel->text(), "4/5");
}

// The outfit row.

// Records what a row tells its owner.
struct RowOwner : QOVAGridCellDelegate {
    // Claims every operation, so the row calls each hook; the hooks record picture taps and
    // reported like states.
    bool implements(QOVAGridCellDelegate::Op) const override { return true; }
    void touchInSuitPic(const std::shared_ptr<QOVASuitData>& suit) override { tapped << suit->suitId; }
    void updateCollectSuitWithSuitId(qint64 suitId, qint64, bool status) override { told << std::pair{suitId, status}; }
    QList<qint64> tapped;
    QList<std::pair<qint64, bool>> told;
};

class RunwayRowTest : public runwaytest::RunwayScreenTest {
protected:

    std::shared_ptr<TStageCell> rowIn(const TStageGridRow& entry)
    {
        auto cell = std::make_shared<TStageCell>();
        cell->delegate = owner;
        // The frame height comes from the row data before setRow; adding the row to the window
        // lets simulated touches reach it.
        cell->setFrame({{0, 0}, {device::info().screenWidth, TStageCell::heightForCellWithData(entry)}});
        cell->setRow(entry);
        window->addSubview(cell);
        runUntilIdle();
        return cell;
    }
    std::shared_ptr<RowOwner> owner = std::make_shared<RowOwner>();
    // References into the owner's lists, so tests read them directly.
    QList<qint64>& tapped = owner->tapped;
    QList<std::pair<qint64, bool>>& told = owner->told;
};

TEST_F(RunwayRowTest, APairOfThreeByFourAndTwoByThreeOnA320WideScreen)
{
    contenttest::ScreenSize size(320, 568);
    const TStageMediaData show(base::parseJson(okReply({{"suit", keyed({runwaytest::outfit(1, 300, 400), runwaytest::outfit(2, 200, 300)})}})).toMap().value("data").toMap());
    ASSERT_EQ(show.suitGridArray.size(), 1);
    const auto& entry = show.suitGridArray.first();
    // At one height the pictures share 292 points: 292 / (3/4 + 2/3) ≈ 206.1.
    EXPECT_NEAR(entry.rowHeight, 206.1, 0.05);
    EXPECT_NEAR(TStageCell::heightForCellWithData(entry), 214.1, 0.05);
    auto row = rowIn(entry);
    // Widths follow: 206.1 × 3/4 ≈ 154.6 and 206.1 × 2/3 ≈ 137.4; with the 18-point offset the
    // right edge reaches 310.
    EXPECT_NEAR(row->leftImageView->width(), 154.6, 0.05);
    EXPECT_NEAR(row->rightImageView->width(), 137.4, 0.05);
    EXPECT_NEAR(row->rightImageView->left(), 18 + row->leftImageView->width(), 1e-9);
    EXPECT_NEAR(row->rightImageView->right(), 310, 0.05);
    EXPECT_EQ(row->collectButton->frame(), (ui::Rect{{0, entry.rowHeight - 30}, {50, 25}}));

    const TStageGridRow single{show.suitListArray.first(), nullptr, 0};
    // A single outfit fills 300 wide, so its height is 400 / 300 × 300 = 400, plus 8.
    EXPECT_NEAR(TStageCell::heightForCellWithData(single), 400.0 / 300 * 300 + 8, 1e-4);
    auto alone = rowIn(single);
    EXPECT_EQ(alone->collectButton->frame(), (ui::Rect{{300 - 55, 400 - 30}, {56, 26}}));
}

TEST_F(RunwayRowTest, TheRightPictureIsAskedForOnceTheLeftOneHasEnded)
{
    const TStageMediaData show(base::parseJson(okReply({{"suit", keyed({runwaytest::outfit(1, 300, 400), runwaytest::outfit(2, 200, 300)})}})).toMap().value("data").toMap());
    pictures->clearRequests();
    pictures->setHolding(true);
    // With a wait limit of 0, running until idle does not wait for held pictures.
    loop().setIdleWaitLimit(0); // held pictures are not waited for
    auto row = rowIn(show.suitGridArray.first());
    ASSERT_EQ(pictures->requests().size(), 1);
    EXPECT_TRUE(pictures->requests().first().url.path().endsWith("/1.jpg"));
    EXPECT_TRUE(pictures->requests().first().url.query().contains("/thumbnail/"));
    pictures->setHolding(false);
    // Releasing the first picture lets the row ask for the second.
    pictures->release(0);
    loop().setIdleWaitLimit(30);
    runUntilIdle();
    ASSERT_EQ(pictures->requests().size(), 2);
    EXPECT_TRUE(pictures->requests().last().url.path().endsWith("/2.jpg"));
    EXPECT_FALSE(row->leftImageView->image().isNull());
    EXPECT_FALSE(row->rightImageView->image().isNull());
}

TEST_F(RunwayRowTest, ABadgeTapLikesAndNeverOpensThePicture)
{
    const TStageMediaData show(base::parseJson(okReply({{"suit", keyed({runwaytest::outfit(1, 300, 400), runwaytest::outfit(2, 200, 300)})}})).toMap().value("data").toMap());
    auto row = rowIn(show.suitGridArray.first());
    answer("suit.collectSuit", okReply({}));
    ui::TouchSimulator fingers(window);
    // Tapping the right picture's badge sends one like and reports outfit 2 as liked, without a
    // picture tap.
    fingers.tap(*row->rCollectButton);
    runUntilIdle();
    EXPECT_TRUE(tapped.isEmpty());
    EXPECT_EQ(sent("suit.collectSuit"), 1);
    EXPECT_EQ(told, (QList<std::pair<qint64, bool>>{{2, true}}));
    advance(1); // the heart's zoom holds the row's touches meanwhile
    fingers.tap(*row->leftImageView);
    EXPECT_EQ(tapped, QList<qint64>{1});
}

TEST_F(RunwayRowTest, ARefusedLikeGoesBackAndAnUnlikeAtZeroStaysAtZero)
{
    // A JSON round trip builds each outfit the way a parsed reply would; the first has 7 likes.
    auto liked = std::make_shared<QOVASuitData>(base::parseJson(QJsonDocument::fromVariant(runwaytest::outfit(1, 300, 400, 7)).toJson()).toMap());
    auto zero = std::make_shared<QOVASuitData>(base::parseJson(QJsonDocument::fromVariant(runwaytest::outfit(2, 300, 400, 0, true)).toJson()).toMap());
    auto row = rowIn({liked, nullptr, 0});
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    // The failure is queued as the next reply while requests are held.
    reply(feedstest::serviceError("操作失败"));
    row->collectPressed(false);
    // The like shows at once: the count goes up to 8 and the outfit is marked liked.
    EXPECT_EQ(row->likeLabel->text(), "8");
    EXPECT_TRUE(liked->isCollected);
    row->collectPressed(false); // ignored while the request runs
    transport->setHolding(false);
    transport->releaseAll();
    loop().setIdleWaitLimit(30);
    runUntilIdle();
    EXPECT_EQ(sent("suit.collectSuit"), 1);
    EXPECT_EQ(row->likeLabel->text(), "7");
    EXPECT_EQ(liked->collectCount, 7);
    EXPECT_FALSE(liked->isCollected);
    // A failed reply restores the count to 7 and the unliked state, and tells the owner each of
    // the two states.
    EXPECT_EQ(told, (QList<std::pair<qint64, bool>>{{1, true}, {1, false}})) << "the new state, then the restored one";
    EXPECT_EQ(presenter->tips, QStringList{"操作失败"});

    answer("suit.decollectSuit", okReply({}));
    // This outfit starts liked with 0 likes; unliking keeps its count and label at 0.
    row->setSuitData(zero);
    row->collectPressed(false);
    runUntilIdle();
    EXPECT_EQ(zero->collectCount, 0);
    EXPECT_EQ(row->likeLabel->text(), "0");
}

} // namespace
