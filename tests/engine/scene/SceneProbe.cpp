/*
 * Registers the probe component's fields and methods under the names that scene data uses for
 * them. The strings, not the C++ identifiers, are what a scene file has to match, so renaming one
 * breaks the fixtures that use it.
 */
#include "tests/engine/scene/SceneProbe.h"

#include "engine/core/TypeRegistry.h"

namespace pv::test {

// One counter for the whole process: Hit adds to it on whichever probe it is called, and nothing
// here resets it, so a count carries over between tests in one run.
int SceneProbe::calls = 0;

PV_COMPONENT(SceneProbe) {
    t.field("count", &SceneProbe::count)
        .field("speed", &SceneProbe::speed)
        .field("flag", &SceneProbe::flag)
        .field("label", &SceneProbe::label)
        .field("offset", &SceneProbe::offset)
        .field("size", &SceneProbe::size)
        .field("tint", &SceneProbe::tint)
        .field("mode", &SceneProbe::mode)
        .field("target", &SceneProbe::target)
        .field("pivot", &SceneProbe::pivot)
        .field("other", &SceneProbe::other)
        .field("items", &SceneProbe::items)
        .field("values", &SceneProbe::values)
        .optionalField("spare", &SceneProbe::spare)
        .field("onFire", &SceneProbe::onFire)
        .field("held", &SceneProbe::held)
        .staticField("calls", &SceneProbe::calls)
        .op("Hit", &SceneProbe::Hit)
        .op("Add", &SceneProbe::Add)
        .op("Say", &SceneProbe::Say)
        .op("Scale", &SceneProbe::Scale)
        .op("Show", &SceneProbe::Show)
        .op("Fire", &SceneProbe::Fire)
        .op("Net", &SceneProbe::Net);
}

}  // namespace pv::test
