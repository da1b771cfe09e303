/*
 * Reads user records from service dictionaries and writes them back as dictionaries. QOVAUserData
 * first reads the fields every user type shares, then switches on userType: shopkeepers and
 * ordinary users share a personal part, while stars and brands get their own fields. The personal
 * part decides isSelf, and it reads the unread, coupon and order counts only for the signed-in
 * user's own record. The follow and fan lists arrive keyed by user id and are turned into
 * QOVAFansData through readPeopleByUserId, newest first. The same file also covers shop owner
 * info, the people in those lists, notices and two small records.
 */
#include "core/QOVAUserData.h"

#include "core/KeyedList.h"
#include "core/QOVACommentData.h"
#include "core/QOVASuitData.h"
#include "core/RecordReaders.h"
#include "core/RecordSupport.h"
#include "core/SignedInUser.h"

#include <algorithm>

namespace {

// Returns the first key's text, or the fallback key's text when the first is empty (a null text
// counts as empty). Callers pick the order: QOVAUserData prefers userNickname, while QOVAFansData
// prefers username.
QString firstText(const QVariantMap& dict, const QString& key, const QString& fallbackKey)
{
    QString text = safeStringForKey(dict, key);
    if (text.isEmpty())
        text = safeStringForKey(dict, fallbackKey);
    return text;
}

// Nobody's id is 0, also while nobody is signed in.
bool isSignedInUser(qint64 userId)
{
    return userId != 0 && userId == signedInUserId();
}

// A list of people keyed by their user ids, newest first. People with id 0
// are left out.
QList<std::shared_ptr<QOVAFansData>> readPeopleByUserId(const QVariantMap& dict, const QString& key)
{
    QList<std::shared_ptr<QOVAFansData>> people;
    const std::optional<QVariantMap> list = safeDictionaryForKey(dict, key);
    if (!list)
        return people;
    // Each map key is read as the person's user id, so a key that reads as 0 drops its entry. A
    // value that is not an object still yields a person carrying only that id.
    for (auto it = list->cbegin(); it != list->cend(); ++it) {
        const QVariantMap element = safeDictionaryForKey(*list, it.key()).value_or(QVariantMap());
        auto person = std::make_shared<QOVAFansData>(element, longLongFromValue(it.key()));
        if (person->userId != 0)
            people.append(person);
    }
    // stable_sort keeps the map's own key order among equal createTime values, and that order
    // compares the ids as text. For example, createTime 5, 9 and 5 under keys "12", "3" and "7"
    // gives "3" first, then "12", then "7".
    std::stable_sort(people.begin(), people.end(),
                     [](const auto& a, const auto& b) { return a->createTime > b->createTime; });
    return people;
}

} // namespace

// QOVAUserData ------------------------------------------------------------------

