#pragma once
// Runs a free ride in "SampleScene 3": places the chosen bus on the start point, applies the stored
// volumes, and carries out pause, resume, restart, going home, the horn and coin pick-ups. There is
// no objective and no cash: coins only feed the lifetime "coins" tally.
//
// The ride's attempt ends once, in the water (fail, with the fail panel's line). Every panel that
// covers the driving controls holds the game: pause and the driving settings set the time scale
// to 0 and take the controls away, so no key or pad drives the bus behind them.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/Attempt.h"

namespace pv {

class SceneObject;
class Text;
class AudioSource;

class FreeRideManager : public Component {
  public:
    static constexpr int CoinValue = 10;

    Array<Ref<SceneObject>> Cars;  // one bus per "Cars" value
    Ref<SceneObject> positions;    // start point
    Ref<SceneObject> PausePanel;
    Ref<SceneObject> FailPanel;
    Ref<SceneObject> vico_Canvas;                 // the on-screen driving controls
    Ref<AudioSource> source;                      // music
    Ref<SceneObject> lights, lights_2, lights_3;  // brake lights of bus 0, bus 2 and bus 1
    Ref<Text> Coins;
    AudioClipPtr collectionSound;
    Ref<AudioSource> audioS;
    Ref<AudioSource> hornn;
    Ref<SceneObject> NoInternet;
    Ref<SceneObject> SettingsPanel;  // optional: the driving settings (control scheme, steering)
    Ref<Text> failReason;            // optional: the fail panel's line saying why

    static Ref<FreeRideManager> Instance;

    void onLoad() override;
    void onStart() override;

    const Attempt& attempt() const { return attempt_; }
    bool running() const { return attempt_.running(); }
    // Ends the ride as failed: the fail panel with `reason`, the driving controls hidden. False
    // when it had already ended.
    bool fail(const std::string& reason);

    void ClickPause();
    void OpenSettings();
    void CloseSettings();
    void clickResume();
    void Restart();
    void home();
    void horn();
    void horn2();
    void openurl(const std::string& urll);
    void OffIntrnetPanel();
    void collected();

    // Coins of this ride (+10 each).
    int coins() const { return c; }

  private:
    int c = 0;
    Attempt attempt_;
};

}  // namespace pv
