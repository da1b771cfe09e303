/*
 * Checks that CommentSending runs one send at a time, in the order the sends were taken. A Send is
 * a function that is handed a reply callback, and the queue starts the next send only when the
 * current one replies. sendingChanged reports each switch between busy and idle. Sends builds such
 * functions, which log their name and park their callback for the test to fire.
 */
#include "ui/CommentSending.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace {

// Sends that only note that they went, and keep their reply for the test.
class Sends {
public:
    CommentSending::Send send(const QString& name)
    {
        // Captures this, so the Sends object must outlive every call the queue makes; a later send
        // with the same name overwrites the parked callback.
        return [this, name](std::function<void()> replied) {
            log << name;
            replies[name] = std::move(replied);
        };
    }
    QStringList log;
    std::map<QString, std::function<void()>> replies;
};

TEST(CommentSending, OneCommentAtATimeInTheOrderWritten)
{
    auto queue = CommentSending::create();
    Sends sends;
    queue->sendingChanged = [&sends](bool sending) { sends.log << (sending ? "busy" : "idle"); };
    // After each act, the test checks the whole log, whether the queue is sending, and how many
    // sends are waiting.
    const struct {
        const char* event;
        std::function<void()> act;
        QStringList logAfter;
        bool sending;
        int waiting;
    } steps[] = {
        {"taken while idle: goes at once", [&] { queue->take(sends.send("A")); }, {"busy", "A"}, true, 0},
        {"taken while sending: waits", [&] { queue->take(sends.send("B")); }, {"busy", "A"}, true, 1},
        {"and the next waits behind it", [&] { queue->take(sends.send("C")); }, {"busy", "A"}, true, 2},
        {"a reply lets the next go", [&] { sends.replies["A"](); }, {"busy", "A", "B"}, true, 1},
        {"a reply told twice counts once", [&] { sends.replies["A"](); }, {"busy", "A", "B"}, true, 1},
        {"failed or not, the next goes", [&] { sends.replies["B"](); }, {"busy", "A", "B", "C"}, true, 0},
        {"the last reply: idle", [&] { sends.replies["C"](); }, {"busy", "A", "B", "C", "idle"}, false, 0},
        {"idle again: at once", [&] { queue->take(sends.send("D")); }, {"busy", "A", "B", "C", "idle", "busy", "D"}, true, 0},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(sends.log, s.logAfter) << s.event;
        EXPECT_EQ(queue->isSending(), s.sending) << s.event;
        EXPECT_EQ(queue->waiting(), s.waiting) << s.event;
    }
}

TEST(CommentSending, CommentsTakenStillGoWhenTheirScreenLetTheQueueGo)
{
    Sends sends;
    std::weak_ptr<CommentSending> weak;
    {
        auto queue = CommentSending::create();
        weak = queue;
        queue->take(sends.send("A"));
        queue->take(sends.send("B"));
    } // the screen is closed
    // After the last outside shared_ptr goes, the pending request still keeps the queue alive.
    ASSERT_FALSE(weak.expired()) << "the request on its way holds it";
    sends.replies["A"]();
    EXPECT_EQ(sends.log, (QStringList{"A", "B"}));
    sends.replies["B"]();
    // The parked callbacks are what still hold the queue, so clearing them lets it expire.
    sends.replies.clear();
    EXPECT_TRUE(weak.expired()) << "and lets it go after the last reply";
}

} // namespace
