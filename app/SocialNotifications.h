#pragma once

#include <QString>

// The notifications by which shares, sign-ins and bindings with outside
// accounts tell the screens waiting for them how they ended.
//
// Share outcomes carry the share platform number (0 messaging app,
// 1 microblog, 2 social network, -1 a cancelled web-page share), which the
// web pages read. Sign-in and binding outcomes carry no object, except
// SSO_AUTH_FAILED: the service's text when the service refused, none when
// the outside app or its kit failed.
namespace socialnotify {

inline const QString kShareUtilsSuccess = QStringLiteral("SHARE_UTILS_SUCCESS");
inline const QString kShareUtilsFailed = QStringLiteral("SHARE_UTILS_FAILED");

inline const QString kSSOAuthSuccess = QStringLiteral("SSO_AUTH_SUCCESS");
inline const QString kSSOAuthFailed = QStringLiteral("SSO_AUTH_FAILED");
inline const QString kCancelAppAuth = QStringLiteral("CANCEL_APP_AUTH");

inline const QString kBindAppSuccess = QStringLiteral("BIND_APP_SUCCESS");
inline const QString kBindAppExisted = QStringLiteral("BIND_APP_EXISTED");
inline const QString kBindAppFailed = QStringLiteral("BIND_APP_FAILED");

inline const QString kPaymentSuccess = QStringLiteral("PAYMENT_SUCCESS");
inline const QString kPaymentFailed = QStringLiteral("PAYMENT_FAILED");

// Share platform numbers.
constexpr int kSharePlatformMessagingApp = 0;
constexpr int kSharePlatformMicroblog = 1;
constexpr int kSharePlatformSocialNetwork = 2;
constexpr int kSharePlatformCancelled = -1;

// Platform codes of outside accounts (sign-in and binding).
constexpr int kAccountMicroblog = 1;
constexpr int kAccountSocialNetwork = 2;
constexpr int kAccountMessagingApp = 6;

} // namespace socialnotify
