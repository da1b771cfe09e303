#pragma once

#include <QtGlobal>

// The signed-in account's user id, as records need it while they are read
// (a comment knows whether it is the user's own). Records are read on
// background threads, so they never reach into the per-user object store:
// the store publishes the id here whenever it opens, switches or stores an
// account, and any thread may read it. 0 while nobody is signed in.
qint64 signedInUserId();
void setSignedInUserId(qint64 userId);
