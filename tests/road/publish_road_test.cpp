// Publishing and editing an outfit with the app's own publish form against
// the demo shop: the picture the form sends (inside "suit.set", or uploaded
// first when the service gave an upload token) is what the outfit's detail
// and the lists then show, and an edit keeps it.

#include "tests/road/road_support.h"

#include "outfits/detail/DiaryInfoViewController.h"
#include "outfits/detail/OutfitDetailInstall.h"
#include "outfits/detail/SuitAddGoodsViewController.h"
#include "outfits/detail/SuitDetailView.h"
#include "outfits/detail/SuitDetailViewController.h"

#include "core/QOVACommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QImage photo()
{
    // A 600×700 image filled with one colour, blue 200. The first test checks these numbers
    // against the published picture: its size, a centre pixel whose blue is above 150, and a
    // picture width of 600.
    QImage image(600, 700, QImage::Format_RGB32);
    image.fill(QColor(60, 140, 200));
    return image;
}

// Tests that go through the real publish form and goods picker, then read back through the service
// client and the shop's own tables, so each check sees what the demo shop actually stored.
class PublishRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        // The base set-up uses fatal assertions. Returning on their failure keeps this set-up from
        // installing screens or signing in against a service that never started.
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        installOutfitDetail();
        // Signing in is needed before any test runs because me() reads the signed-in user's id.
        // Orders and outfit ownership are also keyed by that id.
        signIn();
    }
    void TearDown() override
    {
        // The upload token lives on a process-wide singleton. The first test sets it in one of its
        // passes, so clearing it here keeps later tests on the "inside suit.set" path.
        QOVAGlobalInstance::sharedInstance()->qBoxUploadToken.clear();
        RoadTest::TearDown();
    }

    // Goods of the shop to put in the outfit.
    QList<qint64> someGoods(int count)
    {
        QList<qint64> ids;
        // Ordering by id makes the list ascending, which goodsOf() relies on when it compares. If
        // the shop holds fewer goods than count, the list is simply shorter.
        QSqlQuery rows = shop.store().run(QStringLiteral("SELECT id FROM goods ORDER BY id LIMIT ?"), {count});
        while (rows.next())
            ids << rows.value(0).toLongLong();
        return ids;
    }
    // Fills the form and presses "发布" (or "完成") on its bar.
    void send(const std::shared_ptr<DiaryInfoViewController>& form, const QString& text, const QList<qint64>& goods)
    {
        // A blank root screen comes first so the form is pushed onto a stack. Then top() moves off
        // the form when it closes, and the tests read that as a successful send.
        show(std::make_shared<QOVAViewController>());
        nav->pushViewController(form, false);
        // The form's views are held weakly and only exist once the push has settled. Locking
        // textView or navBar before this would fail.
        settle();
        form->textView.lock()->setText(text);
        // This calls the picker's confirm callback directly, skipping the picker screen;
        // openPicker() is the path through the real screen.
        form->didSelectGoodsIdsArray(goods); // what the goods picker confirms
        auto bar = form->navBar.lock();
        ASSERT_TRUE(bar && bar->rightButton);
        tap(*bar->rightButton);
    }
    // The user's purchase history: one order of the goods, paid unless
    // `status` says otherwise.
    void bought(const QList<qint64>& goods, const QString& orderId = QStringLiteral("R1"), int status = 2)
    {
        // The base clock is also the shop's clock, so these order times match what the service
        // itself would stamp.
        const qint64 now = qint64(base::now());
        // done stays true only while every insert's query is active. A failure in the order row or
        // in any order line fails the assertion on the write.
        ASSERT_TRUE(shop.store().write([&] {
            bool done = shop.store()
                            .run(QStringLiteral("INSERT INTO orders (id, user_id, status, price, postage, benefit, payment_type, "
                                                "address, created, paid) VALUES (?, ?, ?, 100, 0, 0, 1, '', ?, ?)"),
                                 {orderId, me(), status, now, now})
                            .isActive();
            // Order lines get positions 0, 1, 2… in the order the goods are given.
            for (int i = 0; i < goods.size(); ++i)
                done = done && shop.store()
                                   .run(QStringLiteral("INSERT INTO order_lines (order_id, position, shop_id, goods_id, sku_id, name, "
                                                       "colour, size, price, original_price, count) "
                                                       "VALUES (?, ?, 0, ?, 0, '', '', '', 100, 100, 1)"),
                                        {orderId, i, goods[i]})
                                   .isActive();
            return done;
        }));
    }
    // Opens the goods picker from the form, as its goods row is tapped.
    std::shared_ptr<SuitAddGoodsViewController> openPicker(const std::shared_ptr<DiaryInfoViewController>& form)
    {
        show(std::make_shared<QOVAViewController>());
        nav->pushViewController(form, false);
        settle();
        // The tap goes to the row that contains addLinkLabel, not the label itself, as a user
        // would tap the goods row.
        tap(*form->addLinkLabel.lock()->superview());
        return topAs<SuitAddGoodsViewController>();
    }
    std::shared_ptr<QOVASuitData> detail(qint64 suitId)
    {
        std::shared_ptr<QOVASuitData> suit;
        // The callback fills suit by reference and only runs during settle(). If the service does
        // not know the outfit, suit stays null and the caller's ASSERT catches it.
        QOVADotNetAPIManager::getSuitDetail(suitId, 0, 0, 0, [&](const std::shared_ptr<QOVASuitData>& s, const auto&) { suit = s; });
        settle();
        return suit;
    }
    QList<qint64> goodsOf(const QOVASuitData& suit)
    {
        QList<qint64> ids;
        for (const auto& g : suit.goodsArray)
            ids << g->goodsId;
        // Sorting puts the ids into the ascending order that someGoods() returns, so the two lists
        // compare equal regardless of display order.
        std::sort(ids.begin(), ids.end()); // shown by category
        return ids;
    }
    // The picture at the address, as the image host answers it.
    QImage fetch(const QString& address)
    {
        QByteArray body;
        // beginWork here pairs with endWork in the reply callback, so runUntilIdle does not return
        // before the image host has answered.
        loop().beginWork();
        net::networkTransport()->send({.method = "GET", .url = QUrl(address)}, [&](net::HttpResponse response) {
            body = response.body;
            base::RunLoop::main().endWork();
        });
        runUntilIdle();
        // An empty or undecodable body gives a null image, which the caller reports as "not
        // served".
        return QImage::fromData(body);
    }
    qint64 me() const { return QOVAAccountStore::defaultStore()->userInfo()->userId; }
};

