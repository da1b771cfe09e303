/*
 * Keeps the signed-in user id in one atomic value that any thread can read or set.
 */
#include "core/SignedInUser.h"

#include <atomic>

namespace {
std::atomic<qint64> g_signedInUserId{0};
} // namespace

qint64 signedInUserId()
{
    return g_signedInUserId.load(std::memory_order_acquire);
}

void setSignedInUserId(qint64 userId)
{
    g_signedInUserId.store(userId, std::memory_order_release);
}
