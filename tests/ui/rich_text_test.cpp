/*
 * Tests how user text becomes styled text. Known emoticon codes from the fixture table become
 * 12×12 picture attachments, and addresses become links that cover exactly their own characters. A
 * blank is inserted between non-Chinese text and Chinese text that follows it, and markup the user
 * wrote stays visible as text. It also checks the paragraph and link HTML, identical sizing when
 * conversion runs on other threads, the builder hook that comment records use after install(), and
 * link buttons that route taps through the screens directory.
 */
#include "ui/QOVARichTextLabel.h"
#include "ui/ScreenDirectory.h"

#include "core/QOVACommentData.h"
#include "core/RichTextSupport.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/rich_text_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

namespace {

// plainText shows this single character wherever a picture attachment stands.
constexpr QChar kPicture = QChar::ObjectReplacementCharacter;

class RichTextTest : public testsupport::MainLoopTest {
protected:
    // The directory is reset because the router test fills it. The builder is reset because
    // install() sets it. Without these resets, later tests would see both.
    void TearDown() override
    {
        MainLoopTest::TearDown();
        screens::resetDirectory();
        setRichTextBuilder({});
    }
    // The table is installed for each test and removed when the fixture member is destroyed.
    uitest::EmoticonFixture emoticons;
    const ui::Font font = ui::Font::systemFont(8);

