// The runway shows of the demo service, read back through the app's own
// records: every show opens as one, its outfits the shop's; in a brand's
// list (one page) a show's cover is the first outfit its detail lists.

#include "tests/support/demo_shop.h"

#include "tools/demo_service/shop.h"

#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QString kBase = QStringLiteral("http://127.0.0.1:9/");

class RunwayDemoShowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::Shop::Options options;
        options.seed = 7;
        options.now = [] { return qint64(1765512000); };
        QString error;
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        shop.setBaseUrl(kBase);
        shop.setRecordedReplies(recorded);
    }
    QVariantMap data(const QString& method, const QVariantMap& own = {})
    {
        const auto reply = shop.answer(method, testsupport::demoFields(method, own));
        EXPECT_TRUE(reply) << method.toStdString();
        if (!reply)
            return {};
        EXPECT_EQ((*reply)["result"].toInt(-1), 0) << method.toStdString();
        return reply->value("data").toObject().toVariantMap();
    }
    // The show's detail as the app reads it.
    TStageMediaData detail(qint64 mediaId) { return TStageMediaData(data("media.getMedia", {{"mediaId", QString::number(mediaId)}})); }

    // The reply book as the demo service reads it.
    const std::function<QJsonObject(const QString&, const demo::Fields&)> recorded =
        testsupport::demoRecordedReplies(kBase);
    demo::Shop shop;
};

TEST_F(RunwayDemoShowsTest, EveryHotShowOpensAsAShowOfTheShopsOutfits)
{
    // The hot list is the reply book's own.
    const QVariantMap hot = recorded("tstage.getHot", testsupport::demoFields("tstage.getHot"))["data"].toObject().toVariantMap();
    const QVariantMap list = hot.value("hotList").toMap();
    ASSERT_EQ(list.size(), 10);
    QSet<QString> firstOutfits;
    for (const QVariant& entry : list) {
        const QOVATStageData show(entry.toMap());
        SCOPED_TRACE(show.mediaId);
        const TStageMediaData opened = detail(show.mediaId);
        EXPECT_EQ(opened.type, 8);
        EXPECT_EQ(opened.mediaId, show.mediaId);
        EXPECT_EQ(opened.userId, show.userId);
        if (!opened.suitListArray.isEmpty())
            firstOutfits << opened.suitListArray.first()->picUrl;
    }
    EXPECT_GE(firstOutfits.size(), 5) << "each style its own outfits";
    EXPECT_EQ(QOVATStageData(hot.value("today").toMap()).mediaId, 801);
}

TEST_F(RunwayDemoShowsTest, ABrandsShowsAreOnePageAndEachOpensAsAShow)
{
    const QVariantMap first = data("media.getListByUserId", {{"viewUserId", "8801"}, {"page", "1"}});
    const QVariantMap shows = first.value("list").toMap();
    ASSERT_GE(shows.size(), 3);
    for (const QVariant& entry : shows) {
        const QOVATStageData show(entry.toMap());
        SCOPED_TRACE(show.mediaId);
        EXPECT_EQ(show.userId, 8801);
        const TStageMediaData opened = detail(show.mediaId);
        EXPECT_EQ(opened.type, 8);
        EXPECT_EQ(opened.userId, 8801);
        ASSERT_FALSE(opened.suitListArray.isEmpty());
        EXPECT_EQ(show.smallCoverImage, opened.suitListArray.first()->picUrl);
    }
    EXPECT_TRUE(data("media.getListByUserId", {{"viewUserId", "8801"}, {"page", "2"}}).value("list").toMap().isEmpty());
}

} // namespace
