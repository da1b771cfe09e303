// Publishing an own outfit photo: the crop step, the bought-goods picker and
// the publish form, each on the scripted service with the manual clock.

#include "outfits/detail/DiaryInfoViewController.h"
#include "outfits/detail/OutfitDetailInstall.h"
#include "outfits/detail/SelectImageController.h"
#include "outfits/detail/SuitAddGoodsCell.h"
#include "outfits/detail/SuitAddGoodsViewController.h"
#include "tests/api/service_table.h"
#include "tests/outfits/feeds/feeds_support.h"
#include "tests/support/qt_printers.h"

#include "api/QOVAAccountStore.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/table_view.h"
#include "platform/views/touch_simulator.h"
#include "ui/CropImageView.h"
#include "ui/NaviBarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using feedstest::param;
using feedstest::serviceError;

// A page of bought goods numbered from `first`.
QByteArray goodsPage(int first, int count)
{
    // Checks the three publish screens on the scripted transport and the manual clock. goodsPage()
    // and photo() make the service replies and the pictures. The fixture installs the
    // outfit-detail screens, marks the user registered with no bound accounts, and counts each
    // login the API layer asks for. pushed() puts a screen over a fresh root, and openPicker(),
    // openForm() and openEdit() build the screens through that path; suitSetPairs() and
    // requestsOf() read back what was sent. To check a state while a request is in flight, a test
    // holds the transport with the idle wait limit at 0, then enqueues a reply and releases the
    // held request.
    QVariantMap list;
    // Goods ids run from `first` to first + count − 1, keyed "0" to "count − 1".
    for (int i = 0; i < count; ++i)
        list.insert(QString::number(i), QVariantMap{{"goodsId", first + i}, {"name", QStringLiteral("米白连衣裙 %1").arg(first + i)},
                                                    {"image", QStringLiteral("http://127.0.0.1:8080/img/g/dress/f5f0e6/%1-0.jpg").arg(first + i)}});
    const QVariantMap reply{{"result", 0}, {"msg", ""}, {"data", QVariantMap{{"goodsList", list}}}};
    return QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
}

QImage photo(int width, int height)
{
    // 40 pixel checks, red alternating 200/240 across and green 150/210 down, so snapshots show
    // how the picture was moved or cut.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(200 + (x / 40) % 2 * 40, 150 + (y / 40) % 2 * 60, 170));
    return image;
}

class PublishPhotoTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        installOutfitDetail();
        base::UserDefaults::standard().removeObjectForKey(DiaryInfoViewController::kLastVoteStatusKey);
        QOVAAccountStore::defaultStore()->userInfo()->userFlags = UserInfo::Registered;
        // No bound accounts, so the sharing toggles start from the unbound path unless a test
        // binds them.
        QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo = 0;
        QOVADotNetAPIManager::setAppHooks({[this] { ++logins; }});
    }
    void TearDown() override
    {
        // Puts the idle wait limit back to 30 in case a test ended while it was set to 0.
        loop().setIdleWaitLimit(30);
        QOVADotNetAPIManager::setAppHooks({});
        auto global = QOVAGlobalInstance::sharedInstance();
        global->qBoxUploadToken.clear();
        global->shouldRefreshBeautySuitListReal = global->shouldRefreshBeautySuitListTiling = false;
        base::UserDefaults::standard().removeObjectForKey(DiaryInfoViewController::kLastVoteStatusKey);
        FeedsScreenTest::TearDown();
    }

    // A screen pushed over a root screen, as the form pushes the picker.
    template <class Screen>
    std::shared_ptr<Screen> pushed(const std::shared_ptr<Screen>& screen)
    {
        root = std::make_shared<QOVAViewController>();
        show(root);
        nav->pushViewController(screen, false);
        runUntilIdle();
        advance(0.5);
        return screen;
    }
    std::shared_ptr<SuitAddGoodsViewController> openPicker(const QList<qint64>& ids,
                                                           std::shared_ptr<QOVAStyleDataSource> holder = nullptr)
    {
        auto picker = std::make_shared<SuitAddGoodsViewController>();
        // The ids may include goods on pages not yet loaded; the picker counts them all against
        // its limit.
        picker->setSelectedIdsArray(ids);
        picker->setDelegate([this](const QList<qint64>& chosen) { confirmed = chosen; });
        if (holder)
            picker->setDataSource(holder);
        return pushed(picker);
    }
    std::shared_ptr<ui::TableView> table(const std::shared_ptr<SuitAddGoodsViewController>& picker)
    {
        return picker->tableView.lock();
    }
    // Taps the tick of a row, scrolling it into view first.
    void tick(const std::shared_ptr<SuitAddGoodsViewController>& picker, int row)
    {
        auto t = table(picker);
        // Scrolled to the middle first so the row's cell exists; an ASSERT failure here leaves
        // only this helper.
        t->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
        runUntilIdle();
        auto cell = std::dynamic_pointer_cast<SuitAddGoodsCell>(t->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell) << row;
        ui::TouchSimulator fingers(window);
        fingers.tap(*cell->addBtn.lock());
    }
    QString lastTip() const { return presenter->tips.isEmpty() ? QString() : presenter->tips.last(); }

    std::shared_ptr<DiaryInfoViewController> openForm(int suitFrom, qint64 activityId = 0, const QString& activityName = {})
    {
        // suitFrom −1 means no kind chosen, 0 real photos, 1 flat lays; a nonzero activity id also
        // marks the form as coming from that activity.
        auto form = std::dynamic_pointer_cast<DiaryInfoViewController>(screens::directory().outfitDetail.diaryInfo(
            ui::Image::fromQImage(photo(600, 700)), activityId, suitFrom, activityId != 0, activityName));
        return pushed(form);
    }
    std::shared_ptr<DiaryInfoViewController> openEdit(const QString& activityName, const QList<qint64>& goods)
    {
        // Outfit 301 of user 42 of kind 1, with its text, its creation time and one goods entry
        // per given id.
        auto suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 301}, {"userId", 42}, {"content", "周末的碎花裙"},
                                                              {"suitFrom", 1}, {"created", 1773500000}});
        suit->activityName = activityName;
        for (const qint64 id : goods)
            suit->goodsArray << std::make_shared<QOVAGoodsData>(QVariantMap{{"goodsId", id}});
        auto form = std::dynamic_pointer_cast<DiaryInfoViewController>(
            screens::directory().outfitDetail.editSuit(suit, ui::Image::fromQImage(photo(300, 350))));
        return pushed(form);
    }
    // The own pairs of the last "suit.set", sorted.
    QStringList suitSetPairs() const
    {
        // Walks the recorded requests from the newest one back to the last "suit.set" and sorts
        // its own pairs, so comparisons ignore their order. It returns an empty list if there is
        // none.
        for (int i = int(transport->requests().size()) - 1; i >= 0; --i) {
            const auto pairs = servicetest::requestPairs(transport->requests().at(i));
            if (apitest::pairValue(pairs, "method") == "suit.set") {
                QStringList own = servicetest::ownPairs(pairs);
                std::sort(own.begin(), own.end());
                return own;
            }
        }
        return {};
    }
    int requestsOf(const QString& m) const
    {
        int n = 0;
        for (const auto& r : transport->requests())
            n += apitest::pairValue(servicetest::requestPairs(r), "method") == m;
        return n;
    }

    std::shared_ptr<QOVAViewController> root;
    // −1 marks "delegate never called", unlike an empty confirmed list.
    QList<qint64> confirmed{-1};
    int logins = 0;
};

// Crop step -----------------------------------------------------------------------------

