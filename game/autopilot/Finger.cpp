#include "game/autopilot/Finger.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/UiSystem.h"

namespace pv {

namespace {

template <class T>
std::vector<T*> activeWidgets(Engine& engine) {
    std::vector<T*> out;
    auto collect = [&](Scene* scene) {
        if (!scene) return;
        for (SceneObject* root : scene->roots())
            if (root && root->activeInHierarchy())
                for (T* w : root->getComponentsInChildren<T>(false))
                    if (w->isActiveAndEnabled()) out.push_back(w);
    };
    collect(engine.activeScene());
    collect(&engine.persistentScene());
    return out;
}

bool calls(const Bindings& bindings, const std::string& op, int arg) {
    for (const Binding& b : bindings) {
        if (b.op != op) continue;
        if (arg == kAnyArg) return true;
        if (!b.hasArg) continue;
        if (b.arg.kind == ArgKind::Int && b.arg.i == arg) return true;
        if (b.arg.kind == ArgKind::Bool && int(b.arg.b) == arg) return true;
    }
    return false;
}

}  // namespace

std::vector<Button*> Finger::buttonsCalling(const std::string& op, int arg) const {
    std::vector<Button*> out;
    for (Button* b : activeWidgets<Button>(engine_))
        if (b->interactable && calls(b->onClick, op, arg)) out.push_back(b);
    return out;
}

Button* Finger::buttonCalling(const std::string& op, int arg) const {
    auto all = buttonsCalling(op, arg);
    return all.empty() ? nullptr : all.front();
}

HoldButton* Finger::holdCalling(const std::string& op, int arg) const {
    for (HoldButton* b : activeWidgets<HoldButton>(engine_))
        if (b->interactable && calls(b->onPress, op, arg)) return b;
    return nullptr;
}

bool Finger::reachable(SceneObject& target, std::string& why) const {
    UiSystem* ui = UiSystem::of(engine_);
    if (!ui || !target.activeInHierarchy()) {
        why = target.path() + " is hidden";
        return false;
    }
    auto p = ui->screenPointOf(target);
    if (!p) {
        why = target.path() + " is not on an enabled canvas";
        return false;
    }
    if (!ui->pressReaches(target)) {
        SceneObject* top = ui->hitTest(*p);
        why = target.path() + " cannot be touched" + (top ? ": " + top->path() + " is on top of it" : "");
        return false;
    }
    return true;
}

int Finger::idFor(SceneObject&) { return nextId_ < 60 ? nextId_++ : (nextId_ = 11); }

bool Finger::tap(SceneObject& target, std::string& why) {
    if (!reachable(target, why)) return false;
    Vector2 at = *UiSystem::of(engine_)->screenPointOf(target);
    int id = idFor(target);
    send_(AutopilotInput::touch(PointerEvent::Type::Down, id, at));
    pendingUps_.push_back({id, at});
    return true;
}

bool Finger::hold(SceneObject& target, bool down, std::string& why) {
    auto it = held_.find(&target);
    if (!down) {
        if (it == held_.end()) return true;
        send_(AutopilotInput::touch(PointerEvent::Type::Up, it->second.id, it->second.at));
        held_.erase(it);
        return true;
    }
    if (it != held_.end()) return true;
    if (!reachable(target, why)) return false;
    Vector2 at = *UiSystem::of(engine_)->screenPointOf(target);
    Pending p{idFor(target), at};
    send_(AutopilotInput::touch(PointerEvent::Type::Down, p.id, at));
    held_[&target] = p;
    return true;
}

bool Finger::holding(SceneObject& target) const { return held_.count(&target) > 0; }

void Finger::releaseAll() {
    for (const auto& [obj, p] : held_) send_(AutopilotInput::touch(PointerEvent::Type::Up, p.id, p.at));
    held_.clear();
    for (const Pending& p : pendingUps_) send_(AutopilotInput::touch(PointerEvent::Type::Up, p.id, p.at));
    pendingUps_.clear();
}

void Finger::update() {
    for (const Pending& p : pendingUps_) send_(AutopilotInput::touch(PointerEvent::Type::Up, p.id, p.at));
    pendingUps_.clear();
}

}  // namespace pv
