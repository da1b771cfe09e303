#include "shop_words.h"

namespace demo {

namespace {

const Colour kColours[] = {
    {u"米白", "f5f0e6"}, {u"白色", "ffffff"}, {u"黑色", "222222"}, {u"灰色", "9e9e9e"}, {u"藏青", "1f2a44"},
    {u"卡其", "c3a878"}, {u"驼色", "b08a5a"}, {u"酒红", "7b1f2e"}, {u"红色", "d8343a"}, {u"粉色", "f4a7b9"},
    {u"浅蓝", "9cc6e8"}, {u"天蓝", "4a90d9"}, {u"墨绿", "2f4f3a"}, {u"军绿", "6b6b3a"}, {u"姜黄", "d9a520"},
    {u"杏色", "f2d1a8"}, {u"紫色", "8e6bb3"}, {u"咖啡", "6f4e37"},
};

// Each garment's own words and size table. Tops are measured S to XL,
// skirts and dresses too, trousers by the waist (25 to 29 inches), shoes by
// the Chinese size (35 to 39: the foot 22.5 to 24.5 cm long), bags and
// accessories in their one size.
const Garment kGarments[] = {
    {"tshirt", u"T恤", 1, u"T恤|打底衫", 39, 129, u"纯棉|莫代尔|亚麻|针织|真丝", u"宽松|修身|短款|落肩|法式",
     {{{u"胸围", 92, 4}, {u"衣长", 60, 2}, {u"肩宽", 38, 1}, {u"袖长", 17, 1}}}},
    {"shirt", u"衬衫", 1, u"衬衫", 69, 239, u"纯棉|亚麻|真丝|雪纺|灯芯绒|莫代尔", u"宽松|修身|短款|落肩|翻领|法式",
     {{{u"胸围", 96, 4}, {u"衣长", 64, 2}, {u"肩宽", 38, 1}, {u"袖长", 57, 1}}}},
    {"blouse", u"雪纺衫", 1, u"雪纺衫|蕾丝衫", 59, 199, u"雪纺|真丝", u"宽松|修身|短款|泡泡袖|法式",
     {{{u"胸围", 94, 4}, {u"衣长", 58, 2}, {u"肩宽", 37, 1}, {u"袖长", 50, 1}}}},
    {"knit", u"针织衫", 1, u"针织衫|打底衫", 79, 259, u"针织|羊毛|莫代尔|纯棉", u"宽松|修身|短款|落肩|V领|法式",
     {{{u"胸围", 88, 4}, {u"衣长", 56, 2}, {u"肩宽", 36, 1}, {u"袖长", 56, 1}}}},
    {"sweater", u"毛衣", 1, u"针织衫", 99, 359, u"羊毛|针织", u"宽松|修身|短款|落肩|法式",
     {{{u"胸围", 100, 4}, {u"衣长", 62, 2}, {u"肩宽", 42, 1}, {u"袖长", 56, 1}}}},
    {"cardigan", u"开衫", 1, u"针织衫", 89, 299, u"针织|羊毛|纯棉|莫代尔", u"宽松|修身|短款|落肩|V领|法式",
     {{{u"胸围", 98, 4}, {u"衣长", 58, 2}, {u"肩宽", 40, 1}, {u"袖长", 56, 1}}}},
    {"coat", u"大衣", 1, u"小西装", 299, 999, u"羊毛|灯芯绒", u"宽松|修身|落肩|翻领|法式",
     {{{u"胸围", 104, 4}, {u"衣长", 100, 2}, {u"肩宽", 40, 1}, {u"袖长", 58, 1}}}},
    {"jacket", u"外套", 1, u"小西装", 159, 599, u"纯棉|灯芯绒|羊毛|亚麻", u"宽松|修身|短款|落肩|法式",
     {{{u"胸围", 102, 4}, {u"衣长", 56, 2}, {u"肩宽", 41, 1}, {u"袖长", 58, 1}}}},
    {"hoodie", u"卫衣", 1, u"卫衣", 79, 259, u"纯棉|针织|莫代尔", u"宽松|修身|短款|落肩",
     {{{u"胸围", 108, 4}, {u"衣长", 64, 2}, {u"肩宽", 46, 1}, {u"袖长", 56, 1}}}},
    {"dress", u"连衣裙", 3, u"连衣裙", 129, 499, u"雪纺|纯棉|亚麻|真丝|针织|灯芯绒|牛仔", u"碎花|收腰|百褶|A字|法式|高腰|格纹",
     {{{u"胸围", 84, 4}, {u"腰围", 66, 4}, {u"肩宽", 36, 1}, {u"裙长", 100, 1}}}},
    {"skirt", u"半身裙", 3, u"半身裙", 69, 259, u"雪纺|纯棉|亚麻|真丝|针织|灯芯绒|牛仔", u"碎花|百褶|A字|法式|高腰|格纹",
     {{{u"腰围", 64, 4}, {u"臀围", 92, 4}, {u"裙长", 68, 1}}}},
    {"trousers", u"长裤", 2, u"打底裤|哈伦裤", 79, 259, u"纯棉|亚麻|西装|灯芯绒|针织", u"高腰|直筒|九分|宽松|垂感",
     {{{u"腰围", 64, 2.5}, {u"臀围", 90, 3}, {u"裤长", 98, 1}, {u"裤脚", 19, 0.5}}}},
    {"jeans", u"牛仔裤", 2, u"牛仔裤", 99, 329, u"纯棉|弹力", u"高腰|直筒|九分|烟管",
     {{{u"腰围", 64, 2.5}, {u"臀围", 88, 3}, {u"裤长", 96, 1}, {u"裤脚", 15, 0.5}}}},
    {"shorts", u"短裤", 2, u"短裤", 49, 159, u"牛仔|纯棉|亚麻|西装|灯芯绒|针织", u"高腰|直筒|宽松|垂感",
     {{{u"腰围", 64, 2.5}, {u"臀围", 92, 3}, {u"裤长", 34, 0.5}, {u"裤脚", 28, 1}}}},
    {"wideleg", u"阔腿裤", 2, u"阔腿裤", 89, 299, u"牛仔|纯棉|亚麻|西装|灯芯绒|针织", u"高腰|九分|宽松|垂感",
     {{{u"腰围", 64, 2.5}, {u"臀围", 94, 3}, {u"裤长", 100, 1}, {u"裤脚", 30, 1}}}},
    {"heels", u"高跟鞋", 4, u"高跟鞋", 159, 599, u"真皮|麂皮|漆皮", u"尖头|方头|细跟|复古",
     {{{u"脚长", 22.5, 0.5}, {u"脚宽", 8.3, 0.2}, {u"跟高", 8, 0}}}},
    {"sneakers", u"运动鞋", 4, u"小白鞋|帆布鞋", 129, 499, u"帆布|网面|真皮|麂皮", u"厚底|复古|低帮",
     {{{u"脚长", 22.5, 0.5}, {u"脚宽", 8.6, 0.2}, {u"鞋底厚", 3.5, 0}}}},
    {"boots", u"靴子", 4, u"", 259, 899, u"真皮|麂皮|漆皮", u"尖头|方头|厚底|复古",
     {{{u"脚长", 22.5, 0.5}, {u"脚宽", 8.5, 0.2}, {u"筒高", 36, 0.5}, {u"跟高", 4, 0}}}},
    {"flats", u"单鞋", 4, u"单鞋", 99, 329, u"真皮|麂皮|漆皮|帆布", u"尖头|方头|平底|复古",
     {{{u"脚长", 22.5, 0.5}, {u"脚宽", 8.4, 0.2}, {u"跟高", 1, 0}}}},
    {"sandals", u"凉鞋", 4, u"凉鞋", 79, 299, u"真皮|麂皮|漆皮", u"一字带|厚底|复古|方头",
     {{{u"脚长", 22.5, 0.5}, {u"脚宽", 8.5, 0.2}, {u"跟高", 5, 0}}}},
    {"handbag", u"手提包", 5, u"手提包", 159, 899, u"真皮|帆布|PU|编织|羊皮", u"复古|小方|大容量|迷你|通勤",
     {{{u"长度", 28, 0}, {u"宽度", 12, 0}, {u"高度", 20, 0}, {u"提手高", 10, 0}}}},
    {"shoulderbag", u"单肩包", 5, u"单肩包", 129, 699, u"真皮|帆布|PU|编织|羊皮", u"复古|小方|链条|大容量|迷你|通勤",
     {{{u"长度", 24, 0}, {u"宽度", 8, 0}, {u"高度", 16, 0}, {u"肩带长", 110, 0}}}},
    {"backpack", u"双肩包", 5, u"双肩包|帆布包", 99, 459, u"真皮|帆布|PU|羊皮", u"复古|大容量|迷你|通勤",
     {{{u"长度", 30, 0}, {u"宽度", 13, 0}, {u"高度", 38, 0}, {u"背带长", 80, 0}}}},
    {"clutch", u"手拿包", 5, u"钱包", 79, 359, u"真皮|帆布|PU|编织|羊皮", u"复古|小方|迷你|通勤",
     {{{u"长度", 26, 0}, {u"宽度", 4, 0}, {u"高度", 15, 0}}}},
    {"hat", u"帽子", 6, u"帽子", 39, 159, u"草编", u"简约|复古|法式|气质|百搭|小众",
     {{{u"头围", 57, 0}, {u"帽檐宽", 8, 0}, {u"帽高", 11, 0}}}},
    {"scarf", u"围巾", 6, u"围巾", 59, 259, u"羊绒|真丝", u"简约|复古|法式|气质|百搭|小众",
     {{{u"长度", 180, 0}, {u"宽度", 65, 0}}}},
    {"necklace", u"项链", 6, u"项链", 49, 399, u"珍珠|纯银|合金", u"简约|复古|法式|气质|百搭|小众",
     {{{u"链长", 45, 0}, {u"延长链", 5, 0}, {u"吊坠长", 1.8, 0}}}},
    {"earrings", u"耳环", 6, u"耳环", 29, 199, u"珍珠|纯银|合金", u"简约|复古|法式|气质|百搭|小众",
     {{{u"长度", 4.5, 0}, {u"宽度", 1.6, 0}}}},
    {"sunglasses", u"墨镜", 6, u"墨镜", 59, 299, u"合金|板材", u"简约|复古|法式|气质|百搭|小众",
     {{{u"镜片宽", 5.6, 0}, {u"镜片高", 4.8, 0}, {u"鼻梁宽", 1.8, 0}, {u"镜腿长", 14.5, 0}}}},
    {"belt", u"腰带", 6, u"腰带", 39, 199, u"真皮|编织", u"简约|复古|法式|气质|百搭|小众",
     {{{u"长度", 105, 0}, {u"宽度", 2.8, 0}}}},
};

const Category kCategories[] = {
    {1, u"上衣", u"纯棉|雪纺|亚麻|羊毛|真丝|针织|灯芯绒|莫代尔", u"宽松|修身|短款|落肩|泡泡袖|翻领|V领|法式", u"S|M|L|XL"},
    {3, u"裙装", u"雪纺|纯棉|亚麻|真丝|针织|灯芯绒|牛仔", u"碎花|收腰|百褶|A字|包臀|法式|高腰|格纹", u"S|M|L|XL"},
    {2, u"裤装", u"牛仔|纯棉|亚麻|西装|灯芯绒|针织", u"高腰|直筒|九分|宽松|垂感|烟管|微喇", u"25|26|27|28|29"},
    {4, u"鞋子", u"真皮|帆布|麂皮|漆皮|网面", u"尖头|方头|厚底|细跟|平底|复古|一字带", u"35|36|37|38|39"},
    {5, u"包包", u"真皮|帆布|PU|编织|羊皮", u"复古|小方|链条|大容量|迷你|通勤", u"均码"},
    {6, u"配饰", u"珍珠|纯银|羊绒|草编|合金|真皮", u"简约|复古|法式|气质|百搭|小众", u"均码"},
};

} // namespace

std::span<const Colour> colours() { return kColours; }
std::span<const Garment> garments() { return kGarments; }
std::span<const Category> categories() { return kCategories; }

QString colourHex(const QString& name)
{
    for (const Colour& colour : kColours)
        if (name == QString::fromUtf16(colour.name))
            return QString::fromLatin1(colour.hex);
    return QString();
}

const Garment* garmentByKey(const QString& key)
{
    for (const Garment& garment : kGarments)
        if (key == QLatin1String(garment.key))
            return &garment;
    return nullptr;
}

const Category* categoryById(int id)
{
    for (const Category& category : kCategories)
        if (category.id == id)
            return &category;
    return nullptr;
}

QStringList words(const char16_t* list)
{
    return QString::fromUtf16(list).split(u'|', Qt::SkipEmptyParts);
}

namespace {

QString fittingWord(const char16_t* own, const char16_t* ofCategory, const QString& drawn)
{
    const QStringList fitting = words(own);
    if (fitting.isEmpty() || fitting.contains(drawn))
        return drawn;
    const qsizetype at = words(ofCategory).indexOf(drawn);
    return at < 0 ? drawn : fitting[at % fitting.size()];
}

} // namespace

QString materialFor(const Garment& garment, const QString& drawn)
{
    const Category* category = categoryById(garment.categoryId);
    return category ? fittingWord(garment.materials, category->materials, drawn) : drawn;
}

QString cutFor(const Garment& garment, const QString& drawn)
{
    const Category* category = categoryById(garment.categoryId);
    return category ? fittingWord(garment.cuts, category->cuts, drawn) : drawn;
}

QString goodsName(const Garment& garment, const QString& colour, const QString& cut, const QString& material)
{
    return colour + cut + material + QString::fromUtf16(garment.name);
}

namespace {

// What a named word is, by the row its goods' page lists it under.
const struct {
    const char16_t* row;
    const char16_t* words;
} kWordRows[] = {
    {u"版型", u"宽松|修身|短款|落肩|收腰|百褶|A字|包臀|直筒|烟管|微喇"},
    {u"腰型", u"高腰"},
    {u"裤长", u"九分"},
    {u"图案", u"碎花|格纹|条纹|波点"},
    {u"领型", u"翻领|V领"},
    {u"袖型", u"泡泡袖"},
    {u"鞋头", u"尖头|方头"},
    {u"跟型", u"细跟|平底"},
    {u"鞋底", u"厚底"},
    {u"款式", u"一字带|低帮|小方|链条|迷你|大容量"},
};

QString rowOfWord(const QString& word)
{
    for (const auto& row : kWordRows)
        if (words(row.words).contains(word))
            return QString::fromUtf16(row.row);
    return QStringLiteral("风格");
}

bool isClothing(const Garment& garment)
{
    return garment.categoryId == 1 || garment.categoryId == 2 || garment.categoryId == 3;
}

// What the material row is called for the garment.
QString materialRow(const Garment& garment)
{
    if (isClothing(garment))
        return QStringLiteral("面料");
    if (garment.categoryId == 4)
        return QStringLiteral("鞋面");
    if (QLatin1String(garment.key) == u"sunglasses")
        return QStringLiteral("镜框");
    return QStringLiteral("材质");
}

// A bag's or an accessory's size from its measures ("长度28cm，宽度12cm，
// 高度20cm", "链长45cm，延长链5cm，吊坠长1.8cm").
QString oneSize(const Garment& garment)
{
    QStringList parts;
    for (const Measure& measure : garment.measures)
        if (measure.name)
            parts << QString::fromUtf16(measure.name) + QString::number(measure.first) + QStringLiteral("cm");
    return parts.join(QStringLiteral("，"));
}

} // namespace

QList<std::pair<QString, QString>> goodsProperties(const Garment& garment, const QString& material, const QString& cut,
                                                   const QString& colour)
{
    QList<std::pair<QString, QString>> rows{{materialRow(garment), material}};
    if (!cut.isEmpty())
        rows.append({rowOfWord(cut), cut});
    if (!isClothing(garment) && garment.categoryId != 4)
        rows.append({QStringLiteral("尺寸"), oneSize(garment)});
    rows.append({QStringLiteral("颜色"), colour});
    return rows;
}

QString goodsDescription(const Garment& garment, const QString& material, const QString& cut)
{
    const QString row = rowOfWord(cut);
    // "A字版型", "格纹图案", "方头设计", "法式风格".
    const QString word = row == u"版型" || row == u"图案" || row == u"风格" ? cut + row
        : row == u"裤长"                                              ? cut + QStringLiteral("长度")
                                                                      : cut + QStringLiteral("设计");
    if (isClothing(garment))
        return QStringLiteral("%1面料，%2，建议按平时尺码选购。").arg(material, word);
    if (garment.categoryId == 4)
        return QStringLiteral("%1鞋面，%2，建议按平时鞋码选购。").arg(material, word);
    return QStringLiteral("%1%2，%3，%4。").arg(material, materialRow(garment), word, oneSize(garment));
}

QString formerGoodsDescription(const QString& material, const QString& cut)
{
    return QStringLiteral("%1面料，%2版型，建议按平时尺码选购。").arg(material, cut);
}

QStringList skirtCuts()
{
    return words(u"百褶|A字");
}

QStringList goodsTags(const Garment& garment, const QString& material, const QString& cut, const QString& colour)
{
    QStringList tags = words(garment.tags);
    const Category* category = categoryById(garment.categoryId);
    tags << QString::fromUtf16(garment.name) << (category ? QString::fromUtf16(category->name) : QString()) << material << cut << colour;
    if (garment.categoryId == 3 && skirtCuts().contains(cut))
        tags << cut + QStringLiteral("裙");
    tags.removeAll(QString());
    tags.removeDuplicates();
    return tags;
}

QList<QStringList> sizeTable(const Garment& garment, const QStringList& sizes)
{
    QList<QStringList> rows{{QStringLiteral("尺码")}};
    for (const Measure& measure : garment.measures)
        if (measure.name)
            rows.first() << QString::fromUtf16(measure.name);
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        QStringList row{sizes[i]};
        for (const Measure& measure : garment.measures)
            if (measure.name)
                row << QString::number(measure.first + measure.step * double(i));
        rows << row;
    }
    return rows;
}

QStringList recommendationCities()
{
    return words(u"北京|上海|杭州|广州|深圳|成都|南京|武汉");
}

QStringList recommendationWeathers()
{
    return words(u"晴|多云|雨|雪");
}

QStringList recommendationOccasions()
{
    return words(u"通勤|约会|逛街|旅行|运动|聚会");
}

} // namespace demo
