#pragma once

#include <QString>
#include <QtGlobal>

// The one road of every change to what the signed-in user's counts show
// that the service took: a like or its undo, a follow or an unfollow, an
// own outfit deleted. Main thread only.
namespace usercounts {

// Posted by changed(): screens showing those counts ask the user again on
// it, whichever way the change went.
inline const QString kChangedNotification = QStringLiteral("USER_COUNTS_CHANGED");

// Sets the bits (QOVAGlobalInstance::UserInfoChange) of the global
// userInfoChanged and posts kChangedNotification.
void changed(quint32 bits);

} // namespace usercounts