QOVAUserData::QOVAUserData(const QVariantMap& dict)
{
    // A missing or zero userType counts as ordinary, so the switch below reads the personal part
    // for it.
    userType = safeIntForKey(dict, "userType");
    if (userType == 0)
        userType = UserTypeOrdinary;

    // Every type.
    userId = safeLongLongForKey(dict, "userId");
    userNickname = firstText(dict, "userNickname", "username");
    userEmail = safeStringForKey(dict, "userEmail");
    userHeadPicUrl = firstText(dict, "userAvatar", "avatar");
    userBgPicUrl = safeStringForKey(dict, "background");
    userHomePage = safeStringForKey(dict, "homepage");
    userBirthday = safeIntForKey(dict, "birthday");
    userLocation = safeStringForKey(dict, "location");
    userWeixin = safeStringForKey(dict, "weixin");
    userHeight = safeIntForKey(dict, "height");
    userWeight = safeIntForKey(dict, "weight");
    // pfeedCount and suitCount are both read from suitCount, so they hold the same value after
    // reading.
    pfeedCount = safeIntForKey(dict, "suitCount");
    goodsCount = safeIntForKey(dict, "goodsCount");
    collectGoodsCount = safeIntForKey(dict, "collectCount");
    orderCount = safeIntForKey(dict, "orderCount");
    orderListURL = safeStringForKey(dict, "orderListURL");
    collentSuitCount = safeIntForKey(dict, "collectSuitCount");
    suitCount = safeIntForKey(dict, "suitCount");
    discussCount = safeIntForKey(dict, "discussCount");
    isFollowed = safeBoolForKey(dict, "isFollowed");
    isFans = safeBoolForKey(dict, "isFans");
    followCount = safeIntForKey(dict, "followCount");
    fansCount = safeIntForKey(dict, "fansCount");
    shareLink = safeStringForKey(dict, "shareLink");
    alias = safeStringForKey(dict, "alias");
    commentCount = safeIntForKey(dict, "commentCount");
    categoryId = safeIntForKey(dict, "categoryId");
    naviTitle = safeStringForKey(dict, "title");
    supportPhone = safeStringForKey(dict, "supportPhone");
    supportTime = safeStringForKey(dict, "supportTime");
    brandAuth = safeBoolForKey(dict, "brandAuth");
    brandAuthName = safeStringForKey(dict, "brandAuthName");
    defaultShipName = safeStringForKey(dict, "defaultShippingName");
    // description fills userDescription for every type, and it also fills content for star and
    // brand types, so both hold the same text after reading.
    userDescription = safeStringForKey(dict, "description");
    commentData = readRecordIfPresent<QOVACommentData>(dict, "comment");

    switch (userType) {
    case UserTypeShopkeeper:
        ownerInfoData = readRecord<QOVAOwnerInfoData>(dict, "ownerInfo");
        userstyle = safeStringForKey(dict, "style");
        isPlatformUser = safeBoolForKey(dict, "isPlatformUser");
        goodsImages = readKeyedTextList(safeDictionaryForKey(dict, "goodsImages"));
        isGoodsPublisher = safeBoolForKey(dict, "isGoodsPublisher");
        // Shopkeepers get the personal part as well, just as ordinary users do.
        readPersonalPart(dict);
        break;
    case UserTypeOrdinary:
        readPersonalPart(dict);
        break;
    case UserTypeStar:
        bust = safeIntForKey(dict, "bust");
        waistline = safeIntForKey(dict, "waistline");
        hipline = safeIntForKey(dict, "hipline");
        bloodType = safeIntForKey(dict, "bloodType");
        content = safeStringForKey(dict, "description");
        break;
    case UserTypeBrand:
    case UserTypeRunwayBrand:
        createYear = safeStringForKey(dict, "createYear");
        cdo = safeStringForKey(dict, "cdo");
        creator = safeStringForKey(dict, "creator");
        content = safeStringForKey(dict, "description");
        break;
    // Unknown types keep only the common fields, the comment and fansArray.
    default:
        break;
    }

    // fansList is read for every type, but followList is read only inside the personal part.
    fansArray = readPeopleByUserId(dict, "fansList");
}

void QOVAUserData::readPersonalPart(const QVariantMap& dict)
{
    userSignature = safeStringForKey(dict, "signature");
    userGender = safeIntForKey(dict, "gender");
    userQQ = safeLongLongForKey(dict, "qq");
    userJob = safeStringForKey(dict, "job");
    goodCount = safeIntForKey(dict, "goodCount");
    followArray = readPeopleByUserId(dict, "followList");

    // isSelf is set only here, so for star, brand and unknown types it keeps the member's default.
    isSelf = isSignedInUser(userId);
    if (!isSelf)
        return;
    // These self-only fields are read only for the signed-in user's own record; for any other user
    // they keep their defaults.
    unReadFansCount = safeIntForKey(dict, "unreadFansCount");
    unreadCollectCount = safeIntForKey(dict, "unreadCollectCount");
    couponLink = safeStringForKey(dict, "couponLink");
    couponCount = safeIntForKey(dict, "couponCount");
    allCollectCount = safeIntForKey(dict, "allCollectCount");
    // The four order counts are read only when orderStatusCounts gives a dictionary; otherwise
    // they are left unchanged.
    if (const std::optional<QVariantMap> counts = safeDictionaryForKey(dict, "orderStatusCounts")) {
        unPaidOrderCount = safeIntForKey(*counts, "notPaid");
        notShippedOrderCount = safeIntForKey(*counts, "notShipped");
        shippedOrderCount = safeIntForKey(*counts, "shipped");
        canCommentOrderCount = safeIntForKey(*counts, "canComment");
    }
}

