/*
 * Gives GoogleTest PrintTo overloads for QString and QVariant, so failure messages tell a null
 * string, an invalid variant and a nullptr variant apart from empty or ordinary values.
 */
#pragma once

// Readable failure messages for Qt values in GoogleTest assertions.

#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    if (text.isNull())
        *os << "(null QString)";
    else
        *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QVariant& value, std::ostream* os)
{
    if (!value.isValid()) {
        *os << "(absent)";
        return;
    }
    if (value.typeId() == QMetaType::Nullptr) {
        *os << "(null)";
        return;
    }
    *os << value.typeName() << '(' << value.toString().toStdString() << ')';
}
