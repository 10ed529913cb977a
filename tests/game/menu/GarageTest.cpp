// The garage on a small menu built in code: browsing the buses, "Cars" written every frame, buying
// buses and paints at the exact price and one below, free paints, and paint applied to the shared
// materials.
#include <functional>
#include <gtest/gtest.h>

#include "tests/game/menu/MenuFixture.h"

namespace pv {
namespace {

using GarageTest = test::MenuFixture;

// Both directions wrap over three buses: next from bus 2 gives 0, previous from 0 gives 2. The
// steps share one menu, so each starts on the bus the step before it left and the order of the
// table matters.
TEST_F(GarageTest, BrowsingWrapsAroundAndTheNextFrameStoresTheShownBus) {
    load();
    struct Step {
        void (gui::*op)();
        int bus;
    };
    for (Step s : {Step{&gui::CarChangeNext, 1}, Step{&gui::CarChangeNext, 2}, Step{&gui::CarChangeNext, 0},
                   Step{&gui::CarChangePrevious, 2}, Step{&gui::CarChangePrevious, 1},
                   Step{&gui::CarChangePrevious, 0}}) {
        std::invoke(s.op, *menu);  // not menu->*: gcc's vptr check misreads that call
        EXPECT_EQ(menu->shownBus(), s.bus);
        // Checked before the frame runs: the call itself swaps the models and leaves exactly one
        // active, while the store is only compared after app.step().
        for (int k = 0; k < 3; ++k) EXPECT_EQ(menu->Car[k]->activeSelf(), k == s.bus) << "bus " << k;
        app.step();
        EXPECT_EQ(store().GetInt("Cars"), s.bus) << "written by the frame, owned or not";
    }
}

TEST_F(GarageTest, TheShownBusDecidesLockButtonsBarsAndPaintRows) {
    struct Case {
        int bus, car2, car3;
        bool locked;
        float speed, brake, control;
        const char* paints;   // the paint row shown, or nullptr
        const char* caption;  // the caption shown under the lock
    };
    // Each key unlocks one bus. With Car2 at 1, bus 2 is still locked, and with Car3 alone at 1 it
    // is open although Car2 is 0. Bus 0 is open with both at 0.
    for (Case c : {Case{0, 0, 0, false, 60, 75, 70, "Paints0", nullptr},
                   Case{1, 0, 0, true, 70, 80, 75, nullptr, "Caption1"},
                   Case{1, 1, 0, false, 70, 80, 75, "Paints1", nullptr},
                   Case{2, 1, 0, true, 80, 85, 70, nullptr, "Caption2"},
                   Case{2, 0, 1, false, 80, 85, 70, "Paints2", nullptr}}) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + " Car2 " + std::to_string(c.car2) + " Car3 " +
                     std::to_string(c.car3));
        // The store carries over between cases, so all three keys are written each time, and
        // before load(), because the menu is expected to open on the stored bus.
        store().SetInt("Cars", c.bus);
        store().SetInt("Car2", c.car2);
        store().SetInt("Car3", c.car3);
        load();
        app.step();
        EXPECT_EQ(menu->shownBus(), c.bus);
        EXPECT_TRUE(menu->Car[c.bus]->activeSelf());
        for (const char* o : {"BusLock", "BusUnlock", "BuyBus"})
            EXPECT_EQ(obj(o).activeSelf(), c.locked) << o;
        EXPECT_EQ(obj("GarageNext").activeSelf(), !c.locked);
        EXPECT_FLOAT_EQ(menu->slider_speed->value(), c.speed);
        EXPECT_FLOAT_EQ(menu->slider_brake->value(), c.brake);
        EXPECT_FLOAT_EQ(menu->slider_control->value(), c.control);
        // A null paints makes the condition false for every row, so a locked bus must show none of
        // them. The null test also has to come first, as std::string cannot be built from a null
        // pointer.
        for (const char* row : {"Paints0", "Paints1", "Paints2"})
            EXPECT_EQ(obj(row).activeSelf(), c.paints && std::string(c.paints) == row) << row;
        // Captions are checked only for a locked bus; an open one makes no claim about them.
        if (c.caption) {
            EXPECT_TRUE(obj(c.caption).activeSelf());
            EXPECT_FALSE(obj(std::string(c.caption) == "Caption1" ? "Caption2" : "Caption1").activeSelf());
        }
    }
}

