/*
 * Runs the main menu and its garage from button ops and a per-frame update, with saved keys as the
 * shared state between them. An op usually writes a key or spends cash and then switches panels;
 * update rereads the cash and bus keys each frame, so a purchase shows up without the op redrawing
 * everything. The member i is the bus on show: the arrows change it, garageStep saves it, and
 * buying and painting act on it. onLoad has to write the first unlock counts before onStart reads
 * them to open the level buttons.
 */
#include "game/menu/gui.h"

#include <array>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CustomAds.h"
#include "game/core/Progression.h"
#include "packages/orbit/TouchOrbit.h"

namespace pv {

Ref<gui> gui::instance;
// An alias of the flag in RewardFlags, not a copy, so a change made through either name is seen
// through both. The registration below therefore takes the address of the RewardFlags member.
bool& gui::showrewarded = RewardFlags::showrewarded;
// Static, so it outlives the menu object: coming back to the menu finds it true and does not ask
// for the banner a second time.
bool gui::adsInit = false;

// Binds the members to the names used from outside the class. online() also schedules
// "OffIntrnetPanel" by its text, so renaming that op means changing both strings.
PV_COMPONENT(gui) {
    t.field("MainMenu_Panel", &gui::MainMenu_Panel)
        .field("Garrage_Panel", &gui::Garrage_Panel)
        .field("Mode_panel", &gui::Mode_panel)
        .field("level_Panel", &gui::level_Panel)
        .field("Parking_panel", &gui::Parking_panel)
        .field("Loading_Bar", &gui::Loading_Bar)
        .field("quit", &gui::quit)
        .field("PrivacyPanel", &gui::PrivacyPanel)
        .field("privacytogle", &gui::privacytogle)
        .field("Privacybtn", &gui::Privacybtn)
        .field("NoInternet", &gui::NoInternet)
        .field("NotEnoughPanel", &gui::NotEnoughPanel)
        .field("level", &gui::level)
        .field("Locked", &gui::Locked)
        .field("levelparking", &gui::levelparking)
        .field("Locked_Parking", &gui::Locked_Parking)
        .field("Cash", &gui::Cash)
        .field("ParkingButton", &gui::ParkingButton)
        .field("lockedParkingButton", &gui::lockedParkingButton)
        .field("FreeButton", &gui::FreeButton)
        .field("lockedFreeButton", &gui::lockedFreeButton)
        .field("gualitylow", &gui::gualitylow)
        .field("gualitymedium", &gui::gualitymedium)
        .field("gualityhigh", &gui::gualityhigh)
        .field("adsScript", &gui::adsScript)
        .field("MainAds", &gui::MainAds)
        .field("ModeAds", &gui::ModeAds)
        .field("Car", &gui::Car)
        .field("cam", &gui::cam)
        .field("campPosition", &gui::campPosition)
        .field("Lock", &gui::Lock)
        .field("unlock", &gui::unlock)
        .field("buybtn", &gui::buybtn)
        .field("GarageNextbtn", &gui::GarageNextbtn)
        .field("textcar1", &gui::textcar1)
        .field("textcar2", &gui::textcar2)
        .field("slider_speed", &gui::slider_speed)
        .field("slider_brake", &gui::slider_brake)
        .field("slider_control", &gui::slider_control)
        .field("color1", &gui::color1)
        .field("color2", &gui::color2)
        .field("color3", &gui::color3)
        .field("lockredimage", &gui::lockredimage)
        .field("lockgreenimage", &gui::lockgreenimage)
        .field("lockpurpleimage", &gui::lockpurpleimage)
        .field("lockwhiteimage", &gui::lockwhiteimage)
        .field("lockyellowimage", &gui::lockyellowimage)
        .field("lockredimage_1", &gui::lockredimage_1)
        .field("lockblueimage_1", &gui::lockblueimage_1)
        .field("lockpurpleimage_1", &gui::lockpurpleimage_1)
        .field("lockwhiteimage_1", &gui::lockwhiteimage_1)
        .field("lockyellowimage_1", &gui::lockyellowimage_1)
        .field("lockgreenimage_2", &gui::lockgreenimage_2)
        .field("lockblueimage_2", &gui::lockblueimage_2)
        .field("lockpurpleimage_2", &gui::lockpurpleimage_2)
        .field("lockwhiteimage_2", &gui::lockwhiteimage_2)
        .field("lockyellowimage_2", &gui::lockyellowimage_2)
        .field("car_mat1", &gui::car_mat1)
        .field("car_mat2", &gui::car_mat2)
        .field("car_mat3", &gui::car_mat3)
        .field("car_1", &gui::car_1)
        .field("car_2", &gui::car_2)
        .field("car_3", &gui::car_3)
        .staticField("instance", &gui::instance)
        .staticField("showrewarded", &RewardFlags::showrewarded, false)
        .staticField("adsInit", &gui::adsInit, false)
        .op("next", &gui::next)
        .op("SelectCareer", &gui::SelectCareer)
        .op("SelectParking", &gui::SelectParking)
        .op("SelectModern", &gui::SelectModern)
        .op("SelectLevel", &gui::SelectLevel)
        .op("SelectParkingLevel", &gui::SelectParkingLevel)
        .op("AdsBackStop", &gui::AdsBackStop)
        .op("BuyParkingMode", &gui::BuyParkingMode)
        .op("BuyFreeMode", &gui::BuyFreeMode)
        .op("qualitysettinglow", &gui::qualitysettinglow)
        .op("qualitysettingmedium", &gui::qualitysettingmedium)
        .op("qualitysettinghigh", &gui::qualitysettinghigh)
        .op("Acceptprivacytoggle", &gui::Acceptprivacytoggle)
        .op("Acceptprivacy", &gui::Acceptprivacy)
        .op("openurl", &gui::openurl)
        .op("showAD", &gui::showAD)
        .op("showADVidra", &gui::showADVidra)
        .op("reardedvideo", &gui::reardedvideo)
        .op("OffIntrnetPanel", &gui::OffIntrnetPanel)
        .op("yesQuit", &gui::yesQuit)
        .op("unlocklevel", &gui::unlocklevel)
        .op("instializaunlock", &gui::instializaunlock)
        .op("OnGarrage", &gui::OnGarrage)
        .op("OnGarrageBack", &gui::OnGarrageBack)
        .op("CarChangeNext", &gui::CarChangeNext)
        .op("CarChangePrevious", &gui::CarChangePrevious)
        .op("Buycar", &gui::Buycar)
        .op("buy_colorred", &gui::buy_colorred)
        .op("buy_colorgreen", &gui::buy_colorgreen)
        .op("buy_colorblue", &gui::buy_colorblue)
        .op("buy_coloryellow", &gui::buy_coloryellow)
        .op("buy_colorwhite", &gui::buy_colorwhite)
        .op("buy_colorpurple", &gui::buy_colorpurple)
        .op("red", &gui::red)
        .op("green", &gui::green)
        .op("blue", &gui::blue)
        .op("yellow", &gui::yellow)
        .op("white", &gui::white)
        .op("purple", &gui::purple);
}

namespace {

using Keys::Paint;

// What the garage shows for each bus: its stat bars (speed, brake, control).
struct BusStats {
    // The numbers go to the three sliders as they are, without scaling.
    float speed, brake, control;
};
// One row per bus, indexed by i in garageStep. Bus 1, for example, shows speed 70, brake 80 and
// control 75.
constexpr std::array<BusStats, Keys::kBuses> kStats{{{60, 75, 70}, {70, 80, 75}, {80, 85, 70}}};

// The paint's index in each bus's row of paint textures.
int textureIndex(Paint p) {
    // The texture rows do not follow the order of Keys::Paint: yellow is 3 and purple 5 here,
    // while the enum has purple before white and yellow last. Casting the paint to a number would
    // swap those two.
    switch (p) {
        case Paint::Red:
            return 0;
        case Paint::Green:
            return 1;
        case Paint::Blue:
            return 2;
        case Paint::Yellow:
            return 3;
        case Paint::White:
            return 4;
        case Paint::Purple:
            return 5;
    }
    // Reached only by a value that is not one of the six paints; it falls back to the red texture.
    return 0;
}

// Used only to visit each paint once in onStart, so the order here carries no meaning.
constexpr std::array kAllPaints{Paint::Red,    Paint::Green, Paint::Blue,
                                Paint::Yellow, Paint::White, Paint::Purple};

}  // namespace

// ---- load and start --------------------------------------------------------------------------

void gui::onLoad() {
    // One controller per menu: a later copy takes its object away, but still runs the steps below.
    if (!instance)
        instance = this;
    else
        engine().destroy(&gameObject());
    // Anything but a stored 1 shows the notice, so a player who has never accepted it sees it
    // again on each visit to the menu.
    PrivacyPanel->setActive(Keys::Privacy.get(*this) != 1);
    instializaunlock();
}

// Brings the scene in line with the saved state: level buttons, shown bus, paint locks, quality
// toggles and bought modes. All steps share one lambda, so an error thrown in one of them skips
// those after it.
void gui::onStart() {
    guarded([&] {
        unlocklevel();
        // Has to be read before the first update, because garageStep writes i back to this key
        // every frame. A stored number outside 0 to 2 is ignored, which leaves i at 0 and the
        // models as the scene has them.
        int stored = Keys::Cars.get(*this);
        if (stored >= 0 && stored < Keys::kBuses) {
            for (int k = 0; k < Keys::kBuses; ++k) Car[k]->setActive(k == stored);
            i = stored;
        }
        adsScript->callAds(MainAds);
        // A null key means the paint is free on that bus. The test for it must come before
        // paintLock, which throws for a paint that has no lock mark. Green on bus 1 is skipped
        // this way.
        for (int bus = 0; bus < Keys::kBuses; ++bus)
            for (Paint p : kAllPaints)
                if (const IntKey* key = Keys::paintKey(bus, p); key && key->get(*this) == 1)
                    paintLock(bus, p)->setActive(false);
        // At most one toggle is turned on; a stored value other than 0, 1 or 2 leaves all three
        // off. The quality level itself is not applied here, only in setQuality.
        int q = Keys::quality.get(*this);
        gualitylow->setIsOn(q == 0);
        gualitymedium->setIsOn(q == 1);
        gualityhigh->setIsOn(q == 2);
        if (Keys::BuyParkingMode.get(*this) == 1) {
            lockedParkingButton->setActive(false);
            ParkingButton->interactable = true;
        }
        if (Keys::BuyFreeMode.get(*this) == 1) {
            lockedFreeButton->setActive(false);
            FreeButton->interactable = true;
        }
        // The flag is set after the request is made, and from then on it blocks further requests
        // for the rest of the run.
        if (!adsInit) {
            withAds(*this, "Start", [](AdsManager& ads) { ads.InitialzePubraBannerAd(); });
            adsInit = true;
        }
    });
}

// Polls the saved state every frame, which is why the buying code never touches the cash labels or
// the bus lock itself.
void gui::update() {
    guarded([&] {
        std::string cash = std::to_string(Keys::Cash.get(*this));
        // A label is written only when its text differs, so labels that already show the right
        // amount are left alone.
        for (auto& label : Cash)
            if (label->text != cash) label->text = cash;
        garageStep();
        if (input().getKeyDown("back")) quit->setActive(true);
    });
}

// The saved values are counts, not level numbers to open: a count of 3 opens elements 0 to 2,
// which are levels 1 to 3. Zero opens nothing. It only ever unlocks, so locked buttons must start
// out locked in the scene.
void gui::unlocklevel() {
    guarded([&] {
        int n = Keys::LevelCompleted.get(*this);
        for (int k = 0; k < n; ++k) {
            level[k]->interactable = true;
            Locked[k]->setActive(false);
        }
        int m = Keys::LevelCompletedparking.get(*this);
        for (int k = 0; k < m; ++k) {
            levelparking[k]->interactable = true;
            Locked_Parking[k]->setActive(false);
        }
    });
}

void gui::instializaunlock() {
    guarded([&] { Progression::writeFirstUnlockCounts(store(), &log()); });
}

// ---- menu flow -------------------------------------------------------------------------------

void gui::next() {
    guarded([&] {
        Mode_panel->setActive(true);
        Garrage_Panel->setActive(false);
        adsScript->callAds(ModeAds);
    });
}

// The three mode ops store 1 for career, 2 for parking and 3 for free ride. Career and parking go
// on to a level panel, while free ride has no level to pick and goes straight to the loading bar.
void gui::SelectCareer() {
    guarded([&] {
        Keys::Mode.set(store(), 1);
        Mode_panel->setActive(false);
        level_Panel->setActive(true);
        adsScript->stopAds();
    });
}

void gui::SelectParking() {
    guarded([&] {
        Keys::Mode.set(store(), 2);
        Mode_panel->setActive(false);
        Parking_panel->setActive(true);
        adsScript->stopAds();
    });
}

void gui::SelectModern() {
    guarded([&] {
        // Stored before the loading bar becomes active, so whatever starts with the bar already
        // finds the new mode.
        Keys::Mode.set(store(), 3);
        Mode_panel->setActive(false);
        Loading_Bar->setActive(true);
        adsScript->stopAds();
    });
}

// Career and parking keep the chosen level under separate keys, Level here and Parking in the op
// below, so choosing in one mode leaves the other's choice alone. Numbers start at 1.
void gui::SelectLevel(int levelNumber) {
    guarded([&] {
        Keys::Level.set(store(), levelNumber);
        level_Panel->setActive(false);
        Loading_Bar->setActive(true);
    });
}

void gui::SelectParkingLevel(int levelNumber) {
    guarded([&] {
        Keys::Parking.set(store(), levelNumber);
        Parking_panel->setActive(false);
        Loading_Bar->setActive(true);
    });
}

// Brings back the mode panel's promotions, which SelectCareer and SelectParking stopped on the way
// to their level panels.
void gui::AdsBackStop() {
    guarded([&] { adsScript->callAds(ModeAds); });
}

// Shared by both modes for sale. The lock mark and button change at once because only onStart
// reads the mode keys; nothing polls them as garageStep does for the buses. When buy returns
// false, the mode stays locked and the notice opens.
void gui::buyMode(const IntKey& key, int price, Ref<SceneObject>& lockMark, Ref<Button>& button) {
    if (Progression::buy(store(), price, &key, &log())) {
        lockMark->setActive(false);
        button->interactable = true;
    } else {
        NotEnoughPanel->setActive(true);
    }
}

void gui::BuyParkingMode() {
    guarded([&] {
        buyMode(Keys::BuyParkingMode, Progression::kParkingModePrice, lockedParkingButton, ParkingButton);
    });
}

void gui::BuyFreeMode() {
    guarded([&] { buyMode(Keys::BuyFreeMode, Progression::kFreeModePrice, lockedFreeButton, FreeButton); });
}

// Choices 0, 1, 2 are the project's quality levels 1, 2, 3.
void gui::setQuality(int choice) {
    // The key keeps the choice from 0 to 2, which onStart compares with the toggles, while the
    // engine gets one more: high is stored as 2 and set as level 3.
    Keys::quality.set(store(), choice);
    application().quality.setQualityLevel(choice + 1, true);
}

void gui::qualitysettinglow() {
    guarded([&] { setQuality(0); });
}
void gui::qualitysettingmedium() {
    guarded([&] { setQuality(1); });
}
void gui::qualitysettinghigh() {
    guarded([&] { setQuality(2); });
}

// Keeps the accept button usable only while the box is ticked, and takes it away again when the
// tick is removed.
void gui::Acceptprivacytoggle() {
    guarded([&] { Privacybtn->interactable = privacytogle->isOn(); });
}

void gui::Acceptprivacy() {
    guarded([&] {
        // The toggle is checked again here, so calling this op without the tick neither stores
        // consent nor closes the notice.
        if (!privacytogle->isOn()) return;
        Keys::Privacy.set(store(), 1);
        PrivacyPanel->setActive(false);
    });
}

bool gui::online() {
    if (application().online()) return true;
    NoInternet->setActive(true);
    // The delayed call finds the op by name. Until it runs, the notice stays up for one second.
    callLater("OffIntrnetPanel", 1);
    return false;
}

void gui::openurl(const std::string& url) {
    // The address is a scene setting; the engine's opener takes plain http and https links only.
    guarded([&] {
        if (online()) application().openURL(url);
    });
}

void gui::showAD() {
    guarded([&] {
        if (online()) requestInterstitial(*this, InterstitialAdnetwork::PubraInterstitial);
    });
}

// Differs from showAD only in the network choice it passes on; the online check and its notice are
// the same.
void gui::showADVidra() {
    guarded([&] {
        if (online()) requestInterstitial(*this, InterstitialAdnetwork::VidraVideoOrPubraInterstitial);
    });
}

void gui::reardedvideo() {
    guarded([&] {
        // Sets `showrewarded` (and clears a skip request) just before the video is asked for.
        if (online()) requestReward(*this, RewardRequest::Cash, RewardedAdnetwork::PubraRewardedVideo);
    });
}

void gui::OffIntrnetPanel() {
    // Does nothing when the notice is already hidden, so a second delayed call after several
    // offline taps has no effect.
    if (NoInternet && NoInternet->activeInHierarchy()) NoInternet->setActive(false);
}

void gui::yesQuit() {
    guarded([&] { application().quit(); });
}

// ---- garage ----------------------------------------------------------------------------------

TouchOrbit& gui::orbit() const {
    TouchOrbit* o = cam->gameObject().getComponent<TouchOrbit>();
    if (!o) throw MissingReference("the menu camera has no TouchOrbit");
    return *o;
}

// Redraws the garage from i and the saved keys, and runs every frame even while the garage panel
// is closed. With i at 1 and Car2 not bought, the lock, its mark and the buy button show, the next
// button hides, textcar1 is on and no paint panel is open.
void gui::garageStep() {
    // Saves the bus on show whether or not it is owned. Hiding GarageNextbtn is what keeps the
    // player from going on with a bus that is not bought.
    Keys::Cars.set(store(), i);
    // Bus 0 belongs to every player. The key names count from one and the index from zero, so bus
    // 1 is Car2 and bus 2 is Car3.
    bool owned = i == 0 || (i == 1 && Keys::Car2.get(*this) == 1) || (i == 2 && Keys::Car3.get(*this) == 1);
    Lock->setActive(!owned);
    unlock->setActive(!owned);
    buybtn->setActive(!owned);
    GarageNextbtn->setActive(owned);
    // On an owned bus the two price texts are left in whatever state they were.
    if (!owned) {
        textcar1->setActive(i == 1);
        textcar2->setActive(i == 2);
    }
    const BusStats& s = kStats[size_t(i)];
    slider_speed->setValue(s.speed);
    slider_brake->setValue(s.brake);
    slider_control->setValue(s.control);
    color1->setActive(i == 0);
    // Bus 0 needs no ownership test for its paint panel, but the other two open theirs only after
    // purchase.
    color2->setActive(i == 1 && owned);
    color3->setActive(i == 2 && owned);
}

// Hides every model before showing one, so the previous bus needs no tracking. The index must be
// valid for Car, which both callers ensure by wrapping it.
void gui::showOnly(int bus) {
    for (auto& c : Car) c->setActive(false);
    Car[bus]->setActive(true);
}

void gui::OnGarrage() {
    guarded([&] {
        Garrage_Panel->setActive(true);
        MainMenu_Panel->setActive(false);
        // Lets the player turn the camera around the bus while in the garage; OnGarrageBack takes
        // this away again.
        orbit().setEnabled(true);
        adsScript->stopAds();
        adsScript->callAds(MainAds);
    });
}

void gui::OnGarrageBack() {
    guarded([&] {
        Garrage_Panel->setActive(false);
        MainMenu_Panel->setActive(true);
        orbit().setEnabled(false);
        // Puts the camera back at the menu's own viewpoint after orbiting may have moved it. The
        // orbit is switched off first so that it no longer steers the camera.
        cam->transform().setPositionAndRotation(campPosition->position(), campPosition->rotation());
        adsScript->callAds(MainAds);
    });
}

void gui::CarChangeNext() {
    guarded([&] {
        // Wraps past the end: with three buses 0, 1, 2 is followed by 0. Car must not hold more
        // entries than kStats, since garageStep uses the same index for both.
        i = i < Car.length() - 1 ? i + 1 : 0;
        showOnly(i);
    });
}

void gui::CarChangePrevious() {
    guarded([&] {
        // Wraps the other way, so going back from bus 0 lands on the last one.
        i = i <= 0 ? Car.length() - 1 : i - 1;
        showOnly(i);
    });
}

// On success nothing is shown from here, because garageStep sees the new key on the next frame and
// removes the lock. For bus 0 neither half applies, so a call would open the notice; its buy
// button is hidden.
void gui::Buycar() {
    guarded([&] {
        bool bought = (i == 1 && Progression::buy(store(), Progression::kBus1Price, &Keys::Car2, &log())) ||
                      (i == 2 && Progression::buy(store(), Progression::kBus2Price, &Keys::Car3, &log()));
        if (!bought) NotEnoughPanel->setActive(true);
    });
}

Ref<SceneObject>& gui::paintLock(int bus, Paint p) {
    using M = Ref<SceneObject> gui::*;
    // Rows by bus, columns in the order of Keys::Paint (red, green, blue, purple, white, yellow);
    // null where the paint is free on that bus.
    static const std::array<std::array<M, 6>, Keys::kBuses> marks{{
        {&gui::lockredimage, &gui::lockgreenimage, nullptr, &gui::lockpurpleimage, &gui::lockwhiteimage,
         &gui::lockyellowimage},
        {&gui::lockredimage_1, nullptr, &gui::lockblueimage_1, &gui::lockpurpleimage_1,
         &gui::lockwhiteimage_1, &gui::lockyellowimage_1},
        {nullptr, &gui::lockgreenimage_2, &gui::lockblueimage_2, &gui::lockpurpleimage_2,
         &gui::lockwhiteimage_2, &gui::lockyellowimage_2},
    }};
    // A bad bus number and a free paint both end as a null member pointer and share one error.
    // Callers check paintKey first, so a free paint should not get this far.
    M m = bus >= 0 && bus < Keys::kBuses ? marks[size_t(bus)][size_t(p)] : nullptr;
    if (!m) throw IndexOutOfRange("no lock mark for that paint on bus " + std::to_string(bus));
    return this->*m;
}

// Every paint costs 200 on a bus where it is not free; asked for the free paint (or with too little
// cash) the not-enough-cash notice shows.
void gui::buyPaint(Paint p) {
    // A null key stops the test before buy is called, so no cash is taken for the free paint.
    const IntKey* key = Keys::paintKey(i, p);
    if (key && Progression::buy(store(), Progression::kPaintPrice, key, &log()))
        paintLock(i, p)->setActive(false);
    else
        NotEnoughPanel->setActive(true);
}

// The paint goes on the shown bus's shared materials when the paint is free on it or owned, and
// the bus model is shown; otherwise nothing happens.
void gui::applyPaint(Paint p) {
    // Guards the texture and model lookups below against an index beyond the known buses.
    if (i < 0 || i >= Keys::kBuses) return;
    const IntKey* key = Keys::paintKey(i, p);
    if (key && key->get(*this) != 1) return;
    if (!Car[i]->activeInHierarchy()) return;
    int index = textureIndex(p);
    if (i == 0) {
        // Bus 0 has a list of materials because its door leaves may use their own; all of them get
        // the same texture. The other buses have one each, so yellow on bus 1 sets car_2[3].
        for (auto& m : car_mat1) m->mainTexture = car_1[index];
    } else if (i == 1) {
        car_mat2->mainTexture = car_2[index];
    } else {
        car_mat3->mainTexture = car_3[index];
    }
}

// Defines the buying op and the painting op for one colour. NAME becomes part of both method names
// and of the text given to guarded, so red yields buy_colorred and red.
#define PV_GUI_PAINT_OPS(NAME, PAINT)                         \
    void gui::buy_color##NAME() {                             \
        guarded("buy_color" #NAME, [&] { buyPaint(PAINT); }); \
    }                                                         \
    void gui::NAME() {                                        \
        guarded(#NAME, [&] { applyPaint(PAINT); });           \
    }

// A further colour would also need its declarations in the header, its ops in the registration and
// a case in textureIndex.
PV_GUI_PAINT_OPS(red, Paint::Red)
PV_GUI_PAINT_OPS(green, Paint::Green)
PV_GUI_PAINT_OPS(blue, Paint::Blue)
PV_GUI_PAINT_OPS(yellow, Paint::Yellow)
PV_GUI_PAINT_OPS(white, Paint::White)
PV_GUI_PAINT_OPS(purple, Paint::Purple)
#undef PV_GUI_PAINT_OPS

}  // namespace pv
