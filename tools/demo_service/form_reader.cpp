#include "form_reader.h"

namespace demo {

namespace {

// The value of `key="..."` (or key=token) in a header's parameters.
QByteArray headerParameter(const QByteArray& header, const QByteArray& key)
{
    for (QByteArray piece : header.split(';')) {
        piece = piece.trimmed();
        const qsizetype equals = piece.indexOf('=');
        if (equals < 0 || piece.left(equals).trimmed().toLower() != key)
            continue;
        QByteArray value = piece.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QByteArray();
}

} // namespace

QString Fields::value(const QString& name) const
{
    for (const Field& field : fields)
        if (field.name == name)
            return field.value;
    return QString();
}

bool Fields::has(const QString& name) const
{
    for (const Field& field : fields)
        if (field.name == name)
            return true;
    return false;
}

QList<Field> readUrlEncoded(const QByteArray& text)
{
    QList<Field> out;
    for (const QByteArray& pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        name.replace('+', ' ');
        value.replace('+', ' ');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return out;
}

QByteArray multipartBoundary(const QByteArray& contentType)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return QByteArray();
    return headerParameter(contentType, "boundary");
}

Fields readMultipart(const QByteArray& body, const QByteArray& boundary, bool* ok)
{
    Fields out;
    if (ok)
        *ok = false;
    if (boundary.isEmpty())
        return out;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        qsizetype start = at + delimiter.size();
        if (body.mid(start, 2) == "--") {
            if (ok)
                *ok = true;
            break;
        }
        if (body.mid(start, 2) == "\r\n")
            start += 2;
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray part = body.mid(start, next - start);
        at = next + 2;

        const qsizetype headEnd = part.indexOf("\r\n\r\n");
        if (headEnd < 0)
            continue;
        QByteArray disposition, type;
        for (const QByteArray& line : part.left(headEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-disposition")
                disposition = line.mid(colon + 1).trimmed();
            else if (name == "content-type")
                type = line.mid(colon + 1).trimmed();
        }
        const QString name = QString::fromUtf8(headerParameter(disposition, "name"));
        if (name.isEmpty())
            continue;
        const QByteArray content = part.mid(headEnd + 4);
        if (disposition.contains("filename="))
            out.files.append({name, QString::fromUtf8(headerParameter(disposition, "filename")), type, content});
        else
            out.fields.append({name, QString::fromUtf8(content)});
    }
    return out;
}

} // namespace demo
