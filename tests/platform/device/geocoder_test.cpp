/*
 * Tests a reverse geocoder that never looks a position up and only reports a place configured
 * beforehand, either in the QOVA_PLACE environment variable or in the "desktopPlace" user default.
 * The fixture clears both sources before and after each test, so no test sees a place left by
 * another. ask() sends one request, checks that nothing came back synchronously, runs the main
 * loop until idle, and returns what the callback recorded.
 */
#include "platform/device/geocoder.h"

#include "platform/base/user_defaults.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

class GeocoderTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        qunsetenv("QOVA_PLACE");
        base::UserDefaults::standard().removeObjectForKey(QStringLiteral("desktopPlace"));
    }
    void TearDown() override
    {
        qunsetenv("QOVA_PLACE");
        base::UserDefaults::standard().removeObjectForKey(QStringLiteral("desktopPlace"));
        MainLoopTest::TearDown();
    }
    struct Answer {
        bool came = false;
        QList<device::Placemark> places;
        std::optional<device::GeocodeError> error;
    };
    // The answer sits in a shared_ptr captured by value, so the callback keeps its own reference
    // to it even if the geocoder holds the callback after ask returns; accuracy is the fix's third
    // field, and -1 is used below to make the fix invalid.
    Answer ask(device::Geocoder& geocoder, double accuracy = 50)
    {
        auto answer = std::make_shared<Answer>();
        geocoder.reverseGeocodeLocation({22.54, 113.93, accuracy, 0},
                                        [answer](const QList<device::Placemark>& p, const std::optional<device::GeocodeError>& e) {
                                            answer->came = true;
                                            answer->places = p;
                                            answer->error = e;
                                        });
        EXPECT_FALSE(answer->came) << "answers come on a later turn";
        runUntilIdle();
        return *answer;
    }
};

TEST_F(GeocoderTest, AnswersOnlyFromTheConfiguredPlace)
{
    device::Geocoder geocoder;
    // Nothing configured: no placemark, no error.
    auto none = ask(geocoder);
    EXPECT_TRUE(none.came);
    EXPECT_TRUE(none.places.isEmpty());
    EXPECT_FALSE(none.error);

    // The place string is comma-separated as administrative area, locality and sub-locality; the
    // blank middle field comes back as an empty locality, so a part holding only whitespace counts
    // as empty.
    base::UserDefaults::standard().setString(QStringLiteral("desktopPlace"), QStringLiteral("北京市, ,朝阳区"));
    auto setting = ask(geocoder);
    ASSERT_EQ(setting.places.size(), 1);
    EXPECT_EQ(setting.places[0].administrativeArea, QStringLiteral("北京市"));
    EXPECT_EQ(setting.places[0].locality, QString());
    EXPECT_EQ(setting.places[0].subLocality, QStringLiteral("朝阳区"));

    // The environment comes before the setting.
    qputenv("QOVA_PLACE", QStringLiteral("广东省,深圳市,南山区").toUtf8());
    // The desktopPlace setting is still stored here, so this shows precedence rather than a
    // fallback.
    auto env = ask(geocoder);
    ASSERT_EQ(env.places.size(), 1);
    EXPECT_EQ(env.places[0].locality, QStringLiteral("深圳市"));

    // A fix without a valid position is an error.
    auto invalid = ask(geocoder, -1);
    EXPECT_TRUE(invalid.places.isEmpty());
    EXPECT_TRUE(invalid.error);
}

TEST_F(GeocoderTest, AGoneGeocoderAnswersNobody)
{
    qputenv("QOVA_PLACE", QStringLiteral("广东省,深圳市,南山区").toUtf8());
    bool came = false;
    {
        device::Geocoder geocoder;
        geocoder.reverseGeocodeLocation({22.54, 113.93, 50, 0},
                                        [&came](const QList<device::Placemark>&, const std::optional<device::GeocodeError>&) { came = true; });
    }
    // The geocoder was destroyed in the scope above while its answer was still queued; running the
    // loop now shows that the queued answer is dropped rather than delivered to the callback.
    runUntilIdle();
    EXPECT_FALSE(came);
}

} // namespace
