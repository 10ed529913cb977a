/*
 * Turns requests about widgets into pointer Down and Up events, and finds widgets through the
 * operations their bindings name. A tap or hold on a widget first passes reachable, which asks the
 * UI whether a press would land, and then sends a Down. The matching Up comes from update for
 * taps, from hold for held widgets, or from releaseAll for both. A finger keeps its id and point
 * from Down to Up. closePopupOver uses the same tap on a button that clears the way.
 */
#include "game/autopilot/Finger.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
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
    // The active scene comes first, so buttonCalling and holdCalling, which take the first match,
    // prefer its widgets to the persistent scene's.
    collect(engine.activeScene());
    collect(&engine.persistentScene());
    return out;
}

bool calls(const Bindings& bindings, const std::string& op, int arg) {
    for (const Binding& b : bindings) {
        if (b.op != op) continue;
        // Tested before hasArg, so a binding without an argument matches too.
        if (arg == kAnyArg) return true;
        if (!b.hasArg) continue;
        if (b.arg.kind == ArgKind::Int && b.arg.i == arg) return true;
        if (b.arg.kind == ArgKind::Bool && int(b.arg.b) == arg) return true;
    }
    return false;
}

// The button's click hides `popup` or an object around it (a close, no or ok button); 0 when
// not, else how many other things the click does (fewer is the plainer way out).
int closes(const Button& b, const Transform& popup) {
    bool hides = false;
    int others = 0;
    for (const Binding& k : b.onClick) {
        SceneObject* t = k.target.get();
        if (k.component == "SceneObject" && k.op == "SetActive" && k.hasArg && k.arg.kind == ArgKind::Bool && !k.arg.b &&
            t && popup.isChildOf(&t->transform()))
            hides = true;
        else if (k.op != "Play")  // its click sound
            ++others;
    }
    // A click that hides the popup, plays a sound and does one more thing scores 2; one that just
    // hides it scores 1 and is preferred.
    return hides ? 1 + others : 0;
}

}  // namespace

// Leaves `why` alone when no other object is found over the target; gives a reason when there is
// one but no way out could be tapped.
bool Finger::closePopupOver(SceneObject& target, std::string& why) {
    UiSystem* ui = UiSystem::of(engine_);
    auto at = ui && target.activeInHierarchy() ? ui->screenPointOf(target) : std::nullopt;
    SceneObject* top = at ? ui->hitTest(*at) : nullptr;
    if (!top || top == &target || top->transform().isChildOf(&target.transform())) return false;
    // The popup: the outermost object above what is on top that does not also hold the target.
    Transform* popup = &top->transform();
    while (popup->parent() && !target.transform().isChildOf(popup->parent())) popup = popup->parent();
    // With a gift panel and the target side by side under one canvas, the climb above stops at the
    // panel, because its parent also holds the target; only buttons within the panel are then
    // searched.
    Button* best = nullptr;
    int bestScore = 0;
    for (Button* b : popup->gameObject().getComponentsInChildren<Button>(false)) {
        if (!b->interactable || !b->isActiveAndEnabled()) continue;
        // Scored against what is on top, not the whole popup, so a button that hides some other
        // part of it gets 0 and is passed over.
        int score = closes(*b, top->transform());
        if (score > 0 && (!best || score < bestScore)) best = b, bestScore = score;
    }
    // A notice that is itself the button that dismisses it.
    if (!best)
        for (Transform* t = &top->transform(); t; t = t == popup ? nullptr : t->parent())
            if (Button* b = t->gameObject().getComponent<Button>(); b && b->interactable && b->isActiveAndEnabled() &&
                                                                 t->parent() && t->parent()->gameObject().getComponent<Canvas>()) {
                best = b;
                break;
            }
    if (!best) {
        why = target.path() + " cannot be touched: " + top->path() + " is on top of it and has no way out";
        return false;
    }
    std::string blocked;
    // The way out may be covered in turn; then tap refuses it and its reason is passed on.
    if (!tap(best->gameObject(), blocked)) {
        why = blocked;
        return false;
    }
    why = "tapped " + best->gameObject().path() + ": " + top->path() + " lay over " + target.path();
    return true;
}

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
    // The UI's routing decides; hitTest below just supplies a name for the message, and may find
    // nothing.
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
    // The Up reuses the id and point of the Down, even if the widget has moved by the next update.
    pendingUps_.push_back({id, at});
    return true;
}

void Finger::tapAt(Vector2 at) {
    int id = nextId_ < 60 ? nextId_++ : (nextId_ = 11);
    send_(AutopilotInput::touch(PointerEvent::Type::Down, id, at));
    pendingUps_.push_back({id, at});
}

bool Finger::hold(SceneObject& target, bool down, std::string& why) {
    auto it = held_.find(&target);
    // Letting go does not ask reachable, so a finger can be lifted from a widget that has since
    // been hidden or covered.
    if (!down) {
        if (it == held_.end()) return true;
        send_(AutopilotInput::touch(PointerEvent::Type::Up, it->second.id, it->second.at));
        held_.erase(it);
        return true;
    }
    // Asking again for a hold already in place sends no second Down.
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
    // Unfinished taps need their Up as well; clearing the list keeps update from sending it again.
    for (const Pending& p : pendingUps_) send_(AutopilotInput::touch(PointerEvent::Type::Up, p.id, p.at));
    pendingUps_.clear();
}

void Finger::update() {
    for (const Pending& p : pendingUps_) send_(AutopilotInput::touch(PointerEvent::Type::Up, p.id, p.at));
    pendingUps_.clear();
}

}  // namespace pv
