// The promotion rotation: one panel at a time, the next every 6 s of real time (paused game too),
// stop and restart, one-panel and empty sets.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/ads/CustomAds.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

// Drives a CustomAds component with sets of three, one and two panels and reads back which panels
// are active. callAds hides the set it is given at once and shows its first panel with the next
// frame, so the tests let the app run before looking for a panel. Simulated time then goes just
// short of or past the six-second change. Each test has its own app and scene, so no rotation
// carries over.
class CustomAdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app.loadBuilt("Menu", [this](Scene& s) {
            ads = s.createObject("Promotions")->addComponent<CustomAds>();
            for (int k = 0; k < 3; ++k) three.push_back(s.createObject("Panel" + std::to_string(k)));
            one.push_back(s.createObject("Single"));
            for (int k = 0; k < 2; ++k) other.push_back(s.createObject("Other" + std::to_string(k)));
        });
    }
    // Which of the set's panels are shown, as "010".
    static std::string shown(const Array<Ref<SceneObject>>& set) {
        std::string out;
        // Every panel is dereferenced, so a set holding a destroyed panel must not be passed here.
        for (auto& p : set) out += p->activeSelf() ? '1' : '0';
        return out;
    }

    test::HeadlessApp app;
    CustomAds* ads = nullptr;
    Array<Ref<SceneObject>> three, one, other;
};

TEST_F(CustomAdsTest, ThreePanelsTakeTurnsEverySixSecondsOfRealTimeEvenWhilePaused) {
    // A rotation counted in scaled time would never leave the first panel here.
    app.engine().time().timeScale = 0;
    ads->callAds(three);
    EXPECT_EQ(shown(three), "000") << "every panel of the set is hidden first";
    app.step();
    EXPECT_EQ(shown(three), "100");
    struct Mark {
        double at;  // seconds since the first panel
        const char* panels;
    };
    double t = 0;
    for (Mark m : {Mark{5.9, "100"}, Mark{6.1, "010"}, Mark{11.9, "010"}, Mark{12.1, "001"},
                   Mark{18.1, "100"}, Mark{24.1, "010"}}) {
        // The marks count from the first panel, so only the difference is run: 5.9 s, then 0.2 s
        // to reach 6.1.
        app.run(m.at - t);
        t = m.at;
        EXPECT_EQ(shown(three), m.panels) << "at " << m.at << " s";
    }
}

TEST_F(CustomAdsTest, AOnePanelSetStaysShownAndAnEmptySetRunsNothing) {
    ads->callAds(one);
    app.step();
    EXPECT_EQ(shown(one), "1");
    app.run(13);
    EXPECT_EQ(shown(one), "1");
    EXPECT_TRUE(ads->rotating());
    ads->callAds(Array<Ref<SceneObject>>{});
    EXPECT_FALSE(ads->rotating());
    EXPECT_EQ(shown(one), "1") << "panels of an earlier set are not touched";
    app.run(7);
    EXPECT_TRUE(app.log().lines().empty() || !app.log().contains("callAds"));
}

TEST_F(CustomAdsTest, StopKeepsThePanelAndANewCallStartsFromTheFirst) {
    ads->callAds(three);
    app.run(6.5);
    EXPECT_EQ(shown(three), "010");
    ads->stopAds();
    // Seven seconds is longer than one turn, so a rotation still running would have moved on to
    // 001.
    app.run(7);
    EXPECT_EQ(shown(three), "010") << "the panel on screen stays";
    ads->stopAds();  // twice is harmless
    ads->callAds(other);
    app.step();
    EXPECT_EQ(shown(other), "10");
    EXPECT_EQ(shown(three), "010") << "handing another set leaves this one as it was";
    ads->callAds(three);
    EXPECT_EQ(shown(three), "000");
    app.step();
    EXPECT_EQ(shown(three), "100");
    app.run(6.2);
    EXPECT_EQ(shown(three), "010");
    // The two-panel set would read 01 by now if its own rotation had gone on.
    EXPECT_EQ(shown(other), "10") << "only one rotation runs";
}

TEST_F(CustomAdsTest, ADestroyedPanelEndsTheRotationQuietly) {
    ads->callAds(three);
    app.step();
    // The first panel is showing, so the rotation meets the destroyed one at its next change,
    // about 6 s in.
    app.engine().destroyImmediate(three[1].get());
    app.run(6.5);
    EXPECT_FALSE(ads->rotating());
    ads->callAds(other);
    app.step();
    EXPECT_EQ(shown(other), "10");
}

}  // namespace
}  // namespace pv
