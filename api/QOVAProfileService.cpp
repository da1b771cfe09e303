// User profiles: changing the signed-in user's profile, searching users, the
// comments on a user's page, recommended apps, bought goods, favourite tags,
// sharing through the service, unread notices and the feedback conversation.

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVAServiceSupport.h"

#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "core/RecordSupport.h"

#include <algorithm>

namespace {
namespace profile {

using Global = QOVAGlobalInstance;

// An entry of these lists that is not an object gives a record with every
// field at its default; only the bought goods skip such entries.
constexpr servicesupport::StrayEntries kStray = servicesupport::StrayEntries::AsEmptyRecords;

// Sends "user.modifyInfo" with one field. After the block, on success, the
// change bit is set and the global state's user takes the value.
void modifyOneField(const QString& fieldKey, const QVariant& value, quint32 changeBit,
                    std::function<void(QOVAUserData&)> apply, DotNetBlock block)
{
    // The one field goes nested under "fields", in the same shape modifyUserInfoWithEmail uses for
    // several fields. For example, a nickname change sends {"fields": {"userNickname": nickname}}.
    QVariantMap fields;
    safeSetObject(fields, fieldKey, value);
    QVariantMap own;
    safeSetObject(own, QStringLiteral("fields"), fields);
    servicesupport::sendGet(QStringLiteral("user.modifyInfo"), own,
                            [changeBit, apply = std::move(apply), block = std::move(block)](
                                const QVariantMap& data, const std::optional<net::Error>& error) {
                                // The caller's block runs first, and it also runs on error. The
                                // global state changes only after it returns, so inside the block
                                // the held user still shows the old value.
                                if (block)
                                    block(data, error);
                                if (error)
                                    return;
                                // modifyUserWeixin and modifyUserStyle pass a changeBit of 0,
                                // which leaves userInfoChanged as it was. userEdits is still
                                // counted and the held user is still updated for them.
                                Global::sharedInstance()->userInfoChanged |= changeBit;
                                ++Global::sharedInstance()->userEdits;
                                // When no user is held, the change bit and the edit counter still
                                // move; only the held record is left unchanged.
                                if (const auto user = Global::sharedInstance()->userData())
                                    apply(*user);
                            });
}

// The key of a list keyed by id, as the id.
qint64 idOfKey(const QString& key)
{
    return longLongFromValue(key);
}

// The sort is stable, so records with equal times keep the order they came in. For example, ids 3,
// 7 and 12 created at 100, 200 and 100 come out as 7, 3, 12.
template <class R, class Time>
void sortNewestFirst(QList<std::shared_ptr<R>>& records, Time time)
{
    std::stable_sort(records.begin(), records.end(),
                     [time](const auto& a, const auto& b) { return time(*a) > time(*b); });
}

} // namespace profile
} // namespace

// Unlike the single-field calls, this posts multipart with the two images attached. On success it
// touches neither userInfoChanged, userEdits nor the held user.
void QOVADotNetAPIManager::modifyUserInfoWithEmail(const QString& email, const QString& nickname, int birthday,
                                                   int gender, const QString& homepage, const ui::Image& avatar,
                                                   const ui::Image& avatarBg, DotNetBlock block)
{
    QVariantMap fields;
    safeSetObject(fields, QStringLiteral("userEmail"), email);
    safeSetObject(fields, QStringLiteral("userNickname"), nickname);
    // Zero stands for "not given" for both birthday and gender. Because a zero value is left out
    // of the fields, neither one can be set to 0 through this call.
    if (birthday != 0)
        safeSetObject(fields, QStringLiteral("userBirth"), birthday);
    if (gender != 0)
        safeSetObject(fields, QStringLiteral("userSex"), gender);
    safeSetObject(fields, QStringLiteral("homepage"), homepage);
    QVariantMap own;
    safeSetObject(own, QStringLiteral("fields"), fields);
    postMultipartWithParam(constructParamWithMethod(QStringLiteral("user.modifyInfo"), own),
                           {{QStringLiteral("userAvatar"), avatar}, {QStringLiteral("userAvatarBackground"), avatarBg}},
                           QOVADotNetClient::TransportFailure::AsItCame, std::move(block));
}