TEST_F(PublishRoadTest, APublishedOutfitShowsItsPictureInItsDetailAndListsAndAnEditKeepsIt)
{
    // The whole scenario runs twice against the same shop. The second pass already sees the first
    // pass's outfit, which is why owned is counted inside the loop.
    for (const bool uploadFirst : {false, true}) {
        SCOPED_TRACE(uploadFirst ? "uploaded first" : "inside suit.set");
        // A non-empty token makes the form upload the picture before publishing. An empty one
        // makes it send the picture inside suit.set.
        QOVAGlobalInstance::sharedInstance()->qBoxUploadToken = uploadFirst ? QStringLiteral("demo-token") : QString();
        const QList<qint64> goods = someGoods(3);
        // The user's outfit count is taken before publishing; after the edit it must be exactly
        // one higher.
        const int owned = shop.store().value(QStringLiteral("SELECT COUNT(*) FROM suits WHERE owner_id = ?"), {me()}).toInt();
        const QString text = uploadFirst ? QStringLiteral("周末的碎花裙") : QStringLiteral("通勤的一天");

        // Publish.
        auto form = std::dynamic_pointer_cast<DiaryInfoViewController>(
            screens::directory().outfitDetail.diaryInfo(ui::Image::fromQImage(photo()), 0, 0, false, QString()));
        ASSERT_TRUE(form);
        // Tips are cleared so failure messages only show what this publish produced.
        presenter->tips.clear();
        send(form, text, goods.mid(0, 2));
        // The form records the outfit it created; an id of 0 means the publish did not succeed.
        const qint64 suitId = form->suitData()->suitId;
        ASSERT_GT(suitId, 0) << presenter->tips.join(u',').toStdString();
        EXPECT_NE(top(), form) << "the form closed: " << presenter->tips.join(u',').toStdString();

        // Its detail: the text, the goods and the picture sent.
        auto suit = detail(suitId);
        ASSERT_TRUE(suit) << "suit.getInfo does not know the new outfit";
        EXPECT_EQ(suit->userId, me());
        EXPECT_EQ(suit->content, text);
        EXPECT_EQ(goodsOf(*suit), goods.mid(0, 2));
        // Uploaded first, the picture is at the key the app gave it; else the shop names it.
        EXPECT_EQ(suit->picUrl.startsWith(service->baseUrl() + "img/u/"), !uploadFirst) << suit->picUrl.toStdString();
        EXPECT_TRUE(suit->picUrl.startsWith(service->baseUrl() + "img/")) << suit->picUrl.toStdString();
        EXPECT_FALSE(suit->picUrl.contains(QLatin1String("/img/o/"))) << "not a drawn figure";
        const QImage shown = fetch(suit->picUrl);
        ASSERT_FALSE(shown.isNull()) << "the picture is not served";
        EXPECT_EQ(shown.size(), QSize(600, 700));
        // A threshold rather than an exact value leaves room for re-encoding on the way through
        // the service, while still telling the sent blue picture apart from another one.
        EXPECT_EQ(QColor(shown.pixel(300, 350)).blue() > 150, true) << "the picture sent, not another";
        EXPECT_EQ(suit->picWidth(), 600.0f);

        // The lists: the newest of the user's outfits and of everyone's.
        QList<std::shared_ptr<QOVASuitData>> mine, everyone;
        // The third argument picks the owner: me() gives the user's own list, 0 gives everyone's.
        // Both requests are queued, then answered by one settle.
        QOVADotNetAPIManager::getSuitListWithPage(1, 20, me(), [&](const auto& list, const auto&) { mine = list; });
        QOVADotNetAPIManager::getSuitListWithPage(1, 20, 0, [&](const auto& list, const auto&) { everyone = list; });
        settle();
        ASSERT_FALSE(mine.isEmpty());
        // The newest outfit comes first, so the one just published must head both lists.
        EXPECT_EQ(mine.first()->suitId, suitId);
        EXPECT_EQ(mine.first()->picUrl, suit->picUrl);
        ASSERT_FALSE(everyone.isEmpty());
        EXPECT_EQ(everyone.first()->suitId, suitId);

        // Edit: new text and goods, the same picture.
        auto edit = std::dynamic_pointer_cast<DiaryInfoViewController>(
            screens::directory().outfitDetail.editSuit(suit, ui::Image::fromQImage(photo())));
        ASSERT_TRUE(edit);
        // The edit's goods, the third id, share none with the publish's first two. A kept old
        // selection would therefore show up in the comparison.
        send(edit, text + QStringLiteral("（改）"), goods.mid(2, 1));
        EXPECT_NE(top(), edit) << presenter->tips.join(u',').toStdString();
        auto edited = detail(suitId);
        ASSERT_TRUE(edited);
        EXPECT_EQ(edited->content, text + QStringLiteral("（改）"));
        EXPECT_EQ(goodsOf(*edited), goods.mid(2, 1));
        EXPECT_EQ(edited->picUrl, suit->picUrl);
        // An edit that created a new outfit instead of updating this one would leave the count at
        // owned + 2.
        EXPECT_EQ(shop.store().value(QStringLiteral("SELECT COUNT(*) FROM suits WHERE owner_id = ?"), {me()}).toInt(),
                  owned + 1)
            << "an edit makes no second outfit";
    }
}

