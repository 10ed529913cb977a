/*
 * Reads animation clips from JSON, keeps them by name, and plays them on a scene object.
 * fromJson() checks the input and leaves key times and events in order, which sampling and event
 * firing rely on. ClipPlayer::start() finds the transform for each curve and sets the first pose;
 * advance() then moves the time, applies the pose and fires the events passed on the way. An event
 * may call an operation that restarts the player or destroys the object, so generation_ and a
 * reference to the object tell the running code when to give up.
 */
#include "engine/render/AnimationClip.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"

namespace pv {

// ---- curves ------------------------------------------------------------------------------------

namespace {
// Index of the last key at or before t (0 when t is before the first).
size_t keyBefore(const std::vector<float>& times, float t) {
    // upper_bound finds the first key after t, and the one before it is the answer. Among keys of
    // equal time this picks the last: times {0, 1, 1, 2} with t = 1 give index 2.
    auto it = std::upper_bound(times.begin(), times.end(), t);
    return it == times.begin() ? 0 : size_t(it - times.begin()) - 1;
}
}  // namespace

// Blends linearly between the two keys around t and holds the end values outside them. With x = 0
// at time 0 and x = 8 at time 2, t = 0.5 gives k = 0.25 and x = 2. Needs as many times as values.
Vector3 AnimationCurve::sample(float t) const {
    if (values.empty()) return {};
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    // The returns above leave t strictly before the last key, so i + 1 is a valid index. Two keys
    // at one time between the ends make a jump, since keyBefore() picks the later one.
    size_t i = keyBefore(times, t);
    float span = times[i + 1] - times[i];
    float k = span > 0 ? (t - times[i]) / span : 1.0f;
    return values[i] + (values[i + 1] - values[i]) * k;
}

// Same key search as sample(), but the Euler angles become quaternions before blending, so the
// motion between keys is a slerp and not a blend of separate angles.
Quaternion AnimationCurve::sampleRotation(float t) const {
    if (values.empty()) return Quaternion::identity();
    if (t <= times.front()) return Quaternion::euler(values.front());
    if (t >= times.back()) return Quaternion::euler(values.back());
    size_t i = keyBefore(times, t);
    float span = times[i + 1] - times[i];
    float k = span > 0 ? (t - times[i]) / span : 1.0f;
    return Quaternion::slerp(Quaternion::euler(values[i]), Quaternion::euler(values[i + 1]), k);
}

// A step, not a blend: the last key at or before t decides, and before the first key the first one
// does. Without keys the object counts as active.
bool AnimationCurve::sampleActive(float t) const {
    if (values.empty()) return true;
    return values[keyBefore(times, t)].x != 0;
}

// ---- parsing -----------------------------------------------------------------------------------

namespace {
// Throws in every case; [[noreturn]] lets property() and eventArg() end with it instead of a
// return. An empty `where` means the clip as a whole.
[[noreturn]] void bad(const std::string& where, const std::string& why) {
    throw EngineError("animation clip" + (where.empty() ? std::string() : " " + where) + ": " + why);
}

float num(const nlohmann::json& v, const std::string& where) {
    if (!v.is_number()) bad(where, "expected a number, got " + v.dump());
    return v.get<float>();
}

// Packs a key of any property into a Vector3. Active keeps 1 or 0 in x, which sampleActive() reads
// back, and a scale may be one number: 2 becomes (2, 2, 2).
Vector3 keyValue(const nlohmann::json& v, AnimProperty prop, const std::string& where) {
    if (prop == AnimProperty::Active) {
        if (!v.is_boolean()) bad(where, "an active key needs true or false, got " + v.dump());
        return {v.get<bool>() ? 1.0f : 0.0f, 0, 0};
    }
    if (prop == AnimProperty::Scale && v.is_number()) {
        float f = v.get<float>();
        return {f, f, f};
    }
    if (!v.is_array() || v.size() != 3) bad(where, "expected [x, y, z], got " + v.dump());
    return {num(v[0], where), num(v[1], where), num(v[2], where)};
}

AnimProperty property(const nlohmann::json& v, const std::string& where) {
    // A value that is not a string becomes "", matches no name and ends in the error below.
    std::string s = v.is_string() ? v.get<std::string>() : "";
    if (s == "position" || s == "localPosition") return AnimProperty::Position;
    if (s == "rotation" || s == "localEulerAngles") return AnimProperty::Rotation;
    if (s == "scale" || s == "localScale") return AnimProperty::Scale;
    if (s == "active") return AnimProperty::Active;
    bad(where, "\"property\" must be \"position\", \"rotation\", \"scale\" or \"active\", got " + v.dump());
}

OpArg eventArg(const nlohmann::json& v, const std::string& where) {
    if (v.is_null()) return OpArg::none();
    if (v.is_boolean()) return OpArg::ofBool(v.get<bool>());
    // Must come before is_number(), which is true for integers as well. So 3 becomes an Int and
    // 3.0 a Float; fireEvents() turns an Int into a Float where the operation wants one.
    if (v.is_number_integer()) return OpArg::ofInt(v.get<int>());
    if (v.is_number()) return OpArg::ofFloat(v.get<float>());
    if (v.is_string()) return OpArg::ofString(v.get<std::string>());
    bad(where, "\"arg\" must be a number, a bool or a string, got " + v.dump());
}
}  // namespace

// Builds the clip key by key and throws EngineError at the first thing it does not accept, unknown
// keys included, so a misspelt key is reported and no half-read clip gets out.
std::shared_ptr<AnimationClip> AnimationClip::fromJson(const nlohmann::json& j) {
    if (!j.is_object()) bad("", "expected an object, got " + j.dump());
    auto clip = std::make_shared<AnimationClip>();
    bool hasLength = false;
    // Latest key or event time so far; it becomes the length when the JSON gives none.
    float last = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& v = it.value();
        if (k == "name") {
            if (!v.is_string()) bad("", "\"name\" must be a string");
            clip->name = v.get<std::string>();
        } else if (k == "length") {
            clip->length = num(v, "length");
            if (clip->length < 0) bad("length", "must not be negative");
            hasLength = true;
        } else if (k == "wrap" || k == "wrapMode") {
            std::string s = v.is_string() ? v.get<std::string>() : "";
            if (s == "Once" || s == "once")
                clip->wrapMode = WrapMode::Once;
            else if (s == "Loop" || s == "loop")
                clip->wrapMode = WrapMode::Loop;
            else if (s == "ClampForever" || s == "Clamp" || s == "clamp")
                clip->wrapMode = WrapMode::ClampForever;
            else
                bad(k, "must be \"Once\", \"Loop\" or \"ClampForever\", got " + v.dump());
        } else if (k == "curves") {
            if (!v.is_array()) bad(k, "must be a list");
            for (size_t i = 0; i < v.size(); ++i) {
                std::string where = "curves[" + std::to_string(i) + "]";
                const nlohmann::json& c = v[i];
                if (!c.is_object()) bad(where, "expected an object");
                AnimationCurve curve;
                // Only remembered here and read after the loop: how a key value is parsed depends
                // on the property, and "keys" comes before "property" in the library's sorted
                // objects.
                const nlohmann::json* keys = nullptr;
                bool hasProp = false;
                for (auto ct = c.begin(); ct != c.end(); ++ct) {
                    if (ct.key() == "path") {
                        if (!ct.value().is_string()) bad(where, "\"path\" must be a string");
                        curve.path = ct.value().get<std::string>();
                    } else if (ct.key() == "property") {
                        curve.property = property(ct.value(), where);
                        hasProp = true;
                    } else if (ct.key() == "keys") {
                        keys = &ct.value();
                    } else {
                        bad(where, "unknown key \"" + ct.key() + "\"");
                    }
                }
                if (!hasProp) bad(where, "needs a \"property\"");
                if (!keys || !keys->is_array() || keys->empty())
                    bad(where, "needs a non-empty list of \"keys\"");
                for (size_t n = 0; n < keys->size(); ++n) {
                    std::string kw = where + ".keys[" + std::to_string(n) + "]";
                    const nlohmann::json& key = (*keys)[n];
                    float t;
                    Vector3 value;
                    if (key.is_array() && key.size() == 2) {
                        t = num(key[0], kw);
                        value = keyValue(key[1], curve.property, kw);
                    } else if (key.is_object() && key.contains("time") && key.contains("value") &&
                               key.size() == 2) {
                        t = num(key["time"], kw);
                        value = keyValue(key["value"], curve.property, kw);
                    } else {
                        bad(kw, "expected [time, value] or {\"time\", \"value\"}, got " + key.dump());
                    }
                    // keyBefore() does a binary search, so the times must be sorted. Equal times
                    // are allowed and make a jump.
                    if (!curve.times.empty() && t < curve.times.back())
                        bad(kw, "key times must not decrease");
                    curve.times.push_back(t);
                    curve.values.push_back(value);
                    last = std::max(last, t);
                }
                clip->curves.push_back(std::move(curve));
            }
        } else if (k == "events") {
            if (!v.is_array()) bad(k, "must be a list");
            for (size_t i = 0; i < v.size(); ++i) {
                std::string where = "events[" + std::to_string(i) + "]";
                const nlohmann::json& e = v[i];
                if (!e.is_object()) bad(where, "expected an object");
                AnimationEvent ev;
                for (auto et = e.begin(); et != e.end(); ++et) {
                    if (et.key() == "time")
                        ev.time = num(et.value(), where);
                    else if (et.key() == "function" && et.value().is_string())
                        ev.function = et.value().get<std::string>();
                    else if (et.key() == "arg")
                        ev.arg = eventArg(et.value(), where);
                    else
                        bad(where, "unknown or bad key \"" + et.key() + "\"");
                }
                if (ev.function.empty()) bad(where, "needs a \"function\" name");
                last = std::max(last, ev.time);
                clip->events.push_back(std::move(ev));
            }
        } else {
            bad("", "unknown key \"" + k + "\"");
        }
    }
    // Keys up to 1.5 and an event at 2 give a length of 2. An explicit length stands even when it
    // is shorter; events after it are then not reached, because advance() stops or wraps at the
    // length.
    if (!hasLength) clip->length = last;
    // fireEvents() stops at the first event past its range, so the list must be in time order. The
    // stable sort keeps events of equal time in the order they were written.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

// ---- library -----------------------------------------------------------------------------------

namespace {
// The mutex guards the map. It is not recursive, so find(), define() and clear() must not be
// called while it is held.
struct ClipLib {
    std::mutex mutex;
    std::map<std::string, AnimationClipPtr> clips;
};
ClipLib& clipLib() {
    // Made at first use, so clips can be defined while other static objects are still being set
    // up.
    static ClipLib l;
    return l;
}
}  // namespace

AnimationClipPtr AnimationClipLibrary::find(const std::string& name) {
    std::lock_guard lock(clipLib().mutex);
    auto it = clipLib().clips.find(name);
    return it == clipLib().clips.end() ? nullptr : it->second;
}

// A clip of the same name is replaced in the map. A null or nameless clip is ignored, so get() can
// pass on an inline clip without a name.
void AnimationClipLibrary::define(AnimationClipPtr clip) {
    if (!clip || clip->name.empty()) return;
    std::lock_guard lock(clipLib().mutex);
    clipLib().clips[clip->name] = std::move(clip);
}

// A string looks up a clip that must already be defined; anything else is parsed as a clip and, if
// it has a name, can be found by that name afterwards. The parsing runs outside the lock.
AnimationClipPtr AnimationClipLibrary::get(const nlohmann::json& desc) {
    if (desc.is_string()) {
        if (AnimationClipPtr c = find(desc.get<std::string>())) return c;
        throw EngineError("unknown animation clip \"" + desc.get<std::string>() + "\"");
    }
    AnimationClipPtr c = AnimationClip::fromJson(desc);
    define(c);
    return c;
}

void AnimationClipLibrary::clear() {
    std::lock_guard lock(clipLib().mutex);
    clipLib().clips.clear();
}

// ---- player ------------------------------------------------------------------------------------

void ClipPlayer::bind(SceneObject& root) {
    // Keeps one slot per curve, in curve order, even where no transform was found, because apply()
    // pairs the two lists by index. An empty path means the root itself.
    targets_.clear();
    if (!clip_) return;
    targets_.reserve(clip_->curves.size());
    for (const AnimationCurve& c : clip_->curves)
        targets_.emplace_back(c.path.empty() ? &root.transform() : root.transform().find(c.path));
}

void ClipPlayer::start(const AnimationClipPtr& clip, SceneObject& root) {
    // Tells a fireEvents() call still running further up the stack that its playback is over, even
    // when the same clip starts again.
    ++generation_;
    // Restarting the same clip keeps the transforms already found and saves the path lookups.
    if (clip != clip_ || targets_.size() != (clip ? clip->curves.size() : 0)) {
        clip_ = clip;
        bind(root);
    }
    time_ = 0;
    playing_ = clip_ != nullptr;
    // Lets the first advance() fire events at time 0. The pose is set right here, but no event
    // fires until then.
    fresh_ = true;
    apply();
}

void ClipPlayer::apply() {
    if (!clip_) return;
    for (size_t i = 0; i < clip_->curves.size() && i < targets_.size(); ++i) {
        Transform* t = targets_[i].get();
        // A curve whose target is missing is skipped; the others still play.
        if (!t) continue;
        const AnimationCurve& c = clip_->curves[i];
        switch (c.property) {
            case AnimProperty::Position:
                t->setLocalPosition(c.sample(time_));
                break;
            case AnimProperty::Rotation:
                t->setLocalRotation(c.sampleRotation(time_));
                break;
            case AnimProperty::Scale:
                t->setLocalScale(c.sample(time_));
                break;
            case AnimProperty::Active: {
                bool on = c.sampleActive(time_);
                // Calls setActive() on a change only, not on each frame that a key holds.
                if (t->owner()->activeSelf() != on) t->owner()->setActive(on);
                break;
            }
        }
    }
}

// Fires the events after `from` up to and including `to`, and those at `from` itself when
// includeFrom is set. An event at 0.5 fires in the step 0.4 to 0.5 and not again in 0.5 to 0.6.
// Returns false when the caller must stop: the object is gone or inactive, or the playback was
// replaced.
bool ClipPlayer::fireEvents(const AnimationClip& clip, SceneObject& root, float from, float to,
                            bool includeFrom) {
    uint32_t gen = generation_;
    Ref<SceneObject> keep(&root);
    for (const AnimationEvent& ev : clip.events) {
        if (ev.time > to) break;
        if (ev.time < from || (ev.time == from && !includeFrom)) continue;
        Engine* engine = root.engine();
        bool received = false;
        // Like a message to the object: every component there with an operation of that name.
        for (size_t i = 0; i < root.components().size(); ++i) {
            Component* c = root.components()[i].get();
            if (!c || !c->typeInfo()) continue;
            const OpInfo* op = TypeRegistry::instance().op(c->typeInfo(), ev.function);
            if (!op) continue;
            received = true;
            OpArg arg = ev.arg;
            // An Int fits a Float operation, and an operation without an argument drops the one
            // given. Any other mismatch warns and skips this component; `received` is already
            // true, so no second warning about a missing receiver follows.
            if (op->arg != arg.kind) {
                if (op->arg == ArgKind::Float && arg.kind == ArgKind::Int)
                    arg = OpArg::ofFloat(float(arg.i));
                else if (op->arg == ArgKind::None)
                    arg = OpArg::none();
                else {
                    if (engine)
                        engine->log().warning("animation event " + ev.function + " on " + root.name +
                                              ": the argument does not fit the operation");
                    continue;
                }
            }
            if (engine)
                guard(engine->log(), c->typeName(), ev.function.c_str(), [&] { op->call(*c, arg); });
            else
                op->call(*c, arg);
            // The operation may have destroyed the object or started another clip, so this is
            // checked before root or its components are used again.
            if (!keep || generation_ != gen) return false;
        }
        if (!received && engine)
            engine->log().warning("animation event " + ev.function + " on " + root.name + " has no receiver");
        if (!keep || generation_ != gen || !root.activeInHierarchy()) return false;
    }
    return true;
}

void ClipPlayer::advance(float dt, SceneObject& root) {
    if (!playing_ || !clip_) return;
    // Holding the clip here also keeps the event list alive while fireEvents() walks it.
    AnimationClipPtr clip = clip_;  // events may start another clip
    const float len = clip->length;
    float from = time_;
    float to = time_ + std::max(dt, 0.0f);
    // True only for the first step after start(); later steps leave out their starting time, which
    // the step before has covered.
    bool includeFrom = fresh_;
    fresh_ = false;

    // With length 1, a step of 0.5 from 0.75 fires the events after 0.75 up to 1, wraps, then
    // fires those from 0 to 0.25. A looping clip of length 0 takes the path below, where it stops.
    if (clip->wrapMode == WrapMode::Loop && len > 0) {
        // Whole cycles passed in one step are capped: a stall fires each event at most twice.
        int laps = 0;
        while (to >= len && laps < 2) {
            // The pose goes on before the events fire, so an operation sees the object as it is at
            // the end of the cycle.
            time_ = len;
            apply();
            // On false, time_ may already belong to a new playback and must not be overwritten.
            if (!fireEvents(*clip, root, from, len, includeFrom)) return;
            to -= len;
            from = 0;
            includeFrom = true;
            ++laps;
        }
        // Drops the cycles beyond the cap without firing their events: with length 1, a `to` of
        // 5.25 after two laps becomes 0.25.
        if (to >= len) to = std::fmod(to, len);
        time_ = to;
        apply();
        fireEvents(*clip, root, from, to, includeFrom);
        return;
    }
    if (to >= len) {
        to = len;
        // ClampForever stays playing at the end; Once, and any clip of length 0, stops. This
        // happens before the events fire, so an operation that starts a clip from the last event
        // is not undone. fireEvents() copies generation_ after the increment, so the final events
        // still go out.
        if (clip->wrapMode == WrapMode::Once || len <= 0) {
            playing_ = false;
            ++generation_;
        }
    }
    // The includeFrom part lets a clip of length 0 fire its events at time 0 on its first step,
    // although it starts at its end.
    bool wasAtEnd = from >= len && !includeFrom;
    time_ = to;
    apply();
    if (wasAtEnd) return;  // a clamped clip holds its last pose without firing its end again
    fireEvents(*clip, root, from, to, includeFrom);
}

}  // namespace pv
