/*
 * Runs a free ride from bus placement to leaving the scene. The attempt decides whether the ride
 * is still running, and the panel handlers consult it before giving the driving controls back.
 * Time scale and listener volume are shared beyond this object, so the handlers that stop or mute
 * the game rely on resume, home or the next scene start to restore them. Pick-ups feed both a
 * counter for this ride and the stored tally.
 */
#include "game/freeride/FreeRideManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/core/AdEntryPoints.h"
#include "game/core/Keys.h"
#include "game/core/OnlineAction.h"
#include "game/core/Progression.h"
#include "game/core/Scenes.h"
#include "game/vehicle/breaklights.h"

namespace pv {

Ref<FreeRideManager> FreeRideManager::Instance;

PV_COMPONENT(FreeRideManager) {
    t.field("Cars", &FreeRideManager::Cars)
        .field("positions", &FreeRideManager::positions)
        .field("PausePanel", &FreeRideManager::PausePanel)
        .field("FailPanel", &FreeRideManager::FailPanel)
        .field("vico_Canvas", &FreeRideManager::vico_Canvas)
        .field("source", &FreeRideManager::source)
        .field("lights", &FreeRideManager::lights)
        .field("lights_2", &FreeRideManager::lights_2)
        .field("lights_3", &FreeRideManager::lights_3)
        .field("Coins", &FreeRideManager::Coins)
        .field("collectionSound", &FreeRideManager::collectionSound)
        .field("audioS", &FreeRideManager::audioS)
        .field("hornn", &FreeRideManager::hornn)
        .field("NoInternet", &FreeRideManager::NoInternet)
        .optionalField("SettingsPanel", &FreeRideManager::SettingsPanel)
        .optionalField("failReason", &FreeRideManager::failReason)
        .staticField("Instance", &FreeRideManager::Instance)
        .op("ClickPause", &FreeRideManager::ClickPause)
        .op("clickResume", &FreeRideManager::clickResume)
        .op("OpenSettings", &FreeRideManager::OpenSettings)
        .op("CloseSettings", &FreeRideManager::CloseSettings)
        .op("Restart", &FreeRideManager::Restart)
        .op("home", &FreeRideManager::home)
        .op("horn", &FreeRideManager::horn)
        .op("horn2", &FreeRideManager::horn2)
        .op("openurl", &FreeRideManager::openurl)
        .op("OffIntrnetPanel", &FreeRideManager::OffIntrnetPanel)
        .op("collected", &FreeRideManager::collected);
}

// Set at load, so the static reference points to the manager of the scene loaded last.
void FreeRideManager::onLoad() {
    Instance = this;
}

void FreeRideManager::onStart() {
    guarded([&] {
        // A scene can be left while paused, so the clock is set running again before the ride
        // begins.
        time().timeScale = 1;
        source->volume = Keys::CurVol.get(*this);
        // Restart does not undo the mute from a pause; the reloaded scene gets its sound back
        // here.
        AudioListener::volume = Keys::musicVol.get(*this);
        // The key clamps the stored value to 0..2, so the list needs an entry for each of the
        // three buses.
        SceneObject& bus = *Cars[Keys::Cars.get(*this)].require();
        bus.setActive(true);
        const Transform& start = positions->transform();
        bus.transform().setPositionAndRotation(start.position(), start.rotation());
    });
}

bool FreeRideManager::fail(const std::string& reason) {
    // The attempt accepts only the first failure, so a later call returns here and leaves the
    // first reason on the panel.
    if (!attempt_.fail(reason)) return false;
    guarded([&] {
        vico_Canvas->setActive(false);
        if (failReason) failReason->text = reason;
        FailPanel->setActive(true);
    });
    return true;
}

void FreeRideManager::OpenSettings() {
    guarded([&] {
        // Once the ride has ended the settings stay shut, so they can't cover the fail panel or
        // stop the clock.
        if (!running()) return;
        // The card covers the pedals: the ride holds while it is open, as it does for the pause.
        time().timeScale = 0;
        vico_Canvas->setActive(false);
        SettingsPanel->setActive(true);
    });
}

void FreeRideManager::CloseSettings() {
    guarded([&] {
        SettingsPanel->setActive(false);
        // The controls come back only for a ride still in progress; after a failure they stay
        // hidden.
        if (running()) vico_Canvas->setActive(true);
        time().timeScale = 1;
    });
}

void FreeRideManager::ClickPause() {
    guarded([&] {
        time().timeScale = 0;
        vico_Canvas->setActive(false);
        PausePanel->setActive(true);
        // Only the listener is muted. The stored music volume is untouched, and resume and home
        // read it to bring the sound back.
        AudioListener::volume = 0;
    });
    requestInterstitial(*this, InterstitialAdnetwork::PubraInterstitial);
}

void FreeRideManager::clickResume() {
    guarded([&] {
        PausePanel->setActive(false);
        // Pausing does not check the attempt, so a resume can follow a failure; the controls must
        // then stay hidden.
        if (running()) vico_Canvas->setActive(true);
        time().timeScale = 1;
        AudioListener::volume = Keys::musicVol.get(*this);
        // The brake pedal's release went to a hidden panel: put the lights out here.
        if (SceneObject* l = breaklights::lightsOf(Keys::Cars.get(*this), lights, lights_2, lights_3))
            l->setActive(false);
    });
}

// Reloading the active scene by name builds a new manager, so the attempt and the ride's coin
// counter start afresh.
void FreeRideManager::Restart() {
    guarded([&] {
        time().timeScale = 1;
        vico_Canvas->setActive(false);
        scenes().loadScene(scenes().activeSceneName());
    });
    requestInterstitial(*this, InterstitialAdnetwork::VidraVideoOrPubraInterstitial);
}

void FreeRideManager::home() {
    guarded([&] {
        // Home can be pressed from the pause panel, so the clock and the sound are restored before
        // the menu loads.
        time().timeScale = 1;
        AudioListener::volume = Keys::musicVol.get(*this);
        scenes().loadScene(Scenes::MainMenu);
    });
    requestInterstitial(*this, InterstitialAdnetwork::PubraInterstitial);
}

void FreeRideManager::horn() {
    guarded([&] { hornn->play(); });
}

// Ends the horn that the other handler started.
void FreeRideManager::horn2() {
    guarded([&] { hornn->stop(); });
}

void FreeRideManager::collected() {
    guarded([&] {
        audioS->playOneShot(collectionSound);
        // The ride's counter starts at 0 while the stored tally carries over: with 120 stored,
        // three pick-ups show 30 on the label and store 150.
        c += CoinValue;
        Coins->text = std::to_string(c);
        Progression::addCoins(store(), CoinValue, &log());
    });
}

void FreeRideManager::openurl(const std::string& urll) {
    // The helper schedules the handler below by name on this object when the device is offline.
    guarded([&] { openUrlOrShowNotice(*this, urll, NoInternet); });
}

void FreeRideManager::OffIntrnetPanel() {
    guarded([&] {
        // The delayed call may find the notice already hidden, in which case there is nothing to
        // do.
        if (NoInternet->activeInHierarchy()) NoInternet->setActive(false);
    });
}

}  // namespace pv