TEST_F(PublishRoadTest, AnEditWithTheGoodsPickerConfirmedUnchangedKeepsTheOutfitsGoods)
{
    const QList<qint64> goods = someGoods(3);
    // A paid order of all three goods becomes the purchase history the picker offers.
    bought(goods);
    auto form = std::dynamic_pointer_cast<DiaryInfoViewController>(
        screens::directory().outfitDetail.diaryInfo(ui::Image::fromQImage(photo()), 0, 0, false, QString()));
    ASSERT_TRUE(form);
    send(form, QStringLiteral("通勤的一天"), goods.mid(0, 2));
    const qint64 suitId = form->suitData()->suitId;
    auto suit = detail(suitId);
    ASSERT_TRUE(suit) << presenter->tips.join(u',').toStdString();
    ASSERT_EQ(goodsOf(*suit), goods.mid(0, 2));

    // Edit: the goods picker opened from the form and confirmed as it came.
    auto edit = std::dynamic_pointer_cast<DiaryInfoViewController>(
        screens::directory().outfitDetail.editSuit(suit, ui::Image::fromQImage(photo())));
    ASSERT_TRUE(edit);
    auto picker = openPicker(edit);
    ASSERT_TRUE(picker);
    // All three bought goods are offered, and none starts selected, even though the outfit already
    // has two of them.
    ASSERT_EQ(picker->goods().size(), 3) << "the purchase history";
    for (const auto& g : picker->goods())
        EXPECT_FALSE(g->isSelected) << g->goodsId;
    // The first subview of the picker's bottom bar is its confirm button. Confirming with nothing
    // selected must not clear the outfit's goods.
    tap(*std::dynamic_pointer_cast<ui::Button>(picker->bottomView.lock()->subviews().front()));
    ASSERT_EQ(top(), edit);
    // The form still counts the outfit's two goods after the empty confirmation.
    EXPECT_EQ(edit->goodsCountLabel.lock()->text(), "2");
    tap(*edit->navBar.lock()->rightButton);
    EXPECT_NE(top(), edit) << presenter->tips.join(u',').toStdString();

    auto edited = detail(suitId);
    ASSERT_TRUE(edited);
    EXPECT_EQ(goodsOf(*edited), goods.mid(0, 2));
}

