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
//   act=oAuthGrant (POST: platform, account, response_type=token|code)
//       the grant an outside app asks for on its user's behalf, answered
//       as JSON: {"access_token": T, "expires_in": S, "openid": ID} for
//       the microblog and the social network (30 and 90 days),
//       {"code": C, "expires_in": 600} for the messaging app, a code good
//       once; {"error": ...} with 400 for any other platform or kind, or
//       without an account. "user.initByAccessToken" takes only what was
//       issued here, for the id and platform it names, before it expires.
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
// The page (or an outside app's grant), with its type and HTTP status.
void answerOAuthPage(Shop& shop, const QString& verb, const Fields& fields, QByteArray* body, QByteArray* type, int* status);

// The tokens and codes issued by the grant (table "oauth_grants"), made
// when missing; at every start.
void createOAuthTables(Store& store);

// The outside accounts bound to the user, as the user's own account replies
// carry them: {"0": {"platform": 2}, ...} by platform.
QJsonObject oauthInfo(Shop& shop, qint64 userId);

// "user.initByAccessToken" (sign in, or bind when signed in, with a token
// of platform 1 or 2 or a code of platform 6) and "user.unbindThirdParty".
void addOAuthMethods(QHash<QString, ShopMethod>& methods);

} // namespace demo