// Writes the common fields under the keys the constructor reads, then the fields of the user's
// type. fansArray is not written, and neither are allCollectCount or the order counts, even for
// the user's own record.
QVariantMap QOVAUserData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "userId", userId);
    safeSetObject(out, "username", userNickname);
    safeSetObject(out, "avatar", userHeadPicUrl);
    safeSetObject(out, "suitCount", pfeedCount);
    safeSetObject(out, "isFollowed", isFollowed);
    safeSetObject(out, "isFans", isFans);
    safeSetObject(out, "followCount", followCount);
    safeSetObject(out, "fansCount", fansCount);
    safeSetObject(out, "userType", userType);
    safeSetObject(out, "userEmail", userEmail);
    safeSetObject(out, "background", userBgPicUrl);
    safeSetObject(out, "homepage", userHomePage);
    safeSetObject(out, "birthday", userBirthday);
    safeSetObject(out, "height", userHeight);
    safeSetObject(out, "weight", userWeight);
    safeSetObject(out, "alias", alias);
    safeSetObject(out, "categoryId", categoryId);
    safeSetObject(out, "discussCount", discussCount);
    safeSetObject(out, "location", userLocation);
    safeSetObject(out, "collectCount", collectGoodsCount);
    safeSetRecord(out, "comment", commentData);
    safeSetObject(out, "collectSuitCount", collentSuitCount);
    safeSetObject(out, "suitCount", suitCount); // the key ends with suitCount's value
    safeSetObject(out, "title", naviTitle);
    safeSetObject(out, "goodsCount", goodsCount);
    safeSetObject(out, "orderCount", orderCount);
    safeSetObject(out, "orderListURL", orderListURL);
    safeSetObject(out, "brandAuth", brandAuth);
    safeSetObject(out, "brandAuthName", brandAuthName);
    safeSetObject(out, "defaultShippingName", defaultShipName);
    // For star and brand types, description is written again from content below, and that later
    // write is the one kept. Both fields came from the same key, so they agree unless one was
    // changed after reading.
    safeSetObject(out, "description", userDescription);
    safeSetObject(out, "supportPhone", supportPhone);
    safeSetObject(out, "supportTime", supportTime);

    // Captures out by reference and runs only for shopkeeper and ordinary types, which matches
    // where readPersonalPart runs.
    auto writePersonal = [&] {
        safeSetObject(out, "signature", userSignature);
        safeSetObject(out, "gender", userGender);
        safeSetObject(out, "qq", userQQ);
        safeSetObject(out, "job", userJob);
        safeSetObject(out, "goodCount", goodCount);
        // Only the signed-in user's own record writes these, just as only that record reads them.
        if (isSelf) {
            safeSetObject(out, "unreadFansCount", unReadFansCount);
            safeSetObject(out, "unreadCollectCount", unreadCollectCount);
            safeSetObject(out, "couponLink", couponLink);
            safeSetObject(out, "couponCount", couponCount);
        }
        QVariantMap follows;
        for (const auto& person : followArray) {
            // Null entries and id 0 are skipped because the id becomes the map key.
            // readPeopleByUserId reads the same layout back, taking each id from its key.
            if (person && person->userId != 0)
                follows.insert(QString::number(person->userId), person->outputAsDictionary());
        }
        safeSetObject(out, "followList", follows);
    };

    switch (userType) {
    case UserTypeStar:
        safeSetObject(out, "bust", bust);
        safeSetObject(out, "waistline", waistline);
        safeSetObject(out, "hipline", hipline);
        safeSetObject(out, "bloodType", bloodType);
        safeSetObject(out, "description", content);
        break;
    case UserTypeBrand:
    case UserTypeRunwayBrand:
        safeSetObject(out, "createYear", createYear);
        safeSetObject(out, "cdo", cdo);
        safeSetObject(out, "creator", creator);
        safeSetObject(out, "description", content);
        break;
    case UserTypeShopkeeper:
        safeSetRecord(out, "ownerInfo", ownerInfoData);
        safeSetObject(out, "style", userstyle);
        safeSetObject(out, "isPlatformUser", isPlatformUser);
        safeSetObject(out, "goodsImages", writeKeyedTextList(goodsImages));
        safeSetObject(out, "isGoodsPublisher", isGoodsPublisher);
        writePersonal();
        break;
    case UserTypeOrdinary:
        writePersonal();
        break;
    default:
        break;
    }
    return out;
}

bool QOVAUserData::isEqual(const base::Object& other) const
{
    // Objects of any other class are never equal; the comparison itself is left to
    // isEqualToUserData.
    const auto* user = dynamic_cast<const QOVAUserData*>(&other);
    return user && isEqualToUserData(*user);
}

// QOVAOwnerInfoData -----------------------------------------------------------------

