/*
 * Lets a test run the menu controller on a hand-made scene, so that saved values can be put in
 * place first and the outcome read back by object name. A test writes preferences through
 * `store()`, calls `load()`, then drives the controller through `menu` and checks it with
 * `shown()`, `obj()` and `cash()`. `load()` passes `build()` to the app as the scene's builder,
 * and `build()` creates the objects and fills in the controller's references. Values written after
 * `load()` are seen only by code that reads the store again, so anything the menu reads on opening
 * must be stored before it.
 */
#pragma once
// A small menu built in code: every reference of the menu controller set, with the level buttons
// locked, the mode buttons locked, three bus objects, the promotion rotation on the controller's
// object and a camera with the orbit control. `load()` runs it with whatever the store holds.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/ads/CustomAds.h"
#include "game/menu/gui.h"
#include "packages/orbit/TouchOrbit.h"
#include "tests/support/HeadlessApp.h"

namespace pv::test {

// googletest constructs a new fixture for each test, so every test has its own app and store.
// Several `load()` calls inside one test share that store, which is how a test reopens the menu on
// values saved earlier. Static members such as `gui::instance` are not part of the fixture.
class MenuFixture : public ::testing::Test {
  protected:
    // Returns void because a fatal googletest assertion needs it. A failed assertion here leaves
    // `load()` only; it does not by itself end the test that called it.
    void load() {
        // The library is static and outlives a load, while `build()` defines the same material
        // names each time, so it is emptied before the builder runs.
        MaterialLibrary::clear();
        app.loadBuilt("MenuUnderTest", [this](Scene& s) { build(s); });
        // Taken again after each load, because each run of `build()` makes a new controller.
        menu = gui::instance.get();
        ASSERT_NE(menu, nullptr);
    }

