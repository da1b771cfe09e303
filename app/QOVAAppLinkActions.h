#pragma once

// What links into the app and the link router hand to the social kits, the
// social sign-in client, the account binding and the wallet. Each is one
// small function, so the router and the application delegate do not depend
// on how those are built.

#include <QString>
#include <QUrl>

#include <optional>

namespace ui {
class Image;
}

namespace linkactions {

// Binds an outside account to the signed-in one (1 microblog, 2 social
// network, 6 messaging app).
void presentWeiboAuthWithBindType(int bindType);
// Shares a web page to the messaging app's moments; `image` may be null
// (the default thumbnail is used).
void sendMediaToWeixinWithImage(const ui::Image& image, const QString& content, const QString& webUrl);
// The microblog app returning a sign-in; whether it was taken.
bool authInPlatform(int platform, const QUrl& url);
// The social-network app returning a sign-in or a share; whether it was taken.
bool handleSocialNetworkURL(const QUrl& url);
// The messaging app returning a share, a payment or a sign-in; whether it was taken.
bool handleMessagingAppURL(const QUrl& url);

// The wallet app's answer to a payment, read from its return address's query.
struct WalletResult {
    int statusCode = 0; // 9000: paid
    QString statusMessage;
};
std::optional<WalletResult> walletResultFromQuery(const QString& query);

} // namespace linkactions