void QOVADotNetAPIManager::modifyUserNickname(const QString& nickname, DotNetBlock block)
{
    profile::modifyOneField(QStringLiteral("userNickname"), nickname, profile::Global::ChangedNickname,
                            [nickname](QOVAUserData& user) { user.userNickname = nickname; }, std::move(block));
}

void QOVADotNetAPIManager::modifyUserSignature(const QString& signature, DotNetBlock block)
{
    profile::modifyOneField(QStringLiteral("userSignature"), signature, profile::Global::ChangedSignature,
                            [signature](QOVAUserData& user) { user.userSignature = signature; }, std::move(block));
}

void QOVADotNetAPIManager::modifyUserLocation(const QString& location, DotNetBlock block)
{
    profile::modifyOneField(QStringLiteral("location"), location, profile::Global::ChangedLocation,
                            [location](QOVAUserData& user) { user.userLocation = location; }, std::move(block));
}

void QOVADotNetAPIManager::modifyUserHomepage(const QString& homepage, DotNetBlock block)
{
    profile::modifyOneField(QStringLiteral("homepage"), homepage, profile::Global::ChangedHomePage,
                            [homepage](QOVAUserData& user) { user.userHomePage = homepage; }, std::move(block));
}

void QOVADotNetAPIManager::modifyUserQQ(qint64 qq, DotNetBlock block)
{
    // The number is wrapped as qlonglong so the QVariant holds the full 64-bit value.
    profile::modifyOneField(QStringLiteral("qq"), qlonglong(qq), profile::Global::ChangedQQ,
                            [qq](QOVAUserData& user) { user.userQQ = qq; }, std::move(block));
}

void QOVADotNetAPIManager::modifyUserWeixin(const QString& weixin, DotNetBlock block)
{
    // No change bit here (0): only userEdits and the held user's field change on success.
    profile::modifyOneField(QStringLiteral("weixin"), weixin, 0,
                            [weixin](QOVAUserData& user) { user.userWeixin = weixin; }, std::move(block));
}

void QOVADotNetAPIManager::modifyUserStyle(const QString& style, DotNetBlock block)
{
    // Like weixin, a style change carries no change bit.
    profile::modifyOneField(QStringLiteral("style"), style, 0, [style](QOVAUserData& user) { user.userstyle = style; },
                            std::move(block));
}

void QOVADotNetAPIManager::modifyUserJob(const QString& job, DotNetBlock block)
{
    profile::modifyOneField(QStringLiteral("job"), job, profile::Global::ChangedJob,
                            [job](QOVAUserData& user) { user.userJob = job; }, std::move(block));
}

void QOVADotNetAPIManager::modifyUserHeight(int height, DotNetBlock block)
{
    profile::modifyOneField(QStringLiteral("height"), height, profile::Global::ChangedHeight,
                            [height](QOVAUserData& user) { user.userHeight = height; }, std::move(block));
}

void QOVADotNetAPIManager::modifyUserWeight(int weight, DotNetBlock block)
{
    profile::modifyOneField(QStringLiteral("weight"), weight, profile::Global::ChangedWeight,
                            [weight](QOVAUserData& user) { user.userWeight = weight; }, std::move(block));
}

void QOVADotNetAPIManager::modifyUserGender(int gender, DotNetBlock block)
{
    // "userSex" and "userBirth" are the same field names that modifyUserInfoWithEmail sends, so
    // both paths change the same service fields.
    profile::modifyOneField(QStringLiteral("userSex"), gender, profile::Global::ChangedGender,
                            [gender](QOVAUserData& user) { user.userGender = gender; }, std::move(block));
}

void QOVADotNetAPIManager::modifyUserBirthday(int birthday, DotNetBlock block)
{
    profile::modifyOneField(QStringLiteral("userBirth"), birthday, profile::Global::ChangedBirthday,
                            [birthday](QOVAUserData& user) { user.userBirthday = birthday; }, std::move(block));
}

void QOVADotNetAPIManager::searchWithUserName(const QString& userName, int pageSize, int page,
                                              RecordListBlock<QOVAFansData> block)
{
    // The name is sent as a prefix. The matches are read in the background from "list", and
    // entries that are not objects become empty records.
    QVariantMap own = servicesupport::pageParams(page, pageSize);
    safeSetObject(own, QStringLiteral("prefixUsername"), userName);
    servicesupport::sendGet(
        QStringLiteral("user.search"), own,
        servicesupport::listReply<QOVAFansData>(QStringLiteral("list"), profile::kStray, std::move(block), true));
}

