/*
 * Builds a talent card from a service dictionary and writes most of it back under the same keys.
 * The reading constructor fills every field and falls back from goodCount to collectCount. It
 * collects the newest and hottest outfit pictures through outfitPictures, fills an empty
 * description with the default, and sets isSelf against the signed-in user as its last step. The
 * keyed constructor runs that constructor first and then replaces the id, so isSelf has to be
 * worked out again afterwards.
 */
#include "core/QOVATalentData.h"

#include "core/RecordReaders.h"
#include "core/SignedInUser.h"
#include "core/ZNExtended.h"

namespace {

// The "image" texts of a keyed list of outfits, in ascending key order.
QStringList outfitPictures(const QVariantMap& dict, const QString& key)
{
    QStringList pictures;
    // When the key gives no dictionary, the list is empty and no pictures come back.
    const QVariantMap list = safeDictionaryForKey(dict, key).value_or(QVariantMap());
    for (const QString& entryKey : sortedKeysAscendingArray(list)) {
        const QVariantMap entry = safeDictionaryForKey(list, entryKey).value_or(QVariantMap());
        const QString picture = safeStringForKey(entry, "image");
        // Only a null QString is skipped; an empty but non-null one is still appended, so the list
        // can hold blank entries.
        if (!picture.isNull())
            pictures.append(picture);
    }
    return pictures;
}

} // namespace

QOVATalentData::QOVATalentData(const QVariantMap& dict)
{
    userId = safeLongLongForKey(dict, "userId");
    sort = intAsItComes(dict, "sort");
    userNickname = safeStringForKey(dict, "username");
    userAvatar = safeStringForKey(dict, "avatar");
    joinTime = intAsItComes(dict, "beTalentTime");
    score = safeIntForKey(dict, "score");
    // The collectCount fallback is used only when isValid rejects what the goodCount key holds.
    // Output writes the count under goodCount.
    goodCount = isValid(getObjectForKey(dict, "goodCount")) ? intAsItComes(dict, "goodCount")
                                                          : intAsItComes(dict, "collectCount");
    imageNewArray = outfitPictures(dict, "newSuitList");
    imageHotArray = outfitPictures(dict, "hotSuitList");
    commentCount = intAsItComes(dict, "commentCount");
    suitCount = intAsItComes(dict, "suitCount");
    registerTime = intAsItComes(dict, "registerTime");
    voteCount = intAsItComes(dict, "voteCount");
    fansCount = safeIntForKey(dict, "fansCount");
    userHomePage = safeStringForKey(dict, "homepage");
    recommendComment = safeStringForKey(dict, "recommendComment");
    talentDescription = safeStringForKey(dict, "talentDescription");
    // isTalent is never read from the dictionary and still holds its default true here, so every
    // empty description becomes the default text.
    if (isTalent && talentDescription.isEmpty())
        talentDescription = kDefaultTalentDescription;
    userSignature = safeStringForKey(dict, "signature");
    userJob = safeStringForKey(dict, "job");
    userLocation = safeStringForKey(dict, "location");
    userHeight = safeIntForKey(dict, "height");
    userWeight = safeIntForKey(dict, "weight");
    userQQ = safeLongLongForKey(dict, "qq");
    isFollowed = safeBoolForKey(dict, "isFollowed");
    isFans = safeBoolForKey(dict, "isFans");
    userType = safeIntForKey(dict, "userType");
    brandAuth = safeBoolForKey(dict, "brandAuth");
    // Must come after userId is set, because it compares that id with the signed-in user's.
    updateIsSelf();
}

QOVATalentData::QOVATalentData(const QVariantMap& dict, qint64 listUserId)
    : QOVATalentData(dict)
{
    // In a reply keyed by user id, the id is the map key and not a field, so it replaces whatever
    // the delegated constructor read.
    userId = listUserId;
    // isSelf was worked out from the earlier id and must be recomputed for the new one.
    updateIsSelf();
}

void QOVATalentData::updateIsSelf()
{
    // Ids are compared at their full 64 bits; nobody's id is 0.
    isSelf = userId != 0 && userId == signedInUserId();
}

// Keys mirror those the reading constructor uses, so the output can be read back; beTalentTime
// carries joinTime and username carries userNickname.
QVariantMap QOVATalentData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "userId", userId);
    safeSetObject(out, "sort", sort);
    safeSetObject(out, "username", userNickname);
    safeSetObject(out, "avatar", userAvatar);
    safeSetObject(out, "beTalentTime", joinTime);
    safeSetObject(out, "goodCount", goodCount);
    safeSetObject(out, "suitCount", suitCount);
    safeSetObject(out, "voteCount", voteCount);
    safeSetObject(out, "commentCount", commentCount);
    safeSetObject(out, "registerTime", registerTime);
    safeSetObject(out, "fansCount", fansCount);
    safeSetObject(out, "homepage", userHomePage);
    safeSetObject(out, "recommendComment", recommendComment);
    safeSetObject(out, "talentDescription", talentDescription);
    safeSetObject(out, "signature", userSignature);
    safeSetObject(out, "job", userJob);
    safeSetObject(out, "location", userLocation);
    safeSetObject(out, "height", userHeight);
    safeSetObject(out, "weight", userWeight);
    safeSetObject(out, "qq", userQQ);
    safeSetObject(out, "isFollowed", isFollowed);
    safeSetObject(out, "isFans", isFans);
    safeSetObject(out, "userType", userType);
    safeSetObject(out, "brandAuth", brandAuth);
    return out;
}
