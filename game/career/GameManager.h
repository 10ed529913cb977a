#pragma once
// The level manager of the career scene ("SampleScene 1"). All ten levels live in the scene; at
// scene start it shows the stored level's object and the stored bus on that level's start pose,
// fades in and shows the level's instruction page. Closing it starts the drive and the countdown.
// Level scripts finish a level through LevelComplete (cash, unlock, complete panel) and fail it
// through fail (the fail panel with its reason). Both ask the attempt first, so a level ends once:
// a script, delayed call or sequence that comes after the end changes nothing. The panels'
// buttons call the other operations.
//
// The HUD and the driving controls come and go together through showDriving. While the attempt
// is over or the game is paused they stay hidden, so no device drives the bus behind a panel;
// what a script asks for meanwhile is remembered for the resume.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/AnimationClip.h"
#include "game/core/Attempt.h"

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
    Ref<Text> FailReasonText;  // the fail panel's line saying why

    void onStart() override;

    const Attempt& attempt() const { return attempt_; }
    bool running() const { return attempt_.running(); }
    bool paused() const { return paused_; }
    // Completes the level (LevelComplete's steps); false when the attempt had already ended.
    bool complete();
    // Fails the level: the fail panel with `reason`, the driving controls hidden, the countdown
    // stopped. False, with nothing changed, when the attempt had already ended. The rule that
    // calls it adds its own effects (freezing the bus, muting) only when it returns true.
    bool fail(const std::string& reason);
    // Shows or hides the HUD with the driving controls. Showing does nothing once the attempt is
    // over; while paused it is kept for the resume.
    void showDriving(bool shown);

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

  private:
    Attempt attempt_;
    bool paused_ = false;
    bool resumeHud_ = false, resumeControls_ = false;  // what the resume brings back
};

}  // namespace pv
