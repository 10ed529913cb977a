/*
 * Runs one parking level from loading to its end: it shows the chosen bus and level, counts stars,
 * and opens the pause, failed or completed panel. attempt_ decides whether a fail or a completion
 * is accepted, and the result panels follow from that. The same scene serves all levels, so moving
 * on means storing a new Parking number and loading the scene again, where onStart reads it. Time
 * scale and listener volume are shared engine state that outlives a scene, so the ops that leave a
 * pause must restore time.
 */
#include "game/parking/Gamemanager.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "game/core/AdEntryPoints.h"
#include "game/core/Keys.h"
#include "game/core/OnlineAction.h"
#include "game/core/Progression.h"
#include "game/parking/Cam_Move_Anim.h"

namespace pv {

Ref<Gamemanager> Gamemanager::instance;
// Counts failed panels across scene reloads, because a restart builds a new manager but keeps this
// static.
int Gamemanager::skip = 0;
bool& Gamemanager::skipedd = RewardFlags::skipedd;

PV_COMPONENT(Gamemanager) {
    t.field("panelGameCompleat", &Gamemanager::panelGameCompleat)
        .field("panelGamePaus", &Gamemanager::panelGamePaus)
        .field("panelGamefail", &Gamemanager::panelGamefail)
        .field("panelGamePlay", &Gamemanager::panelGamePlay)
        .field("SkipPanel", &Gamemanager::SkipPanel)
        .field("skipbtn", &Gamemanager::skipbtn)
        .field("nextbtn50", &Gamemanager::nextbtn50)
        .field("NoInternet", &Gamemanager::NoInternet)
        .field("levelGameobj", &Gamemanager::levelGameobj)
        .field("player", &Gamemanager::player)
        .field("RACam", &Gamemanager::RACam)
        .field("VicoCam", &Gamemanager::VicoCam)
        .field("fireWork", &Gamemanager::fireWork)
        .field("fireWork2", &Gamemanager::fireWork2)
        .field("leverNum", &Gamemanager::leverNum)
        .field("cointext", &Gamemanager::cointext)
        .field("coincmpletetext", &Gamemanager::coincmpletetext)
        .optionalField("failReason", &Gamemanager::failReason)
        .field("music", &Gamemanager::music)
        .field("s2", &Gamemanager::s2)
        .field("audioS", &Gamemanager::audioS)
        .field("hornn", &Gamemanager::hornn)
        .field("collectionSound", &Gamemanager::collectionSound)
        .field("level", &Gamemanager::level)
        .field("gameOver", &Gamemanager::gameOver)
        .optionalField("NewTarget", &Gamemanager::NewTarget)
        .field("height", &Gamemanager::height)
        .staticField("instance", &Gamemanager::instance)
        .staticField("skip", &Gamemanager::skip, 0)
        .staticField("skipedd", &RewardFlags::skipedd, false)
        .op("GameCompleat", &Gamemanager::GameCompleat)
        .op("Gamefail", &Gamemanager::Gamefail)
        .op("collected", &Gamemanager::collected)
        .op("ClickPause", &Gamemanager::ClickPause)
        .op("clickResume", &Gamemanager::clickResume)
        .op("clickRestare", &Gamemanager::clickRestare)
        .op("clickReset", &Gamemanager::clickReset)
        .op("clickHome", &Gamemanager::clickHome)
        .op("clickNext", &Gamemanager::clickNext)
        .op("skipLevel", &Gamemanager::skipLevel)
        .op("Skiped", &Gamemanager::Skiped)
        .op("SkipCameraAnim", &Gamemanager::SkipCameraAnim)
        .op("horn", &Gamemanager::horn)
        .op("horn2", &Gamemanager::horn2)
        .op("openurl", &Gamemanager::openurl)
        .op("OffIntrnetPanel", &Gamemanager::OffIntrnetPanel);
}

void Gamemanager::onLoad() {
    // One manager per parking scene: a second copy takes its object away with it.
    if (instance && instance.get() != this) {
        engine().destroy(&gameObject());
        return;
    }
    instance = this;
}

void Gamemanager::onStart() {
    guarded([&] {
        // A scene may be entered from a pause, which leaves the time scale at 0.
        time().timeScale = 1;
        player[Keys::Cars.get(*this)]->setActive(true);
        level = Keys::Parking.get(*this);
        // Opened directly on a store that never chose a level: the first one, kept (see career).
        if (level == IntKey::missing) Keys::Parking.set(store(), level = 1);
        leverNum->text = std::to_string(level);
        // Level numbers start at 1 and the array at 0, so level 5 turns on element 4.
        levelGameobj[level - 1]->setActive(true);
        // A stored 0 mutes the music source instead of setting its volume. The listener volume
        // below is a separate setting and also undoes the silence left by clickRestare.
        float curVol = Keys::CurVol.get(*this);
        if (curVol != 0) music->volume = curVol;
        else music->mute = true;
        AudioListener::volume = Keys::musicVol.get(*this);
    });
}

void Gamemanager::update() {
    guarded([&] {
        if (!gameOver) return;
        if (panelGamefail->activeInHierarchy() || panelGameCompleat->activeInHierarchy()) return;
        Transform& cam = RACam->transform();
        Vector3 goal = NewTarget->position() + Vector3(0, height, 0);
        // Covers a share of the remaining distance each frame: with a frame time of 0.02 that is 2
        // percent, so the camera slows as it nears the point above NewTarget. It stops following
        // once a result panel is open.
        cam.setPosition(Vector3::lerp(cam.position(), goal, time().deltaTime));
        cam.lookAt(NewTarget->position());
    });
}

// Records the failure and its text without opening the panel, which is left to Gamefail. Returns
// true only when attempt_ accepts the failure, so a caller can tell whether its own call counted.
bool Gamemanager::fail(const std::string& reason) {
    if (!attempt_.fail(reason)) return false;
    guarded([&] {
        log().debug("Level failed: " + reason);
        if (failReason) failReason->text = reason;
    });
    return true;
}

void Gamemanager::GameCompleat() {
    // A refused completion returns here, so the coins below are not paid out twice.
    if (!attempt_.complete()) return;
    guarded([&] {
        log().debug("Level Completed Was ==== " + std::to_string(level));
        music->stop();
        s2->play();
        panelGameCompleat->setActive(true);
        coincmpletetext->text = std::to_string(c);
        // The stars of this attempt become cash only now; a failed or skipped level adds nothing
        // from c.
        Progression::earnCash(store(), c);
        panelGamePlay->setActive(false);
        Progression::parkingLevelPassed(store(), level);
        // The last level has no next one for clickNext to store, so its button goes away.
        if (Keys::Parking.get(*this) == Keys::kParkingLevels) nextbtn50->setActive(false);
    });
}

void Gamemanager::Gamefail() {
    // A crash fails the attempt at once; called without one, this is the failure itself.
    fail(FailReason::Crashed);
    // failShown_ lets the panel open once per attempt, which also keeps repeated calls from
    // raising the skip count.
    if (!attempt_.failed() || failShown_) return;
    failShown_ = true;
    guarded([&] {
        panelGamefail->setActive(true);
        panelGamePlay->setActive(false);
        music->stop();
        skip += 1;
        // The skip offer comes with every third failure, so at counts 3, 6 and 9.
        if (skip % 3 == 0) skipbtn->setActive(true);
    });
}

void Gamemanager::ClickPause() {
    guarded([&] {
        panelGamePaus->setActive(true);
        panelGamePlay->setActive(false);
        // Freezes the game until an op sets the scale back to 1; each way out of the pause panel
        // does so.
        time().timeScale = 0;
        music->stop();
        if (AudioListener::volume != 0) AudioListener::volume = 0;
    });
    requestInterstitial(*this, InterstitialAdnetwork::PubraInterstitial);
}

void Gamemanager::clickResume() {
    guarded([&] {
        time().timeScale = 1;
        panelGamePaus->setActive(false);
        // A crashed or parked bus gets its driving controls back no more.
        if (running()) panelGamePlay->setActive(true);
        music->play();
        // Read from the saved setting, since ClickPause overwrote the volume without keeping the
        // old one.
        AudioListener::volume = Keys::musicVol.get(*this);
    });
}

void Gamemanager::clickRestare() {
    guarded([&] {
        time().timeScale = 1;
        // Keeps the reload silent; onStart of the new scene brings the saved volume back.
        if (AudioListener::volume != 0) AudioListener::volume = 0;
        scenes().loadScene(scenes().activeSceneName());
    });
    requestInterstitial(*this, InterstitialAdnetwork::PubraInterstitial);
}

// Reloads like clickRestare, but by scene index, without silencing the sound or asking for an ad.
void Gamemanager::clickReset() {
    guarded([&] {
        time().timeScale = 1;
        scenes().loadScene(scenes().activeSceneIndex());
    });
}

void Gamemanager::clickHome() {
    guarded([&] {
        time().timeScale = 1;
        AudioListener::volume = Keys::musicVol.get(*this);
        scenes().loadScene("MainMenu");
    });
    requestInterstitial(*this, InterstitialAdnetwork::PubraInterstitial);
}

void Gamemanager::clickNext() {
    guarded([&] {
        time().timeScale = 1;
        // Must be stored before the scene loads. From level 4 this writes 5, and the new onStart
        // then shows element 4 of levelGameobj.
        Keys::Parking.set(store(), level + 1);
        scenes().loadScene(scenes().activeSceneIndex());
    });
    requestInterstitial(*this, InterstitialAdnetwork::PubraInterstitial);
}

void Gamemanager::skipLevel() {
    // Sets `skipedd` (and clears the menu's cash request) just before the video is asked for.
    requestReward(*this, RewardRequest::Skip, RewardedAdnetwork::PubraRewardedVideo);
}

// Carries out the skip that skipLevel asked a video for. The level counts as passed, as in
// GameCompleat, but no cash is paid.
void Gamemanager::Skiped() {
    guarded([&] {
        time().timeScale = 1;
        Progression::parkingLevelPassed(store(), level);
        if (level >= Keys::kParkingLevels) {
            // The last level has no level after it: a skip there counts it passed and goes home
            // rather than storing a level number with no level behind it.
            AudioListener::volume = Keys::musicVol.get(*this);
            scenes().loadScene("MainMenu");
            return;
        }
        Keys::Parking.set(store(), level + 1);
        scenes().loadScene(scenes().activeSceneIndex());
    });
}

void Gamemanager::SkipCameraAnim() {
    // The flight is optional: without one in the scene the button does nothing.
    if (Cam_Move_Anim::instance) Cam_Move_Anim::instance->stopCam();
}

void Gamemanager::collected() {
    guarded([&] {
        audioS->playOneShot(collectionSound);
        // Only the running total for this attempt changes here; the saved cash waits for
        // GameCompleat.
        c += Progression::kParkingStarValue;
        cointext->text = std::to_string(c);
    });
}

void Gamemanager::horn() {
    guarded([&] { hornn->play(); });
}

// Ends the sound that horn starts, so the two serve as press and release.
void Gamemanager::horn2() {
    guarded([&] { hornn->stop(); });
}

void Gamemanager::openurl(const std::string& urll) {
    guarded([&] { openUrlOrShowNotice(*this, urll, NoInternet); });
}

void Gamemanager::OffIntrnetPanel() {
    // Tolerates an unset or already hidden notice, so a late or repeated call is harmless.
    if (NoInternet && NoInternet->activeInHierarchy()) NoInternet->setActive(false);
}

}  // namespace pv
