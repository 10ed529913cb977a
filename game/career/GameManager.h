#pragma once
// The level manager of the career scene ("SampleScene 1"). All ten levels live in the scene; at
// scene start it shows the stored level's object and the stored bus on that level's start pose,
// fades in and shows the level's instruction page. Closing it starts the drive and the countdown.
// Level scripts finish a level through LevelComplete (cash, unlock, complete panel); fail rules
// show FailPanel themselves. The panels' buttons call the other operations.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/AnimationClip.h"

namespace pv {

class AudioSource;
class SceneObject;
class Text;

class GameManager : public Component {
  public:
    Array<Ref<SceneObject>> Levels;
    Ref<SceneObject> FailPanel;
    Ref<SceneObject> CompletePanel;
    Ref<SceneObject> FadeinScreen;
    Ref<SceneObject> Instruction_Panel;
    Ref<SceneObject> hud_Canvas;
    Ref<SceneObject> vico_Canvas;
    Ref<SceneObject> pause_Panel;
    Ref<Text> LevelText;
    Array<Ref<SceneObject>> start_Intructions;
    Array<Ref<SceneObject>> Cars;
    AnimationClipPtr Fadeinclip;
    static Ref<GameManager> Instance;
    static bool completecheck;
    Ref<AudioSource> source;
    Array<Ref<SceneObject>> positions;
    float abcc = 0;
    Ref<SceneObject> btnnext;
    Ref<SceneObject> lights;
    Ref<SceneObject> lights_2;
    Ref<SceneObject> lights_3;
    Ref<AudioSource> hornn;
    Ref<SceneObject> NoInternet;

    void onStart() override;

    void Fadein();
    void Fadeinwait();
    void Instruction_Next();
    void LevelComplete();
    void orignalNext();
    void Restart();
    void home();
    void onPause();
    void onResume();
    void horn();
    void horn2();
    void openurl(const std::string& urll);
    void OffIntrnetPanel();

    // The root object of career level `n` (1-based); null when the scene has no such level.
    SceneObject* levelObject(int n) const { return n >= 1 && n <= Levels.length() ? Levels[n - 1].get() : nullptr; }
};

}  // namespace pv
