/*
 * Sets up the runway tests and builds data in the service's shape: show summaries for lists, a
 * hot-list reply with an optional today show, outfits with picture sizes, and whole show details.
 * RunwayScreenTest adds to the content fixture only a clearing of the runway cache before and
 * after each test, so no test starts from a list cached by another. The helpers build on one
 * another: hotReply wraps showSummary results, and showDetail wraps outfit results under "suit".
 */
#pragma once
// The runway screens' bench: the content bench with the runway cache cleared
// around each test, and shows in the service's form.

#include "tests/content/content_support.h"

#include "storage/QOVALocalDataManager.h"

namespace runwaytest {

using contenttest::keyed;
using contenttest::okReply;

// A show summary of a list.
inline QVariantMap showSummary(qint64 mediaId, const QString& avatar = QString())
{
    // A null avatar gets the default logo address; any other string is used as given, which is how
    // a too-short logo is made.
    return {{"mediaId", mediaId}, {"brand", QStringLiteral("品牌%1").arg(mediaId)}, {"year", "2026"}, {"season", "春夏"},
            {"showTypeName", "成衣系列"}, {"subject", QStringLiteral("秀%1").arg(mediaId)},
            {"smallCoverImage", QStringLiteral("http://127.0.0.1:8080/img/o/dress-B23A48/%1.jpg").arg(mediaId)},
            {"avatar", avatar.isNull() ? QStringLiteral("http://127.0.0.1:8080/img/c/brand/L/%1.png").arg(mediaId) : avatar},
            {"userId", 8801}};
}

// A today id of zero leaves the "today" key out of the reply.
inline QByteArray hotReply(const QList<qint64>& hot, qint64 today = 0)
{
    QVariantList list;
    for (qint64 id : hot)
        list << showSummary(id);
    QVariantMap data{{"hotList", keyed(list)}};
    if (today)
        data.insert("today", showSummary(today));
    return okReply(data);
}

// An outfit of a show with its picture size.
inline QVariantMap outfit(qint64 suitId, int width, int height, int collectCount = 7, bool collected = false)
{
    // userId is 9000 plus suitId, e.g. suit 101 belongs to user 9101.
    return {{"suitId", suitId}, {"userId", 9000 + suitId}, {"width", width}, {"height", height},
            {"collectCount", collectCount}, {"isCollected", collected},
            {"image", QStringLiteral("http://127.0.0.1:8080/img/o/coat-2B2B2B+boots-1A1A1A/%1.jpg").arg(suitId)}};
}

inline QVariantMap showDetail(qint64 mediaId, int outfits, const QString& content = QStringLiteral("简短的说明"),
                              qint64 userId = 8801, const QString& alias = QStringLiteral("秋之屋"))
{
    QVariantList suits;
    // Outfit ids start at 100 and heights cycle 800, 900, 1000.
    for (int i = 0; i < outfits; ++i)
        suits << outfit(100 + i, 600, 800 + 100 * (i % 3));
    return {{"mediaId", mediaId}, {"type", 8}, {"location", "巴黎时装周"}, {"publishTime", 1773500000},
            {"userId", userId}, {"subject", QStringLiteral("秀%1").arg(mediaId)}, {"content", content},
            {"commentCount", 12}, {"alias", alias}, {"shareLink", "http://127.0.0.1:8080/web/tstage"},
            {"recommendUser", QVariantMap{{"userId", userId}, {"username", "Maison Qiu"},
                                          {"avatar", "http://127.0.0.1:8080/img/c/brand/MQ/8801.png"}}},
            {"suit", keyed(suits)}};
}

class RunwayScreenTest : public contenttest::ContentScreenTest {
protected:
    void SetUp() override
    {
        // The cache is cleared after the base setup runs and again before the base teardown, so
        // both ends of each test are clean.
        ContentScreenTest::SetUp();
        QOVALocalDataManager::cleanTStageCache();
    }
    void TearDown() override
    {
        QOVALocalDataManager::cleanTStageCache();
        ContentScreenTest::TearDown();
    }
};

} // namespace runwaytest
