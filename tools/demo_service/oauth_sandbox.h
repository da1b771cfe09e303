#pragma once

// The demo shop's stand-in for the outside accounts (the microblog, the
// social network, the messaging app): signing in with one, binding one to
// the signed-in account and unbinding it. An outside account is known by
// its platform and its id there; the first sign-in with it makes a shop
// account, later ones sign in to that account. No outside site is asked:
// the sandbox page takes the outside account's name as typed.
//
// HTTP, on the service's endpoint "/api.php" with "con=user":
//   act=oAuthLogin&platform=N                      the sign-in page
//   act=goOAuth&userId=ID&session=S&platform=N     the binding page
//       "授权" posts the grant; "取消" opens the cancel address, which ends
//       in "error_code=21330" (the outside site's "the user refused").
//   act=oAuthGrant (POST: platform, account, bind, userId, session)
//       a page that sends the web view to the app's callback:
//       "kx://oauth?result=1&userId=ID&session=S" signed in or bound;
//       "kx://oauth?result=2&originUserId=ID&originSessionId=S" the outside
//       account belongs to another account (a session of it);
//       "kx://oauth?result=0" refused (an unknown platform, a binding
//       without a valid session).
//   act=oAuthCancel                                 a page saying so
// Platforms: 1 the microblog, 2 the social network, 6 the messaging app.

#include "shop.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

namespace demo {

// Whether the request asks for one of the pages above (no "method", "con"
// given).
bool isOAuthPageRequest(const Fields& fields);
// The page, with its HTTP status.
void answerOAuthPage(Shop& shop, const QString& verb, const Fields& fields, QByteArray* body, int* status);

// The outside accounts bound to the user, as the user's own account replies
// carry them: {"0": {"platform": 2}, ...} by platform.
QJsonObject oauthInfo(Shop& shop, qint64 userId);

// "user.initByAccessToken" (sign in, or bind when signed in, with a token
// of platform 1 or 2 or a code of platform 6) and "user.unbindThirdParty".
void addOAuthMethods(QHash<QString, ShopMethod>& methods);

} // namespace demo