TEST_F(GarageTest, BusesAreBoughtAtTheirPriceAndNotOneBelow) {
    struct Case {
        int bus, cash;
        const char* key;  // the ownership key that becomes 1, or nullptr
        int cashAfter;
    };
    // Bus 1 costs 3000 and bus 2 costs 5000, so 7000 leaves 2000. Bus 0 has nothing to buy: even
    // 100000 stays untouched and the notice appears.
    for (Case c :
         {Case{1, 3000, "Car2", 0}, Case{1, 2999, nullptr, 2999}, Case{2, 5000, "Car3", 0},
          Case{2, 4999, nullptr, 4999}, Case{2, 7000, "Car3", 2000}, Case{0, 100000, nullptr, 100000}}) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + " cash " + std::to_string(c.cash));
        // Without this reset, the Car2 bought in the first case would still be 1 in the second,
        // which expects 0.
        store().SetInt("Car2", 0);
        store().SetInt("Car3", 0);
        store().SetInt("Cash", c.cash);
        store().SetInt("Cars", c.bus);
        load();
        // Cash, keys and notice are compared right after this call, with no frame between; only
        // the Next button waits for one.
        menu->Buycar();
        EXPECT_EQ(cash(), c.cashAfter);
        EXPECT_EQ(store().GetInt("Car2"), c.key && std::string(c.key) == "Car2" ? 1 : 0);
        EXPECT_EQ(store().GetInt("Car3"), c.key && std::string(c.key) == "Car3" ? 1 : 0);
        EXPECT_EQ(shown("NotEnough"), c.key == nullptr);
        app.step();
        EXPECT_EQ(obj("GarageNext").activeSelf(), c.bus == 0 || c.key != nullptr)
            << "the next frame unlocks it";
    }
}

TEST_F(GarageTest, PaintsCost200ExceptTheBusesFreePaint) {
    struct Case {
        int bus;
        void (gui::*buy)();
        int cash;
        const char* key;   // bought, or nullptr for the notice
        const char* lock;  // its lock mark
    };
    // Blue is free on bus 0, green on bus 1 and red on bus 2, so buying one of these gives the
    // notice even with 9999. Bus 0's keys have no suffix, while the others end in _1 or _2.
    for (Case c : {Case{0, &gui::buy_colorpurple, 200, "purple", "LockPurple0"},
                   Case{0, &gui::buy_colorpurple, 199, nullptr, "LockPurple0"},
                   Case{0, &gui::buy_colorred, 450, "red", "LockRed0"},
                   Case{0, &gui::buy_colorblue, 9999, nullptr, nullptr},
                   Case{1, &gui::buy_colorgreen, 9999, nullptr, nullptr},
                   Case{1, &gui::buy_colorblue, 200, "blue_1", "LockBlue1"},
                   Case{1, &gui::buy_coloryellow, 199, nullptr, "LockYellow1"},
                   Case{2, &gui::buy_colorred, 9999, nullptr, nullptr},
                   Case{2, &gui::buy_colorgreen, 200, "green_2", "LockGreen2"},
                   Case{2, &gui::buy_colorwhite, 200, "white_2", "LockWhite2"}}) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + " cash " + std::to_string(c.cash) + " " +
                     (c.key ? c.key : "notice"));
        store().SetInt("Cash", c.cash);
        store().SetInt("Cars", c.bus);
        load();
        // These are the six paints the table tries to buy at a price. A refused purchase must
        // leave their sum unchanged, which catches a key set for the wrong paint among them.
        int keysBefore = 0;
        for (const char* k : {"purple", "red", "blue_1", "yellow_1", "green_2", "white_2"})
            keysBefore += store().GetInt(k);
        std::invoke(c.buy, *menu);  // not menu->*: gcc's vptr check misreads that call
        if (c.key) {
            EXPECT_EQ(store().GetInt(c.key), 1);
            EXPECT_EQ(cash(), c.cash - 200);
            EXPECT_FALSE(shown(c.lock));
            EXPECT_FALSE(shown("NotEnough"));
            store().SetInt(c.key, 0);  // the next case starts without it
        } else {
            EXPECT_EQ(cash(), c.cash);
            EXPECT_TRUE(shown("NotEnough"));
            // Free paints have no lock mark to look up, so their rows pass null here.
            if (c.lock) {
                EXPECT_TRUE(shown(c.lock));
            }
            int keysAfter = 0;
            for (const char* k : {"purple", "red", "blue_1", "yellow_1", "green_2", "white_2"})
                keysAfter += store().GetInt(k);
            EXPECT_EQ(keysAfter, keysBefore);
        }
    }
}

