#pragma once

// The ids of a list's records, in order, for comparing lists by their ids:
//   idsOf(suits, &QOVASuitData::suitId)

#include <QList>
#include <QtGlobal>

namespace testsupport {

template <class List, class Record, class T>
QList<qint64> idsOf(const List& list, T Record::*member)
{
    QList<qint64> ids;
    for (const auto& item : list)
        ids << qint64((*item).*member);
    return ids;
}

} // namespace testsupport
