#pragma once

#include "api/QOVADotNetClient.h"
#include "platform/views/image.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// The service's operations and the shared parts of the request road: the
// stored session, the common parameters, the reply check, the log-in gates
// and the network status. Class operations only.
//
// Every operation builds its parameters, adds the common ones (and the
// session, read from the settings store at that moment), sends them with the
// shared client and calls its completion callback on the main loop exactly
// once, with the reply's data and the error, absent on success.
class QOVADotNetAPIManager {
public:
    QOVADotNetAPIManager() = delete;

    // The stored session ------------------------------------------------------

    // The settings' "uerId" as decimal text; null when none is stored.
    static QString selfUId();
    // The settings' "session" as stored; absent when none is.
    static QVariant selfSession();
    static void setLoginSuccess(bool loginSuccess);
    static bool getLoginSuccess();

    // What the request road needs of the app shell and the per-user store,
    // which come later in the build order; the app installs them at start-up.
    struct AppHooks {
        // Presents the log-in screen (the application delegate's
        // presentLoginNavigationController).
        std::function<void()> presentLoginNavigationController;
        // Whether the signed-in account is a registered one rather than the
        // anonymous one of the first launch.
        std::function<bool()> isRegisteredUser;
    };
    static void setAppHooks(AppHooks hooks);

    // False until the hook is installed.
    static bool isUserRegistered();
    static void presentLogin();

    // The shared client's view of its host: available unless not reachable
    // (unknown counts as available); Wi-Fi only over Wi-Fi.
    static bool isNetworkStatusAvailable();
    static bool isNetworkStatusWifi();

    // Parameters --------------------------------------------------------------

    // "version" "6.9", "method", "deviceType" (8 on a tablet, else 1),
    // "fromPageId" (the global state's current page id), then every entry of
    // the operation's own dictionary whose value is usable (not absent, null
    // or empty).
    static QVariantMap constructNoneUidParamDictWithMethod(const QString& method, const QVariantMap& dict = {});
    // The same with "userId" and "session" of the stored session (each left
    // out when not stored).
    static QVariantMap constructParamWithMethod(const QString& method, const QVariantMap& dict = {});

    // The reply check of the shared client (see QOVADotNetClient).
    static bool parseResultJSON(const QVariant& reply, std::optional<net::Error>* error);

    // Service methods ---------------------------------------------------------
    // One block per service area; each area's operations are defined in a
    // source file of its own.

    // Outfit lists

    // Outfit detail, comments and publishing

    // Dress recommendation and location

    // Goods lists and search

    // Goods detail, collections and cart

    // Orders, payment and addresses

    // Start-up, device and notices

    // Session and account

    // User profiles, follows and feedback

    // Themes and runway shows

    // Social, broadcasts, chat and votes

    // Tags and categories

    // Coupons, night markets and statistics

    // Talents

    // Beauty shows, group buys, rankings and other lists

    // Not yet sorted into an area

    // "user.preLoginInit", without the session: the version check's data.
    static void getVersionWithBlock(DotNetBlock block);
    // "statistics.click" with "type" = the action, "shareType" = the kind of
    // content shared.
    static void shareStatisticsWithShareType(int shareType, int actionType, DotNetBlock block);
    // "feedback.send": "content", "orderId" (left out when empty) and the
    // picture as the part "image" when there is one. A transport failure
    // reaches the block as it came.
    static void sendFeedBackWithContent(const QString& content, const ui::Image& image, const QString& orderId,
                                        DotNetBlock block);

    // Picture uploads ---------------------------------------------------------

    // A picture of a multipart request: its part name (also its file name).
    struct Picture {
        QString partName;
        ui::Image image; // a null picture: no part
    };
    // The road of the multipart service methods: a multipart POST of
    // "api.php" with one text field per parameter pair (finished parameters,
    // as getWithParam takes them) and one "image/jpeg" part per picture
    // present, its bytes from CommonUtils::imageDataCompressedWithPrimitiveImage.
    static void postMultipartWithParam(const QVariantMap& param, const QList<Picture>& pictures,
                                       QOVADotNetClient::TransportFailure failures, DotNetBlock block);

    // Uploads a photo to the cloud storage service under the key: fields "key"
    // and "token" (the global state's upload token; each left out when
    // empty), the picture as the part "file". The storage reply has no
    // "result", so a delivered upload reports no error; the block gets the
    // reply's "data" (or an empty dictionary). Transport failures reworded.
    static void uploadQiniuImage(const ui::Image& image, const QString& key, DotNetBlock block);
    // The cloud storage upload host: QOVA_UPLOAD_URL in the environment, else
    // the address the service announced (the global state's qBoxUploadUrl),
    // else the service's own base address.
    static QUrl uploadBaseURL();
};