TEST_F(PublishPhotoTest, CropHandsOverTheWindowAtTheScreenScaleWhateverWasMovedOrZoomed)
{
    const double W = device::info().screenWidth, scale = device::info().scale;
    const ui::Size window6x7 = SelectImageController::cropSizeForScreenWidth(W);
    // The crop window is the screen width less 20, at 6 to 7. At 375 wide that is 355 × about
    // 414.2.
    EXPECT_DOUBLE_EQ(window6x7.height, (W - 20) * 7 / 6);
    const struct {
        const char* name;
        std::function<void(ui::TouchSimulator&)> gesture;
    } cases[] = {
        {"as placed", [](ui::TouchSimulator&) {}},
        {"moved up", [](ui::TouchSimulator& f) { f.dragBy({160, 300}, {0, -120}); }},
        {"moved right", [](ui::TouchSimulator& f) { f.dragBy({160, 300}, {90, 0}); }},
        {"zoomed in", [](ui::TouchSimulator& f) { f.pinch({160, 300}, 60, 200); }},
        {"zoomed in then out past the minimum", [](ui::TouchSimulator& f) {
             f.pinch({160, 300}, 60, 200);
             // The second pinch closes far past the first, so the zoom must stop at its minimum.
             f.pinch({160, 300}, 220, 40);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QSize> handed;
        auto crop = std::dynamic_pointer_cast<SelectImageController>(screens::directory().outfitDetail.selectImage(
            ui::Image::fromQImage(photo(640, 960)), [&handed](const ui::Image& cut) { handed << cut.qimage().size(); }));
        pushed(crop);
        ui::TouchSimulator fingers(window);
        c.gesture(fingers);
        advance(3);
        fingers.tap(*crop->chooseButton.lock());
        // Two taps must hand over a single image, at the window's size times the screen scale and
        // rounded, whatever the gesture did.
        fingers.tap(*crop->chooseButton.lock());
        ASSERT_EQ(handed.size(), 1) << "one hand-over for two taps";
        EXPECT_EQ(handed.first(), QSize(qRound(window6x7.width * scale), qRound(window6x7.height * scale)));
        EXPECT_EQ(nav->topViewController(), crop) << "the opener closes the picker, not the crop step";
    }
}

TEST_F(PublishPhotoTest, RetakeGoesBackToThePickerAndHandsNothing)
{
    // Checks retake both on the picker's own stack and in a stack presented over it; in both,
    // retake must leave the root on top with nothing presented and no image handed over.
    for (const bool ownStack : {false, true}) {
        SCOPED_TRACE(ownStack ? "in a stack of its own over the picker" : "on the picker's stack");
        int handed = 0;
        auto crop = std::dynamic_pointer_cast<SelectImageController>(screens::directory().outfitDetail.selectImage(
            ui::Image::fromQImage(photo(640, 960)), [&handed](const ui::Image&) { ++handed; }));
        std::shared_ptr<ui::NavigationController> cropStack;
        if (ownStack) {
            root = std::make_shared<QOVAViewController>();
            show(root);
            cropStack = std::make_shared<ui::NavigationController>(crop);
            root->presentViewController(cropStack, false);
            advance(1);
        } else {
            pushed(crop);
            cropStack = nav;
        }
        EXPECT_TRUE(cropStack->isNavigationBarHidden());
        EXPECT_EQ(crop->cropImageView->maskView()->cropRect().size,
                  SelectImageController::cropSizeForScreenWidth(device::info().screenWidth));
        if (!ownStack)
            EXPECT_FALSE(savePicture("publish_crop.png").isEmpty());
        ui::TouchSimulator fingers(window);
        fingers.tap(*crop->retakeButton.lock());
        advance(1);
        EXPECT_EQ(nav->topViewController(), root);
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(handed, 0);
    }
}

// Bought goods ------------------------------------------------------------------------------

TEST_F(PublishPhotoTest, GoodsLoadTwentyAPageUntilAnEmptyPage)
{
    reply(testsupport::readFixture("service/user.getBuyRecordGoods-history.json"));
    auto picker = openPicker({});
    // The first request asks for page 1 with 20 goods to a page.
    EXPECT_EQ(method(), "user.getBuyRecordGoods");
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(lastParam("pageSize"), "20");
    settle();
    EXPECT_FALSE(picker->bottomView.lock()->isHidden());
    EXPECT_FALSE(picker->waitingView()->isLoading());
    // A full page of 20 adds the load-more row.
    EXPECT_EQ(table(picker)->numberOfRowsInSection(0), 21) << "20 goods and the load-more row";

    reply(testsupport::readFixture("service/user.getBuyRecordGoods-end.json"));
    auto t = table(picker);
    // Scrolling to the bottom asks for page 2; the end fixture brings no goods and sets
    // noMoreData.
    t->setContentOffset({0, t->contentSize().height - t->height()});
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_TRUE(picker->dataSource()->noMoreData);
    EXPECT_EQ(picker->goods().size(), 20);
    const int before = int(transport->requests().size());
    // Near the bottom again, no further page is asked for once an empty page has come.
    t->setContentOffset({0, t->contentSize().height - t->height() - 1});
    settle();
    EXPECT_EQ(int(transport->requests().size()), before) << "no page after an empty one";
}

TEST_F(PublishPhotoTest, GoodsRowsEmptyHistoryAndTheLoadMoreRowFromSixRecords)
{
    const struct {
        int records;
        int rows;
        bool barShown;
    } cases[] = {{0, 1, false}, {5, 5, true}, {6, 7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        reply(goodsPage(1201, c.records));
        auto picker = openPicker({});
        settle();
        auto t = table(picker);
        ASSERT_EQ(t->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(!picker->bottomView.lock()->isHidden(), c.barShown);
        if (c.records == 0) {
            EXPECT_EQ(t->rectForRowAtIndexPath({0, 0}).size.height, 255);
            auto empty = std::dynamic_pointer_cast<NoneMyDressImpressListCell>(t->cellForRowAtIndexPath({0, 0}));
            ASSERT_TRUE(empty);
            EXPECT_EQ(empty->newTextView->text(), QStringLiteral("您暂无购买记录哦~"));
            EXPECT_FALSE(savePicture("publish_goods_empty.png").isEmpty());
        } else {
            EXPECT_EQ(t->rectForRowAtIndexPath({0, 0}).size.height, 80);
        }
    }
}

TEST_F(PublishPhotoTest, AFreshHolderIsShownAsItIsAStaleOneLoadsPageOne)
{
    const struct {
        const char* name;
        double age;
        bool loads;
    } cases[] = {{"fresh", 1799, false}, {"stale", 1801, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport->clearRequests();
        auto holder = std::make_shared<QOVAStyleDataSource>();
        holder->addArrayData(QList<std::shared_ptr<SuitAddGoodsData>>{
            std::make_shared<SuitAddGoodsData>(QVariantMap{{"goodsId", 7}, {"name", "旧的"}})});
        holder->lastRefreshTime = base::now() - c.age;
        // Holds the page-1 request in flight so the loading state can be checked.
        transport->setHolding(true);
        loop().setIdleWaitLimit(0);
        auto picker = openPicker({7}, holder);
        EXPECT_EQ(transport->heldCount(), c.loads ? 1 : 0);
        EXPECT_EQ(picker->bottomView.lock()->isHidden(), c.loads) << "hidden while page 1 loads";
        EXPECT_EQ(picker->waitingView()->isLoading(), c.loads);
        transport->setHolding(false);
        loop().setIdleWaitLimit(30);
        if (c.loads) {
            transport->enqueue(net::ScriptedTransport::Reply::withBody(goodsPage(1201, 3)));
            transport->release(0);
        }
        settle();
        EXPECT_FALSE(picker->bottomView.lock()->isHidden());
        EXPECT_EQ(picker->goods().size(), c.loads ? 3 : 1);
        // The passed id 7 marks the holder's only good as ticked.
        if (!c.loads)
            EXPECT_TRUE(picker->goods().first()->isSelected);
    }
}

TEST_F(PublishPhotoTest, AtMostSixGoodsCountedFromThePassedIdsEvenBeforeTheirPagesArrive)
{
    // 3 passed: one on page 1, two on a page never loaded.
    reply(goodsPage(1201, 20));
    auto picker = openPicker({1202, 1230, 1231});
    settle();
    EXPECT_EQ(picker->currentTotalSelectedCount(), 3);
    EXPECT_TRUE(picker->goods().at(1)->isSelected);
    for (int row : {4, 5, 6})
        tick(picker, row);
    EXPECT_EQ(picker->currentTotalSelectedCount(), 6);
    EXPECT_TRUE(presenter->tips.isEmpty());
    // Row 7 (1208) would be the seventh choice; it is refused with a tip and stays unticked.
    tick(picker, 7);
    EXPECT_EQ(lastTip(), QStringLiteral("最多只能添加6件商品哦"));
    EXPECT_FALSE(picker->goods().at(7)->isSelected);
    // Unticking 1202 frees a place for 1208.
    tick(picker, 1); // untick a passed one: room for another
    tick(picker, 7);
    EXPECT_TRUE(picker->goods().at(7)->isSelected);
    EXPECT_EQ(picker->currentTotalSelectedCount(), 6);
    table(picker)->setContentOffset({0, 0});
    runUntilIdle();
    EXPECT_FALSE(savePicture("publish_goods_ticked.png").isEmpty());

    ui::TouchSimulator fingers(window);
    // The confirm button is the first subview of the bottom bar.
    fingers.tap(*std::dynamic_pointer_cast<ui::Button>(picker->bottomView.lock()->subviews().front()));
    // Confirmed with the unloaded ids first, then the ticked ones in page order.
    EXPECT_EQ(confirmed, (QList<qint64>{1230, 1231, 1205, 1206, 1207, 1208}))
        << "the ids not loaded are kept; the unticked one is gone";
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(PublishPhotoTest, NothingTickedConfirmsAnEmptyListAndBackTellsNothing)
{
    reply(goodsPage(1201, 4));
    auto picker = openPicker({});
    settle();
    picker->confirmPressed();
    EXPECT_EQ(confirmed, QList<qint64>());

    // Reset to the "never called" mark before going back.
    confirmed = {-1};
    reply(goodsPage(1201, 4));
    picker = openPicker({1201});
    settle();
    tick(picker, 2);
    ui::Button dummy;
    picker->naviBarLeftPressed(dummy);
    advance(1);
    EXPECT_EQ(confirmed, QList<qint64>{-1});
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(PublishPhotoTest, AFailedFirstPageTipsTwoSecondsLaterAndKeepsTheBarHidden)
{
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    auto picker = openPicker({});
    EXPECT_TRUE(picker->waitingView()->isLoading());
    transport->setHolding(false);
    loop().setIdleWaitLimit(30);
    transport->enqueue(net::ScriptedTransport::Reply::withBody(serviceError("网络不给力")));
    transport->release(0);
    runUntilIdle();
    EXPECT_FALSE(picker->waitingView()->isLoading());
    // The failed page's tip is not shown at 1.9 s but is there by 2.1 s.
    advance(1.9);
    EXPECT_TRUE(presenter->tips.isEmpty());
    advance(0.2);
    EXPECT_EQ(lastTip(), QStringLiteral("网络不给力"));
    EXPECT_TRUE(picker->bottomView.lock()->isHidden());
    EXPECT_FALSE(picker->dataSource()->isLoading);
}

// Publish form ---------------------------------------------------------------------------------

TEST_F(PublishPhotoTest, FormLayoutFollowsTheKindTheActivityAndTheMode)
{
    // The picture moves up by one such row when the event row is hidden.
    const double row = DiaryInfoViewController::kRowHeight;
    struct Case {
        const char* name;
        std::function<std::shared_ptr<DiaryInfoViewController>()> open;
        bool realShown, flatShown, realSelected, flatSelected;
        QString kindTitle;
        bool eventRowShown, eventTakesTouches;
        QString eventName;
        double pictureShift;
        int sentKind;
    };
    // An edit offers only the outfit's own kind; a form from an activity shows its name in # marks
    // and locks the event row; an edit without an activity hides that row.
    const Case cases[] = {
        {"not chosen", [this] { return openForm(-1); }, true, true, true, false, "添加分类", true, true, "", 0, 0},
        {"real photos", [this] { return openForm(0); }, true, false, true, false, "分类", true, true, "", 0, 0},
        {"flat lays", [this] { return openForm(1); }, false, true, false, true, "分类", true, true, "", 0, 1},
        {"from an activity", [this] { return openForm(-1, 88, "春日穿搭大赛"); }, true, true, true, false, "添加分类", true,
         false, "#春日穿搭大赛#", 0, 0},
        {"edit with an activity", [this] { return openEdit("春日穿搭大赛", {}); }, false, true, false, true, "分类", true,
         false, "#春日穿搭大赛#", 0, 1},
        {"edit without an activity", [this] { return openEdit("", {}); }, false, true, false, true, "分类", false, false,
         "", -row, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = c.open();
        auto real = form->categoryRealButton.lock();
        auto flat = form->categorySuitButton.lock();
        EXPECT_EQ(!real->isHidden(), c.realShown);
        EXPECT_EQ(!flat->isHidden(), c.flatShown);
        EXPECT_EQ(real->isSelected(), c.realSelected);
        EXPECT_EQ(flat->isSelected(), c.flatSelected);
        if (!c.realShown)
            EXPECT_EQ(flat->left(), 98) << "the one kind takes the first place";
        EXPECT_EQ(form->categoryLabel.lock()->text(), c.kindTitle);
        EXPECT_EQ(form->suitFrom, c.sentKind);
        auto eventRow = form->eventButton.lock();
        EXPECT_EQ(!eventRow->isHidden(), c.eventRowShown);
        // The row takes touches only when shown and enabled.
        EXPECT_EQ(eventRow->isUserInteractionEnabled() && !eventRow->isHidden(), c.eventTakesTouches);
        EXPECT_EQ(form->eventNameLabel.lock()->text(), c.eventName);
        EXPECT_TRUE(form->eventDeleteButton.lock()->isHidden());
        // Below the text box (73 + 100), 12 apart, the panel of three rows (130).
        const double below = 73 + 100 + 12 + 130 + 20;
        EXPECT_EQ(form->suitImageView.lock()->top(), below + c.pictureShift);
        EXPECT_EQ(form->shareToQzoneButton.lock()->top(), below + c.pictureShift);
        EXPECT_LE(form->optionPanel.lock()->bottom(), form->suitImageView.lock()->top()) << "the picture is not on the panel";
        EXPECT_FALSE(savePicture(QStringLiteral("publish_form_%1.png").arg(QString::fromUtf8(c.name).replace(' ', '_'))).isEmpty());
    }
}

TEST_F(PublishPhotoTest, ReturnEndsEditingAndTheTextGoesWhole)
{
    auto form = openForm(0);
    auto text = form->textView.lock();
    // Return is refused, which ends editing instead of adding a line break; other text is let in.
    EXPECT_FALSE(form->shouldChangeTextInRange(*text, {0, 0}, QStringLiteral("\n")));
    EXPECT_TRUE(form->shouldChangeTextInRange(*text, {0, 0}, QStringLiteral("好")));
    const QString longText = QString(600, QChar(0x7f8e));
    text->setText(longText);
    reply(testsupport::readFixture("service/suit.set.json"));
    form->sendRequest();
    runUntilIdle();
    // 600 characters are sent in the content pair without being cut.
    EXPECT_TRUE(suitSetPairs().contains("content=" + longText));
}

TEST_F(PublishPhotoTest, TypedTextSurvivesTheGoodsPickerAndIsSent)
{
    // While the picker covers the form the app may run low on memory, as the
    // pictures of the bought goods load.
    const struct {
        const char* name;
        bool edit, confirm;
    } cases[] = {{"new, confirmed", false, true}, {"new, back", false, false},
                 {"edit, confirmed", true, true}, {"edit, back", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = c.edit ? openEdit("", {8801}) : openForm(0);
        ui::TouchSimulator fingers(window);
        fingers.tap(*form->textView.lock());
        form->textView.lock()->insertText(QStringLiteral("配白色帆布鞋"));
        const QString typed = form->textView.lock()->text();
        ASSERT_TRUE(typed.endsWith(QStringLiteral("配白色帆布鞋")));

        reply(goodsPage(1201, 4));
        // The add-goods row is the label's superview.
        fingers.tap(*form->addLinkLabel.lock()->superview());
        settle();
        auto picker = std::dynamic_pointer_cast<SuitAddGoodsViewController>(nav->topViewController());
        ASSERT_TRUE(picker);
        ASSERT_EQ(picker->goods().size(), 4);
        // Sent while the picker covers the form, so the form's text must outlive a memory warning
        // whether the picker is confirmed or left.
        ui::ViewController::sendMemoryWarning();
        if (c.confirm)
            fingers.tap(*std::dynamic_pointer_cast<ui::Button>(picker->bottomView.lock()->subviews().front()));
        else
            fingers.tap(*picker->naviBarView.lock()->leftButton);
        advance(1);
        ASSERT_EQ(nav->topViewController(), form);
        EXPECT_EQ(form->textView.lock()->text(), typed);

        reply(testsupport::readFixture("service/suit.set.json"));
        fingers.tap(*form->navBar.lock()->rightButton);
        runUntilIdle();
        EXPECT_TRUE(suitSetPairs().contains("content=" + typed)) << suitSetPairs().join(u' ').toStdString();
    }
}

TEST_F(PublishPhotoTest, SuitSetCarriesWhatTheFormHolds)
{
    struct Case {
        const char* name;
        bool edit;
        QString token;
        std::optional<QList<qint64>> picked; // none: the picker was not used
        QStringList goodsPairs;
        QStringList fileParts;
    };
    const Case cases[] = {
        {"new, picker unused", false, "", std::nullopt, {}, {"image"}},
        {"new, goods picked", false, "", QList<qint64>{1203, 1201}, {"goodsList[]=1201", "goodsList[]=1203"}, {"image"}},
        {"edit, picker unused keeps the outfit's goods", true, "", std::nullopt, {"goodsList[]=8801", "goodsList[]=8802"}, {}},
        {"new, nothing chosen on the picker", false, "", QList<qint64>{}, {}, {"image"}},
        {"edit, nothing chosen on the picker keeps the outfit's goods", true, "", QList<qint64>{},
         {"goodsList[]=8801", "goodsList[]=8802"}, {}},
        {"edit, goods picked", true, "tok", QList<qint64>{1207}, {"goodsList[]=1207"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QOVAGlobalInstance::sharedInstance()->qBoxUploadToken = c.token;
        transport->clearRequests();
        auto form = c.edit ? openEdit("", {8801, 8802}) : openForm(0);
        if (c.picked)
            form->didSelectGoodsIdsArray(*c.picked);
        // Picked goods, when any, set the count. Otherwise an edit shows its outfit's 2 goods and
        // a new form shows none.
        const int shown = c.picked && !c.picked->isEmpty() ? int(c.picked->size()) : (c.edit ? 2 : 0);
        EXPECT_EQ(form->goodsCountLabel.lock()->isHidden(), shown == 0);
        EXPECT_EQ(form->addLinkLabel.lock()->text(), DiaryInfoViewController::goodsRowText(shown));
        reply(testsupport::readFixture("service/suit.set.json"));
        // The expected created and updated values are this second.
        const qint64 now = qint64(base::now());
        form->sendRequest();
        runUntilIdle();
        QStringList expected = c.goodsPairs;
        // An edit sends its stored text, creation time, kind and id; a new outfit sends the
        // current second and the id the form made for it.
        if (c.edit)
            expected += {"activityId=0", "content=周末的碎花裙", "created=1773500000", "suitFrom=1", "suitId=301"};
        else
            expected += {"activityId=0", "created=" + QString::number(now), "suitFrom=0",
                         "suitId=" + QString::number(form->suitData()->suitId)};
        expected += {"isPrivate=0", "updated=" + QString::number(now)};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(suitSetPairs(), expected);
        // Only a new outfit sends an image part; an edit sends none.
        EXPECT_EQ(servicetest::multipartFileParts(transport->requests().last()), c.fileParts);
        // Bit 0x800 of userInfoChanged must be set after the send.
        EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged & 0x800u, 0x800u);
    }
}

TEST_F(PublishPhotoTest, SharingPlatformsAndTheRememberedToggles)
{
    auto user = QOVAAccountStore::defaultStore()->userInfo();
    user->oAuthInfo = UserInfo::BoundMicroblog | UserInfo::BoundSocialNetwork;
    const struct {
        const char* name;
        bool registered;
        std::optional<qint64> stored;
        bool tapSina, tapQzone;
        QStringList platforms;
        std::optional<qint64> storedAfter;
    } cases[] = {
        {"first time: 1 stored, both off", true, std::nullopt, false, false, {}, 1},
        {"both turned on", true, 1, true, true, {"platformIds[]=1", "platformIds[]=2"}, 7},
        {"remembered on, one turned off", true, 7 | 16, true, false, {"platformIds[]=2"}, 4 | 1 | 16},
        {"anonymous: log-in, nothing stored at send", false, 6, true, false, {"platformIds[]=1", "platformIds[]=2"}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = base::UserDefaults::standard();
        if (c.stored)
            defaults.setInteger(DiaryInfoViewController::kLastVoteStatusKey, *c.stored);
        else
            defaults.removeObjectForKey(DiaryInfoViewController::kLastVoteStatusKey);
        user->userFlags = c.registered ? UserInfo::Registered : 0;
        logins = 0;
        transport->clearRequests();
        auto form = openForm(0);
        if (c.tapSina)
            form->sinaPressed();
        if (c.tapQzone)
            form->qZonePressed();
        // An anonymous user's tap asks for a login instead, and the remembered value is not
        // changed at send.
        if (!c.registered)
            EXPECT_EQ(logins, 1);
        reply(testsupport::readFixture("service/suit.set.json"));
        reply(testsupport::readFixture("service/suit.share.json"));
        form->sendRequest();
        runUntilIdle();
        QStringList shared;
        for (const auto& r : transport->requests()) {
            const auto pairs = servicetest::requestPairs(r);
            if (apitest::pairValue(pairs, "method") == "suit.share")
                for (const QString& p : servicetest::ownPairs(pairs))
                    if (p.startsWith("platformIds"))
                        shared << p;
        }
        EXPECT_EQ(shared, c.platforms);
        EXPECT_EQ(defaults.integerForKey(DiaryInfoViewController::kLastVoteStatusKey), c.storedAfter.value_or(0));
    }
}

TEST_F(PublishPhotoTest, BoundAccountsToggleAtOnce)
{
    QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo = UserInfo::BoundMicroblog | UserInfo::BoundSocialNetwork;
    auto form = openForm(-1);
    form->didSelectGoodsIdsArray({1201, 1202, 1203});
    ui::TouchSimulator fingers(window);
    // With both accounts bound, each tap turns its toggle on at once without waiting for a
    // binding.
    fingers.tap(*form->shareToSinaButton.lock());
    fingers.tap(*form->shareToQzoneButton.lock());
    EXPECT_TRUE(form->isShareWeibo());
    EXPECT_TRUE(form->isShareQQ());
    EXPECT_EQ(form->goodsCountLabel.lock()->text(), "3");
    EXPECT_EQ(form->addLinkLabel.lock()->text(), QStringLiteral("已添加商品:"));
    EXPECT_FALSE(savePicture("publish_form_new.png").isEmpty());
    // A second tap turns it off again.
    fingers.tap(*form->shareToSinaButton.lock());
    EXPECT_FALSE(form->isShareWeibo());
    EXPECT_FALSE(form->isListeningForBinding());
}

TEST_F(PublishPhotoTest, ATogglesOfAnUnboundAccountStaysOffWhereNoBindingPageCanShow)
{
    auto form = openForm(0);
    // With no bound accounts (as SetUp sets) both toggles stay off, and no binding is waited for.
    form->sinaPressed();
    form->qZonePressed();
    EXPECT_FALSE(form->isShareWeibo());
    EXPECT_FALSE(form->isShareQQ());
    EXPECT_FALSE(form->isListeningForBinding());
}

TEST_F(PublishPhotoTest, ARefusedNewOutfitKeepsTheFormAndTakesAFreshIdNextTime)
{
    auto form = openForm(-1, 88, "春日穿搭大赛");
    form->textView.lock()->setText(QStringLiteral("第一次"));
    form->didSelectGoodsIdsArray({1201});
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    form->sendRequest();
    runUntilIdle();
    EXPECT_TRUE(form->waitingView()->isLoading());
    EXPECT_FALSE(form->navBar.lock()->rightButton->isEnabled());
    // Pressed again while the first send is held: still only one request in flight.
    form->sendRequest(); // a second press while the first runs
    EXPECT_EQ(transport->heldCount(), 1);
    const qint64 firstId = form->suitData()->suitId;
    EXPECT_GT(firstId, 0);
    transport->setHolding(false);
    loop().setIdleWaitLimit(30);
    transport->enqueue(net::ScriptedTransport::Reply::withBody(testsupport::readFixture("service/suit.set-refused.json")));
    transport->release(0);
    runUntilIdle();
    EXPECT_EQ(lastTip(), QStringLiteral("图片审核未通过，请换一张"));
    // A refusal clears the client id, ends the waiting, enables the button again and keeps the
    // form with its text and activity.
    EXPECT_EQ(form->suitData()->suitId, 0);
    EXPECT_FALSE(form->waitingView()->isLoading());
    EXPECT_TRUE(form->navBar.lock()->rightButton->isEnabled());
    EXPECT_EQ(nav->topViewController(), form);
    EXPECT_EQ(form->textView.lock()->text(), QStringLiteral("第一次"));
    EXPECT_EQ(form->activityId, 88);

    // Sent again within the same second: a new id all the same.
    reply(testsupport::readFixture("service/suit.set.json"));
    form->sendRequest();
    runUntilIdle();
    // The new id must exceed the refused one even within the same second.
    EXPECT_GT(form->suitData()->suitId, firstId);
    EXPECT_TRUE(suitSetPairs().contains("activityId=88"));
    EXPECT_TRUE(suitSetPairs().contains("goodsList[]=1201"));
}

TEST_F(PublishPhotoTest, AFailedEditStaysAndTipsASuccessfulOnePops)
{
    const struct {
        const char* name;
        QByteArray reply;
        bool stays;
    } cases[] = {{"refused", testsupport::readFixture("service/suit.set-refused.json"), true},
                 {"taken", testsupport::readFixture("service/suit.set.json"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter->tips.clear();
        auto form = openEdit("", {8801});
        reply(c.reply);
        form->sendRequest();
        runUntilIdle();
        advance(1);
        EXPECT_FALSE(form->waitingView()->isLoading());
        EXPECT_EQ(nav->topViewController() == form, c.stays);
        EXPECT_EQ(presenter->tips.size(), c.stays ? 1 : 0);
        // An edit keeps id 301 whether refused or taken; only the refusal stays on the form with
        // one tip.
        EXPECT_EQ(form->suitData()->suitId, 301) << "an edit keeps its id";
    }
}

TEST_F(PublishPhotoTest, ANewOutfitTakenCountsAndMarksItsKindsList)
{
    const struct {
        int suitFrom;
        bool real, tiled;
    } cases[] = {{0, true, false}, {1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suitFrom);
        auto global = QOVAGlobalInstance::sharedInstance();
        global->shouldRefreshBeautySuitListReal = global->shouldRefreshBeautySuitListTiling = false;
        auto user = std::make_shared<QOVAUserData>();
        user->pfeedCount = 4;
        global->setUserData(user);
        auto form = openForm(c.suitFrom);
        reply(testsupport::readFixture("service/suit.set.json"));
        form->sendRequest();
        runUntilIdle();
        advance(1);
        // A taken new outfit adds one to the user's count, from 4 to 5, and marks only its own
        // kind's list for a refresh.
        EXPECT_EQ(user->pfeedCount, 5);
        EXPECT_EQ(global->shouldRefreshBeautySuitListReal, c.real);
        EXPECT_EQ(global->shouldRefreshBeautySuitListTiling, c.tiled);
        EXPECT_EQ(nav->topViewController(), root) << "back to the stack's root";
        global->setUserData(nullptr);
    }
}

TEST_F(PublishPhotoTest, FormDecisions)
{
    const struct {
        qint64 now, last, id;
    } ids[] = {{1000, 0, 1000}, {1000, 999, 1000}, {1000, 1000, 1001}, {1000, 1004, 1005}};
    for (const auto& i : ids)
        EXPECT_EQ(DiaryInfoViewController::clientSuitId(i.now, i.last), i.id) << i.now << " " << i.last;
    const struct {
        qint64 stored;
        bool sina, qq;
        qint64 after;
    } votes[] = {{1, false, false, 1}, {1, true, false, 3}, {1, false, true, 5}, {7, false, false, 1}, {0x16, true, true, 0x16}};
    for (const auto& v : votes)
        EXPECT_EQ(DiaryInfoViewController::voteStatusAfterSend(v.stored, v.sina, v.qq), v.after) << v.stored;
    const struct {
        // Picked goods are sent when any were picked; otherwise the outfit's own goods are sent.
        QList<qint64> picked, outfitGoods, sent;
    } goods[] = {
        {{}, {5, 6}, {5, 6}}, // nothing chosen: the outfit's own
        {{7}, {5, 6}, {7}},
        {{}, {}, {}},
    };
    for (const auto& g : goods)
        EXPECT_EQ(DiaryInfoViewController::goodsIdsToSend(g.picked, g.outfitGoods), g.sent) << g.picked.size() << " "
                                                                                         << g.outfitGoods.size();
}

} // namespace
