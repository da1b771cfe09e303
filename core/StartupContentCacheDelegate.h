#pragma once

#include <memory>

// Told when a picture download of its group has ended, to write the group's
// cache once none is running any more.
class StartupContentCacheDelegate {
public:
    virtual ~StartupContentCacheDelegate() = default;
    virtual void checkUpdateStartUpImageCache() = 0;

    // Weak references to a delegate see through this whether it still lives.
    std::weak_ptr<void> lifeToken() const { return lifeToken_; }

private:
    std::shared_ptr<void> lifeToken_ = std::make_shared<char>(0);
};

// A reference to a delegate that does not keep it alive.
class WeakCacheDelegate {
public:
    WeakCacheDelegate() = default;
    WeakCacheDelegate(StartupContentCacheDelegate* delegate)
        : delegate_(delegate)
        , token_(delegate ? delegate->lifeToken() : std::weak_ptr<void>())
    {
    }
    // The delegate, or null when there is none or it is gone.
    StartupContentCacheDelegate* get() const { return token_.expired() ? nullptr : delegate_; }

private:
    StartupContentCacheDelegate* delegate_ = nullptr;
    std::weak_ptr<void> token_;
};
