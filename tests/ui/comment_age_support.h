#pragma once
// The road of the comment screens' age checks: two comments written 0.9 s
// apart, answered with the times the service stored, looked at ten seconds
// later; and the ages their rows show.

#include "ui/RelativeTimeLabel.h"

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/views/button.h"
#include "platform/views/table_view.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include <cmath>
#include <functional>
#include <memory>

namespace uitest {

// The age each comment row of the table shows, from the top: rows of the
// cell class, placed by their reply button's tag (the row index).
template <class Cell>
QStringList commentAges(ui::TableView& table, std::shared_ptr<RelativeTimeLabel> Cell::*age)
{
    QMap<int, QString> byRow;
    for (const auto& cell : table.visibleCells())
        if (auto row = std::dynamic_pointer_cast<Cell>(cell))
            byRow.insert(row->replyButton->tag(), (row.get()->*age)->text());
    return byRow.values();
}

// From a whole second of the app's clock, `send` writes "第一条" and, 0.9 s
// later, "第二条"; before each, `answer` queues the service's reply, which
// stores them with the ids 901 and 902, its clock a little ahead of the
// app's: the second one in its next second. Ten seconds later it returns
// the second the first one was stored in. The two then read "11秒前" and
// "10秒前".
inline qint64 sendTwoCommentsApart(const std::function<void(const QByteArray& reply)>& answer,
                                   const std::function<void(const QString& text)>& send)
{
    auto& loop = base::RunLoop::main();
    loop.advance(std::ceil(base::now()) - base::now());
    const qint64 stored = qint64(base::now());
    const auto taken = [](qint64 id, qint64 created) {
        const QVariantMap reply{{"result", 0}, {"msg", ""}, {"data", QVariantMap{{"commentId", id}, {"created", created}}}};
        return QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
    };
    answer(taken(901, stored));
    send(QStringLiteral("第一条"));
    loop.runUntilIdle();
    loop.advance(0.9);
    answer(taken(902, stored + 1));
    send(QStringLiteral("第二条"));
    loop.runUntilIdle();
    loop.advance(10);
    return stored;
}

} // namespace uitest
