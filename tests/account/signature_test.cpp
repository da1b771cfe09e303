// The signature editor: the counter by UTF-16 units, red below zero without
// blocking the typing, saving by the confirm button and the return key, and
// what is sent or kept in each case.

#include "tests/account/account_test_support.h"

#include "account/ModifyUserSignatureViewController.h"

#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"

namespace {

// Each test starts with the old signature both stored in the account and shown in the editor,
// which is pushed on the app shell, with the setup requests cleared.
class SignatureTest : public accounttest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        auto store = QOVAAccountStore::defaultStore();
        store->userInfo()->userSignature = QStringLiteral("旧签名");
        store->saveChanges();
        screen = std::make_shared<ModifyUserSignatureViewController>();
        // The editor starts from the stored text, so typing that same text again counts as
        // unchanged.
        screen->setUserSignature(QStringLiteral("旧签名"));
        screens::directory().appShell.pushViewController(screen);
        advance(1);
        ASSERT_TRUE(screen->isViewLoaded());
        transport->clearRequests();
    }

    // Replaces the whole text as typing would (asking the screen first).
    void type(const QString& text)
    {
        auto& view = *screen->modifyUserSignature;
        // Selects the whole text so that the insertion replaces it; an empty text is produced by
        // deleting the selection instead.
        view.setSelectedRange({0, int(view.text().size())});
        if (text.isEmpty())
            view.deleteBackward();
        else
            view.insertText(text);
    }
    void confirm()
    {
        // Presses the right bar button directly, then advances so that a reply or a pop is handled
        // before the checks.
        screen->naviBarRightPressed(*screen->naviBar->rightButton);
        advance(1);
    }
    QString stored() const { return QOVAAccountStore::defaultStore()->userInfo()->userSignature; }
    std::shared_ptr<ui::ViewController> topScreen() const
    {
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(app->window->rootViewController());
        return stack ? stack->topViewController() : nullptr;
    }
    // The fields of each modifyInfo request sent, in order.
    QList<QMap<QString, QString>> sentSignatures() const { return sent(QStringLiteral("user.modifyInfo")); }

    std::shared_ptr<ModifyUserSignatureViewController> screen;
};

TEST_F(SignatureTest, CounterFollowsTheLengthInUtf16Units)
{
    // The counter starts at 27: the limit of 30 minus the 3 characters of the old signature.
    EXPECT_EQ(screen->numLabel->text(), QStringLiteral("27"));
    struct Case {
        QString text;
        QString shown;
        bool red;
    } cases[] = {
        {QString(30, u'字'), "0", false},
        {QString(31, u'a'), "-1", true},
        {QStringLiteral("😀"), "28", false}, // outside the basic plane: 2 units
        {QString(), "30", false},
        {QStringLiteral("一行\n两行"), "25", false}, // pasted breaks are inserted and counted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        type(c.text);
        // The text is kept as typed even past the limit, as the 31-letter case shows.
        EXPECT_EQ(screen->modifyUserSignature->text(), c.text) << "typing is never blocked";
        EXPECT_EQ(screen->numLabel->text(), c.shown);
        EXPECT_EQ(screen->numLabel->textColor() == ui::Color::rgb255(255, 0, 0), c.red);
        // The placeholder shows only while the text is empty.
        EXPECT_EQ(screen->placeHolderLabel->isHidden(), !c.text.isEmpty());
    }
}

TEST_F(SignatureTest, ThirtyUnitsSaveByConfirmAndGoBack)
{
    type(QString(30, u'字'));
    confirm();
    ASSERT_EQ(sentSignatures().size(), 1);
    // The signature is sent in the fields[userSignature] form field.
    EXPECT_EQ(sentSignatures().front().value(QStringLiteral("fields[userSignature]")), QString(30, u'字'));
    EXPECT_EQ(stored(), QString(30, u'字'));
    EXPECT_NE(topScreen(), screen);
    // The waiting view has stopped by the time the editor has gone back.
    EXPECT_FALSE(screen->waitingView()->isLoading());
}

TEST_F(SignatureTest, ReturnKeySavesWithoutInsertingABreak)
{
    type(QStringLiteral("新的"));
    // A typed return saves instead of inserting a break; the text stays at two characters, hence
    // 30 − 2 = 28.
    screen->modifyUserSignature->insertText(QStringLiteral("\n"));
    advance(1);
    EXPECT_EQ(screen->modifyUserSignature->text(), QStringLiteral("新的"));
    EXPECT_EQ(screen->numLabel->text(), QStringLiteral("28"));
    EXPECT_EQ(sentSignatures().size(), 1);
    EXPECT_EQ(stored(), QStringLiteral("新的"));
}