TEST_F(GarageTest, OwnedPaintsHaveTheirLockMarksHiddenWhenTheMenuOpens) {
    // Stored before load(), since the marks are set from the keys as the menu opens. The key
    // "white" belongs to bus 0 and matches LockWhite0.
    for (const char* key : {"white", "blue_1", "yellow_2"}) store().SetInt(key, 1);
    load();
    for (const char* mark : {"LockWhite0", "LockBlue1", "LockYellow2"}) EXPECT_FALSE(shown(mark)) << mark;
    // LockWhite1 and LockWhite2 stay visible although "white" is owned: a paint is owned for one
    // bus at a time.
    for (const char* mark : {"LockRed0", "LockWhite1", "LockWhite2", "LockPurple2"})
        EXPECT_TRUE(shown(mark)) << mark;
}

TEST_F(GarageTest, APaintGoesOnTheSharedMaterialsOnlyWhenFreeOrOwnedAndTheBusIsShown) {
    load();
    // Bus 1's texture before any painting, kept to show that painting bus 0 leaves it alone.
    TexturePtr start = menu->car_mat2->mainTexture;
    // Bus 0: blue is free, red is not owned yet; both body materials take the paint.
    menu->blue();
    for (auto& m : menu->car_mat1) EXPECT_EQ(m->mainTexture, menu->car_1[2]);
    menu->red();
    for (auto& m : menu->car_mat1) EXPECT_EQ(m->mainTexture, menu->car_1[2]) << "red is locked on bus 0";
    // Written while the menu is open: the next red() accepts it at once, so ownership is read on
    // each tap and not remembered from loading.
    store().SetInt("red", 1);
    menu->red();
    for (auto& m : menu->car_mat1) EXPECT_EQ(m->mainTexture, menu->car_1[0]);
    EXPECT_EQ(menu->car_mat2->mainTexture, start) << "other buses keep theirs";

    // Bus 1: green is free; the texture row is bus 1's own.
    menu->CarChangeNext();
    menu->green();
    EXPECT_EQ(menu->car_mat2->mainTexture, menu->car_2[1]);
    menu->purple();
    EXPECT_EQ(menu->car_mat2->mainTexture, menu->car_2[1]) << "purple_1 is not owned";
    store().SetInt("purple_1", 1);
    menu->purple();
    EXPECT_EQ(menu->car_mat2->mainTexture, menu->car_2[5]);

    // Bus 2 hidden by hand: nothing is applied.
    menu->CarChangeNext();
    // Red is free on bus 2, so only the inactive model can stop the paint here; the same call
    // works once the model is active again.
    menu->Car[2]->setActive(false);
    menu->red();
    EXPECT_EQ(menu->car_mat3->mainTexture, nullptr);
    menu->Car[2]->setActive(true);
    menu->red();
    EXPECT_EQ(menu->car_mat3->mainTexture, menu->car_3[0]);
    // The materials are the library's shared ones: a later scene naming them sees the paint.
    EXPECT_EQ(MaterialLibrary::find("TestBus2")->mainTexture, menu->car_3[0]);
}

TEST_F(GarageTest, EnteringAndLeavingTheGarageSwitchesTheOrbitAndPutsTheCameraHome) {
    load();
    auto* orbit = menu->cam->gameObject().getComponent<TouchOrbit>();
    menu->OnGarrage();
    EXPECT_TRUE(orbit->enabled());
    EXPECT_TRUE(menu->adsScript->rotating());
    app.step(3);
    // Moved well away from home, so the position check after leaving can only pass if
    // OnGarrageBack() puts the camera back.
    menu->cam->transform().setPosition({9, 9, 9});
    menu->OnGarrageBack();
    EXPECT_FALSE(orbit->enabled());
    EXPECT_TRUE(shown("Main"));
    EXPECT_FALSE(shown("Garage"));
    EXPECT_EQ(menu->cam->transform().position(), menu->campPosition->position());
    EXPECT_TRUE(menu->adsScript->rotating());
}

}  // namespace
}  // namespace pv
