// The community: broadcast posts with their categories, comments and votes;
// following and the people lists; the chat with customer service and sellers.

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVAServiceSupport.h"

#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/UserCounts.h"
#include "core/QOVASuitData.h"
#include "core/QOVATalentData.h"
#include "core/QOVAUserData.h"
#include "core/RecordSupport.h"

#include <algorithm>
#include <mutex>

namespace {
namespace social {

// An entry of these lists that is not an object gives a record with every
// field at its default; only the chat history skips such entries.
constexpr servicesupport::StrayEntries kStray = servicesupport::StrayEntries::AsEmptyRecords;

using Global = QOVAGlobalInstance;

// Guards the stored refresher: the setter below and refreshUnreadFollowCount both lock it, so a
// refresher can be replaced while another thread is about to run it.
std::mutex refresherMutex;
std::function<void()>& unreadFollowCountRefresher()
{
    static auto* refresher = new std::function<void()>; // never destroyed: it may hold the app's objects
    return *refresher;
}

// Copies the refresher while holding the lock and calls the copy after the lock is released, so a
// refresher that installs a new refresher does not lock the non-recursive mutex a second time. If
// no refresher has been set, the empty function is skipped.
void refreshUnreadFollowCount()
{
    std::function<void()> refresher;
    {
        std::lock_guard lock(refresherMutex);
        refresher = unreadFollowCountRefresher();
    }
    if (refresher)
        refresher();
}

// The side effects of a follow (+1) or an unfollow (-1) of `target` the
// service accepted.
void followChanged(int step, qint64 target)
{
    // Only a follow asks for the followed feed to be reloaded. Both a follow and an unfollow mark
    // the shopkeeper for refresh, refresh the unread count and report the changed following to
    // usercounts.
    auto* global = Global::sharedInstance();
    if (step > 0)
        global->userInfoChanged |= Global::ReloadFollowedFeed;
    global->shouldRefreshShopkeeper = true;
    refreshUnreadFollowCount();
    // The local follow count is kept at zero or above. With a count of 0, an unfollow gives max(0,
    // 0 - 1) = 0 instead of -1. Without a signed-in user, the count is left as it is.
    if (const auto user = global->userData())
        user->followCount = std::max(0, user->followCount + step);
    usercounts::changed(Global::ChangedFollowing, target);
}

// The caller's block runs first and then the side effects, which happen only when there is no
// error. The side effects also run when the caller passed an empty block.
DotNetBlock followReply(int step, qint64 target, DotNetBlock block)
{
    return [step, target, block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
        if (block)
            block(data, error);
        if (!error)
            followChanged(step, target);
    };
}

// People keyed by user id, the newest relation first.
QList<std::shared_ptr<QOVAFansData>> peopleKeyedById(const QVariantMap& data)
{
    // Each map key is used as the user id and its value as the record's fields. A value that is
    // not a dictionary gives a record with default fields. A person whose userId comes out as 0 is
    // dropped.
    QList<std::shared_ptr<QOVAFansData>> people;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        auto person = std::make_shared<QOVAFansData>(safeDictionaryForKey(data, it.key()).value_or(QVariantMap()),
                                                     longLongFromValue(it.key()));
        if (person->userId != 0)
            people.append(person);
    }
    // The sort is stable, so people with the same createTime keep the map's key order. For
    // example, createTimes 5, 9, 9 come out as 9, 9, 5, with the two 9s still in key order.
    std::stable_sort(people.begin(), people.end(),
                     [](const auto& a, const auto& b) { return a->createTime > b->createTime; });
    return people;
}

// Adds the viewed user's id to the standard page parameters. The broadcast list and both people
// lists use this.
QVariantMap pageOfUser(int page, int pageSize, qint64 viewUserId)
{
    QVariantMap own = servicesupport::pageParams(page, pageSize);
    own.insert(QStringLiteral("viewUserId"), qlonglong(viewUserId));
    return own;
}

// The chat history: messages with an id in key order, each with its time
// line decided and its row measured.
QList<std::shared_ptr<QOVAChatData>> chatHistory(const QVariantMap& data)
{
    // Chat entries that are not objects are skipped, unlike the other lists in this file. Only
    // messages with a positive commentId are kept.
    QList<std::shared_ptr<QOVAChatData>> messages = servicesupport::kept(
        servicesupport::readList<QOVAChatData>(data, QStringLiteral("list"), servicesupport::StrayEntries::Skipped),
        [](const QOVAChatData& message) { return message.commentId > 0; });
    // Each message's height is loaded first. placeChatTimeLines then works over the whole kept
    // list at once.
    for (const auto& message : messages)
        message->loadHeightForContent();
    placeChatTimeLines(messages);
    return messages;
}

} // namespace social
} // namespace

