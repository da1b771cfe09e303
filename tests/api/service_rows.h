#pragma once

// Rows of service operations whose outcomes are compared as texts, each run
// four times against the scripted transport:
//   the recorded reply of tests/fixtures/service/<method>.json: the request
//     carries exactly the row's own parameters and the callback gets `reply`;
//     the global state the suite reads (Table::state) then holds the row's
//     `state` entries;
//   a service error with a result the app does not know (77), the recorded
//     data still attached: the callback gets `failed` (or `refused`, for an
//     operation that hands the data on with the error) and the error "77",
//     and the state is left as it was;
//   a transport failure: `failed` and the failure's code "4", state as it was;
//   a reply whose data has none of the keys the operation reads: `empty`.
// In every run the callback is called exactly once, on the main thread, and
// exactly one request is sent. The callback turns what it received into
// texts ("suits" -> "201 202"; absent values and null texts left out), so that operations
// of every callback shape compare the same way.

#include "tests/api/service_table.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace servicerows {

using Texts = QVariantMap; // name -> text

// What one completion callback received, as texts.
struct Got {
    int calls = 0;
    bool onMainThread = true;
    Texts values;

    void take(const Texts& texts)
    {
        ++calls;
        onMainThread = onMainThread && base::isMainThread();
        values.clear();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const QVariant& value = it.value();
            const bool absentText = value.typeId() == QMetaType::QString && value.toString().isNull();
            if (value.isValid() && !absentText)
                values.insert(it.key(), value.toString());
        }
    }
};

// The error as its code; absent when there is none.
inline QVariant code(const DotNetError& error) { return error ? QVariant(QString::number(error->code)) : QVariant(); }

inline QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Texts joined by the separator; an empty text (not an absent one) for none.
inline QString joined(const QStringList& texts, const QString& separator = QStringLiteral(" "))
{
    const QString out = texts.join(separator);
    return out.isNull() ? QStringLiteral("") : out;
}

// A field of every record, joined by blanks ("-" for a null record).
template <class R, class Field> QString join(const QList<std::shared_ptr<R>>& records, Field field)
{
    QStringList out;
    for (const auto& record : records)
        out << (record ? QVariant::fromValue(field(*record)).toString() : QStringLiteral("-"));
    return joined(out);
}

// A field of a record, or "none".
template <class R, class Field> QString one(const std::shared_ptr<R>& record, Field field)
{
    return record ? QVariant::fromValue(field(*record)).toString() : QStringLiteral("none");
}

// The keys of a dictionary, in order.
inline QString keysOf(const QVariantMap& data) { return joined(data.keys()); }

// The recorded reply's data under another "result".
inline QByteArray withResult(const QByteArray& recorded, int result)
{
    QJsonObject reply = QJsonDocument::fromJson(recorded).object();
    reply.insert("result", result);
    reply.insert("msg", QJsonObject {{"message", "出错了"}});
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

struct Row {
    const char* name;
    QString method;
    std::function<void(Got&)> call;
    QStringList pairs; // the operation's own parameters, "key=value", in any order
    Texts reply; // from the recorded reply
    Texts failed; // on an error, besides the error
    Texts empty; // from a reply whose data has none of the operation's keys
    Texts state = {}; // entries of Table::state() after the recorded reply
    // On the service error, when the operation hands the data on with it
    // (otherwise `failed`), besides the error.
    std::optional<Texts> refused = std::nullopt;
};

class Table : public servicetest::ServiceTableTest {
protected:
    // The global state the rows look at, as texts; a suite overrides it.
    virtual Texts state() const { return {}; }
    // Puts that state back to where every run starts.
    virtual void resetState() { }

    void run(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const QByteArray recorded = servicetest::serviceFixture(row.method);

            resetState();
            reply(recorded);
            const Got got = runOnce(row, true);
            EXPECT_EQ(got.values, row.reply) << "recorded reply";
            const Texts after = state();
            for (auto it = row.state.cbegin(); it != row.state.cend(); ++it)
                EXPECT_EQ(after.value(it.key()), it.value()) << "state " << it.key().toStdString();

            Texts failed = row.refused.value_or(row.failed);
            resetState();
            Texts before = state();
            reply(withResult(recorded, 77));
            const Got refused = runOnce(row, false);
            failed.insert("error", "77");
            EXPECT_EQ(refused.values, failed) << "service error";
            failed = row.failed;
            EXPECT_EQ(state(), before) << "service error";

            resetState();
            before = state();
            transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"}));
            const Got lost = runOnce(row, false);
            failed.insert("error", "4");
            EXPECT_EQ(lost.values, failed) << "transport failure";
            EXPECT_EQ(state(), before) << "transport failure";

            resetState();
            reply(R"({"result":0,"msg":"","data":{"unrelated":{"0":{"x":1}}}})");
            const Got bare = runOnce(row, false);
            EXPECT_EQ(bare.values, row.empty) << "data without its keys";
        }
    }

private:
    Got runOnce(const Row& row, bool checkRequest)
    {
        const int sentBefore = transport->requestCount();
        Got got;
        row.call(got);
        runUntilIdle();
        EXPECT_EQ(got.calls, 1);
        EXPECT_TRUE(got.onMainThread);
        EXPECT_EQ(transport->requestCount(), sentBefore + 1);
        if (checkRequest && transport->requestCount() > sentBefore) {
            const auto pairs = servicetest::requestPairs(transport->requests().last());
            EXPECT_EQ(apitest::pairValue(pairs, "method"), row.method);
            EXPECT_EQ(apitest::pairValue(pairs, "session"), "abc");
            QStringList own = servicetest::ownPairs(pairs);
            QStringList expected = row.pairs;
            std::sort(own.begin(), own.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(own, expected) << "parameters";
        }
        return got;
    }
};

} // namespace servicerows
