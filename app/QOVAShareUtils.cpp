/*
 * Builds the parameter map for each kind of share and shows the share sheet with it. Every
 * showShare method calls shareParams (type, link, content), adds its own id and optional image
 * entries, then hands the map to showShareViewWithParams, which puts the sheet on top of the app
 * window. getShareContent writes the proposed text for each share type from a title and a
 * shortened detail.
 */
#include "app/QOVAShareUtils.h"

#include "app/QOVAAppDelegate.h"
#include "app/QOVAShareView.h"

#include "core/RecordReaders.h"
#include "core/ZNExtended.h"
#include "platform/net/service_config.h"
#include "platform/views/window.h"

namespace {

const QString kParamType = QStringLiteral("type");
const QString kParamShareLink = QStringLiteral("shareLink");
const QString kParamContent = QStringLiteral("content");
const QString kParamImage = QStringLiteral("image");

QString contentOrDefault(const QString& content)
{
    // Only a null string falls back to the default text; an empty but non-null one is kept as it
    // is.
    return content.isNull() ? QOVAShareUtils::kDefaultShareText : content;
}

// "image" only for a picture address with text in it.
void setImage(QVariantMap& params, const QString& imageURL)
{
    // An empty address hands safeSetObject an invalid QVariant instead of the string.
    safeSetObject(params, kParamImage, imageURL.isEmpty() ? QVariant() : QVariant(imageURL));
}

} // namespace

QString QOVAShareUtils::defaultShareLink()
{
    // The base URL comes from the environment variable, then the settings key, then the service
    // base. Its path is replaced by /app and its query is removed.
    QUrl site = net::configuredBaseUrl("QOVA_WEB_SITE_URL", QStringLiteral("webSiteBaseURL"), net::serviceBaseUrl());
    site.setPath(QStringLiteral("/app"));
    site.setQuery(QString());
    return site.toString();
}

ShareParams QOVAShareUtils::shareParams(int shareType, const QString& shareLink, const QString& content)
{
    // A new map is made on each call. Only a null link is swapped for the default link, and
    // content goes in as given, even null.
    auto params = std::make_shared<QVariantMap>();
    params->insert(kParamType, shareType);
    params->insert(kParamShareLink, shareLink.isNull() ? defaultShareLink() : shareLink);
    params->insert(kParamContent, content);
    return params;
}

std::shared_ptr<QOVAShareView> QOVAShareUtils::showShareViewWithParams(const ShareParams& params, const QString& imageURL)
{
    auto app = QOVAAppDelegate::shared();
    // Answers null and shows nothing without an app window or without params. The image address is
    // passed to the sheet even when it is empty.
    if (!app || !app->window || !params)
        return nullptr;
    auto sheet = QOVAShareView::initWithParams(params);
    sheet->shareImage = imageURL;
    app->window->addSubview(sheet);
    return sheet;
}

void QOVAShareUtils::showShareSuitWithUserId(qint64 userId, qint64 suitId, const QString& shareLink,
                                             const QString& username, const QString& detail, const QString& imageURL)
{
    auto params = shareParams(kShareSuit, shareLink, getShareContent(kShareSuit, username, detail));
    // Both ids are stored as qlonglong numbers.
    params->insert(QStringLiteral("viewUserId"), qlonglong(userId));
    params->insert(QStringLiteral("suitId"), qlonglong(suitId));
    showShareViewWithParams(params, imageURL);
}

void QOVAShareUtils::showShareGoodsWithGoodsId(qint64 goodsId, const QString& shareLink, const QString& goodsName,
                                               const QString& imageURL)
{
    // The detail is null, so getShareContent uses an empty cut.
    auto params = shareParams(kShareGoods, shareLink, getShareContent(kShareGoods, goodsName, QString()));
    params->insert(QStringLiteral("outerGoodsId"), qlonglong(goodsId));
    showShareViewWithParams(params, imageURL);
}

void QOVAShareUtils::showShareMediaWithMediaId(qint64 mediaId, const QString& shareLink, const QString& mediaName,
                                               const QString& detail, const QString& imageURL)
{
    auto params = shareParams(kShareMedia, shareLink, getShareContent(kShareMedia, mediaName, detail));
    params->insert(QStringLiteral("mediaId"), qlonglong(mediaId));
    showShareViewWithParams(params, imageURL);
}

void QOVAShareUtils::showShareTStageWithTStageId(qint64 tStageId, const QString& shareLink, const QString& tstageName,
                                                 const QString& detail, const QString& imageURL)
{
    auto params = shareParams(kShareTStage, shareLink, getShareContent(kShareTStage, tstageName, detail));
    params->insert(QStringLiteral("tStageId"), qlonglong(tStageId));
    showShareViewWithParams(params, imageURL);
}