void QOVADotNetAPIManager::getUserCommentListWithViewUserId(qint64 viewUserId, int limit, int page,
                                                            RecordListBlock<QOVACommentData> block)
{
    // The paging keys are built by hand. limit goes out as "pageSize", the same pair pageParams
    // would give.
    const QVariantMap own{{QStringLiteral("viewUserId"), qlonglong(viewUserId)},
                          {QStringLiteral("page"), page},
                          {QStringLiteral("pageSize"), limit}};
    servicesupport::sendGet(
        QStringLiteral("user.getCommentList"), own,
        servicesupport::listReply<QOVACommentData>(std::move(block), false, [](const QVariantMap& data) {
            // A reply without "list" gives an empty map, and so an empty list with no error.
            const QVariantMap list = safeDictionaryForKey(data, QStringLiteral("list")).value_or(QVariantMap());
            QList<std::shared_ptr<QOVACommentData>> comments;
            // Keys are visited in ascending numeric order, and each key becomes the comment's id.
            // A non-object entry becomes a default record that still carries its key as id.
            for (const QString& key : sortedKeysAscendingArray(list))
                comments.append(std::make_shared<QOVACommentData>(
                    safeDictionaryForKey(list, key).value_or(QVariantMap()), profile::idOfKey(key)));
            // The comments are then reordered newest first. Ties keep the ascending-key order
            // because sortNewestFirst is stable.
            profile::sortNewestFirst(comments, [](const QOVACommentData& c) { return c.created; });
            return comments;
        }));
}

