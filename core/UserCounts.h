#pragma once

#include "platform/base/notification_center.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// The one road of every change to users' counts that the service took: a
// like or its undo, a follow or an unfollow, an own outfit deleted. Every
// screen that shows a user's counts (the own ones or another user's) follows
// that road the same way: it asks the service again for the users a change
// moved, at once while it shows, else when it shows again, and shows only
// what the service answers. Main thread only.
namespace usercounts {

// Posted by changed(): screens showing those counts ask the users again on
// it, whichever way the change went.
inline const QString kChangedNotification = QStringLiteral("USER_COUNTS_CHANGED");
// userInfo of the notification: the bits, the signed-in user's id and the
// other user whose counts moved (absent when not known).
inline const QString kBitsKey = QStringLiteral("bits");
inline const QString kSignedInKey = QStringLiteral("signedInUserId");
inline const QString kOtherKey = QStringLiteral("otherUserId");

// Sets the bits (QOVAGlobalInstance::UserInfoChange) of the global
// userInfoChanged and posts kChangedNotification. `otherUserId` is the other
// user whose counts the change moved besides the signed-in user's: the
// followed or unfollowed user (粉丝), the liked outfit's owner (收到…个喜欢);
// 0 when not known, which makes every user's counts asked again.
void changed(quint32 bits, qint64 otherUserId = 0);

// Whose counts one or more changes moved.
class Moved {
public:
    Moved() = default;
    explicit Moved(const base::Notification& notification);

    // Whether the counts of `userId` may have moved. The signed-in user's
    // always do; 0 stands for the signed-in user too.
    bool has(qint64 userId) const;
    bool any() const { return anyone_ || !users_.isEmpty() || self_; }
    void merge(const Moved& other);

private:
    QSet<qint64> users_;
    bool self_ = false;
    bool anyone_ = false;
};

// What a screen showing users' counts keeps: on each change it calls `ask`
// at once when `shows` says the screen is on the window, else it keeps the
// change and asks on appearing(). `ask` gets whose counts moved and asks
// the service again for those the screen shows.
class Watch {
public:
    using Shows = std::function<bool()>;
    using Ask = std::function<void(const Moved&)>;

    Watch() = default;
    Watch(Shows shows, Ask ask);

    // The screen shows again: a change that came while it was hidden is
    // asked now.
    void appearing();
    // A change came while the screen was hidden and is not asked yet.
    bool stale() const { return state_ && state_->pending.any(); }
    // The screen asked its users anew by itself: what was kept is done.
    void asked();

private:
    struct State {
        Shows shows;
        Ask ask;
        Moved pending;
    };
    std::shared_ptr<State> state_;
    base::ScopedObserver observer_;
};

} // namespace usercounts