    // Converts with text colour #666666. An empty or null string gives a null result.
    std::shared_ptr<const ui::StyledText> convert(const QString& text, const QString& linkColor = QString())
    {
        return QOVARichTextLabel::createAttributedStringFromString(text, font, "#666666", linkColor);
    }
};

// Pairs the characters a link covers with its target. A link that spans too much or too little
// text then fails the comparison.
struct LinkRun {
    QString text; // what the link shows
    QString href;
    friend bool operator==(const LinkRun&, const LinkRun&) = default;
    friend void PrintTo(const LinkRun& l, std::ostream* os)
    {
        *os << l.text.toStdString() << " -> " << l.href.toStdString();
    }
};

// What a reader sees of user texts: every character the user wrote shows as
// written (markup included), codes of known emoticons become one picture,
// and each address is one link covering exactly its own characters.
TEST_F(RichTextTest, UserTextsShowAsTextWithLinksAndPictures)
{
    // The expected visible text includes inserted blanks. For example, the full-width comma "，" is
    // followed by a blank before 今, and "<b>粗" becomes "<b> 粗". An email address shows with
    // mailto: prepended.
    struct Case {
        const char* what;
        QString text;
        QString visible;
        std::vector<LinkRun> links;
        QStringList pictures;
    } cases[] = {
        {"plain", "你好，今天穿什么", "你好， 今天穿什么", {}, {}},
        {"emoticon", "你好[微笑]", QString("你好") + kPicture, {}, {"emoticon_smile.png"}},
        {"unknown emoticon", "[不存在]", "[不存在]", {}, {}},
        {"entry without picture", "[坏]", "[坏]", {}, {}},
        {"doubled bracket", "[[微笑]", QString("[") + kPicture, {}, {"emoticon_smile.png"}},
        {"empty code", "[]", "[]", {}, {}},
        {"unclosed", "a[b", "a[b", {}, {}},
        {"codes side by side", "[大笑][哭]x", QString(kPicture) + kPicture + "x", {}, {"emoticon_laugh.png", "emoticon_cry.png"}},
        {"line break", "早上好\n晚上好", "早上好\n晚上好", {}, {}},
        {"markup is text", "<img src='x.png'> <b>粗</b>", "<img src='x.png'> <b> 粗</b>", {}, {}},
        {"entity is text", "a &amp; b &lt; c", "a &amp; b &lt; c", {}, {}},
        {"markup with an address",
         "<a href=\"http://evil.example.com\">点我</a>",
         "<a href=\"http://evil.example.com\"> 点我</a>",
         {{"http://evil.example.com", "http://evil.example.com"}},
         {}},
        {"address then Chinese", "看http://a.example.com/x好",
         "看http://a.example.com/x 好",
         {{"http://a.example.com/x", "http://a.example.com/x"}},
         {}},
        {"query", "http://a.com/s?q=1&r=2", "http://a.com/s?q=1&r=2", {{"http://a.com/s?q=1&r=2", "http://a.com/s?q=1&r=2"}}, {}},
        {"prefix of another address", "http://a.com 和 http://a.com/b 和 http://a.com",
         "http://a.com 和 http://a.com/b 和 http://a.com",
         {{"http://a.com", "http://a.com"}, {"http://a.com/b", "http://a.com/b"}, {"http://a.com", "http://a.com"}},
         {}},
        {"own scheme", "qova://suit?id=12[微笑]", QString("qova://suit?id=12") + kPicture,
         {{"qova://suit?id=12", "qova://suit?id=12"}}, {"emoticon_smile.png"}},
        {"mail shows its scheme", "me@example.com", "mailto:me@example.com", {{"mailto:me@example.com", "mailto:me@example.com"}}, {}},
        {"phone stays text", "电话13812345678", "电话13812345678", {}, {}},
        {"surrogate pairs", "😀[微笑]😀http://a.com👍", QString("😀") + kPicture + "😀http://a.com👍",
         {{"http://a.com", "http://a.com"}}, {"emoticon_smile.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto styled = convert(c.text);
        ASSERT_TRUE(styled);
        const QString visible = styled->plainText();
        EXPECT_EQ(visible, c.visible);
        std::vector<LinkRun> links;
        // Link ranges index into the visible text, measured at width 200.
        for (const auto& link : styled->links(200))
            links.push_back({visible.mid(link.start, link.length), link.href});
        EXPECT_EQ(links, c.links);
        QStringList pictures;
        for (const auto& attachment : styled->attachments(200)) {
            pictures << attachment.source;
            EXPECT_EQ(attachment.rect.size, (ui::Size{12, 12}));
        }
        EXPECT_EQ(pictures, c.pictures);
        // The markup holds one anchor per link and one picture per emoticon, no more.
        const QString html = styled->html();
        // Counting raw tags in the HTML shows that tags the user wrote are not passed through as
        // markup.
        EXPECT_EQ(html.count("<a "), qsizetype(c.links.size())) << html.toStdString();
        EXPECT_EQ(html.count("<img "), qsizetype(c.pictures.size())) << html.toStdString();
    }
    EXPECT_FALSE(convert(QString()));
    EXPECT_FALSE(convert(""));
}

TEST_F(RichTextTest, MarkupOfTheParagraphLinksAndPictures)
{
    // The paragraph carries the font size in points, the colour, and line height 1.2. Each
    // emoticon becomes an img tag 12 pixels square.
    EXPECT_EQ(QOVARichTextLabel::htmlFromString("a[微笑]", font, "#666666"),
              "<p style='font-size:8.000000pt;color:#666666;line-height:1.2'>a<img style=\"vertical-align:text-bottom;"
              "width:12px;height:12px;\"  src='emoticon_smile.png' /></p>");
    // Without a colour, links use #EF717F, and & is written as &amp; in both the href and the
    // text.
    EXPECT_EQ(QOVARichTextLabel::createHTMLStrWithLink("http://a.com/?x=1&y=2"),
              "<a href=\"http://a.com/?x=1&amp;y=2\" style=\"color:#EF717F;text-decoration:none;\">"
              "http://a.com/?x=1&amp;y=2</a>");
    EXPECT_EQ(QOVARichTextLabel::createHTMLStrWithLink("http://a.com", "#0000FF"),
              "<a href=\"http://a.com\" style=\"color:#0000FF;text-decoration:none;\">http://a.com</a>");
    // Links are drawn in their colour.
    const auto styled = convert("看 http://a.com", "#0000FF");
    // The link colour given to the conversion reaches the generated markup.
    EXPECT_TRUE(styled->html().contains("color:#0000FF"));
}

TEST_F(RichTextTest, BlanksSeparateOtherTextFromChineseAfterIt)
{
    struct Case {
        QString text, spaced;
    } cases[] = {
        {"", ""},
        {"好", "好"},
        {"ab好", "ab 好"},
        {"[微笑]好", "[微笑]好"},  // after a bracket: no blank
        {"好好", "好好"},
        {"1好2好", "1 好2 好"},
        {"a\u4E00b\u9FFF", "a\u4E00b\u9FFF"}, // the ends of the range are not counted
        {"a\u4E01", "a \u4E01"},
        {"😀好", "😀 好"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QOVARichTextLabel::insertEmojiBlankWithString(c.text), c.spaced) << c.text.toStdString();
}

TEST_F(RichTextTest, MissingTableLeavesEveryCodeAsText)
{
    // Removing the table makes every code stay literal text. The fixture's destructor later
    // removes it again.
    QOVARichTextLabel::useEmotions(nullptr);
    const auto styled = convert("你好[微笑]");
    EXPECT_EQ(styled->plainText(), "你好[微笑]");
    EXPECT_TRUE(styled->attachments(200).empty());
}

// Records are built on background threads: the conversion and its
// measurement give the same answer there as on the main thread.
TEST_F(RichTextTest, ConversionAndMeasurementOffTheMainThread)
{
    // Main-thread sizes at width 200 are the reference. Four threads each convert the three texts
    // five times, and entry i must equal expected[i % 3].
    const QStringList texts{"今天的搭配真好看[微笑][大笑]，链接 http://a.example.com/look?id=7 看看",
                            "短", "很长的评论很长的评论很长的评论很长的评论很长的评论很长的评论很长的评论很长的评论"};
    std::vector<ui::Size> expected;
    for (const auto& text : texts)
        expected.push_back(convert(text)->sizeThatFits(200));
    // Sized before any thread starts, so each thread appends only to its own vector and no
    // reference moves.
    std::vector<std::vector<ui::Size>> got(4);
    std::vector<std::thread> threads;
    for (auto& sizes : got) {
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round)
                for (const auto& text : texts)
                    sizes.push_back(QOVARichTextLabel::createAttributedStringFromString(text, font, "#666666")
                                        ->sizeThatFits(200));
        });
    }
    for (auto& t : threads)
        t.join();
    for (const auto& sizes : got)
        for (size_t i = 0; i < sizes.size(); ++i)
            EXPECT_EQ(sizes[i], expected[i % texts.size()]);
}

TEST_F(RichTextTest, RecordsKeepTheStyledFormOnceInstalled)
{
    const QVariantMap dict{{"content", "好看[微笑] <b>x</b>"}, {"userId", 5}};
    // Before install(), a record built from the dictionary has no styled form.
    EXPECT_FALSE(QOVACommentData(dict).attributedString);
    QOVARichTextLabel::install();
    const QOVACommentData comment(dict);
    ASSERT_TRUE(comment.attributedString);
    // No blank goes after "<b>" because "x" is not Chinese.
    EXPECT_EQ(comment.attributedString->plainText(), QString("好看") + kPicture + " <b>x</b>");
    EXPECT_TRUE(comment.attributedString->html().contains("color:#666666"));
}

TEST_F(RichTextTest, LinkButtonsOpenTheirAddressThroughTheRouter)
{
    std::vector<std::tuple<QString, bool, bool>> opened;
    // Fills the router slot, recording each opened link with its two flags and reporting success.
    screens::directory().appShell.openAppLink.fill([&](const QString& link, bool toRoot, bool inWeb) {
        opened.emplace_back(link, toRoot, inWeb);
        return true;
    });
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, 200}});
    auto label = std::make_shared<QOVARichTextLabel>(ui::Rect{{10, 10}, {120, 100}});
    root->addSubview(label);
    label->font = ui::Font::systemFont(12);
    label->setText("看 qova://suit?id=12 和 www.example.com/a/very/long/path/that/wraps");
    EXPECT_EQ(label->originText, "看 qova://suit?id=12 和 www.example.com/a/very/long/path/that/wraps");
    label->layoutIfNeeded();
    const auto buttons = label->linkButtons();
    ASSERT_GE(buttons.size(), 3u); // the second link covers two lines
    EXPECT_EQ(buttons.front()->URL, "qova://suit?id=12");
    EXPECT_EQ(buttons.back()->URL, "http://www.example.com/a/very/long/path/that/wraps");
    EXPECT_EQ(buttons.back()->GUID, buttons[buttons.size() - 2]->GUID);
    ui::TouchSimulator fingers(root);
    const ui::Rect first = buttons.front()->frame();
    // Button frames are in label coordinates, so the label's origin (10, 10) is added to hit the
    // first button's centre.
    fingers.tap({10 + first.origin.x + first.size.width / 2, 10 + first.origin.y + first.size.height / 2});
    // A touch just beside a short line still counts (25-point hit size).
    const ui::Rect last = buttons.back()->frame();
    // The last button is shorter than the 25-point hit size, so a tap 3 points below it still
    // opens its link.
    ASSERT_LT(last.size.height, 25);
    fingers.tap({10 + last.origin.x + 2, 10 + last.origin.y + last.size.height + 3});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::make_tuple(QString("qova://suit?id=12"), false, false));
    EXPECT_EQ(std::get<0>(opened[1]), "http://www.example.com/a/very/long/path/that/wraps");

    // New text: the old buttons go.
    label->setText("没有链接");
    label->layoutIfNeeded();
    EXPECT_TRUE(label->linkButtons().empty());
    EXPECT_EQ(label->subviews().size(), 0u);
}

} // namespace
