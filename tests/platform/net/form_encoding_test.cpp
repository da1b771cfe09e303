/*
 * Checks the net form encoding helpers. formPairs flattens a parameter map into sorted key/value
 * pairs, and formValueText turns each value into text. The percent escapers handle keys and
 * values. formEncoded and multipartBody lay the pairs out for the wire, so the sorting and nesting
 * rules proven here also decide the order of fields in every request body.
 */
#include "platform/net/form_encoding.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using net::FormPairs;

// Keys compare without regard to case, so "userId" < "Version" < "version2", although a byte
// comparison would put every capital first. "_t" leads, so '_' ranks before letters.
TEST(FormEncodingTest, PairsAreSortedWithoutRegardToCase)
{
    const QVariantMap parameters{{"userId", "42"}, {"method", "suit.getList"}, {"deviceType", 1},
                                 {"Version", "6.9"}, {"fromPageId", 0},     {"_t", 1},
                                 {"version2", 2},    {"a", 1},              {"A", 2}};
    QStringList keys;
    for (const auto& pair : net::formPairs(parameters))
        keys << pair.first;
    // "A" and "a" are equal but for case: by case, capital first.
    EXPECT_EQ(keys, QStringList({"_t", "A", "a", "deviceType", "fromPageId", "method", "userId", "Version", "version2"}));
}

// Maps nest as key[sub] with sorted subkeys, while lists become key[] and keep their order (3, 1,
// 2 stays 3, 1, 2). A map inside a list gives goods[][id], and a list inside a list gives
// goods[][]. An empty map or list, a null and an invalid QVariant yield no pair, so "absent",
// "empty", "list" and "none" vanish.
TEST(FormEncodingTest, DictionariesAndArraysNestInBrackets)
{
    const QVariantMap parameters{
        {"fields", QVariantMap{{"userNickname", "小花"}, {"userEmail", "a@b.cn"}, {"Birth", 0}}},
        {"suitIds", QVariantList{3, 1, 2}},
        {"goods", QVariantList{QVariantMap{{"id", 7}, {"count", 2}}, QVariantList{"x"}}},
        {"empty", QVariantMap()},
        {"none", QVariant::fromValue(nullptr)},
        {"absent", QVariant()},
        {"list", QVariantList()},
    };
    const FormPairs expected{
        {"fields[Birth]", "0"},     {"fields[userEmail]", "a@b.cn"}, {"fields[userNickname]", "小花"},
        {"goods[][count]", "2"},    {"goods[][id]", "7"},            {"goods[][]", "x"},
        {"suitIds[]", "3"},         {"suitIds[]", "1"},              {"suitIds[]", "2"},
    };
    EXPECT_EQ(net::formPairs(parameters), expected);
}

// Booleans become 1 and 0, and integers keep every digit up to the qlonglong maximum. Doubles take
// their shortest form: 3.0 loses its fraction, 0.1 stays 0.1, and 1e20 is written with an
// exponent.
TEST(FormEncodingTest, ValuesAreWrittenAsText)
{
    struct Case {
        QVariant value;
        QString text;
    };
    const Case cases[] = {
        {QVariant(true), "1"},
        {QVariant(false), "0"},
        {QVariant(42), "42"},
        {QVariant(std::numeric_limits<qlonglong>::max()), "9223372036854775807"},
        {QVariant(qlonglong(-7)), "-7"},
        {QVariant(3.0), "3"},
        {QVariant(0.75), "0.75"},
        {QVariant(0.1), "0.1"},
        {QVariant(1e20), "1e+20"},
        {QVariant(QString("中 文")), "中 文"},
        {QVariant(QString("")), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::formValueText(c.value), c.text) << c.text.toStdString();
}

TEST(FormEncodingTest, EscapingOfKeysAndValues)
{
    // Only letters, digits and - _ . ~ pass unchanged. Every other byte, space included, becomes
    // %XX with capital hex, so a '+' can't be read back as a space.
    EXPECT_EQ(net::percentEscapedValue(":/?&=;+!@#$()',*"), "%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A");
    EXPECT_EQ(net::percentEscapedValue("Az09-_.~"), "Az09-_.~");
    EXPECT_EQ(net::percentEscapedValue("a b%[]\"<>\\^`{|}"), "a%20b%25%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D");
    EXPECT_EQ(net::percentEscapedValue("中é"), "%E4%B8%AD%C3%A9");
    // Keys keep their brackets (and dots, like values).
    EXPECT_EQ(net::percentEscapedKey("fields[user.Email]"), "fields[user.Email]");
    EXPECT_EQ(net::percentEscapedKey("a b&c=[]"), "a%20b%26c%3D[]");
}

// Pairs join with & in sorted order, so a '&', '=' or '+' inside a value can't split or alter a
// pair. An empty map gives an empty string.
TEST(FormEncodingTest, EncodedForm)
{
    const QVariantMap parameters{{"method", "user.login"},
                                 {"userEmailOrNickname", "花 花@qq.com"},
                                 {"userPassword", "p&w=1+2"},
                                 {"deviceType", 1},
                                 {"goods", QVariantList{5, 6}}};
    EXPECT_EQ(net::formEncoded(parameters),
              "deviceType=1&goods[]=5&goods[]=6&method=user.login"
              "&userEmailOrNickname=%E8%8A%B1%20%E8%8A%B1%40qq.com&userPassword=p%26w%3D1%2B2");
    EXPECT_EQ(net::formEncoded({}), "");
}

TEST(FormEncodingTest, MultipartBodyLayout)
{
    // The field's own trailing CRLF is kept, which doubles the CRLF before the next boundary. The
    // quote in a name becomes %22, and the file part follows the fields with its filename and
    // Content-Type.
    const FormPairs fields{{"content", "好看\r\n"}, {"name\"x", "v"}};
    const QList<net::FormFile> files{{"image", "image", "image/jpeg", QByteArray("\xFF\xD8\x00\x01", 4)}};
    const QByteArray body = net::multipartBody(fields, files, "BOUNDARY");
    const QByteArray expected = "--BOUNDARY\r\n"
                                "Content-Disposition: form-data; name=\"content\"\r\n\r\n"
                                "\xE5\xA5\xBD\xE7\x9C\x8B\r\n\r\n"
                                "--BOUNDARY\r\n"
                                "Content-Disposition: form-data; name=\"name%22x\"\r\n\r\n"
                                "v\r\n"
                                "--BOUNDARY\r\n"
                                "Content-Disposition: form-data; name=\"image\"; filename=\"image\"\r\n"
                                "Content-Type: image/jpeg\r\n\r\n"
                                + QByteArray("\xFF\xD8\x00\x01", 4)
                                + "\r\n"
                                  "--BOUNDARY--\r\n";
    EXPECT_EQ(body, expected);
}

} // namespace
