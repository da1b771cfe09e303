// The region picker: its wheels from the bundled list, the choice as the
// wheels move, and a delegate told only what it implements.

#include "account/TSLocationView.h"

#include "platform/base/paths.h"
#include "platform/base/plist.h"
#include "platform/device/device_info.h"
#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "platform/views/toolbar.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/layout_checks.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Delegate double that reports as implemented only the ops it was built with. It records each
// callback it receives, by name and in order, in calls.
class RecordingLocationDelegate : public QOVALocationDelegate {
public:
    explicit RecordingLocationDelegate(std::set<Op> implemented) : implemented_(std::move(implemented)) {}
    bool implements(Op op) const override { return implemented_.count(op) != 0; }
    void cancelChoose() override { calls << QStringLiteral("cancel"); }
    void chooseLocate() override { calls << QStringLiteral("choose"); }
    QStringList calls;

private:
    std::set<Op> implemented_;
};

// Builds a plist-shaped province with State and, unless withCities is false, Cities. Passing false
// drops the key entirely, which differs from giving an empty list.
QVariantMap province(const QString& state, const QVariantList& cities, bool withCities = true)
{
    QVariantMap p{{QStringLiteral("State"), state}};
    if (withCities)
        p.insert(QStringLiteral("Cities"), cities);
    return p;
}

// lat and lon are QVariants, so tests can pass numbers or numeric text. Both default to 0.
QVariantMap city(const QString& name, const QVariant& lat = 0, const QVariant& lon = 0)
{
    return {{QStringLiteral("city"), name}, {QStringLiteral("lat"), lat}, {QStringLiteral("lon"), lon}};
}

class RegionPickerTest : public testsupport::MainLoopTest {};

TEST_F(RegionPickerTest, TheBundledListGroupsTheMunicipalitiesAndSpecialRegions)
{
    // Reads the bundled plist named by kResourceName and checks its shape: at least 30 provinces,
    // each with cities that have names.
    const auto root = base::plist::readFile(base::resourcePath(TSLocationView::kResourceName));
    ASSERT_TRUE(root);
    const QVariantList provinces = root->toList();
    ASSERT_GE(provinces.size(), 30);
    QStringList states;
    for (const QVariant& p : provinces) {
        states << p.toMap().value(QStringLiteral("State")).toString();
        const QVariantList cities = p.toMap().value(QStringLiteral("Cities")).toList();
        EXPECT_FALSE(cities.isEmpty()) << states.last().toStdString();
        for (const QVariant& c : cities) {
            EXPECT_FALSE(c.toMap().value(QStringLiteral("city")).toString().isEmpty());
            EXPECT_EQ(c.toMap().value(QStringLiteral("lat")).toDouble(), 0);
        }
    }
    // The municipalities are grouped under 直辖市, which comes first, so 北京市 appears as a city and
    // never as a State. 特别行政区 and 其他 close the list.
    EXPECT_EQ(states.first(), QStringLiteral("直辖市"));
    EXPECT_EQ(states.mid(states.size() - 2), (QStringList{QStringLiteral("特别行政区"), QStringLiteral("其他")}));
    EXPECT_FALSE(states.contains(QStringLiteral("北京市")));
    EXPECT_TRUE(states.contains(QStringLiteral("广东省")));

    // Confirming at once gives the first province and its first city.
    auto picker = TSLocationView::create({0, 0, 320, 260});
    // Created without a list, the picker reads the bundled one. Before any wheel moves, the choice
    // is the first province's first city.
    EXPECT_EQ(picker->locate().state, QStringLiteral("直辖市"));
    EXPECT_EQ(picker->locate().city, QStringLiteral("北京市"));
}

