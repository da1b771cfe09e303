// The share text editor: the proposed text and the typing limit (cut at
// whole characters), the title, and what the service's answer does.

#include "tests/app/social_test_support.h"

#include "app/QOVAShareTextViewController.h"

#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/QOVAWaitingView.h"

#include <QDir>
#include <QImage>

namespace {

using apptest::SocialTest;

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x91\x97"); // two UTF-16 units
// One UTF-16 unit per character, so n copies are n units and the counter arithmetic below stays
// plain.
const QChar kHan(u'字');

class ShareTextEditorTest : public SocialTest {
protected:
    // Pushes a new editor onto the main tab's navigation stack without animation and drains
    // pending work, so the editor's text, counter and title are set when the caller checks them.
    std::shared_ptr<QOVAShareTextViewController> open(QVariantMap params)
    {
        // The map is shared with the editor rather than handed over, so a test can later read back
        // what the editor wrote into its caller's parameters.
        shared = std::make_shared<QVariantMap>(std::move(params));
        auto editor = QOVAShareTextViewController::initWithParams(shared);
        app->mainTabViewController->navigationController()->pushViewController(editor, false);
        runUntilIdle();
        return editor;
    }
    static QString counter(const QOVAShareTextViewController& editor) { return editor.numLabel.lock()->text(); }
    static QString boxText(const QOVAShareTextViewController& editor)
    {
        return editor.placeholderTextView.lock()->text();
    }

    // Replaced on each open, so it holds the map of the latest editor only.
    ShareParams shared;
};

TEST_F(ShareTextEditorTest, ProposedAndTypedTextsAreCutAtWholeCharacters)
{
    launchSignedIn();
    // The proposed text is cut to at most 99 UTF-16 units and the counter shows 140 minus what is
    // kept: 99 kept leaves 41; with 98 characters followed by the two-unit emoticon at units 99
    // and 100, the emoticon is dropped whole, 98 stay and 42 are left.
    struct Case {
        const char* name;
        QString proposed;
        QString shown;
        QString count;
    } proposedCases[] = {
        {"99 characters stay", QString(99, kHan), QString(99, kHan), "还可以输入41个字"},
        {"100 are cut to 99", QString(100, kHan), QString(99, kHan), "还可以输入41个字"},
        {"150 are cut to 99", QString(150, kHan), QString(99, kHan), "还可以输入41个字"},
        {"an emoticon across the cut goes whole", QString(98, kHan) + kEmoji + "尾", QString(98, kHan), "还可以输入42个字"},
        {"empty", QString(), QString(), "还可以输入140个字"},
    };
    // Each case opens its own editor and pops it at the end, so the next open starts from the
    // tab's root again.
    for (const Case& c : proposedCases) {
        SCOPED_TRACE(c.name);
        auto editor = open({{"content", c.proposed}, {"Share_Platform", "1"}, {"type", 1}});
        EXPECT_EQ(boxText(*editor), c.shown);
        EXPECT_EQ(counter(*editor), c.count);
        // textCount is compared with QString::size, so it counts UTF-16 units, not characters.
        EXPECT_EQ(editor->textCount, c.shown.size());
        auto box = editor->placeholderTextView.lock();
        host::Renderer(1).render(*app->window); // the hint is made at the first draw
        // The hint must exist and be visible exactly when the box is empty.
        EXPECT_EQ(box->placeHolderLabel() && box->placeHolderLabel()->alpha() > 0, c.shown.isEmpty());
        // Popped without animation, so the stack is back at the root before the next open.
        app->mainTabViewController->navigationController()->popViewControllerAnimated(false);
    }

    // Typing is limited to 139 units, one below the counter's 140: a 150-unit paste keeps 139 and
    // leaves 1; 138 characters plus an emoticon that would take units 139 and 140 lose the
    // emoticon, keep 138 and leave 2.
    struct Typed {
        const char* name;
        QString text;
        QString kept;
        QString count;
    } typedCases[] = {
        {"the 140th character", QString(140, kHan), QString(139, kHan), "还可以输入1个字"},
        {"a paste up to 150", QString(150, kHan), QString(139, kHan), "还可以输入1个字"},
        {"an emoticon across 139", QString(138, kHan) + kEmoji, QString(138, kHan), "还可以输入2个字"},
        {"below the limit", QString(20, kHan), QString(20, kHan), "还可以输入120个字"},
    };
    // One editor serves every typed case; setText replaces the whole box, so no case builds on the
    // one before.
    auto editor = open({{"content", "x"}, {"Share_Platform", "1"}, {"type", 1}});
    auto box = editor->placeholderTextView.lock();
    for (const Typed& t : typedCases) {
        SCOPED_TRACE(t.name);
        box->setText(t.text);
        // setText alone does not apply the limit here; the test calls the change callback itself,
        // as the box's delegate would be called after real typing.
        editor->textViewDidChange(*box);
        EXPECT_EQ(box->text(), t.kept);
        EXPECT_EQ(counter(*editor), t.count);
    }
}

TEST_F(ShareTextEditorTest, TitleFollowsPlatformAndKind)
{
    const struct {
        int platform;
        int type;
        const char* title;
    } cases[] = {{2, 5, "邀请QQ好友"}, {2, 1, "分享到QQ空间"}, {1, 5, "邀请新浪微博好友"},
                 {1, 6, "分享到新浪微博"}, {0, 1, "分享"}, {7, 5, "分享"}};
    // The static lookup needs no running app: platform 2 gives the QQ invite title for type 5 and
    // the QZone title for type 1, platform 1 gives the microblog invite for 5 and the microblog
    // share for 6, and an unknown platform such as 0 or 7 gives the plain title whatever the type.
    for (const auto& c : cases)
        EXPECT_EQ(QOVAShareTextViewController::titleForPlatform(c.platform, c.type), QString::fromUtf8(c.title))
            << c.platform << "/" << c.type;

    launchSignedIn();
    // "Share_Platform" as a number works the same as as text.
    auto editor = open({{"content", "x"}, {"Share_Platform", 2}, {"type", 5}});
    // The bar is found by its tag; the cast yields null if that tag belongs to another kind of
    // view, which the assertion then reports.
    auto bar = std::dynamic_pointer_cast<NaviBarView>(editor->view()->viewWithTag(NaviBarView::kTag));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->title(), QStringLiteral("邀请QQ好友"));
}

