#pragma once
// The loading bar in the menu. Once shown it fills toward 1 every frame, shows its percentage,
// asks for one interstitial half way and opens the gameplay scene of the stored "Mode" at 95 %.
#include "engine/core/Component.h"

namespace pv {

class Image;
class Text;

class Startloading : public Component {
public:
    Ref<Image> load;
    Ref<Text> loadingtext;
    float speed = 1;

    void onStart() override;  // starts reading the gameplay scene ahead
    void update() override;

    // The label's percentage for a fill: the nearest whole number, halves to the even one.
    static int percentOf(float fill);

private:
    friend struct StartloadingAccess;
    bool once = false;     // the gameplay scene has been requested
    bool showads = false;  // the loading interstitial has been requested
};

}  // namespace pv
