#pragma once
// The personal pages' test bench: the community bench (window, scripted
// service, pictures, signed-in user) with the personal slots installed.

#include "tests/community/community_support.h"

#include "profile/ProfileInstall.h"

#include "api/QOVAAccountStore.h"
#include "core/SignedInUser.h"
#include "platform/base/dispatch.h"

namespace profiletest {

using namespace communitytest;

class ProfileTest : public CommunityTest {
protected:
    void SetUp() override
    {
        CommunityTest::SetUp();
        installProfile();
    }
    void TearDown() override
    {
        loop().setIdleWaitLimit(30);
        CommunityTest::TearDown();
    }

    // Makes `userId` the signed-in account as opening its store does: the
    // store's record, and the id records are read against (a user record
    // reads its own counts, the orders' among them, only for the signed-in
    // user). Setting the record alone would leave the first user read in the
    // process without its counts.
    static void signInAs(qint64 userId)
    {
        QOVAAccountStore::defaultStore()->userInfo()->userId = userId;
        setSignedInUserId(userId);
    }

    // Replies wait until released. The loop no longer waits for the work
    // outstanding (the held requests are), so each release waits for its
    // own reply's steps instead (releaseHeld).
    void holdReplies()
    {
        transport->setHolding(true);
        loop().setIdleWaitLimit(0);
    }
    // Lets the held request at `index` (0: the oldest) answer, and runs the
    // loop until its reply has done everything it does: a turn that began
    // with only the held requests outstanding ran nothing.
    void releaseHeld(int index)
    {
        transport->release(index);
        for (;;) {
            const bool onlyHeld = loop().outstandingWork() <= transport->heldCount();
            base::waitForBackgroundWork();
            if (runUntilIdle() == 0 && onlyHeld)
                break;
        }
    }
    // Answers every held request and stops holding.
    void stopHolding()
    {
        transport->setHolding(false);
        transport->releaseAll();
        loop().setIdleWaitLimit(30);
        runUntilIdle();
    }
};

} // namespace profiletest