void QOVAShareUtils::showShareWebViewWithShareLink(const QString& shareLink, const QString& content,
                                                   const QString& imageURL)
{
    // The image address goes both into the map, when it is non-empty, and to the sheet.
    auto params = shareParams(kShareWebView, shareLink, contentOrDefault(content));
    setImage(*params, imageURL);
    showShareViewWithParams(params, imageURL);
}

void QOVAShareUtils::showShareTagWithShareLink(const QString& shareLink, const QString& content, const QString& imageUrl)
{
    auto params = shareParams(kShareTag, shareLink, contentOrDefault(content));
    setImage(*params, imageUrl);
    showShareViewWithParams(params, imageUrl);
}

void QOVAShareUtils::showShareGrouponWithShareLink(const QString& shareLink, const QString& content,
                                                   const QString& imageUrl)
{
    auto params = shareParams(kShareGroupon, shareLink, contentOrDefault(content));
    setImage(*params, imageUrl);
    showShareViewWithParams(params, imageUrl);
}

void QOVAShareUtils::showShareUserWithShareLink(const QString& shareLink, qint64 viewUserId, const QString& imageUrl)
{
    // The content is always the default text here.
    auto params = shareParams(kShareUser, shareLink, kDefaultShareText);
    params->insert(QStringLiteral("viewUserId"), qlonglong(viewUserId));
    setImage(*params, imageUrl);
    showShareViewWithParams(params, imageUrl);
}

void QOVAShareUtils::showShareUserWithShareLink(const QString& shareLink, qint64 viewUserId, const QString& imageUrl,
                                                const QString& content)
{
    // Unlike the three-argument form, this content goes in as given, even when it is null.
    auto params = shareParams(kShareUser, shareLink, content);
    params->insert(QStringLiteral("viewUserId"), qlonglong(viewUserId));
    setImage(*params, imageUrl);
    showShareViewWithParams(params, imageUrl);
}

void QOVAShareUtils::showShareBroadcastWithShareLink(const QString& shareLink, qint64 broadCastId, const QString& title,
                                                     const QString& detail)
{
    auto params = shareParams(kShareBroadcast, shareLink, getShareContent(kShareBroadcast, title, detail));
    // This id is stored as a decimal string, not as a number like the suit or goods ids, and the
    // sheet gets no image.
    params->insert(QStringLiteral("broadcastId"), QString::number(broadCastId));
    showShareViewWithParams(params, QString());
}

void QOVAShareUtils::showShareNightmarketWithShareLink(const QString& shareLink, qint64 nightmarketId,
                                                       const QString& title, const QString& imageUrl)
{
    auto params = shareParams(kShareNightmarket, shareLink, getShareContent(kShareNightmarket, title, QString()));
    params->insert(QStringLiteral("nightMarketId"), QString::number(nightmarketId));
    showShareViewWithParams(params, imageUrl);
}

QString QOVAShareUtils::getShareContent(int shareType, const QString& title, const QString& detail)
{
    // Cut at whole characters: an emoticon at the limit goes whole.
    const QString cut = detail.isNull() ? QString(QLatin1String("")) : truncatedToLength(detail, kDetailLimit);
    switch (shareType) {
    case kShareSuit: {
        // Only a null title becomes 她, while an empty title stays empty. With a title of A and no
        // detail the result is 我喜欢 A 发布的搭配, and with a detail the colon part follows.
        const QString name = title.isNull() ? QStringLiteral("她") : title;
        if (cut.isEmpty())
            return QStringLiteral("我喜欢 %1 发布的搭配").arg(name);
        // The two-argument arg fills %1 and %2 in one pass, so a % sign inside the name is not
        // read as a placeholder.
        return QStringLiteral("我喜欢 %1 发布的搭配: %2").arg(name, cut);
    }
    case kShareGoods:
        if (!title.isEmpty())
            return QStringLiteral("我喜欢这个宝贝 【%1】，你们帮我看看").arg(title);
        return QStringLiteral("我喜欢这个宝贝，你们帮我看看");
    case kShareMedia:
    case kShareTStage:
    case kShareBroadcast:
        if (!title.isEmpty())
            return QStringLiteral("《%1》 %2").arg(title, cut);
        return kDefaultShareText;
    case kShareApp:
        return QStringLiteral("我很喜欢这个应用《朵拉百搭》，有海量的搭配，喜欢还可以直接购买！能告诉我明天穿什么，有不会搭的单品，还可以直接搜索~");
    case kShareTodayRecommend:
        return QStringLiteral("朵拉百搭为我今日推荐搭配，妹子们基友们速来狂砸意见");
    case kShareNightmarket:
        // An empty title falls back to the default text.
        return title.isEmpty() ? kDefaultShareText : title;
    default:
        return kDefaultShareText;
    }
}
