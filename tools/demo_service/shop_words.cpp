#include "shop_words.h"

namespace demo {

namespace {

const Colour kColours[] = {
    {u"米白", "f5f0e6"}, {u"白色", "ffffff"}, {u"黑色", "222222"}, {u"灰色", "9e9e9e"}, {u"藏青", "1f2a44"},
    {u"卡其", "c3a878"}, {u"驼色", "b08a5a"}, {u"酒红", "7b1f2e"}, {u"红色", "d8343a"}, {u"粉色", "f4a7b9"},
    {u"浅蓝", "9cc6e8"}, {u"天蓝", "4a90d9"}, {u"墨绿", "2f4f3a"}, {u"军绿", "6b6b3a"}, {u"姜黄", "d9a520"},
    {u"杏色", "f2d1a8"}, {u"紫色", "8e6bb3"}, {u"咖啡", "6f4e37"},
};

const Garment kGarments[] = {
    {"tshirt", u"T恤", 1, u"T恤|打底衫", 39, 129},
    {"shirt", u"衬衫", 1, u"衬衫", 69, 239},
    {"blouse", u"雪纺衫", 1, u"雪纺衫|蕾丝衫", 59, 199},
    {"knit", u"针织衫", 1, u"针织衫|打底衫", 79, 259},
    {"sweater", u"毛衣", 1, u"针织衫", 99, 359},
    {"cardigan", u"开衫", 1, u"针织衫", 89, 299},
    {"coat", u"大衣", 1, u"小西装", 299, 999},
    {"jacket", u"外套", 1, u"小西装", 159, 599},
    {"hoodie", u"卫衣", 1, u"卫衣", 79, 259},
    {"dress", u"连衣裙", 3, u"连衣裙", 129, 499},
    {"skirt", u"半身裙", 3, u"半身裙", 69, 259},
    {"trousers", u"长裤", 2, u"打底裤|哈伦裤", 79, 259},
    {"jeans", u"牛仔裤", 2, u"牛仔裤", 99, 329},
    {"shorts", u"短裤", 2, u"短裤", 49, 159},
    {"wideleg", u"阔腿裤", 2, u"阔腿裤", 89, 299},
    {"heels", u"高跟鞋", 4, u"高跟鞋", 159, 599},
    {"sneakers", u"运动鞋", 4, u"小白鞋|帆布鞋", 129, 499},
    {"boots", u"靴子", 4, u"单鞋", 259, 899},
    {"flats", u"单鞋", 4, u"单鞋", 99, 329},
    {"sandals", u"凉鞋", 4, u"凉鞋", 79, 299},
    {"handbag", u"手提包", 5, u"手提包", 159, 899},
    {"shoulderbag", u"单肩包", 5, u"单肩包", 129, 699},
    {"backpack", u"双肩包", 5, u"双肩包|帆布包", 99, 459},
    {"clutch", u"手拿包", 5, u"钱包", 79, 359},
    {"hat", u"帽子", 6, u"帽子", 39, 159},
    {"scarf", u"围巾", 6, u"围巾", 59, 259},
    {"necklace", u"项链", 6, u"项链", 49, 399},
    {"earrings", u"耳环", 6, u"耳环", 29, 199},
    {"sunglasses", u"墨镜", 6, u"墨镜", 59, 299},
    {"belt", u"腰带", 6, u"腰带", 39, 199},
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
