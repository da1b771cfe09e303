// CommonUtils: tips, alerts, network and text checks.

#include "core/CommonUtils.h"

#include "core/NoticePresenter.h"
#include "core/ZNExtended.h"
#include "platform/net/reachability.h"
#include "platform/net/service_config.h"

#include <QRegularExpression>

void CommonUtils::popTipWithMessage(const QString& message)
{
    // The one-argument overload goes through the two-argument one, which looks up the installed
    // presenter's window, so a tip needs a presenter just as the full overload does.
    popTipWithMessage(message, kDefaultTipTop);
}

void CommonUtils::popTipWithMessage(const QString& message, double top)
{
    // With no presenter installed, the view passed on is null, and the full overload then shows
    // nothing.
    const auto presenter = NoticePresenter::installed();
    popTipWithMessage(message, top, presenter ? presenter->window() : nullptr);
}

void CommonUtils::popTipWithMessage(const QString& message, const std::shared_ptr<ui::View>& view)
{
    popTipWithMessage(message, kDefaultTipTop, view);
}

void CommonUtils::popTipWithMessage(const QString& message, double top, const std::shared_ptr<ui::View>& view)
{
    // An empty message or a missing view shows no tip, and nothing is reported to the caller.
    if (!view || message.isEmpty())
        return;
    if (const auto presenter = NoticePresenter::installed())
        presenter->popTip(message, top, view);
}

void CommonUtils::noticeWithMsg(const QString& message)
{
    // The alert gets a null title.
    noticeWithTitleAndMsg(QString(), message);
}

void CommonUtils::noticeWithTitleAndMsg(const QString& title, const QString& message)
{
    // With no presenter installed, the alert is dropped and nothing is reported; when shown, it
    // has a single button.
    if (const auto presenter = NoticePresenter::installed())
        presenter->showAlert(title, message, QStringLiteral("确定"));
}

bool CommonUtils::isNetworkAvailable()
{
    // Reachability is asked for the host of the service's base URL. Only a cellular or Wi-Fi route
    // counts as available; any other status gives false.
    const auto status = net::Reachability::forHost(net::serviceBaseUrl().host())->currentStatus();
    return status == net::ReachabilityStatus::ViaWWAN || status == net::ReachabilityStatus::ViaWiFi;
}

bool CommonUtils::isEnableWIFI()
{
    // Any status other than NotReachable counts as enabled.
    return net::Reachability::forLocalWiFi()->currentStatus() != net::ReachabilityStatus::NotReachable;
}

bool CommonUtils::isEnable3G()
{
    // Same rule as the Wi-Fi check, but asked of general internet reachability.
    return net::Reachability::forInternet()->currentStatus() != net::ReachabilityStatus::NotReachable;
}

bool CommonUtils::isEmailValidate(const QString& text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}")));
    return !text.isEmpty() && pattern.match(text).hasMatch();
}

QString CommonUtils::getParamValueFromUrl(const QString& url, const QString& paramName)
{
    if (url.isEmpty() || paramName.isEmpty())
        return QString();
    // The name is searched for with a trailing '=', added unless already there. Only the first
    // occurrence is looked at, and it counts only at the start of the URL or right after '?', '&'
    // or '#'.
    const QString needle = paramName.endsWith(u'=') ? paramName : paramName + u'=';
    const qsizetype at = url.indexOf(needle);
    if (at < 0)
        return QString();
    if (at > 0) {
        const QChar before = url.at(at - 1);
        if (before != u'?' && before != u'&' && before != u'#')
            return QString();
    }
    const qsizetype start = at + needle.size();
    // The value runs to the next '&' or to the end. For "x?a=1&id=4%2F2&b=2" and "id" it is
    // "4%2F2", which decodes to "4/2".
    const qsizetype end = url.indexOf(u'&', start);
    QString value = url.mid(start, end < 0 ? -1 : end - start);
    // Percent escapes only: a "+" stays a plus sign.
    value.replace(u'+', QStringLiteral("%2B"));
    return stringByDecodingURLFormat(value);
}

quint64 CommonUtils::unicodeHalfLengthOfString(const QString& text)
{
    // Counts UTF-16 units: a unit below 128 adds one half, any other unit adds two. "ab中" gives 4,
    // and a character outside the basic plane, stored as two units, also gives 4.
    quint64 halves = 0;
    for (const QChar c : text)
        halves += c.unicode() < 128 ? 1 : 2;
    return halves;
}

uint CommonUtils::unicodeLengthOfString(const QString& text)
{
    // The halves are divided by two and rounded down: "ab中" gives 2, and a lone "a" gives 0.
    return uint(unicodeHalfLengthOfString(text) / 2);
}
