#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include <memory>

class QOVAShareView;

// The share parameters: one dictionary for the share under way, shared by
// the share sheet and the share-text screen, which add to it.
using ShareParams = std::shared_ptr<QVariantMap>;

// Everything the user shares goes through one of these operations: each
// builds the share parameters of its kind ("type", "shareLink", "content"
// and the item's keys) and opens the share sheet over the window at once.
// Class operations only; a null text stands for "not given".
class QOVAShareUtils {
public:
    QOVAShareUtils() = delete;

    // Share kinds (the parameters' "type").
    enum ShareKind {
        kShareSuit = 1,
        kShareGoods = 2,
        kShareMedia = 3,
        kShareTStage = 4,
        kShareApp = 5,
        kShareWebView = 6,
        kShareTodayRecommend = 7,
        kShareTag = 8,
        kShareGroupon = 9,
        kShareUser = 11,
        kShareBroadcast = 14,
        kShareNightmarket = 16,
    };
    static inline const QString kDefaultShareText = QStringLiteral("朵拉百搭推荐");
    // How much of a detail goes into a share text, in characters.
    static constexpr int kDetailLimit = 100;

    // The link of a share whose caller gives none: the product page of the
    // maker's web site ("/app" on QOVA_WEB_SITE_URL, else the settings'
    // "webSiteBaseURL", else the service's host).
    static QString defaultShareLink();

    // Opens the share sheet with the parameters over the application's
    // window; the picture address goes to the sheet. Answers the sheet (null
    // without a window).
    static std::shared_ptr<QOVAShareView> showShareViewWithParams(const ShareParams& params, const QString& imageURL);

    static void showShareSuitWithUserId(qint64 userId, qint64 suitId, const QString& shareLink, const QString& username,
                                        const QString& detail, const QString& imageURL);
    static void showShareGoodsWithGoodsId(qint64 goodsId, const QString& shareLink, const QString& goodsName,
                                          const QString& imageURL);
    static void showShareMediaWithMediaId(qint64 mediaId, const QString& shareLink, const QString& mediaName,
                                          const QString& detail, const QString& imageURL);
    static void showShareTStageWithTStageId(qint64 tStageId, const QString& shareLink, const QString& tstageName,
                                            const QString& detail, const QString& imageURL);
    static void showShareWebViewWithShareLink(const QString& shareLink, const QString& content, const QString& imageURL);
    static void showShareTagWithShareLink(const QString& shareLink, const QString& content, const QString& imageUrl);
    static void showShareGrouponWithShareLink(const QString& shareLink, const QString& content, const QString& imageUrl);
    static void showShareUserWithShareLink(const QString& shareLink, qint64 viewUserId, const QString& imageUrl);
    static void showShareUserWithShareLink(const QString& shareLink, qint64 viewUserId, const QString& imageUrl,
                                           const QString& content);
    static void showShareBroadcastWithShareLink(const QString& shareLink, qint64 broadCastId, const QString& title,
                                                const QString& detail);
    static void showShareNightmarketWithShareLink(const QString& shareLink, qint64 nightmarketId, const QString& title,
                                                  const QString& imageUrl);

    // The share text of a kind from a title and a detail (each may be null).
    static QString getShareContent(int shareType, const QString& title, const QString& detail);

    // The parameters each builder makes (what it hands to the sheet).
    static ShareParams shareParams(int shareType, const QString& shareLink, const QString& content);
};
