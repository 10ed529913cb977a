/*
 * Gives the widget tests their building blocks: helpers that add a canvas or a coloured image to a
 * scene, and bindings that call a UiProbe's registered operations so that a test can see what
 * fired.
 */
#include "tests/engine/ui/UiTestKit.h"

#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"

namespace pv::test {

// Static, so it outlives any one scene and its probe.
std::vector<std::string> UiProbe::calls;

PV_COMPONENT(UiProbe) {
    t.op("Hit", &UiProbe::Hit)
        .op("Level", &UiProbe::Level)
        .op("Flag", &UiProbe::Flag)
        .op("Volume", &UiProbe::Volume)
        .op("Press", &UiProbe::Press)
        .op("Release", &UiProbe::Release);
}

Binding probeCall(SceneObject* probe, const std::string& op) {
    Binding b;
    b.target = Ref<SceneObject>(probe);
    b.targetPath = probe->path();
    b.component = "UiProbe";
    b.op = op;
    // The kind comes from the registry, so op must be a name registered above.
    b.arg.kind = TypeRegistry::instance().op(TypeRegistry::instance().find("UiProbe"), op)->arg;
    return b;
}

Binding probeCall(SceneObject* probe, const std::string& op, OpArg arg) {
    Binding b = probeCall(probe, op);
    b.arg = std::move(arg);
    // Marks the argument as given, which the overload above leaves unset for operations fed by the
    // widget, such as a slider's value.
    b.hasArg = true;
    return b;
}

SceneObject* makeCanvas(Scene& s, const std::string& name, int sortingOrder) {
    SceneObject* c = s.createObject(name);
    c->addComponent<RectTransform>();
    c->addComponent<Canvas>()->sortingOrder = sortingOrder;
    return c;
}

SceneObject* makeImage(Scene& s, SceneObject* parent, const std::string& name, Vector2 anchor,
                       Vector2 position, Vector2 size, Color color) {
    SceneObject* o = s.createObject(name, parent);
    o->addComponent<RectTransform>()->place(anchor, position, size);
    o->addComponent<Image>()->color = color;
    return o;
}

}  // namespace pv::test
