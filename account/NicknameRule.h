#pragma once

// The length rule of nicknames, in display length (a Chinese character
// counts 1, a Latin letter a half): at least 2, so that a name says
// something, and at most 10, so that it shows whole on the my tab and in
// the comment rows. The service refuses the same names.

#include "core/CommonUtils.h"

#include <QString>

namespace nickname {

inline constexpr uint kShortest = 2;
inline constexpr uint kLongest = 10;
inline const QString kTooShortTip = QStringLiteral("请输入大于2位的中文昵称或大于4位的英文昵称");
inline const QString kTooLongTip = QStringLiteral("请输入不超过10位的中文昵称或不超过20位的英文昵称");

// The tip that refuses the nickname, or an empty text when it may be sent.
inline QString lengthTip(const QString& name)
{
    const uint length = CommonUtils::unicodeLengthOfString(name);
    if (length < kShortest)
        return kTooShortTip;
    if (length > kLongest)
        return kTooLongTip;
    return QString();
}

} // namespace nickname
