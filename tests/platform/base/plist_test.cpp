#include "platform/base/plist.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

using namespace base;

TEST(Plist, EveryKindOfValueRoundTrips)
{
    const QVariantMap tree{
        {"text", "汉字 & <xml>"},
        {"int", qlonglong(7)},
        {"negative", qlonglong(-5)},
        {"id", qlonglong(9007199254740993LL)},
        {"real", 2.5},
        {"yes", true},
        {"no", false},
        {"data", QByteArray("\x00\xff", 2)},
        {"date", QDateTime::fromSecsSinceEpoch(1773568800, Qt::UTC)},
        {"list", QVariantList{1, "two", QVariantMap{{"0", "nested"}}}},
        {"empty", QVariantMap()},
    };
    const auto back = plist::parse(plist::toXml(tree));
    ASSERT_TRUE(back);
    const QVariantMap m = back->toMap();
    EXPECT_EQ(m.value("text").toString(), "汉字 & <xml>");
    EXPECT_EQ(m.value("int").toLongLong(), 7);
    EXPECT_EQ(m.value("negative").toLongLong(), -5);
    EXPECT_EQ(m.value("id").toLongLong(), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(m.value("real").toDouble(), 2.5);
    EXPECT_EQ(m.value("yes").typeId(), QMetaType::Bool);
    EXPECT_TRUE(m.value("yes").toBool());
    EXPECT_FALSE(m.value("no").toBool());
    EXPECT_EQ(m.value("data").toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(m.value("date").toDateTime().toSecsSinceEpoch(), 1773568800);
    EXPECT_EQ(m.value("list").toList().at(2).toMap().value("0").toString(), "nested");
    EXPECT_EQ(m.value("empty").typeId(), QMetaType::QVariantMap);
}

TEST(Plist, ValuesAPropertyListCannotHoldAreLeftOut)
{
    const QVariantMap tree{{"null", QVariant::fromValue(nullptr)}, {"absent", QVariant()}, {"kept", 1}};
    const auto back = plist::parse(plist::toXml(tree));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toMap().keys(), QStringList({"kept"}));
}

TEST(Plist, FilesOfTheWrongKindReadAsMissing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.plist");
    EXPECT_FALSE(plist::readFile(path)) << "missing";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(plist::toXml(QVariantList{}).replace("<array/>", "<string>root</string>"));
    f.close();
    EXPECT_FALSE(plist::readFile(path)) << "a root that is neither dictionary nor array";
    ASSERT_TRUE(plist::writeFile(path, QVariantMap{{"a", 1}}, false));
    ASSERT_TRUE(plist::readFile(path));
    ASSERT_TRUE(plist::writeFile(path, QVariantList{"x"}, true));
    EXPECT_EQ(plist::readFile(path)->toList().value(0).toString(), "x");
    for (const QByteArray& junk : {QByteArray("<plist><dict><key>a</key>"), QByteArray("bplist00\x01\x02", 10),
                                   QByteArray(4096, '\xff')})
        EXPECT_FALSE(plist::parse(junk));
}

TEST(Plist, AnAtomicWriteCutShortByAFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.plist");
    ASSERT_TRUE(plist::writeFile(path, QVariantMap{{"kept", "old"}}, true));
    const qint64 before = QFileInfo(path).size();

    QVariantMap big;
    for (int i = 0; i < 2000; ++i)
        big.insert(QString::number(i), QString(40, QChar('x')));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const rlimit limit{rlim_t(before + 512), old.rlim_max}; // the disk fills up mid-write
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = plist::writeFile(path, big, true);
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(written) << "a short write is a failure";
    const auto back = plist::readFile(path);
    ASSERT_TRUE(back) << "the old file is still whole";
    EXPECT_EQ(back->toMap().value("kept").toString(), "old");
}

} // namespace
