#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace base {

struct Notification {
    QString name;
    QVariant object;    // what the poster passed along (absent, a number, a text, a dictionary)
    QVariantMap userInfo;
};

// Named notifications. Posting is synchronous: every observer of the name
// runs on the posting thread before post() returns. Observers may add or
// remove observers (themselves included) while a post is under way; one
// removed during a post is not called afterwards. The order among observers
// of one name is the order they were added.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = quint64;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification. `owner` groups observers so
    // that an object can drop all of its own at once.
    Token addObserver(const QString& name, Observer observer, const void* owner = nullptr);
    void removeObserver(Token token);
    // Removes the owner's observers of one name, or of every name when empty.
    void removeObservers(const void* owner, const QString& name = QString());

    void post(const QString& name, const QVariant& object = QVariant(), const QVariantMap& userInfo = {});

    int observerCount(const QString& name) const;

private:
    struct Entry;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    Token nextToken_ = 1;
};

// Removes its observer when it goes away.
class ScopedObserver {
public:
    ScopedObserver() = default;
    ScopedObserver(const QString& name, NotificationCenter::Observer observer,
                   NotificationCenter& center = NotificationCenter::defaultCenter());
    ~ScopedObserver();
    ScopedObserver(ScopedObserver&& other) noexcept;
    ScopedObserver& operator=(ScopedObserver&& other) noexcept;
    ScopedObserver(const ScopedObserver&) = delete;
    ScopedObserver& operator=(const ScopedObserver&) = delete;

    void reset();
    bool isActive() const { return token_ != 0; }

private:
    NotificationCenter* center_ = nullptr;
    NotificationCenter::Token token_ = 0;
};

} // namespace base
