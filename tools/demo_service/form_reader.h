#pragma once

// Reading the parameters of a request: the query string, a form body and a
// multipart body, as the app sends them.

#include <QByteArray>
#include <QList>
#include <QString>

namespace demo {

struct Field {
    QString name;
    QString value;
};

struct FilePart {
    QString name;
    QString fileName;
    QByteArray mimeType;
    QByteArray data;
};

struct Fields {
    QList<Field> fields;
    QList<FilePart> files;

    // The first value of the field, or a null string when it is absent.
    QString value(const QString& name) const;
    bool has(const QString& name) const;
};

// "a=1&b=%E8%8A%B1": pairs in their order, '+' read as a space.
QList<Field> readUrlEncoded(const QByteArray& text);

// The boundary named by a multipart Content-Type header; empty when none.
QByteArray multipartBoundary(const QByteArray& contentType);

// The parts of a multipart/form-data body: a part with a file name is a
// file, any other a field (its bytes as UTF-8). Parts that cannot be read
// are skipped; `ok` is false when the body is not closed by its boundary.
Fields readMultipart(const QByteArray& body, const QByteArray& boundary, bool* ok = nullptr);

} // namespace demo
