#pragma once

// The length rule of nicknames, as its tips state it: at least 2 Chinese
// characters or 4 Latin letters, at most 10 Chinese characters or 20 Latin
// letters, so that a name says something and shows whole on the my tab and
// in the comment rows. Counted in halves (a Latin letter 1, a Chinese
// character 2), so that a 21st letter is not lost in rounding. The service
// refuses the same names.

#include "core/CommonUtils.h"

#include <QString>

namespace nickname {

inline constexpr quint64 kShortestHalves = 4;
inline constexpr quint64 kLongestHalves = 20;
inline const QString kTooShortTip = QStringLiteral("请输入大于2位的中文昵称或大于4位的英文昵称");
inline const QString kTooLongTip = QStringLiteral("请输入不超过10位的中文昵称或不超过20位的英文昵称");

// The tip that refuses the nickname, or an empty text when it may be sent.
inline QString lengthTip(const QString& name)
{
    const quint64 halves = CommonUtils::unicodeHalfLengthOfString(name);
    if (halves < kShortestHalves)
        return kTooShortTip;
    if (halves > kLongestHalves)
        return kTooLongTip;
    return QString();
}

} // namespace nickname
