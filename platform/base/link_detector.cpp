#include "platform/base/link_detector.h"

#include <QRegularExpression>

namespace base {

namespace {

// Characters that may stand unescaped in an address.
#define ADDRESS_CHARS "[A-Za-z0-9\\-._~:/?#@!$&'()*+,;=%]"

const QRegularExpression& addressPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        // Nothing that could belong to an address stands right before it.
        "(?<![A-Za-z0-9@._\\-/:%+])"
        "(?:"
        "(?<scheme>[A-Za-z][A-Za-z0-9+.\\-]*://" ADDRESS_CHARS "+)"
        "|(?<mail>[A-Za-z0-9._%+\\-]+@[A-Za-z0-9](?:[A-Za-z0-9\\-]*[A-Za-z0-9])?"
        "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9\\-]*[A-Za-z0-9])?)*\\.[A-Za-z]{2,}(?![A-Za-z0-9\\-]))"
        "|(?<host>(?:www\\." ADDRESS_CHARS "+)"
        "|(?:(?:[A-Za-z0-9](?:[A-Za-z0-9\\-]*[A-Za-z0-9])?\\.)+"
        "(?:com|cn|net|org|edu|gov|info|biz|io|me|cc|tv|co|hk|tw|jp|uk|de|fr|app|shop|top|xyz)"
        "(?![A-Za-z0-9\\-])(?::[0-9]+)?(?:[/?#]" ADDRESS_CHARS "*)?))"
        ")"));
    return pattern;
}

#undef ADDRESS_CHARS

// How many characters at the end of an address are closing punctuation.
int trailingPunctuation(const QString& text, int start, int length)
{
    int end = start + length;
    while (end > start) {
        const QChar c = text.at(end - 1);
        if (QStringLiteral(".,;:!?'").contains(c)) {
            --end;
            continue;
        }
        if (c == u')') {
            const QStringView body = QStringView(text).mid(start, end - start);
            if (body.count(u'(') < body.count(u')')) {
                --end;
                continue;
            }
        }
        break;
    }
    return start + length - end;
}

} // namespace

QString DetectedLink::scheme() const
{
    const int colon = url.indexOf(u':');
    return colon < 0 ? QString() : url.left(colon).toLower();
}

std::vector<DetectedLink> detectLinks(const QString& text)
{
    std::vector<DetectedLink> links;
    auto it = addressPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        DetectedLink link;
        link.start = int(match.capturedStart());
        link.length = int(match.capturedLength());
        QString prefix;
        if (match.capturedLength(u"mail") > 0) {
            prefix = QStringLiteral("mailto:");
        } else if (match.capturedLength(u"host") > 0) {
            prefix = QStringLiteral("http://");
            link.length -= trailingPunctuation(text, link.start, link.length);
        } else {
            link.length -= trailingPunctuation(text, link.start, link.length);
            // A scheme with nothing after it is no address.
            const int separator = int(text.indexOf(QStringLiteral("://"), link.start));
            if (separator + 3 >= link.start + link.length)
                continue;
        }
        if (link.length <= 0)
            continue;
        link.url = prefix + text.mid(link.start, link.length);
        links.push_back(std::move(link));
    }
    return links;
}

} // namespace base
