#pragma once

// What the service operations share: sending a method, reading keyed lists
// that may hold stray entries, the list replies (read on the main loop or on
// the background pool), and the like counts of the signed-in user.

#include "api/QOVADotNetAPIManager.h"
#include "core/KeyedList.h"
#include "core/RecordSupport.h"
#include "core/ZNExtended.h"
#include "platform/base/dispatch.h"

#include <algorithm>

namespace servicesupport {

// A GET of the method with the common parameters and the session.
void sendGet(const QString& method, const QVariantMap& own, DotNetBlock handler);

// "page" and "pageSize".
inline QVariantMap pageParams(int page, int pageSize)
{
    return QVariantMap {{QStringLiteral("page"), page}, {QStringLiteral("pageSize"), pageSize}};
}

// What a keyed list makes of an entry that is not an object. Each service
// area follows one rule, with the exceptions its rows name.
enum class StrayEntries {
    AsEmptyRecords, // a record with every field at its default (the general rule of keyed lists)
    Skipped, // no record
};

// The records of a keyed list, in ascending numeric key order.
template <class R> QList<std::shared_ptr<R>> readList(const std::optional<QVariantMap>& list, StrayEntries stray)
{
    return stray == StrayEntries::Skipped ? readKeyedObjectList<R>(list) : readKeyedList<R>(list);
}

// The same for the keyed list under the key of `parent`; an empty key: the
// list is `parent` itself.
template <class R> QList<std::shared_ptr<R>> readList(const QVariantMap& parent, const QString& key, StrayEntries stray)
{
    return readList<R>(key.isEmpty() ? std::optional<QVariantMap>(parent) : safeDictionaryForKey(parent, key), stray);
}

// The records the test keeps, in their order.
template <class R, class Keep> QList<std::shared_ptr<R>> kept(const QList<std::shared_ptr<R>>& list, Keep keep)
{
    QList<std::shared_ptr<R>> out;
    for (const auto& record : list)
        if (record && keep(*record))
            out.append(record);
    return out;
}

// Records as plain objects, for lists that mix kinds.
template <class R> QList<base::ObjectPtr> asObjects(const QList<std::shared_ptr<R>>& list)
{
    QList<base::ObjectPtr> out;
    out.reserve(list.size());
    for (const auto& record : list)
        out.append(record);
    return out;
}

// Runs the work on the record thread and hands its result to `done` on the
// main loop, or runs both at once when not in the background.
template <class Result> void produce(bool inBackground, std::function<Result()> work, std::function<void(Result)> done)
{
    if (!inBackground) {
        done(work());
        return;
    }
    base::onRecordThread<Result>(std::move(work), std::move(done));
}

// The handler of every list operation: on an error (an empty list, the
// error) and nothing read; otherwise the list `read` makes of the data,
// built on the record thread when asked. Without a block nothing is read.
template <class R>
DotNetBlock listReply(RecordListBlock<R> block, bool inBackground,
                      std::function<QList<std::shared_ptr<R>>(const QVariantMap&)> read)
{
    return [block = std::move(block), inBackground, read = std::move(read)](const QVariantMap& data,
                                                                            const DotNetError& error) {
        if (!block)
            return;
        if (error) {
            block({}, error);
            return;
        }
        produce<QList<std::shared_ptr<R>>>(
            inBackground, [read, data] { return read(data); },
            [block](QList<std::shared_ptr<R>> records) { block(records, std::nullopt); });
    };
}

// The handler of a list operation that hands over the keyed list under the
// key (empty: the data itself) as it is.
template <class R>
DotNetBlock listReply(const QString& key, StrayEntries stray, RecordListBlock<R> block, bool inBackground)
{
    return listReply<R>(std::move(block), inBackground,
                        [key, stray](const QVariantMap& data) { return readList<R>(data, key, stray); });
}

// The handler of an operation whose block gets the data on success and an
// empty dictionary with the error.
DotNetBlock dataOnSuccess(DotNetBlock block);

// Whether the error is the service's refusal of the stored session (results
// 2 to 5). Transport failures never are.
bool isSessionRejected(const DotNetError& error);

// The like counts of the signed-in user's record (when one is held), each
// changed by the step and never left below 0.
void countOutfitLike(int step);
void countGoodsLike(int step);

} // namespace servicesupport
