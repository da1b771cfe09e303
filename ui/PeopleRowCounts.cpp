#include "ui/PeopleRowCounts.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVATalentData.h"
#include "core/QOVAUserData.h"

#include <QSet>

PeopleRowCounts::Row PeopleRowCounts::rowOf(const std::shared_ptr<QOVAFansData>& person)
{
    std::weak_ptr<QOVAFansData> weak = person;
    return {person ? person->userId : 0, [weak](const QOVAUserData& user) {
                if (auto listed = weak.lock()) {
                    listed->pfeedCount = user.suitCount;
                    listed->followCount = user.followCount;
                    listed->fansCount = user.fansCount;
                    listed->goodCount = user.goodCount;
                    listed->isFollowed = user.isFollowed;
                    listed->isFans = user.isFans;
                }
            }};
}

PeopleRowCounts::Row PeopleRowCounts::rowOf(const std::shared_ptr<QOVATalentData>& talent)
{
    std::weak_ptr<QOVATalentData> weak = talent;
    return {talent ? talent->userId : 0, [weak](const QOVAUserData& user) {
                if (auto listed = weak.lock()) {
                    listed->suitCount = user.suitCount;
                    listed->fansCount = user.fansCount;
                    listed->goodCount = user.goodCount;
                    listed->isFollowed = user.isFollowed;
                    listed->isFans = user.isFans;
                }
            }};
}

PeopleRowCounts::Row PeopleRowCounts::rowOf(const std::shared_ptr<QOVAGoodsOwnerInfo>& owner)
{
    std::weak_ptr<QOVAGoodsOwnerInfo> weak = owner;
    return {owner ? owner->userId : 0, [weak](const QOVAUserData& user) {
                if (auto listed = weak.lock()) {
                    listed->fansCount = user.fansCount;
                    listed->goodCount = user.goodCount;
                }
            }};
}

PeopleRowCounts::PeopleRowCounts(usercounts::Watch::Shows shows, Rows rows, std::function<void()> shown)
    : state_(std::make_shared<State>(State{std::move(rows), std::move(shown), {}}))
{
    std::weak_ptr<State> weak = state_;
    watch_ = usercounts::Watch(std::move(shows), [weak](const usercounts::Moved& moved) {
        if (auto state = weak.lock())
            ask(state, moved);
    });
}

void PeopleRowCounts::ask(const std::shared_ptr<State>& state, const usercounts::Moved& moved)
{
    if (!state->rows)
        return;
    QSet<qint64> asked;
    for (const Row& row : state->rows()) {
        if (row.userId == 0 || asked.contains(row.userId) || !moved.has(row.userId))
            continue;
        const qint64 userId = row.userId;
        asked.insert(userId);
        const int ask = ++state->asks[userId];
        std::weak_ptr<State> weak = state;
        QOVADotNetAPIManager::getUserInfoWithUserId(
            userId, [weak, userId, ask](const std::shared_ptr<QOVAUserData>& user, const DotNetError& error) {
                auto state = weak.lock();
                if (!state || error || !user || state->asks.value(userId) != ask || !state->rows)
                    return;
                // Every row of the user listed now, also one listed since the ask.
                bool changed = false;
                for (const Row& listed : state->rows()) {
                    if (listed.userId != userId || !listed.take)
                        continue;
                    listed.take(*user);
                    changed = true;
                }
                if (changed && state->shown)
                    state->shown();
            });
    }
}
