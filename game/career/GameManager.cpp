/*
 * Runs one attempt at a career level, from scene start to the load of the next scene. onStart
 * turns the stored level and bus numbers into active objects and puts up the instruction page;
 * Instruction_Next then hands over the controls and starts the countdown. complete and fail both
 * ask attempt_ first, so whichever comes first decides the result, and showing the controls later
 * depends on running(). Pausing stops time and mutes the listener, so onResume, Restart and home
 * put back a time scale of 1 and the volume kept in abcc.
 */
#include "game/career/GameManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/career/CountdownScript.h"
#include "game/career/checkpoints.h"
#include "game/core/AdEntryPoints.h"
#include "game/core/Keys.h"
#include "game/core/OnlineAction.h"
#include "game/core/Progression.h"
#include "game/core/Scenes.h"
#include "game/vehicle/breaklights.h"

namespace pv {

// Statics survive a scene load, so onStart points this at the new scene's manager.
Ref<GameManager> GameManager::Instance;
// Set by complete and cleared in onStart; without that reset the next attempt would begin with it
// still true.
bool GameManager::completecheck = false;

// FailReasonText is the one optional field, which is why fail tests it before writing. Fadein
// schedules Fadeinwait by its op name, so the two strings must stay the same.
PV_COMPONENT(GameManager) {
    t.field("Levels", &GameManager::Levels)
        .field("FailPanel", &GameManager::FailPanel)
        .field("CompletePanel", &GameManager::CompletePanel)
        .field("FadeinScreen", &GameManager::FadeinScreen)
        .field("Instruction_Panel", &GameManager::Instruction_Panel)
        .field("hud_Canvas", &GameManager::hud_Canvas)
        .field("vico_Canvas", &GameManager::vico_Canvas)
        .field("pause_Panel", &GameManager::pause_Panel)
        .field("LevelText", &GameManager::LevelText)
        .field("start_Intructions", &GameManager::start_Intructions)
        .field("Cars", &GameManager::Cars)
        .field("Fadeinclip", &GameManager::Fadeinclip)
        .staticField("Instance", &GameManager::Instance)
        .staticField("completecheck", &GameManager::completecheck, false)
        .field("source", &GameManager::source)
        .field("positions", &GameManager::positions)
        .field("abcc", &GameManager::abcc)
        .field("btnnext", &GameManager::btnnext)
        .field("lights", &GameManager::lights)
        .field("lights_2", &GameManager::lights_2)
        .field("lights_3", &GameManager::lights_3)
        .field("hornn", &GameManager::hornn)
        .field("NoInternet", &GameManager::NoInternet)
        .optionalField("FailReasonText", &GameManager::FailReasonText)
        .op("Fadein", &GameManager::Fadein)
        .op("Fadeinwait", &GameManager::Fadeinwait)
        .op("Instruction_Next", &GameManager::Instruction_Next)
        .op("LevelComplete", &GameManager::LevelComplete)
        .op("orignalNext", &GameManager::orignalNext)
        .op("Restart", &GameManager::Restart)
        .op("home", &GameManager::home)
        .op("onPause", &GameManager::onPause)
        .op("onResume", &GameManager::onResume)
        .op("horn", &GameManager::horn)
        .op("horn2", &GameManager::horn2)
        .op("openurl", &GameManager::openurl)
        .op("OffIntrnetPanel", &GameManager::OffIntrnetPanel);
}

void GameManager::onStart() {
    guarded([&] {
        // CurVol sets this one source, while musicVol goes through abcc to the whole listener.
        // abcc is kept because pausing and completing set the listener to 0 and the way back needs
        // the value.
        source->volume = Keys::CurVol.get(*this);
        abcc = Keys::musicVol.get(*this);
        AudioListener::volume = abcc;
        // onPause leaves the time scale at 0; setting it here lets the attempt run however the
        // scene was loaded.
        time().timeScale = 1;
        Instance = this;
        // A store that never chose a level (the scene opened directly, not from the menu) plays
        // the first, and keeps it, so that completing it and the next button count on from 1.
        int level = Keys::Level.get(*this);
        if (level == IntKey::missing) Keys::Level.set(store(), level = 1);
        LevelText->text = std::to_string(level);
        // Stored levels count from 1 and the arrays from 0: level 3 uses Levels[2], positions[2]
        // and start_Intructions[2], so all three arrays need an entry for it. The bus number is
        // used as an index unchanged.
        Levels[level - 1]->setActive(true);
        SceneObject& bus = *Cars[Keys::Cars.get(*this)];
        bus.setActive(true);
        Transform& start = positions[level - 1]->transform();
        bus.transform().setPosition(start.position());
        bus.transform().setRotation(start.rotation());
        Fadein();
        Instruction_Panel->setActive(true);
        // Every page goes off first, so one left active in the scene cannot show beside the chosen
        // page.
        for (auto& page : start_Intructions) page->setActive(false);
        start_Intructions[level - 1]->setActive(true);
        showDriving(false);
        application().targetFrameRate = 60;
        completecheck = false;
        // The gate count belongs to the attempt: a level left half way by the menu or the next
        // button starts again from the first gate.
        checkpoints::no = checkpoints::kGates;
    });
}

bool GameManager::complete() {
    if (!attempt_.complete()) return false;
    guarded("LevelComplete", [&] {
        AudioListener::volume = 0;
        // The last level has no successor; with the button left on, orignalNext would store a
        // level number past the end of the career.
        if (Keys::Level.get(*this) == Keys::kCareerLevels) btnnext->setActive(false);
        // Unlocks by "Level" and "LevelCompleted", then pays.
        Progression::careerLevelCompleted(store(), &log());
        CountdownScript::canCount = false;
        showDriving(false);
        completecheck = true;
        CompletePanel->setActive(true);
    });
    return true;
}

// Hides only vico_Canvas, and directly, so the controls go even during a pause. A caller that
// wants the HUD gone too calls showDriving(false) afterwards, as WaterFail does.
bool GameManager::fail(const std::string& reason) {
    if (!attempt_.fail(reason)) return false;
    guarded("LevelFail", [&] {
        log().debug("Level failed: " + reason);
        CountdownScript::canCount = false;
        // The fail panel covers the driving controls: no key or pad may drive the bus behind it.
        vico_Canvas->setActive(false);
        if (FailReasonText) FailReasonText->text = reason;
        FailPanel->setActive(true);
    });
    return true;
}

void GameManager::showDriving(bool shown) {
    // During a pause the canvases are left alone and only the resume flags change. Both get the
    // same value, replacing what onPause stored.
    if (paused_) {
        resumeHud_ = resumeControls_ = shown && running();
        return;
    }
    // Hiding still works after the end but showing does not, so a late script cannot bring the
    // controls back behind a result panel.
    if (shown && !running()) return;
    guarded([&] {
        hud_Canvas->setActive(shown);
        vico_Canvas->setActive(shown);
    });
}

void GameManager::Fadein() {
    guarded([&] {
        FadeinScreen->setActive(true);
        if (!Fadeinclip) throw MissingReference("Fadeinclip not set");
        callLater("Fadeinwait", Fadeinclip->length);
    });
}

void GameManager::Fadeinwait() {
    guarded([&] { FadeinScreen->setActive(false); });
}

void GameManager::Instruction_Next() {
    guarded([&] {
        // Closing the page after the attempt has ended must not start the countdown.
        if (!running()) return;
        Instruction_Panel->setActive(false);
        showDriving(true);
        CountdownScript::canCount = true;
    });
}

void GameManager::LevelComplete() {
    complete();
}

// Raises Level before reloading the same scene, because onStart picks the level from that key: 3
// becomes 4, and Levels[3] is shown.
void GameManager::orignalNext() {
    guarded([&] {
        CompletePanel->setActive(false);
        Keys::Level.set(store(), Keys::Level.get(*this) + 1);
        scenes().loadScene(scenes().activeSceneIndex());
    });
    requestInterstitial(*this, InterstitialAdnetwork::PubraInterstitial);
}

void GameManager::home() {
    guarded([&] {
        time().timeScale = 1;
        scenes().loadScene(Scenes::MainMenu);
        AudioListener::volume = abcc;
    });
    requestInterstitial(*this, InterstitialAdnetwork::VidraVideoOrPubraInterstitial);
}

void GameManager::Restart() {
    guarded([&] {
        time().timeScale = 1;
        showDriving(false);
        AudioListener::volume = abcc;
        // Level 10 is the gate level: a restart starts its count again.
        if (Keys::Level.get(*this) == Keys::kCareerLevels) checkpoints::no = 6;
        scenes().loadScene(scenes().activeSceneName());
    });
    requestInterstitial(*this, InterstitialAdnetwork::VidraVideoOrPubraInterstitial);
}

void GameManager::onPause() {
    guarded([&] {
        time().timeScale = 0;
        // A second onPause must skip this block: both canvases are hidden by then, and the flags
        // would be overwritten with false.
        if (!paused_) {
            // The resume brings back what was up: at the fire that is the water cannon's
            // controls, not the driving controls.
            resumeHud_ = hud_Canvas->activeSelf();
            resumeControls_ = vico_Canvas->activeSelf();
            // Must run before paused_ is set. A paused showDriving only records the request, which
            // here would leave the canvases up and wipe the two flags just stored.
            showDriving(false);
            paused_ = true;
        }
        pause_Panel->setActive(true);
        AudioListener::volume = 0;
    });
    requestInterstitial(*this, InterstitialAdnetwork::PubraInterstitial);
}

void GameManager::onResume() {
    guarded([&] {
        pause_Panel->setActive(false);
        if (paused_) {
            paused_ = false;
            bool running = this->running();
            // Set directly because the two canvases may need different states, which showDriving
            // cannot give. An attempt that ended during the pause leaves both hidden.
            hud_Canvas->setActive(resumeHud_ && running);
            vico_Canvas->setActive(resumeControls_ && running);
        }
        time().timeScale = 1;
        AudioListener::volume = abcc;
        if (SceneObject* l = breaklights::lightsOf(Keys::Cars.get(*this), lights, lights_2, lights_3))
            l->setActive(false);
    });
}

void GameManager::horn() {
    guarded([&] { hornn->play(); });
}

void GameManager::horn2() {
    guarded([&] { hornn->stop(); });
}

void GameManager::openurl(const std::string& urll) {
    guarded([&] { openUrlOrShowNotice(*this, urll, NoInternet); });
}

void GameManager::OffIntrnetPanel() {
    guarded([&] {
        if (NoInternet->activeInHierarchy()) NoInternet->setActive(false);
    });
}

}  // namespace pv