TEST_F(ShareTextEditorTest, ConfirmSendsTheTextAndTheAnswerDecides)
{
    launchSignedIn();
    // Each case sets what the box holds before confirm, the service's answer, and what the
    // request, tips, statistics codes and navigation must show afterwards.
    struct Case {
        const char* name;
        QVariant platform;
        QString typed; // null: the box cleared
        QByteArray reply;
        QString sentContent;
        QStringList tips;
        QStringList statistics;
        bool leaves;
    } cases[] = {
        {"microblog shared", "1", "我写的", R"({"result":0,"data":{"1":1}})", "我写的", {"分享成功"}, {"106"}, true},
        {"social network shared", 2, "我写的", R"({"result":0,"data":{"2":1}})", "我写的", {"分享成功"}, {"108"}, true},
        {"cleared box sends the caller's text", "1", QString(), R"({"result":0,"data":{"1":2}})", "原文",
         {"分享失败，请稍后再试~"}, {}, false},
        {"shared before", "1", "我写的", R"({"result":0,"data":{"1":3}})", "我写的", {"不能重复分享哦"}, {}, false},
        {"empty answer", "1", "我写的", R"({"result":0,"data":{}})", "我写的", {}, {}, false},
        {"service error", "1", "我写的", R"({"result":1,"msg":{"message":"x"}})", "我写的", {"分享失败，请稍后再试~"}, {}, false},
        {"not authorised", "1", "我写的", R"({"result":0,"data":{"1":0}})", "我写的", {"未授权"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is queued before the editor opens, so the confirm's request receives it.
        reply("user.share", c.reply);
        auto stack = app->mainTabViewController->navigationController();
        auto editor = open({{"content", "原文"}, {"Share_Platform", c.platform}, {"type", 3}, {"mediaId", 7}});
        auto box = editor->placeholderTextView.lock();
        box->setText(c.typed);
        editor->textViewDidChange(*box);
        // Cleared after typing so only what the confirm itself causes is compared.
        presenter->tips.clear();
        transport->clearRequests();

        editor->sureShareButton();
        // The first press shows the waiting view at once, before any answer arrives.
        EXPECT_TRUE(editor->waitingView()->isLoading());
        editor->sureShareButton(); // a second press while it runs
        runUntilIdle();
        advance(0.6);
        EXPECT_FALSE(editor->waitingView()->isLoading());
        // Exactly one request despite two presses: the one made while loading sends nothing.
        ASSERT_EQ(sent("user.share").size(), 1);
        EXPECT_EQ(sent("user.share").front().value("content"), c.sentContent);
        EXPECT_EQ(sent("user.share").front().value("mediaId"), "7");
        EXPECT_EQ(shared->value("content"), QVariant(c.sentContent)) << "the caller's parameters hold the text";
        EXPECT_EQ(presenter->tips, c.tips);
        EXPECT_EQ(statistics(), c.statistics);
        // Every click report carries the editor's type 3 as shareType.
        for (const auto& pairs : sent("statistics.click"))
            EXPECT_EQ(pairs.value("shareType"), "3");
        // Only a successful share takes the editor off the top of the stack.
        EXPECT_EQ(stack->topViewController() != editor, c.leaves);
        // Once answered, a press asks again, unless it was shared.
        editor->sureShareButton();
        runUntilIdle();
        advance(0.6);
        EXPECT_EQ(sent("user.share").size(), c.leaves ? 1 : 2);
        // An editor that stayed is popped so the next case pushes onto the root.
        if (!c.leaves)
            stack->popViewControllerAnimated(false);
        app->removeWeiboNotify();
        runUntilIdle();
    }
}

TEST_F(ShareTextEditorTest, LooksRightWithALongProposedText)
{
    launchSignedIn();
    // The prefix takes 14 units, the 60 characters 60 and the emoticon 2, 76 in all, below the
    // 99-unit cut, so the whole text shows, emoticon included.
    auto editor = open({{"content", QStringLiteral("我喜欢 小美 发布的搭配: ") + QString(60, QChar(u'秋')) + kEmoji},
                        {"Share_Platform", "1"},
                        {"type", 1}});
    advance(0.5);
    auto box = editor->placeholderTextView.lock();
    // The box keeps a 15 margin on each side of the 375-wide window: 375 − 30 = 345 wide, 140
    // high, from y 75.
    EXPECT_EQ(box->frame(), (ui::Rect{15, 75, 375 - 30, 140}));
    // The counter ends 15 from the right edge: it starts at 375 − 145 = 230 and is 130 wide, just
    // under the box, which ends at 75 + 140 = 215.
    EXPECT_EQ(editor->numLabel.lock()->frame(), (ui::Rect{375 - 145, 220, 130, 15}));
    const QString path = QDir(base::tmpPath()).filePath(QStringLiteral("share_text_editor.png"));
    // Renders at scale 2 into the temporary directory; a copy also goes to QOVA_GALLERY_DIR when
    // that variable is set, and only the temporary file is checked.
    ASSERT_TRUE(host::Renderer(2).savePng(*app->window, path));
    if (qEnvironmentVariableIsSet("QOVA_GALLERY_DIR"))
        host::Renderer(2).savePng(*app->window,
                                  QDir(qEnvironmentVariable("QOVA_GALLERY_DIR")).filePath("share_text_editor.png"));
    EXPECT_FALSE(QImage(path).isNull());
}

} // namespace
