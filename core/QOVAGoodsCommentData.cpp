/*
 * Builds three service records from QVariantMap answers: a goods review, a brand group-buy offer
 * and one row of the shop-owner ranking. Each constructor reads its fields through the safe key
 * readers. The review then joins its properties into one display string and measures its text
 * height, so both are ready once construction ends. Reviews compare by commentId, userId and
 * createTime. The ranking row writes itself back into a map under the same keys it was read from,
 * with its first outfit nested under "suit".
 */
#include "core/QOVAGoodsCommentData.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/RecordSupport.h"
#include "core/TextHeight.h"

// Several service keys differ from the field names: content comes from "comment", userName from
// "username", propertyArray from "properties" and imagesArray from "images".
QOVAGoodsCommentData::QOVAGoodsCommentData(const QVariantMap& dict)
    : commentId(safeLongLongForKey(dict, "commentId"))
    , createTime(safeIntForKey(dict, "createTime"))
    , content(safeStringForKey(dict, "comment"))
    , userId(safeLongLongForKey(dict, "userId"))
    , avatar(safeStringForKey(dict, "avatar"))
    , brandAuth(safeBoolForKey(dict, "brandAuth"))
    , userName(safeStringForKey(dict, "username"))
    , userType(safeIntForKey(dict, "userType"))
    , propertyArray(readKeyedObjectList<GoodsProperty>(safeDictionaryForKey(dict, "properties")))
    , imagesArray(readKeyedTextList(safeDictionaryForKey(dict, "images")))
    , appendComment(safeStringForKey(dict, "appendComment"))
    , appendCommentTime(safeIntForKey(dict, "appendCommentTime"))
    , businessReply(safeStringForKey(dict, "businessReply"))
{
    // Rows keep the order of propertyArray, and only the first row has no leading blanks:
    // Color/Red then Size/M give "Color：Red     Size：M".
    for (const auto& property : propertyArray) {
        const QString row = QStringLiteral("%1：%2").arg(property->propertyName, property->value);
        if (propertyString.isEmpty())
            propertyString = row;
        else
            propertyString += QStringLiteral("     ") + row;
    }
    // This runs last because content must already be set by the initializer list; if content is
    // changed later, this must be called again to keep heightForContent in step.
    loadHeightForContent();
}

void QOVAGoodsCommentData::loadHeightForContent()
{
    // The 70 taken from the screen width gives the wrap width, so a screen width of 375 lays the
    // text out within 305.
    heightForContent = measureTextHeight(content, 17, mainScreenWidth() - 70);
}

bool QOVAGoodsCommentData::isEqualToCommentData(const QOVAGoodsCommentData& other) const
{
    // All three must match, so two reviews with the same commentId but a different createTime
    // count as different.
    return commentId == other.commentId && userId == other.userId && createTime == other.createTime;
}

bool QOVAGoodsCommentData::isEqual(const base::Object& other) const
{
    const auto* review = dynamic_cast<const QOVAGoodsCommentData*>(&other);
    return review && isEqualToCommentData(*review);
}

QOVABrandGrouponData::QOVABrandGrouponData(const QVariantMap& dict)
    : brandGrouponId(safeLongLongForKey(dict, "brandGrouponId"))
    , title(safeStringForKey(dict, "title"))
    , brandName(safeStringForKey(dict, "brandName"))
    , brandImage(safeStringForKey(dict, "brandImage"))
    , image(safeStringForKey(dict, "image"))
    , content(safeStringForKey(dict, "description"))
    , discountText(safeStringForKey(dict, "discountText"))
    , isShippingFree(safeBoolForKey(dict, "isShippingFree"))
    , endTime(safeIntForKey(dict, "endTime"))
    , soldCount(safeIntForKey(dict, "soldCount"))
    , isShowGoodsDetail(safeBoolForKey(dict, "isShowGoodsDetail"))
    , shareLink(safeStringForKey(dict, "shareLink"))
{
    // When "userInfo" is absent, an empty map is read instead, so the four user fields get
    // whatever the readers return for a missing key.
    const QVariantMap user = safeDictionaryForKey(dict, "userInfo").value_or(QVariantMap());
    userID = safeLongLongForKey(user, "userId");
    userType = safeIntForKey(user, "userType");
    isFollowed = safeBoolForKey(user, "isFollowed");
    isFans = safeBoolForKey(user, "isFans");
}

QOVAShopkeeperRankData::QOVAShopkeeperRankData(const QVariantMap& dict)
    : userId(safeLongLongForKey(dict, "userId"))
    , name(safeStringForKey(dict, "username"))
    , avatar(safeStringForKey(dict, "avatar"))
    , userType(safeIntForKey(dict, "userType"))
    , brandAuth(safeBoolForKey(dict, "brandAuth"))
    , isFollowed(safeBoolForKey(dict, "isFollowed"))
    , isFans(safeBoolForKey(dict, "isFans"))
    , content(safeStringForKey(dict, "description"))
    , fansCount(safeIntForKey(dict, "fansCount"))
    , collectCount(safeIntForKey(dict, "collectCount"))
{
    // Only one outfit is read, from "suit" as a single map, and it is appended only when that map
    // is present; otherwise suitArray stays empty.
    if (const auto suit = safeDictionaryForKey(dict, "suit"))
        suitArray.append(std::make_shared<QOVASuitData>(*suit));
}

QVariantMap QOVAShopkeeperRankData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "userId", userId);
    safeSetObject(out, "username", name);
    safeSetObject(out, "avatar", avatar);
    safeSetObject(out, "userType", userType);
    safeSetObject(out, "brandAuth", brandAuth);
    safeSetObject(out, "isFollowed", isFollowed);
    safeSetObject(out, "isFans", isFans);
    safeSetObject(out, "description", content);
    safeSetObject(out, "fansCount", fansCount);
    safeSetObject(out, "collectCount", collectCount);
    // This guards against both an empty list and a null first entry, so a row without an outfit
    // writes no "suit" key; outfits after the first are never written.
    if (!suitArray.isEmpty() && suitArray.constFirst())
        safeSetObject(out, "suit", suitArray.constFirst()->outputAsDictionary());
    return out;
}
