#pragma once

// The reply patterns of the service methods, as completion handlers for
// QOVADotNetClient's roads:
//   pass-through       the block gets (data, error) as they are;
//   keyed list         on an error (an empty list, error) and nothing read;
//                      otherwise the list under a key of the data (or the
//                      data itself) read into records in ascending numeric
//                      key order: (records, absent);
//   keyed list in the background
//                      the same, the records built on the record thread
//                      and handed back to the main loop; nothing touches
//                      them in the background afterwards;
//   single record      (the record built from the data or a key of it, error).
// Without a block nothing is read. The keyed-list handlers are
// servicesupport::listReply (api/QOVAServiceSupport.h), which also says what
// becomes of entries that are not objects.

#include "api/QOVADotNetClient.h"
#include "core/KeyedList.h"
#include "platform/base/dispatch.h"

#include <QList>

#include <memory>

template <class R>
using RecordListBlock = std::function<void(const QList<std::shared_ptr<R>>& records, const std::optional<net::Error>& error)>;

template <class R>
using RecordBlock = std::function<void(const std::shared_ptr<R>& record, const std::optional<net::Error>& error)>;

// `key` empty: the record is built from the data itself.
template <class R>
DotNetBlock singleRecordReply(const QString& key, RecordBlock<R> block)
{
    return [key, block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
        if (!block)
            return;
        block(key.isEmpty() ? std::make_shared<R>(data) : readRecord<R>(data, key), error);
    };
}
