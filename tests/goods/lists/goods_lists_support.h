#pragma once
// Goods pages in the service's form and a recording goods detail seam, for
// the goods list screens' tests.

#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVATagData.h"

#include <QJsonDocument>

namespace goodstest {

// A goods page of `count` goods numbered from `first`, with extra data keys.
inline QByteArray goodsPage(int first, int count, const QVariantMap& extra = {})
{
    QVariantMap goods;
    for (int i = 0; i < count; ++i)
        goods.insert(QString::number(i), QVariantMap{
            {"outerGoodsId", first + i}, {"name", QStringLiteral("针织开衫 %1").arg(first + i)},
            {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(first + i)},
            {"price", 99 + i}, {"originalPrice", 199 + i}, {"width", 600}, {"height", 700 + 50 * (i % 4)},
            {"collectCount", 10 + i}});
    QVariantMap data = extra;
    data.insert("goodsList", goods);
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// A tag type with fixed tags named as given.
inline std::shared_ptr<QOVATagTypeData> tagType(int categoryId, const QString& name, const QStringList& tags)
{
    QVariantMap fixed;
    for (int i = 0; i < tags.size(); ++i)
        fixed.insert(QString::number(i), QVariantMap{{"tagId", categoryId * 100 + i}, {"name", tags.at(i)}});
    return std::make_shared<QOVATagTypeData>(QVariantMap{
        {"categoryId", categoryId}, {"name", name}, {"tags", QVariantMap{{"fixedTags", fixed}}}});
}

} // namespace goodstest
