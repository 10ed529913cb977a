// The garage's three buses drive as their bars say, measured from their prefabs on real Bullet: a
// longer speed bar is a faster bus (top speed and 0-50 km/h), a longer brake bar a shorter stop,
// a longer control bar a tighter turn and an equal one the same turn. Each is still a bus: its
// figures are a bus's, and full lock from its top speed does not roll it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/BusProvingGround.h"

using namespace pv;
using pv::test::BusFigures;
using pv::test::BusProvingGround;

namespace {

// The garage's bars for bus 0, 1 and 2.
struct Bars {
    float speed, brake, control;
};
constexpr Bars kBars[] = {{60, 75, 70}, {70, 80, 75}, {80, 85, 70}};
constexpr int kBuses = 3;

class BusLineup : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (int b = 0; b < kBuses; ++b) figures[b] = BusProvingGround::measure("CityBus" + std::to_string(b));
    }
    static BusFigures figures[kBuses];
};
BusFigures BusLineup::figures[kBuses];

TEST_F(BusLineup, EachBusDrivesAsItsGarageBarsSay) {
    for (int a = 0; a < kBuses; ++a) {
        for (int b = 0; b < kBuses; ++b) {
            if (a == b) continue;
            SCOPED_TRACE("bus " + std::to_string(a) + " against bus " + std::to_string(b));
            const BusFigures &fa = figures[a], &fb = figures[b];
            if (kBars[a].speed > kBars[b].speed) {
                EXPECT_GT(fa.topKmh, fb.topKmh + 5);
                EXPECT_LT(fa.seconds0To50, fb.seconds0To50 - 0.5f);
            }
            if (kBars[a].brake > kBars[b].brake) {
                EXPECT_LT(fa.stopFrom50, fb.stopFrom50 - 0.5f);
            }
            if (kBars[a].control > kBars[b].control) {
                EXPECT_LT(fa.turningCircle, fb.turningCircle - 1);
            } else if (kBars[a].control == kBars[b].control) {
                EXPECT_NEAR(fa.turningCircle, fb.turningCircle, 0.5f);
            }
        }
    }
}

TEST_F(BusLineup, EveryBusMeasuresAsABusAndStaysUprightOnFullLockAtTopSpeed) {
    for (int b = 0; b < kBuses; ++b) {
        SCOPED_TRACE("bus " + std::to_string(b));
        const BusFigures& f = figures[b];
        RecordProperty("bus" + std::to_string(b), std::to_string(f.seconds0To50) + " s 0-50, " +
                                                      std::to_string(f.topKmh) + " km/h, " +
                                                      std::to_string(f.stopFrom50) + " m stop, " +
                                                      std::to_string(f.turningCircle) + " m circle");
        EXPECT_GT(f.topKmh, 65);
        EXPECT_LT(f.topKmh, 100);
        EXPECT_GT(f.seconds0To50, 5);
        EXPECT_LT(f.seconds0To50, 12);
        EXPECT_GT(f.stopFrom50, 12) << "a bus does not stop like a sports car";
        EXPECT_LT(f.stopFrom50, 25);
        EXPECT_GT(f.turningCircle, 17);
        EXPECT_LT(f.turningCircle, 26);
        EXPECT_GT(f.minUpright, 0.95f) << "roll stays within about 18 degrees";
    }
}

}  // namespace
