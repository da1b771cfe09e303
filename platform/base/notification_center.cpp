/*
 * Keeps observers as shared entries in a mutex-guarded list. `post` copies the matching entries
 * under the lock and calls them outside it, so an observer may add or remove observers while being
 * notified. Removal clears an entry's alive flag, so an entry already copied by a running post is
 * skipped. ScopedObserver ties one registration to its own lifetime.
 */
#include "platform/base/notification_center.h"

#include <algorithm>
#include <atomic>

namespace base {

struct NotificationCenter::Entry {
    Token token;
    QString name;
    const void* owner;
    Observer observer;
    std::atomic<bool> alive{true};
};

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Observer observer, const void* owner)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->owner = owner;
    entry->observer = std::move(observer);
    std::lock_guard lock(mutex_);
    entry->token = nextToken_++;
    entries_.push_back(entry);
    return entry->token;
}

void NotificationCenter::removeObserver(Token token)
{
    // Declared before the lock so the entry, and the observer it holds, is destroyed after the
    // mutex is released.
    std::shared_ptr<Entry> removed; // released outside the lock
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [token](const auto& e) { return e->token == token; });
    if (it == entries_.end())
        return;
    removed = *it;
    removed->alive = false;
    entries_.erase(it);
}

void NotificationCenter::removeObservers(const void* owner, const QString& name)
{
    std::vector<std::shared_ptr<Entry>> removed;
    std::lock_guard lock(mutex_);
    auto matches = [&](const std::shared_ptr<Entry>& e) {
        // An empty name removes every observer of the owner.
        return e->owner == owner && (name.isEmpty() || e->name == name);
    };
    for (auto& e : entries_) {
        if (matches(e)) {
            e->alive = false;
            removed.push_back(e);
        }
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), matches), entries_.end());
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        // An observer registered with an empty name receives every post.
        for (const auto& e : entries_)
            if (e->name.isEmpty() || e->name == name)
                targets.push_back(e);
    }
    const Notification note{name, object, userInfo};
    for (const auto& e : targets)
        if (e->alive && e->observer)
            e->observer(note);
}

int NotificationCenter::observerCount(const QString& name) const
{
    std::lock_guard lock(mutex_);
    // Counts exact name matches only, so catch-all observers are counted only when the name asked
    // for is empty.
    return int(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->name == name; }));
}

ScopedObserver::ScopedObserver(const QString& name, NotificationCenter::Observer observer, NotificationCenter& center)
    : center_(&center)
    , token_(center.addObserver(name, std::move(observer)))
{
}

ScopedObserver::~ScopedObserver()
{
    reset();
}

ScopedObserver::ScopedObserver(ScopedObserver&& other) noexcept
    : center_(other.center_)
    , token_(other.token_)
{
    // A token of 0 means nothing is registered, so the moved-from object's destructor removes
    // nothing.
    other.token_ = 0;
}

ScopedObserver& ScopedObserver::operator=(ScopedObserver&& other) noexcept
{
    if (this != &other) {
        // Drops this object's own registration before taking over the other's.
        reset();
        center_ = other.center_;
        token_ = other.token_;
        other.token_ = 0;
    }
    return *this;
}

void ScopedObserver::reset()
{
    if (token_ && center_)
        center_->removeObserver(token_);
    token_ = 0;
}

} // namespace base