TEST_F(SignatureTest, OverLongOrUnchangedSendsNothingAndStays)
{
    // Thirty-one units only raise the too-long tip; the text equal to the stored one is then also
    // refused locally, and neither sends a request.
    type(QString(31, u'a'));
    confirm();
    EXPECT_TRUE(presenter->tips.contains(ModifyUserSignatureViewController::kTooLong));
    type(QStringLiteral("旧签名"));
    confirm();
    EXPECT_TRUE(sentSignatures().isEmpty());
    EXPECT_EQ(topScreen(), screen);
    EXPECT_FALSE(screen->waitingView()->isLoading());
}

TEST_F(SignatureTest, RefusalKeepsTheEditAndASecondPressWaitsForTheFirst)
{
    refuse(QStringLiteral("user.modifyInfo"), QStringLiteral("签名含有敏感词"));
    // Holding keeps the first save unanswered, so the second save happens while it is still
    // running.
    transport->setHolding(true);
    type(QStringLiteral("新的"));
    screen->save();
    screen->save();
    EXPECT_EQ(sentSignatures().size(), 1) << "a press while the save runs is ignored";
    transport->releaseAll();
    advance(1);
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("签名含有敏感词")));
    EXPECT_EQ(screen->modifyUserSignature->text(), QStringLiteral("新的"));
    // A refusal leaves the account's stored signature as it was.
    EXPECT_EQ(stored(), QStringLiteral("旧签名"));
    EXPECT_EQ(topScreen(), screen);
}

// The user confirms and goes back before the reply: an accepted signature
// is still stored (into the account that sent it only), a refusal is told
// in the window the user now looks at.
TEST_F(SignatureTest, AReplyAfterTheEditorWasLeftIsStillStoredOrTold)
{
    struct Case {
        const char* name;
        bool accepted;
        bool otherAccount; // another account signed in before the reply
        QString kept;      // the signature the signed-in account ends with
        QString tip;
    };
    // In the third case the newly signed-in account has no signature and must keep none.
    const Case cases[] = {
        {"accepted", true, false, "新的", {}},
        {"refused", false, false, "旧签名", "签名含有敏感词"},
        {"accepted after another account signed in", true, true, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QOVAAccountStore::defaultStore()->userInfo()->userSignature = QStringLiteral("旧签名");
        QOVAAccountStore::defaultStore()->saveChanges();
        if (c.accepted)
            overrides.remove(QStringLiteral("user.modifyInfo"));
        else
            refuse(QStringLiteral("user.modifyInfo"), QStringLiteral("签名含有敏感词"));
        // Records each tip's text together with the view it was shown in.
        auto tips = recordTipPlaces();
        transport->setHolding(true);
        type(QStringLiteral("新的"));
        screen->save();
        screen->naviBarLeftPressed(*screen->naviBar->leftButton);
        // The back press is handled while the request is still held.
        advanceHolding(1);
        std::weak_ptr<ModifyUserSignatureViewController> left = screen;
        // The test drops its own reference; the editor must then be freed, so the reply can only
        // be handled without it.
        screen.reset();
        ASSERT_TRUE(left.expired()) << "the editor is gone before the reply";
        // The screen left showing after the editor popped; the reply must not pop it.
        const auto under = topScreen();
        if (c.otherAccount)
            switchAccount(501);
        transport->setHolding(false);
        transport->releaseAll();
        advance(1);
        EXPECT_EQ(stored(), c.kept);
        EXPECT_EQ(topScreen(), under) << "nothing else is popped";
        if (c.otherAccount) {
            // The first account's saved info still holds the old signature, even though the
            // accepted reply was for it.
            const auto first = QOVAInMemoryAccountStore::savedUserInfo(500);
            ASSERT_TRUE(first);
            EXPECT_EQ(first->userSignature, QStringLiteral("旧签名")) << "nothing written into any account after the switch";
        }
        if (c.tip.isEmpty()) {
            EXPECT_TRUE(tips->places.isEmpty());
        } else {
            ASSERT_EQ(tips->places.size(), 1);
            // With the editor gone, the refusal is shown in the app window.
            EXPECT_EQ(tips->places.front(), std::make_pair(c.tip, static_cast<const ui::View*>(app->window.get())));
        }
        // The next case starts from the first account's editor again.
        if (c.otherAccount)
            switchAccount(500);
        // A new editor is pushed for the next case, set up as in SetUp.
        screen = std::make_shared<ModifyUserSignatureViewController>();
        screen->setUserSignature(QStringLiteral("旧签名"));
        screens::directory().appShell.pushViewController(screen);
        advance(1);
    }
}

TEST_F(SignatureTest, BackDiscards)
{
    type(QStringLiteral("新的"));
    // Going back without confirming drops the edit: nothing is sent and nothing is stored.
    screen->naviBarLeftPressed(*screen->naviBar->leftButton);
    advance(1);
    EXPECT_TRUE(sentSignatures().isEmpty());
    EXPECT_EQ(stored(), QStringLiteral("旧签名"));
}

} // namespace
