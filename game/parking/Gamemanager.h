#pragma once
// Runs one parking level of "SampleScene 2": shows the chosen bus and the level's objects, owns the
// panels, completes, fails, pauses, restarts, skips, counts coins and flies the crash view.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/audio/AudioClip.h"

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
};

}  // namespace pv
