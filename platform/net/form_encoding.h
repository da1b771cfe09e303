#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace net {

// Name-value pairs of a form, in the order they are sent.
using FormPairs = QList<QPair<QString, QString>>;

// The pairs of a parameter dictionary. Keys are sorted in ascending order
// without regard to case (keys equal but for case: by case). A dictionary
// value gives one pair per entry, named by the key followed by the entry's
// key in square brackets ("fields[userEmail]"); an array value gives one pair
// per element, named by the key followed by "[]" ("suitIds[]"); both nest the
// same way. Values are written as text: numbers in decimal (a fraction in its
// shortest exact form), booleans as 1 and 0. Absent and null values, and
// empty dictionaries and arrays, give no pair.
FormPairs formPairs(const QVariantMap& parameters);

// The text a parameter value is sent as (see formPairs).
QString formValueText(const QVariant& value);

// Percent-escapes the UTF-8 bytes of a text (upper-case hexadecimal). A value
// keeps only A-Z a-z 0-9 - _ . ~ as they are; a key also keeps [ and ].
QByteArray percentEscapedValue(const QString& text);
QByteArray percentEscapedKey(const QString& text);

// "key=value&key=value" of formPairs(), escaped as above: the query string of
// a GET and the body of a form POST.
QByteArray formEncoded(const QVariantMap& parameters);

// A file part of a multipart form.
struct FormFile {
    QString name;
    QString fileName;
    QByteArray mimeType;
    QByteArray data;
};

// A random boundary for a multipart body.
QByteArray makeBoundary();

// A multipart/form-data body: one part per field (its value as UTF-8 text),
// then one per file, each opened by "--boundary", the whole closed by
// "--boundary--". Lines end with CR LF.
QByteArray multipartBody(const FormPairs& fields, const QList<FormFile>& files, const QByteArray& boundary);

// A boundary that occurs in none of the parts.
QByteArray boundaryFor(const FormPairs& fields, const QList<FormFile>& files);

} // namespace net
