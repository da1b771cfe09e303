#pragma once
// The theme screens' test bench: the list screens' bench (window, scripted
// service, pictures) with the screen size settable, replies of the demo
// service by file, and the theme cache cleared around each test.

#include "tests/support/screen_size.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "api/QOVAAccountStore.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/device/device_info.h"
#include "storage/QOVALocalDataManager.h"

#include <QImage>
#include <QJsonDocument>

namespace contenttest {

inline QByteArray okReply(const QVariantMap& data)
{
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", data}}).toJson(QJsonDocument::Compact);
}

inline QVariantMap keyed(const QVariantList& items)
{
    QVariantMap map;
    for (int i = 0; i < items.size(); ++i)
        map.insert(QString::number(i), items.at(i));
    return map;
}

// A page of theme list items with ids from `first`.
inline QByteArray themePage(int first, int count, int type = 1)
{
    QVariantList items;
    for (int i = 0; i < count; ++i)
        items << QVariantMap{{"mediaId", first + i}, {"type", type}, {"subject", QStringLiteral("主题%1").arg(first + i)},
                             {"brief", QStringLiteral("简介")}, {"publishTime", 1773500000}};
    return okReply({{"list", keyed(items)}});
}

// The demo service's reply file (its "data" as sent).
inline QByteArray demoFile(const QString& name)
{
    return feedstest::demoReply(name);
}

using testsupport::ScreenSize;

// Whether the picture at `path` has content (not one flat colour).
inline bool hasContent(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = 0; y < image.height(); y += 17)
        for (int x = 0; x < image.width(); x += 13)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

class ContentScreenTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        QOVALocalDataManager::cleanSubjectDataCache();
        QOVAGlobalInstance::sharedInstance()->cartCount = 0;
        QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch = 0;
    }
    void TearDown() override
    {
        QOVALocalDataManager::cleanSubjectDataCache();
        QOVAGlobalInstance::sharedInstance()->cartCount = 0;
        QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch = 0;
        FeedsScreenTest::TearDown();
    }
    void registerAccount(bool registered)
    {
        QOVAAccountStore::defaultStore()->userInfo()->userFlags = registered ? UserInfo::Registered : 0;
    }
};

} // namespace contenttest
