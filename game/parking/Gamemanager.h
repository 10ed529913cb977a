#pragma once
// Runs one parking level of "SampleScene 2": shows the chosen bus and the level's objects, owns the
// panels, completes, fails, pauses, restarts, skips, counts coins and flies the crash view.
//
// The attempt ends once: the bus rules fail it at the crash (with what was hit, for the fail
// panel's line) or complete it when the bus has parked, and GameCompleat and Gamefail ask it
// first, so a completed level never shows the fail panel and a failed one never pays.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/audio/AudioClip.h"
#include "game/core/Attempt.h"

namespace pv {

class SceneObject;
class Transform;
class Text;
class AudioSource;

class Gamemanager : public Component {
public:
    // Scene set-up
    Ref<SceneObject> panelGameCompleat, panelGamePaus, panelGamefail, panelGamePlay, SkipPanel, skipbtn, nextbtn50,
        NoInternet;
    Array<Ref<SceneObject>> levelGameobj;
    Array<Ref<SceneObject>> player;
    Ref<SceneObject> RACam, VicoCam, fireWork, fireWork2;
    Ref<Text> leverNum, cointext, coincmpletetext;
    Ref<Text> failReason;  // optional: the fail panel's line saying why
    Ref<AudioSource> music, s2, audioS, hornn;
    AudioClipPtr collectionSound;

    // Run time
    int level = 0;
    bool gameOver = false;
    Ref<Transform> NewTarget;
    float height = 10;

    static Ref<Gamemanager> instance;
    static int skip;
    static bool& skipedd;

    void onLoad() override;
    void onStart() override;
    void update() override;

    const Attempt& attempt() const { return attempt_; }
    bool running() const { return attempt_.running(); }
    // Ends the attempt as failed with `reason` (the fail panel follows through Gamefail); false
    // when it had already ended.
    bool fail(const std::string& reason);

    void GameCompleat();
    void Gamefail();
    void collected();
    void ClickPause();
    void clickResume();
    void clickRestare();
    void clickReset();
    void clickHome();
    void clickNext();
    void skipLevel();
    void Skiped();
    void SkipCameraAnim();
    void horn();
    void horn2();
    void openurl(const std::string& urll);
    void OffIntrnetPanel();

    int coins() const { return c; }
    // The root object of parking level `n` (1-based); null when the scene has no such level.
    SceneObject* levelObject(int n) const {
        return n >= 1 && n <= levelGameobj.length() ? levelGameobj[n - 1].get() : nullptr;
    }

private:
    int c = 0;
    Attempt attempt_;
    bool failShown_ = false;
};

}  // namespace pv