QOVAOwnerInfoData::QOVAOwnerInfoData(const QVariantMap& dict)
    : userId(safeLongLongForKey(dict, "userId"))
    , username(safeStringForKey(dict, "username"))
    , avatar(safeStringForKey(dict, "avatar"))
    , userType(safeIntForKey(dict, "userType"))
    , fansCount(safeIntForKey(dict, "fansCount"))
    , collectCount(safeIntForKey(dict, "collectCount"))
    , shopName(safeStringForKey(dict, "shopName"))
    , goodPercent(float(safeFloatForKey(dict, "goodPercent")))
    , shopCollectCount(safeIntForKey(dict, "shopCollectCount"))
    , descriptionPoint(float(safeFloatForKey(dict, "descriptionPoint")))
    , servicePoint(float(safeFloatForKey(dict, "servicePoint")))
    , shippingPoint(float(safeFloatForKey(dict, "shippingPoint")))
    , descriptionDelta(float(safeFloatForKey(dict, "descriptionDelta")))
    , serviceDelta(float(safeFloatForKey(dict, "serviceDelta")))
    , shippingDelta(float(safeFloatForKey(dict, "shippingDelta")))
    , canBroadcast(safeIntForKey(dict, "canBroadcast"))
{
    // A missing or zero shopCollectCount is replaced by goodCount; for example, shopCollectCount 0
    // and goodCount 12 give 12.
    if (shopCollectCount == 0)
        shopCollectCount = safeIntForKey(dict, "goodCount");
}

QVariantMap QOVAOwnerInfoData::outputAsDictionary() const
{
    // Only the shop fields are written. userId, username, avatar, userType, fansCount and
    // collectCount are read by the constructor but left out here.
    QVariantMap out;
    safeSetObject(out, "shopName", shopName);
    safeSetObject(out, "goodPercent", goodPercent);
    safeSetObject(out, "shopCollectCount", shopCollectCount);
    safeSetObject(out, "descriptionPoint", descriptionPoint);
    safeSetObject(out, "servicePoint", servicePoint);
    safeSetObject(out, "shippingPoint", shippingPoint);
    safeSetObject(out, "descriptionDelta", descriptionDelta);
    safeSetObject(out, "serviceDelta", serviceDelta);
    safeSetObject(out, "shippingDelta", shippingDelta);
    safeSetObject(out, "canBroadcast", canBroadcast);
    return out;
}

// QOVAFansData ----------------------------------------------------------------------

QOVAFansData::QOVAFansData(const QVariantMap& dict)
{
    userId = safeLongLongForKey(dict, "userId");
    // userId must be set first, because readFields compares it with the signed-in user's id to set
    // isSelf.
    readFields(dict);
    goodCount = safeIntForKey(dict, "goodCount");
    thisDescription = safeStringForKey(dict, "description");
    imageArray = readKeyedList<QOVAImageData>(dict, "images");
}

// Used for lists keyed by user id, where the id comes from the key. goodCount, description and
// images are not read and keep their defaults.
QOVAFansData::QOVAFansData(const QVariantMap& dict, qint64 listUserId)
{
    userId = listUserId;
    readFields(dict);
}

void QOVAFansData::readFields(const QVariantMap& dict)
{
    userNickname = firstText(dict, "username", "userNickname");
    userHeadPicUrl = firstText(dict, "avatar", "userAvatar");
    pfeedCount = safeIntForKey(dict, "suitCount");
    followCount = safeIntForKey(dict, "followCount");
    recommendReason = safeStringForKey(dict, "reason");
    fansCount = safeIntForKey(dict, "fansCount");
    isFollowed = safeBoolForKey(dict, "isFollowed");
    isFans = safeBoolForKey(dict, "isFans");
    createTime = safeIntForKey(dict, "createTime");
    // A createTime of 0 falls back to created. Output writes createTime, so a written record reads
    // back through the first key.
    if (createTime == 0)
        createTime = safeIntForKey(dict, "created");
    userType = safeIntForKey(dict, "userType");
    brandAuth = safeBoolForKey(dict, "brandAuth");
    isSelf = isSignedInUser(userId);
}

QVariantMap QOVAFansData::outputAsDictionary() const
{
    // description and images are not written.
    QVariantMap out;
    safeSetObject(out, "goodCount", goodCount);
    safeSetObject(out, "userId", userId);
    safeSetObject(out, "username", userNickname);
    safeSetObject(out, "avatar", userHeadPicUrl);
    safeSetObject(out, "suitCount", pfeedCount);
    safeSetObject(out, "isFollowed", isFollowed);
    safeSetObject(out, "isFans", isFans);
    safeSetObject(out, "followCount", followCount);
    safeSetObject(out, "fansCount", fansCount);
    safeSetObject(out, "createTime", createTime);
    safeSetObject(out, "reason", recommendReason);
    safeSetObject(out, "userType", userType);
    safeSetObject(out, "brandAuth", brandAuth);
    return out;
}

