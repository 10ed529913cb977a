#pragma once
// The parking bus rules: touching the bay parks, touching anything else solid crashes; coins,
// lifts and barriers react to the bus's trigger volumes.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace pv {

class AudioSource;
class Gamemanager;

class playerScript : public Component {
public:
    Ref<AudioSource> s1;
    Ref<Gamemanager> gm;

    void onStart() override;
    void onCollisionEnter(Collision& collision) override;
    void onTriggerEnter(Collider& other) override;

    void gameCompleat();
    void blinking();
    void blinking2();
    void liftup();

    bool decided() const { return collide; }
    // What the fail panel calls a hit object, from its name: "Cone12" -> "a cone".
    static std::string describe(const std::string& name);
    int blinks() const { return aa; }

private:
    Gamemanager* lookUpManager();
    bool collide = false;
    MaterialPtr tempMat;
    Color temp;
    Ref<AudioSource> audioo;
    int aa = 0;
};

}  // namespace pv
