/*
 * changed() adds the bits to the global userInfoChanged and posts the notification with the
 * signed-in user's id and, when known, the other user's id. Each Watch turns every such
 * notification into a Moved and merges it into its pending set. It hands that set to ask at once
 * while shows() is true, and otherwise on appearing(). The observer holds the state only weakly,
 * so a notification that comes after the state is gone does nothing.
 */
#include "core/UserCounts.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"

namespace usercounts {

void changed(quint32 bits, qint64 otherUserId)
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    global->userInfoChanged |= bits;
    QVariantMap info{{kBitsKey, bits}};
    if (const auto me = global->userData(); me && me->userId != 0)
        info.insert(kSignedInKey, me->userId);
    if (otherUserId != 0)
        info.insert(kOtherKey, otherUserId);
    base::NotificationCenter::defaultCenter().post(kChangedNotification, QVariant(), info);
}

// Every notification marks the signed-in user (self_). A missing or zero other id sets anyone_,
// which makes has() answer true for every user.
Moved::Moved(const base::Notification& notification)
    : self_(true)
{
    const QVariantMap& info = notification.userInfo;
    if (const qint64 me = info.value(kSignedInKey).toLongLong(); me != 0)
        users_.insert(me);
    const qint64 other = info.value(kOtherKey).toLongLong();
    if (other != 0)
        users_.insert(other);
    else
        anyone_ = true;
}

bool Moved::has(qint64 userId) const
{
    if (anyone_ || (userId == 0 && self_))
        return true;
    return users_.contains(userId);
}

void Moved::merge(const Moved& other)
{
    users_.unite(other.users_);
    self_ = self_ || other.self_;
    anyone_ = anyone_ || other.anyone_;
}

Watch::Watch(Shows shows, Ask ask)
    : state_(std::make_shared<State>(State{std::move(shows), std::move(ask), {}}))
{
    std::weak_ptr<State> weak = state_;
    observer_ = base::ScopedObserver(kChangedNotification, [weak](const base::Notification& notification) {
        auto state = weak.lock();
        if (!state)
            return;
        state->pending.merge(Moved(notification));
        if (state->shows && state->shows()) {
            // pending is emptied before ask runs, so a change posted from inside ask lands in a
            // fresh set and is asked in turn.
            const Moved moved = std::exchange(state->pending, Moved());
            if (state->ask)
                state->ask(moved);
        }
    });
}

void Watch::appearing()
{
    if (!state_ || !state_->pending.any())
        return;
    const Moved moved = std::exchange(state_->pending, Moved());
    if (state_->ask)
        state_->ask(moved);
}

void Watch::asked()
{
    if (state_)
        state_->pending = Moved();
}

} // namespace usercounts