// QOVANotifyData --------------------------------------------------------------------

QOVANotifyData::QOVANotifyData(const QVariantMap& dict)
{
    noticeId = safeLongLongForKey(dict, "noticeId");
    isRead = boolAsItComes(dict, "isRead");
    userId = safeLongLongForKey(dict, "userId");
    userNickname = textAsItComes(dict, "userNickname");
    userAvatar = textAsItComes(dict, "userAvatar");
    created = intAsItComes(dict, "created");
    type = intAsItComes(dict, "type");
    content = textAsItComes(dict, "content");
    userType = safeIntForKey(dict, "userType");

    // "param" is used only when it is an object; anything else counts as missing.
    const QVariant param = getObjectForKey(dict, "param");
    if (param.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap p = param.toMap();
    acme1 = safeStringForKey(p, "acme1");
    picUrl = textAsItComes(p, "pic");
    link = textAsItComes(p, "link");
    pfeedId = safeLongLongForKey(p, "pfeedId");
    fUserId = safeLongLongForKey(p, "userId");
    mediaId = intAsItComes(p, "mediaId");
    tag = textAsItComes(p, "tag");
    brandAuth = safeBoolForKey(p, "brandAuth");
}

// Reads a session row, whose keys differ from a notice's: username, avatar, createTime and
// comment. noticeId, type and the param fields are not set.
QOVANotifyData::QOVANotifyData(const QVariantMap& dict, SessionRowTag)
{
    isRead = safeBoolForKey(dict, "isRead");
    userId = safeLongLongForKey(dict, "userId");
    userNickname = safeStringForKey(dict, "username");
    userAvatar = safeStringForKey(dict, "avatar");
    created = safeIntForKey(dict, "createTime");
    content = safeStringForKey(dict, "comment");
    // hadImage is read only by this constructor and is not written on output.
    hadImage = safeBoolForKey(dict, "hadImage");
    link = safeStringForKey(dict, "link");
    userType = safeIntForKey(dict, "userType");
}

QVariantMap QOVANotifyData::outputAsDictionary() const
{
    // Writes in the layout the first constructor reads, always with a param object. Reading the
    // output back through that constructor therefore takes the param branch and restores these
    // fields, but not hadImage.
    QVariantMap out;
    safeSetObject(out, "noticeId", noticeId);
    safeSetObject(out, "isRead", isRead);
    safeSetObject(out, "userId", userId);
    safeSetObject(out, "type", type);
    safeSetObject(out, "created", created);
    safeSetObject(out, "userNickname", userNickname);
    safeSetObject(out, "userAvatar", userAvatar);
    safeSetObject(out, "content", content);
    safeSetObject(out, "userType", userType);
    QVariantMap param;
    safeSetObject(param, "pic", picUrl);
    safeSetObject(param, "acme1", acme1);
    safeSetObject(param, "link", link);
    safeSetObject(param, "pfeedId", pfeedId);
    safeSetObject(param, "userId", fUserId);
    safeSetObject(param, "mediaId", mediaId);
    safeSetObject(param, "tag", tag);
    safeSetObject(param, "brandAuth", brandAuth);
    safeSetObject(out, "param", param);
    return out;
}

bool QOVANotifyData::isEqual(const base::Object& other) const
{
    // Objects of any other class are never equal; the comparison itself is left to
    // isEqualToNotifyData.
    const auto* notice = dynamic_cast<const QOVANotifyData*>(&other);
    return notice && isEqualToNotifyData(*notice);
}

// Small records -------------------------------------------------------------------

LinkAppData::LinkAppData(const QVariantMap& dict)
    : linkName(safeStringForKey(dict, "linkName"))
    , linkPic(safeStringForKey(dict, "linkPic"))
    , linkUrl(safeStringForKey(dict, "linkUrl"))
    , reason(safeStringForKey(dict, "reason"))
{
}

QOVACollectCategoryData::QOVACollectCategoryData(const QVariantMap& dict)
    : name(safeStringForKey(dict, "name"))
    , count(safeIntForKey(dict, "count"))
{
}