TEST_F(RegionPickerTest, AProvinceResetsTheCityWheelAndTheChoiceToItsFirstCity)
{
    // Hangzhou's coordinates are given as text, Ningbo's as numbers, and Wenzhou's are left at the
    // default 0. The third province has no Cities key at all.
    const QVariantList provinces = {
        province("浙江省", {city("杭州市", "30.27", "120.15"), city("宁波市", 29.87, 121.55), city("温州市")}),
        province("江苏省", {city("南京市", 32.06, 118.79), city("苏州市")}),
        province("无城市", {}, false),
    };
    auto picker = TSLocationView::create({0, 0, 320, 260}, provinces);
    EXPECT_EQ(picker->locate().latitude, 30.27) << "numeric text is read as a number";

    // selectRow only moves the wheel. The picker acts on didSelectRow, so the test calls both, as
    // a user's spin would trigger.
    picker->locatePicker->selectRow(2, 1, false);
    picker->didSelectRow(*picker->locatePicker, 2, 1);
    EXPECT_EQ(picker->locate().city, QStringLiteral("温州市"));
    EXPECT_EQ(picker->locate().latitude, 0);

    // Picking province 1 reloads the city wheel with Jiangsu's two cities, resets it to row 0, and
    // makes 南京市 the choice with its longitude.
    picker->locatePicker->selectRow(1, 0, false);
    picker->didSelectRow(*picker->locatePicker, 1, 0);
    EXPECT_EQ(picker->locate().state, QStringLiteral("江苏省"));
    EXPECT_EQ(picker->locate().city, QStringLiteral("南京市"));
    EXPECT_EQ(picker->locate().longitude, 118.79);
    EXPECT_EQ(picker->locatePicker->numberOfRowsInComponent(1), 2);
    EXPECT_EQ(picker->locatePicker->selectedRowInComponent(1), 0);
    EXPECT_EQ(picker->titleForRow(*picker->locatePicker, 1, 1), QStringLiteral("苏州市"));

    // A province without cities: an empty wheel and no city.
    picker->didSelectRow(*picker->locatePicker, 2, 0);
    EXPECT_EQ(picker->locate().state, QStringLiteral("无城市"));
    EXPECT_TRUE(picker->locate().city.isEmpty());
    EXPECT_EQ(picker->locatePicker->numberOfRowsInComponent(1), 0);
    EXPECT_EQ(picker->numberOfRowsInComponent(*picker->locatePicker, 2), 0);
    EXPECT_TRUE(picker->titleForRow(*picker->locatePicker, 0, 2).isEmpty());

    // An empty list leaves an empty choice.
    auto empty = TSLocationView::create({0, 0, 320, 260}, {});
    EXPECT_TRUE(empty->locate().state.isEmpty());
    EXPECT_TRUE(empty->locate().city.isEmpty());
}

TEST_F(RegionPickerTest, TheDelegateHearsOnlyWhatItImplements)
{
    using Op = QOVALocationDelegate::Op;
    // Each case pairs the ops the delegate implements with the callbacks expected after every
    // toolbar button is tapped once, in toolbar order: cancel, then choose.
    struct Case {
        std::set<Op> implemented;
        QStringList heard;
    } cases[] = {
        {{Op::CancelChoose, Op::ChooseLocate}, {"cancel", "choose"}},
        {{Op::ChooseLocate}, {"choose"}},
        {{Op::CancelChoose}, {"cancel"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        auto delegate = std::make_shared<RecordingLocationDelegate>(c.implemented);
        auto picker = TSLocationView::create({0, 0, 320, 260}, {province("浙江省", {city("杭州市")})});
        picker->setLocationDelegate(delegate);
        // Layout gives the toolbar items their buttons. Items for which buttonForItem returns
        // nothing are skipped.
        picker->layoutIfNeeded();
        for (const auto& item : picker->toolbar->items())
            if (auto button = picker->toolbar->buttonForItem(*item))
                button->sendActions(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(delegate->calls, c.heard);
    }
}

TEST_F(RegionPickerTest, RendersForALook)
{
    // The device's reported screen width is set to 320, matching the picker's frame, before the
    // picker is created.
    device::Info info;
    info.screenWidth = 320;
    device::setInfo(info);
    auto picker = TSLocationView::create({0, 0, 320, 260});
    picker->setBackgroundColor(ui::Color::white());
    // Moves the province wheel to row 16 of the bundled list and notifies the picker, so the image
    // shows that province's cities.
    picker->locatePicker->selectRow(16, 0, false);
    picker->didSelectRow(*picker->locatePicker, 16, 0);
    picker->layoutIfNeeded();
    testsupport::expectLooksRight(*picker, "account_region_picker.png");
}

} // namespace
