/*
 * Tests NotificationCenter, which calls observers synchronously on the posting thread with the
 * posted name, object and user info. Observers are registered under a name, or under an empty name
 * to receive every name. The tests also cover observers removed during a post, dropping an owner's
 * observers by name or all at once, and ScopedObserver, which unregisters when it is destroyed and
 * passes its registration on when moved.
 */
#include "platform/base/notification_center.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>

namespace {

using base::Notification;
using base::NotificationCenter;

TEST(NotificationCenter, PostReachesObserversOfThatNameSynchronouslyWithItsPayload)
{
    NotificationCenter center;
    QStringList seen;
    // Records the name, the object and the userInfo value of "k" in one string, so a single entry
    // shows that all three arrived.
    center.addObserver("A", [&](const Notification& n) {
        seen << n.name + ":" + n.object.toString() + ":" + n.userInfo.value("k").toString();
    });
    center.addObserver("B", [&](const Notification& n) { seen << n.name; });
    // An empty name observes every name; the expected list puts its call after the A observer's.
    center.addObserver(QString(), [&](const Notification& n) { seen << "any:" + n.name; });

    center.post("A", QString("obj"), {{"k", "v"}});
    EXPECT_EQ(seen, QStringList({"A:obj:v", "any:A"})) << "delivered before post returns, to A's observers only";
    // A name that nobody observes by name still reaches the any-name observer.
    center.post("C");
    EXPECT_EQ(seen.last(), "any:C");
}

TEST(NotificationCenter, ObserversMayRemoveThemselvesAndOthersDuringAPost)
{
    NotificationCenter center;
    QStringList seen;
    // Captured by reference, so first's handler reads the token that is assigned further down,
    // before any post.
    NotificationCenter::Token second = 0;
    NotificationCenter::Token first = center.addObserver("X", [&](const Notification&) {
        seen << "first";
        // first removes itself and second while X is being posted: third must still run and second
        // must not, and the next post reaches only third, giving first, third, third.
        center.removeObserver(first);
        center.removeObserver(second); // not yet called in this post: must not be called now
    });
    second = center.addObserver("X", [&](const Notification&) { seen << "second"; });
    center.addObserver("X", [&](const Notification&) { seen << "third"; });

    center.post("X");
    center.post("X");
    EXPECT_EQ(seen, QStringList({"first", "third", "third"}));
    EXPECT_EQ(center.observerCount("X"), 1);
}

TEST(NotificationCenter, OwnersDropTheirObserversByNameOrAll)
{
    NotificationCenter center;
    int mine = 0, other = 0;
    // The addresses of these ints only identify owners; nothing is read through them.
    int owner = 0, someoneElse = 0;
    center.addObserver("A", [&](const Notification&) { ++mine; }, &owner);
    center.addObserver("B", [&](const Notification&) { ++mine; }, &owner);
    center.addObserver("A", [&](const Notification&) { ++other; }, &someoneElse);

    // Drops only owner's observer of A, so the two posts count one call for B in mine and one for
    // A in other.
    center.removeObservers(&owner, "A");
    center.post("A");
    center.post("B");
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(other, 1);
    // Without a name, every observer of owner goes, so the next B post is not counted.
    center.removeObservers(&owner);
    center.post("B");
    EXPECT_EQ(mine, 1);
}

TEST(NotificationCenter, ScopedObserverStopsListeningWhenItGoes)
{
    NotificationCenter center;
    int calls = 0;
    {
        base::ScopedObserver scoped("N", [&](const Notification&) { ++calls; }, center);
        center.post("N");
        // The registration moves to moved: the next post counts once, neither twice nor not at
        // all, and once both objects are gone no observer is left.
        base::ScopedObserver moved = std::move(scoped);
        center.post("N");
    }
    center.post("N");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(center.observerCount("N"), 0);
}

TEST(NotificationCenter, DeliversOnThePostingThread)
{
    NotificationCenter center;
    std::thread::id deliveredOn;
    center.addObserver("T", [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread poster([&] { center.post("T"); });
    // Taken before join, because a joined std::thread no longer has an id.
    const auto posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(deliveredOn, posterId);
}

} // namespace