void QOVADotNetAPIManager::commentUserWithViewUserId(qint64 viewUserId, const QString& content, qint64 replyToUserId,
                                                     DotNetBlock block)
{
    QVariantMap own{{QStringLiteral("viewUserId"), qlonglong(viewUserId)}};
    safeSetObject(own, QStringLiteral("comment"), content);
    // A replyToUserId of 0 means the comment replies to nobody, so the key is left out. It is
    // inserted directly, bypassing safeSetObject.
    if (replyToUserId != 0)
        own.insert(QStringLiteral("replyToUserId"), qlonglong(replyToUserId));
    // Through dataOnSuccess the block gets an empty map together with any error.
    servicesupport::sendGet(QStringLiteral("user.comment"), own, servicesupport::dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::getRecLinkAppsWithPage(int page, int pageSize, RecordListBlock<LinkAppData> block)
{
    // With an empty key, the data itself is the keyed list. It is read in the background.
    servicesupport::sendGet(QStringLiteral("user.getLinks"), servicesupport::pageParams(page, pageSize),
                            servicesupport::listReply<LinkAppData>(QString(), profile::kStray, std::move(block), true));
}

void QOVADotNetAPIManager::getBuyRecordGoodsWithPage(int page, int pageSize, RecordListBlock<SuitAddGoodsData> block)
{
    servicesupport::sendGet(
        QStringLiteral("user.getBuyRecordGoods"), servicesupport::pageParams(page, pageSize),
        servicesupport::listReply<SuitAddGoodsData>(std::move(block), false, [](const QVariantMap& data) {
            // Non-object entries are dropped here, unlike the other lists in this file, so the
            // count can be lower than the number of entries in "goodsList".
            return servicesupport::readList<SuitAddGoodsData>(data, QStringLiteral("goodsList"),
                                                              servicesupport::StrayEntries::Skipped);
        }));
}

void QOVADotNetAPIManager::setUserFavoriteTags(const QStringList& tags,
                                               std::function<void(bool done, const std::optional<net::Error>& error)> block)
{
    // The string list goes out as a QVariantList under "tags".
    servicesupport::sendGet(QStringLiteral("user.setFavoriteTags"), {{QStringLiteral("tags"), QVariant(tags).toList()}},
                            [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                                if (!block)
                                    return;
                                // done is true only without an error and with a true "result". For
                                // example, a reply of {"result": false} with no error gives
                                // (false, absent).
                                block(!error && safeBoolForKey(data, QStringLiteral("result")), error);
                            });
}

void QOVADotNetAPIManager::getUserFavoriteTagsWithBlock(
    std::function<void(const QStringList& tags, const std::optional<net::Error>& error)> block)
{
    servicesupport::sendGet(QStringLiteral("user.getFavoriteTags"), {},
                            [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                                if (!block)
                                    return;
                                // On error the block gets an empty tag list together with the
                                // error.
                                if (error)
                                    block({}, error);
                                else
                                    block(readKeyedTextList(safeDictionaryForKey(data, QStringLiteral("list"))),
                                          std::nullopt);
                            });
}

void QOVADotNetAPIManager::shareWithParams(const QVariantMap& params, DotNetBlock block)
{
    // The params are sent exactly as given, with no paging or other keys added. The block sees the
    // reply unchanged.
    servicesupport::sendGet(QStringLiteral("user.share"), params, std::move(block));
}

void QOVADotNetAPIManager::shareAppWithBlock(DotNetBlock block)
{
    // The app share sends only a "type" of 5.
    shareWithParams({{QStringLiteral("type"), 5}}, std::move(block));
}

void QOVADotNetAPIManager::getUnreadNotifyWithBlock(RecordListBlock<QOVANotifyData> block)
{
    servicesupport::sendGet(
        QStringLiteral("user.getUnreadNotify"), {},
        servicesupport::listReply<QOVANotifyData>(std::move(block), false, [](const QVariantMap& data) {
            // A reply without "unread" gives an empty list with no error.
            const QVariantMap unread = safeDictionaryForKey(data, QStringLiteral("unread")).value_or(QVariantMap());
            QList<std::shared_ptr<QOVANotifyData>> notices;
            for (const QString& key : sortedKeysAscendingArray(unread)) {
                auto notice = std::make_shared<QOVANotifyData>(safeDictionaryForKey(unread, key).value_or(QVariantMap()));
                // noticeId is set from the key after construction, so it replaces any id the
                // constructor may have read.
                notice->noticeId = profile::idOfKey(key);
                notices.append(notice);
            }
            // The notices stay in ascending key order; unlike the comments, they are not
            // re-sorted.
            return notices;
        }));
}

void QOVADotNetAPIManager::resetNotifyWithBlock(DotNetBlock block)
{
    // This is a pass-through: the block gets the data and error as they came.
    servicesupport::sendGet(QStringLiteral("user.resetNotify"), {}, std::move(block));
}

void QOVADotNetAPIManager::getFeedBackListWithPage(int page, int pageSize, RecordListBlock<QOVAFeedBackData> block)
{
    servicesupport::sendGet(
        QStringLiteral("feedback.getList"), servicesupport::pageParams(page, pageSize),
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            // Without a block the call returns before the flag below is cleared, so
            // hasNewFeedbackReply stays as it was.
            if (!block)
                return;
            if (error)
                block({}, error);
            // The flag is cleared after a success and also after an error has been reported.
            profile::Global::sharedInstance()->hasNewFeedbackReply = false;
            if (error)
                return;
            // The messages are built in the background, then the block gets them on the main loop.
            servicesupport::produce<QList<std::shared_ptr<QOVAFeedBackData>>>(
                true,
                [data] {
                    QList<std::shared_ptr<QOVAFeedBackData>> messages;
                    // Every top-level key of the data is one message. QVariantMap iterates keys in
                    // text order, so "10" comes before "9". After the stable sort below, that text
                    // order survives among messages with equal createTime.
                    for (auto it = data.cbegin(); it != data.cend(); ++it)
                        messages.append(std::make_shared<QOVAFeedBackData>(
                            safeDictionaryForKey(data, it.key()).value_or(QVariantMap())));
                    profile::sortNewestFirst(messages, [](const QOVAFeedBackData& m) { return m.createTime; });
                    return messages;
                },
                [block](QList<std::shared_ptr<QOVAFeedBackData>> messages) { block(messages, std::nullopt); });
        });
}

void QOVADotNetAPIManager::sendFeedBackWithContent(const QString& content, const ui::Image& image,
                                                   const QString& orderId, DotNetBlock block)
{
    QVariantMap own;
    // The content and orderId go out as fields. The image is attached as the multipart part
    // "image".
    safeSetObject(own, QStringLiteral("content"), content);
    safeSetObject(own, QStringLiteral("orderId"), orderId);
    postMultipartWithParam(constructParamWithMethod(QStringLiteral("feedback.send"), own),
                           {{QStringLiteral("image"), image}}, QOVADotNetClient::TransportFailure::AsItCame,
                           std::move(block));
}
