/*
 * Turns one player input into engine calls, into a line of text and back again. The factories fill
 * just the fields their kind uses, and `applyTo`, `text` and equality switch on that kind, so the
 * other fields keep their defaults and are ignored. `parse` accepts the words `text` writes and
 * rebuilds the input through the same factories, so a recorded line compares equal to the input it
 * came from.
 */
#include "game/autopilot/AutopilotInput.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace pv {

namespace {

// Without a precision, to_chars writes the shortest digits that read back as the same float,
// whatever the locale: 0.25f gives "0.25". The longest float fits well within 32 characters, so
// the result needs no error check.
std::string number(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

// Finite numbers only: an infinite axis or position is no input a device gives.
bool readFloat(const std::string& s, float& out) {
    // from_chars stops at the first character it can't use, so "0.5x" is caught by the end
    // pointer. It also accepts "inf" and "nan", which is why isfinite is needed.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

const char* typeName(PointerEvent::Type t) {
    return t == PointerEvent::Type::Down ? "down" : (t == PointerEvent::Type::Up ? "up" : "move");
}

}  // namespace

AutopilotInput AutopilotInput::axis(const std::string& name, float value) {
    AutopilotInput e;
    e.kind = Kind::Axis;
    e.name = name;
    e.value = value;
    return e;
}

AutopilotInput AutopilotInput::key(const std::string& name, bool down) {
    AutopilotInput e;
    e.kind = Kind::Key;
    e.name = name;
    e.value = down ? 1.0f : 0.0f;
    return e;
}

AutopilotInput AutopilotInput::touch(PointerEvent::Type type, int id, Vector2 at) {
    AutopilotInput e;
    e.kind = Kind::Pointer;
    e.pointer = {type, id, at};
    return e;
}

void AutopilotInput::applyTo(Input& input) const {
    switch (kind) {
        case Kind::Axis: input.setAxis(name, value); break;
        case Kind::Key:
            if (value != 0) input.keyDown(name);
            else input.keyUp(name);
            break;
        case Kind::Pointer: input.pointer(pointer); break;
    }
}

std::string AutopilotInput::text() const {
    switch (kind) {
        case Kind::Axis: return "axis " + name + " " + number(value);
        case Kind::Key: return "key " + name + (value != 0 ? " down" : " up");
        case Kind::Pointer:
            return std::string("pointer ") + typeName(pointer.type) + " " + std::to_string(pointer.id) + " " +
                   number(pointer.position.x) + " " + number(pointer.position.y);
    }
    return {};
}

bool AutopilotInput::parse(const std::string& text, AutopilotInput& out) {
    std::istringstream in(text);
    // A word missing from the line stays empty and fails the checks below. `out` is assigned only
    // after they all pass, so a rejected line leaves it unchanged.
    std::string kind, a, b, c, d, extra;
    in >> kind >> a >> b;
    if (kind == "axis") {
        float v = 0;
        // One more word after the value rejects the line: "axis steer 0.25 7" fails.
        if (a.empty() || !readFloat(b, v) || (in >> extra)) return false;
        out = axis(a, v);
        return true;
    }
    if (kind == "key") {
        if (!Input::isKeyName(a) || (b != "down" && b != "up") || (in >> extra)) return false;
        out = key(a, b == "down");
        return true;
    }
    if (kind == "pointer") {
        in >> c >> d;
        PointerEvent::Type t;
        if (a == "down") t = PointerEvent::Type::Down;
        else if (a == "up") t = PointerEvent::Type::Up;
        else if (a == "move") t = PointerEvent::Type::Move;
        else return false;
        int id = 0;
        float x = 0, y = 0;
        auto r = std::from_chars(b.data(), b.data() + b.size(), id);
        // The id must be a whole integer: "11" passes, "11.5" stops at the dot and fails.
        if (b.empty() || r.ec != std::errc() || r.ptr != b.data() + b.size()) return false;
        if (!readFloat(c, x) || !readFloat(d, y) || (in >> extra)) return false;
        out = touch(t, id, {x, y});
        return true;
    }
    return false;
}

bool AutopilotInput::operator==(const AutopilotInput& o) const {
    if (kind != o.kind) return false;
    if (kind == Kind::Pointer)
        return pointer.type == o.pointer.type && pointer.id == o.pointer.id && pointer.position == o.pointer.position;
    return name == o.name && value == o.value;
}

}  // namespace pv