void QOVADotNetAPIManager::getBroadcastListWithPage(int page, int pageSize, qint64 viewUserId,
                                                    RecordListBlock<QOVABroadcastData> block)
{
    // With no block there is nothing to receive the list, so no request is sent.
    if (!block)
        return;
    servicesupport::sendGet(
        QStringLiteral("broadcast.getList"), social::pageOfUser(page, pageSize, viewUserId),
        servicesupport::listReply<QOVABroadcastData>(QStringLiteral("list"), social::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::getBroadcastListWithCategoryId(qint64 categoryId, int page, int pageSize, qint64 viewUserId,
                                                          RecordListBlock<QOVABroadcastData> block)
{
    if (!block)
        return;
    // Sends the same request as getBroadcastListWithPage, with the extra categoryId field that
    // filters the list.
    QVariantMap own = social::pageOfUser(page, pageSize, viewUserId);
    own.insert(QStringLiteral("categoryId"), qlonglong(categoryId));
    servicesupport::sendGet(
        QStringLiteral("broadcast.getList"), own,
        servicesupport::listReply<QOVABroadcastData>(QStringLiteral("list"), social::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::getBroadcastCategoryListWithBlock(RecordListBlock<QOVABroadcastCategoryData> block)
{
    if (!block)
        return;
    servicesupport::sendGet(QStringLiteral("broadcast.getCategoryList"), {},
                            servicesupport::listReply<QOVABroadcastCategoryData>(QStringLiteral("list"), social::kStray,
                                                                                 std::move(block), false));
}

void QOVADotNetAPIManager::getBroadcastInfoWithBroadcastId(qint64 broadcastId, RecordBlock<BroadcastData> block)
{
    // There is no early return here: the request goes out even when the block is empty. On an
    // error, the block gets a null record.
    servicesupport::sendGet(QStringLiteral("broadcast.getInfo"), {{QStringLiteral("broadcastId"), qlonglong(broadcastId)}},
                            [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                                if (block)
                                    block(error ? nullptr : std::make_shared<BroadcastData>(data), error);
                            });
}

void QOVADotNetAPIManager::getBroadcastCommentListWithBroadcastId(qint64 broadcastId, int page, int pageSize,
                                                                  RecordListBlock<CommentReplyData> block)
{
    QVariantMap own = servicesupport::pageParams(page, pageSize);
    own.insert(QStringLiteral("broadcastId"), qlonglong(broadcastId));
    servicesupport::sendGet(
        QStringLiteral("broadcast.getCommentList"), own,
        servicesupport::listReply<CommentReplyData>(std::move(block), false, [](const QVariantMap& data) {
            // Comments with a commentId of 0 are dropped. The rest are ordered newest created
            // first, and the stable sort keeps the order of comments with equal times.
            auto comments = servicesupport::kept(
                servicesupport::readList<CommentReplyData>(data, QStringLiteral("commentList"), social::kStray),
                [](const CommentReplyData& c) { return c.commentId != 0; });
            std::stable_sort(comments.begin(), comments.end(),
                             [](const auto& a, const auto& b) { return a->created > b->created; });
            return comments;
        }));
}

void QOVADotNetAPIManager::commentBroadcastWithBroadcastId(qint64 broadcastId, const QString& content,
                                                           qint64 replyToCommentId, DotNetBlock block)
{
    QVariantMap own{{QStringLiteral("broadcastId"), qlonglong(broadcastId)}};
    safeSetObject(own, QStringLiteral("comment"), content);
    // A zero reply id leaves replyCommentId out of the request entirely.
    if (replyToCommentId != 0)
        own.insert(QStringLiteral("replyCommentId"), qlonglong(replyToCommentId));
    servicesupport::sendGet(QStringLiteral("broadcast.comment"), own, servicesupport::dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::getUnreadFollowListCountWithBlock(
    std::function<void(int count, const std::optional<net::Error>& error)> block)
{
    servicesupport::sendGet(QStringLiteral("social.getUnreadStatusCount"), {},
                            [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                                if (block)
                                    block(error ? 0 : safeIntForKey(data, QStringLiteral("unreadCount")), error);
                            });
}

void QOVADotNetAPIManager::getFollowSuitListWithPage(int page, int pageSize, FollowFeedBlock block)
{
    servicesupport::sendGet(
        QStringLiteral("social.getStatusList"), servicesupport::pageParams(page, pageSize),
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (!block)
                return;
            // On an error, both the feed and the recommended users are passed empty.
            if (error) {
                block({}, {}, error);
                return;
            }
            // The recommended users are read before the follow check, so they reach the block on
            // both paths below.
            const QVariantMap recommendUser =
                safeDictionaryForKey(data, QStringLiteral("recommendUser")).value_or(QVariantMap());
            const auto user = social::Global::sharedInstance()->userData();
            // When nobody is signed in, or the signed-in user follows no one, statusList is not
            // parsed. The block gets an empty feed and the recommended users.
            if (!user || user->followCount == 0) {
                block({}, recommendUser, std::nullopt);
                return;
            }
            // The first callable builds the suits from a copy of the reply data. The second
            // callable hands those suits, with the recommended users, to the block.
            servicesupport::produce<QList<std::shared_ptr<QOVASuitData>>>(
                true,
                [data] {
                    return servicesupport::readList<QOVASuitData>(data, QStringLiteral("statusList"), social::kStray);
                },
                [block, recommendUser](QList<std::shared_ptr<QOVASuitData>> suits) {
                    block(suits, recommendUser, std::nullopt);
                });
        });
}

void QOVADotNetAPIManager::followWithUserId(qint64 targetUserId, DotNetBlock block)
{
    // Step +1: a successful follow reloads the followed feed and raises the local follow count.
    servicesupport::sendGet(QStringLiteral("social.follow"), {{QStringLiteral("targetUserId"), qlonglong(targetUserId)}},
                            social::followReply(+1, targetUserId, std::move(block)));
}

void QOVADotNetAPIManager::unfollowWithUserId(qint64 targetUserId, DotNetBlock block)
{
    // Step -1: a successful unfollow lowers the local follow count, never below zero, and does not
    // ask for a feed reload.
    servicesupport::sendGet(QStringLiteral("social.unfollow"), {{QStringLiteral("targetUserId"), qlonglong(targetUserId)}},
                            social::followReply(-1, targetUserId, std::move(block)));
}

// Passing an empty function turns off the refresh that runs after each accepted follow or
// unfollow.
void QOVADotNetAPIManager::setUnreadFollowCountRefresher(std::function<void()> refresher)
{
    std::lock_guard lock(social::refresherMutex);
    social::unreadFollowCountRefresher() = std::move(refresher);
}

void QOVADotNetAPIManager::removeFansWithUserId(qint64 targetUserId, DotNetBlock block)
{
    // The block is passed through as it is. Removing a fan triggers none of the follow side
    // effects, so the local follow count is unchanged.
    servicesupport::sendGet(QStringLiteral("social.removeFans"), {{QStringLiteral("targetUserId"), qlonglong(targetUserId)}},
                            std::move(block));
}

void QOVADotNetAPIManager::getFollowListWithPage(int page, int pageSize, qint64 viewUserId,
                                                 RecordListBlock<QOVAFansData> block)
{
    // The reply is keyed by user id, so it is parsed with peopleKeyedById rather than read as a
    // list.
    servicesupport::sendGet(QStringLiteral("social.getFollowList"), social::pageOfUser(page, pageSize, viewUserId),
                            servicesupport::listReply<QOVAFansData>(std::move(block), false, social::peopleKeyedById));
}

void QOVADotNetAPIManager::getFansListWithPage(int page, int pageSize, qint64 viewUserId,
                                               RecordListBlock<QOVAFansData> block)
{
    // Parsed the same way as the follow list: dropped zero ids, newest relation first.
    servicesupport::sendGet(QStringLiteral("social.getFansList"), social::pageOfUser(page, pageSize, viewUserId),
                            servicesupport::listReply<QOVAFansData>(std::move(block), false, social::peopleKeyedById));
}

void QOVADotNetAPIManager::getCategoryUserListWithPage(int page, int pageSize, const QString& category,
                                                       RecordListBlock<QOVATalentData> block)
{
    // The category is set through safeSetObject, the same way comment text is set elsewhere in
    // this file.
    QVariantMap own = servicesupport::pageParams(page, pageSize);
    safeSetObject(own, QStringLiteral("category"), category);
    servicesupport::sendGet(
        QStringLiteral("social.getCategoryUserList"), own,
        servicesupport::listReply<QOVATalentData>(QString(), social::kStray, std::move(block), false));
}

void QOVADotNetAPIManager::getRecommendListWithPage(int page, int pageSize, RecordListBlock<QOVAFansData> block)
{
    servicesupport::sendGet(
        QStringLiteral("social.getRecommendList"), servicesupport::pageParams(page, pageSize),
        servicesupport::listReply<QOVAFansData>(QStringLiteral("list"), social::kStray, std::move(block), true));
}

void QOVADotNetAPIManager::voteWithVoteId(qint64 voteId, qint64 optionId, DotNetBlock block)
{
    servicesupport::sendGet(QStringLiteral("vote.send"),
                            {{QStringLiteral("voteId"), qlonglong(voteId)}, {QStringLiteral("optionId"), qlonglong(optionId)}},
                            servicesupport::dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::getChatListWithViewUserId(qint64 viewUserId, qint64 lastCommentId, int limit,
                                                     RecordListBlock<QOVAChatData> block)
{
    // Chat history is paged by the last comment id already held and a message count, not by page
    // number.
    const QVariantMap own{{QStringLiteral("viewUserId"), qlonglong(viewUserId)},
                          {QStringLiteral("lastCommentId"), qlonglong(lastCommentId)},
                          {QStringLiteral("count"), limit}};
    servicesupport::sendGet(QStringLiteral("chat.getList"), own,
                            servicesupport::listReply<QOVAChatData>(std::move(block), false, social::chatHistory));
}

void QOVADotNetAPIManager::getChatCommonQuestionsWithBlock(RecordListBlock<CommonQuestion> block)
{
    servicesupport::sendGet(
        QStringLiteral("chat.getCommonQuestions"), {},
        servicesupport::listReply<CommonQuestion>(std::move(block), false, [](const QVariantMap& data) {
            // The questions come as a dictionary. They are returned in the order given by
            // sortedKeysAscendingArray over its keys.
            const QVariantMap list = safeDictionaryForKey(data, QStringLiteral("questions")).value_or(QVariantMap());
            QList<std::shared_ptr<CommonQuestion>> questions;
            for (const QString& key : sortedKeysAscendingArray(list)) {
                // An entry that is not a dictionary still gives a question, built from an empty
                // map. No entries are filtered out.
                const QVariantMap entry = safeDictionaryForKey(list, key).value_or(QVariantMap());
                auto question = std::make_shared<CommonQuestion>();
                question->questionId = safeIntForKey(entry, QStringLiteral("questionId"));
                question->questionDescription = safeStringForKey(entry, QStringLiteral("description"));
                questions.append(question);
            }
            return questions;
        }));
}

void QOVADotNetAPIManager::commentMessageBoardWithViewUserId(
    qint64 viewUserId, const QString& comment, const ui::Image& image, const QString& orderId, qint64 goodsId,
    qint64 suitUserId, qint64 suitId, std::function<void(qint64 commentId, const std::optional<net::Error>& error)> block)
{
    // An empty order id is sent as the string "0". The other ids are sent as given, including
    // zero.
    QVariantMap own{{QStringLiteral("viewUserId"), qlonglong(viewUserId)},
                    {QStringLiteral("orderId"), orderId.isEmpty() ? QStringLiteral("0") : orderId},
                    {QStringLiteral("goodsId"), qlonglong(goodsId)},
                    {QStringLiteral("suitId"), qlonglong(suitId)},
                    {QStringLiteral("suitUserId"), qlonglong(suitUserId)}};
    safeSetObject(own, QStringLiteral("comment"), comment);
    // Unlike the other calls in this file, this one is sent as a multipart post so that the image
    // can travel as its own part.
    postMultipartWithParam(constructParamWithMethod(QStringLiteral("chat.send"), own), {{QStringLiteral("image"), image}},
                           QOVADotNetClient::TransportFailure::Reworded,
                           [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                               // A service error still passes the id the data holds.
                               if (block)
                                   block(safeLongLongForKey(data, QStringLiteral("commentId")), error);
                           });
}

void QOVADotNetAPIManager::getChatSummaryWithPage(int page, int pageSize, ChatSummaryBlock block)
{
    // With no block, the request is skipped, as in the broadcast lists.
    if (!block)
        return;
    servicesupport::sendGet(
        QStringLiteral("chat.summary"), servicesupport::pageParams(page, pageSize),
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            // On an error, the block gets no sessions and an unread count of 0.
            if (error) {
                block({}, 0, error);
                return;
            }
            QList<std::shared_ptr<QOVANotifyData>> sessions;
            const QVariantMap list = safeDictionaryForKey(data, QStringLiteral("list")).value_or(QVariantMap());
            // Each session row is built from its entry in ascending key order. An entry that is
            // not a dictionary gives a row built from an empty map.
            for (const QString& key : sortedKeysAscendingArray(list))
                sessions.append(std::make_shared<QOVANotifyData>(safeDictionaryForKey(list, key).value_or(QVariantMap()),
                                                                 QOVANotifyData::SessionRow));
            // The unread count is read from the top level of the reply, not from the session list.
            block(sessions, safeIntForKey(data, QStringLiteral("unreadCount")), std::nullopt);
        });
}

void QOVADotNetAPIManager::resetChatRead(DotNetBlock block)
{
    // The block is passed through unchanged. No local counts are updated here.
    servicesupport::sendGet(QStringLiteral("chat.SetRead"), {}, std::move(block));
}
