#pragma once
// Runs a free ride in "SampleScene 3": places the chosen bus on the start point, applies the stored
// volumes, and carries out pause, resume, restart, going home, the horn and coin pick-ups. There is
// no objective and no cash: coins only feed the lifetime "coins" tally.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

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

    static Ref<FreeRideManager> Instance;

    void onLoad() override;
    void onStart() override;

    void ClickPause();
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
};

}  // namespace pv
