#include "app/QOVAAppLinkActions.h"

#include "platform/views/image.h"

// Until the sharing and sign-in pieces are in the app, these answer that
// nothing took the request. Each names what it hands over to.

namespace linkactions {

void presentWeiboAuthWithBindType(int /*bindType*/)
{
    // QOVAAppDelegate::presentWeiboAuthWithBindType(bindType)
}

void sendMediaToWeixinWithImage(const ui::Image& /*image*/, const QString& /*content*/, const QString& /*webUrl*/)
{
    // QOVAAppDelegate::sendMediaToWeixinWithImage(image, content, webUrl)
}

bool authInPlatform(int /*platform*/, const QUrl& /*url*/)
{
    // SSOAuthClient::sharedDataManager().authInPlatform(platform, url)
    return false;
}

bool handleSocialNetworkURL(const QUrl& /*url*/)
{
    // The social-network kit's share handler, else its sign-in handler, with
    // the sign-in client as delegate.
    return false;
}

bool handleMessagingAppURL(const QUrl& /*url*/)
{
    // The messaging-app kit's URL handler with the application delegate as
    // the receiver of its answers.
    return false;
}

std::optional<WalletResult> walletResultFromQuery(const QString& /*query*/)
{
    // The wallet kit's result reader.
    return std::nullopt;
}

} // namespace linkactions