TEST_F(PublishRoadTest, APublishedOutfitTakesCommentsAndLikesLikeAnyOther)
{
    auto form = std::dynamic_pointer_cast<DiaryInfoViewController>(
        screens::directory().outfitDetail.diaryInfo(ui::Image::fromQImage(photo()), 0, 0, false, QString()));
    ASSERT_TRUE(form);
    send(form, QStringLiteral("周末去看展"), someGoods(2));
    const qint64 suitId = form->suitData()->suitId;
    ASSERT_GT(suitId, 0) << presenter->tips.join(u',').toStdString();
    // The form names a new outfit by the time it was made, as it does on a phone.
    ASSERT_GT(suitId, qint64(base::now()) - 3600);

    auto detailScreen = std::dynamic_pointer_cast<SuitDetailViewController>(screens::directory().outfitDetail.suitDetail(me(), suitId));
    ASSERT_TRUE(detailScreen);
    nav->pushViewController(detailScreen, false);
    settle();
    auto page = detailScreen->currentSuitView();
    ASSERT_TRUE(page && page->suitData()) << presenter->tips.join(u',').toStdString();

    // A comment, sent from the page's bar.
    presenter->tips.clear();
    // The call returns false when the screen does not send the comment.
    ASSERT_TRUE(detailScreen->didClickedSendButtonWithText(QStringLiteral("配色好舒服")));
    settle();
    EXPECT_FALSE(presenter->tips.contains(QStringLiteral("搭配不存在"))) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT content FROM suit_comments WHERE suit_id = ?"), {suitId}).toString(),
              QStringLiteral("配色好舒服"));

    // A like and its undo, from the page's heart.
    tap(*page->collectButton);
    // Moving the manual clock two seconds before settling lets any timed work started by the
    // heart's tap run.
    advance(2);
    settle();
    EXPECT_TRUE(page->suitData()->isCollected) << presenter->tips.join(u',').toStdString();
    const QString likes = QStringLiteral("SELECT COUNT(*) FROM likes WHERE user_id = ? AND kind = 'suit' AND target = ?");
    EXPECT_EQ(shop.store().value(likes, {me(), suitId}).toInt(), 1);
    tap(*page->collectButton);
    advance(2);
    settle();
    EXPECT_FALSE(page->suitData()->isCollected) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(shop.store().value(likes, {me(), suitId}).toInt(), 0);
    // A third tap leaves the outfit liked, so the fresh detail below should show it liked with one
    // collect.
    tap(*page->collectButton);
    advance(2);
    settle();

    // Asked afresh, the outfit holds both.
    auto again = detail(suitId);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->commentCount, 1);
    ASSERT_EQ(again->commentArray.size(), 1);
    EXPECT_EQ(again->commentArray[0]->content(), QStringLiteral("配色好舒服"));
    EXPECT_TRUE(again->isCollected);
    EXPECT_EQ(again->collectCount, 1);
}

TEST_F(PublishRoadTest, TheGoodsPickerOffersOnlyGoodsBoughtAndKept)
{
    const QList<qint64> goods = someGoods(5);
    // Only this order uses the default status 2, paid. The orders below use other statuses and
    // must not feed the picker.
    bought(goods.mid(0, 2));
    bought(goods.mid(2, 1), QStringLiteral("R2"), 64); // refunded
    bought(goods.mid(3, 1), QStringLiteral("R3"), 32); // cancelled unpaid
    bought(goods.mid(4, 1), QStringLiteral("R4"), 1);  // not paid yet
    auto form = std::dynamic_pointer_cast<DiaryInfoViewController>(
        screens::directory().outfitDetail.diaryInfo(ui::Image::fromQImage(photo()), 0, 0, false, QString()));
    ASSERT_TRUE(form);
    auto picker = openPicker(form);
    ASSERT_TRUE(picker);
    QList<qint64> offered;
    for (const auto& g : picker->goods())
        offered << g->goodsId;
    std::sort(offered.begin(), offered.end());
    // Only the two goods of the paid order R1 are offered; refunded, cancelled and unpaid goods
    // are left out.
    EXPECT_EQ(offered, goods.mid(0, 2));
}

} // namespace
