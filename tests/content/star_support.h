/*
 * Builds service replies for the star and brand page tests. user makes a record map for an id and
 * type with a fixed name, avatar, cover, title, share link and counts, and extra can override any
 * key. userReply and outfitPage wrap such maps with okReply, and title reads a button's text.
 */
#pragma once
// The star and brand pages' bench: users and their lists in the service's form.

#include "tests/content/content_support.h"

#include "platform/views/button.h"
#include "platform/views/label.h"

namespace startest {

using contenttest::keyed;
using contenttest::okReply;

// Keys in extra replace the defaults through insert, so a test changes only what it checks, such
// as an empty shareLink or a raised fansCount.
inline QVariantMap user(qint64 userId, int userType, const QVariantMap& extra = {})
{
    QVariantMap u{{"userId", userId}, {"userType", userType}, {"username", QStringLiteral("林知夏")},
                  {"avatar", QStringLiteral("http://127.0.0.1:8080/img/a/%1.jpg").arg(userId)},
                  {"background", QStringLiteral("http://127.0.0.1:8080/img/c/banner/cover/%1.jpg").arg(userId)},
                  {"title", QStringLiteral("林知夏的主页")}, {"shareLink", "http://127.0.0.1:8080/web/user"},
                  {"fansCount", 1200}, {"discussCount", 7}, {"isFollowed", false}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        u.insert(it.key(), it.value());
    return u;
}

inline QByteArray userReply(qint64 userId, int userType, const QVariantMap& extra = {})
{
    return okReply(user(userId, userType, extra));
}

// Outfits numbered from `first` under "suitList".
inline QByteArray outfitPage(int first, int count)
{
    QVariantList list;
    // Heights cycle through 800, 840, 880 and 920 by i % 4, so the waterfall gets uneven items.
    // Each image path ends in the suit id, e.g. /1.jpg for the first outfit of outfitPage(1, n).
    for (int i = 0; i < count; ++i)
        list << QVariantMap{{"suitId", first + i}, {"userId", 5001}, {"width", 600}, {"height", 800 + 40 * (i % 4)},
                            {"collectCount", 3}, {"isCollected", false},
                            {"image", QStringLiteral("http://127.0.0.1:8080/img/o/dress-B23A48/%1.jpg").arg(first + i)}};
    return okReply({{"suitList", keyed(list)}});
}

// A null button yields an empty string, so a missing button compares unequal to any real title.
inline QString title(const std::shared_ptr<ui::Button>& b)
{
    return b ? b->titleLabel()->text() : QString();
}

} // namespace startest
