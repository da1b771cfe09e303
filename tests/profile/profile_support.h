#pragma once
// The personal pages' test bench: the community bench (window, scripted
// service, pictures, signed-in user) with the personal slots installed.

#include "tests/community/community_support.h"

#include "profile/ProfileInstall.h"

namespace profiletest {

using namespace communitytest;

class ProfileTest : public CommunityTest {
protected:
    void SetUp() override
    {
        CommunityTest::SetUp();
        installProfile();
    }
};

} // namespace profiletest
