#pragma once

// The ids a shop request names in one field.

#include "shop.h"

#include <QList>

namespace demo {

// The ids a request names under `name`, as a list ("name[]", "name[0]") or
// as "1,2,3"; at most 100, each once.
inline QList<qint64> idsOf(const ShopRequest& request, const QString& name)
{
    QList<qint64> ids;
    for (const Field& field : request.fields.fields) {
        if (field.name != name && !field.name.startsWith(name + u'['))
            continue;
        for (const QString& part : field.value.split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = part.trimmed().toLongLong(&ok);
            if (ok && id > 0 && !ids.contains(id) && ids.size() < 100)
                ids << id;
        }
    }
    return ids;
}

} // namespace demo