    PreferenceStore& store() { return app.engine().store(); }
    // Throws with the path in the message, so a misspelled name fails the test by name instead of
    // dereferencing null.
    SceneObject& obj(const std::string& path) {
        SceneObject* o = app.engine().findPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Looks at the parents too: an object that is active itself but sits under a hidden one counts
    // as not shown.
    bool shown(const std::string& path) { return obj(path).activeInHierarchy(); }
    int cash() { return store().GetInt("Cash"); }

    void build(Scene& s) {
        SceneObject* root = s.createObject("Menu");
        auto* g = root->addComponent<gui>();
        g->adsScript = root->addComponent<CustomAds>();
        // Without a parent the object goes to the top of the scene, so its path is just its name.
        // Panels and buttons are therefore siblings: "Parking2Lock" can be shown while
        // "ParkingLevels" is hidden, and a lock can be checked without opening its panel.
        auto make = [&](const std::string& name, bool active, SceneObject* parent = nullptr) {
            SceneObject* o = s.createObject(name, parent);
            o->setActive(active);
            return o;
        };
        g->MainMenu_Panel = make("Main", true);
        g->Garrage_Panel = make("Garage", false);
        g->Mode_panel = make("Modes", false);
        g->level_Panel = make("Levels", false);
        g->Parking_panel = make("ParkingLevels", false);
        g->Loading_Bar = make("Loading", false);
        g->quit = make("Quit", false);
        g->PrivacyPanel = make("Privacy", false);
        g->NoInternet = make("NoInternet", false);
        g->NotEnoughPanel = make("NotEnough", false);
        auto* tick = make("PrivacyTick", true)->addComponent<Toggle>();
        tick->setIsOnWithoutNotify(false);
        g->privacytogle = tick;
        auto* accept = make("PrivacyAccept", true)->addComponent<Button>();
        accept->interactable = false;
        g->Privacybtn = accept;
        // Names count from 1 and the arrays from 0: "Level3" and "Level3Lock" land in `level[2]`
        // and `Locked[2]`. Both arrays are filled in the same pass, so a button and its mark share
        // an index.
        auto lockedButtons = [&](const std::string& prefix, int n, Array<Ref<Button>>& buttons,
                                 Array<Ref<SceneObject>>& marks) {
            for (int k = 1; k <= n; ++k) {
                auto* b = make(prefix + std::to_string(k), true)->addComponent<Button>();
                // Starts locked, so a button found usable later was unlocked by the controller and
                // not by the fixture.
                b->interactable = false;
                buttons.push_back(b);
                marks.push_back(make(prefix + std::to_string(k) + "Lock", true));
            }
        };
        lockedButtons("Level", 10, g->level, g->Locked);
        lockedButtons("Parking", 40, g->levelparking, g->Locked_Parking);
        for (const char* name : {"CashA", "CashB"}) g->Cash.push_back(make(name, true)->addComponent<Text>());
        auto* parking = make("ParkingMode", true)->addComponent<Button>();
        parking->interactable = false;
        g->ParkingButton = parking;
        g->lockedParkingButton = make("ParkingModeLock", true);
        auto* free = make("FreeMode", true)->addComponent<Button>();
        free->interactable = false;
        g->FreeButton = free;
        g->lockedFreeButton = make("FreeModeLock", true);
        auto toggle = [&](const char* name) {
            auto* t = make(name, true)->addComponent<Toggle>();
            t->setIsOnWithoutNotify(false);
            return t;
        };
        g->gualitylow = toggle("QualityLow");
        g->gualitymedium = toggle("QualityMedium");
        g->gualityhigh = toggle("QualityHigh");
        // All the promotions start hidden, so one that is shown was put up by the running menu.
        for (const char* name : {"MainAd0", "MainAd1", "MainAd2"}) g->MainAds.push_back(make(name, false));
        for (const char* name : {"ModeAd0", "ModeAd1"}) g->ModeAds.push_back(make(name, false));

        // Only "Bus0" starts active.
        for (int k = 0; k < 3; ++k) g->Car.push_back(make("Bus" + std::to_string(k), k == 0));
        SceneObject* camObj = make("Camera", true);
        camObj->transform().setPosition({0, 3, -10});
        g->cam = camObj->addComponent<Camera>();
        auto* orbit = camObj->addComponent<TouchOrbit>();
        orbit->target = &make("Target", true)->transform();
        orbit->setEnabled(false);
        // Differs from the camera's own start, {1, 2, -12} against {0, 3, -10}, so a move to the
        // home position shows up in the camera's coordinates.
        SceneObject* home = make("CameraHome", true);
        home->transform().setPosition({1, 2, -12});
        g->campPosition = &home->transform();
        g->Lock = make("BusLock", false);
        g->unlock = make("BusUnlock", false);
        g->buybtn = make("BuyBus", false);
        g->GarageNextbtn = make("GarageNext", true);
        g->textcar1 = make("Caption1", false);
        g->textcar2 = make("Caption2", false);
        auto bar = [&](const char* name) {
            auto* sl = make(name, true)->addComponent<Slider>();
            sl->maxValue = 100;
            return sl;
        };
        g->slider_speed = bar("Speed");
        g->slider_brake = bar("Brake");
        g->slider_control = bar("Control");
        g->color1 = make("Paints0", true);
        g->color2 = make("Paints1", false);
        g->color3 = make("Paints2", false);
        // The fields are separate members, not an array, so each is reached through a pointer to
        // member. The colours differ between the three groups: the first has no blue, the second
        // no green and the third no red, so the names cannot be generated from one list. The list
        // type is spelled out because nested braces alone give the loop nothing to deduce.
        for (auto [field, name] : std::initializer_list<std::pair<Ref<SceneObject> gui::*, const char*>>{
                 {&gui::lockredimage, "LockRed0"},
                 {&gui::lockgreenimage, "LockGreen0"},
                 {&gui::lockpurpleimage, "LockPurple0"},
                 {&gui::lockwhiteimage, "LockWhite0"},
                 {&gui::lockyellowimage, "LockYellow0"},
                 {&gui::lockredimage_1, "LockRed1"},
                 {&gui::lockblueimage_1, "LockBlue1"},
                 {&gui::lockpurpleimage_1, "LockPurple1"},
                 {&gui::lockwhiteimage_1, "LockWhite1"},
                 {&gui::lockyellowimage_1, "LockYellow1"},
                 {&gui::lockgreenimage_2, "LockGreen2"},
                 {&gui::lockblueimage_2, "LockBlue2"},
                 {&gui::lockpurpleimage_2, "LockPurple2"},
                 {&gui::lockwhiteimage_2, "LockWhite2"},
                 {&gui::lockyellowimage_2, "LockYellow2"}})
            g->*field = make(name, true);
        // The first bus has an array of materials and gets two; the other two buses have a single
        // material each.
        for (const char* name : {"TestBus0", "TestBus0Doors"})
            g->car_mat1.push_back(MaterialLibrary::define({{"name", name}}));
        g->car_mat2 = MaterialLibrary::define({{"name", "TestBus1"}});
        g->car_mat3 = MaterialLibrary::define({{"name", "TestBus2"}});
        // Six textures for each bus, one more than its five lock marks.
        for (int k = 0; k < 6; ++k) {
            g->car_1.push_back(texture(0, k));
            g->car_2.push_back(texture(1, k));
            g->car_3.push_back(texture(2, k));
        }
    }

    // A distinct texture for each bus and paint index.
    static TexturePtr texture(int bus, int index) {
        // Each call allocates a new object, so textures can be told apart by pointer as well as by
        // name, such as "paint 1/4" for the second bus and index 4.
        auto t = std::make_shared<TextureData>();
        t->name = "paint " + std::to_string(bus) + "/" + std::to_string(index);
        return t;
    }

    HeadlessApp app;
    // Not owned: the component belongs to the scene. Null until `load()` has run.
    gui* menu = nullptr;
};

}  // namespace pv::test
