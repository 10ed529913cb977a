/*
 * Runs a text script of commands against an engine and reports which expectations held. Parsing
 * covers the whole text first and checks words, numbers, type names and arguments, so a mistyped
 * line is refused before any frame runs; execution then relies on those checks. Commands that act
 * on the game feed the input and step frames, while expectations read objects, fields, the store
 * or the log. The runner takes over the engine's log for its lifetime, printing each line and
 * keeping it for "expect log". A failed command is counted and the script goes on.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/UiSystem.h"
#include "game/autopilot/Autopilot.h"

namespace pv::app {

namespace {

// ---- words ----------------------------------------------------------------------------------

std::string trim(std::string_view s) {
    // Carriage returns count as blanks, so scripts with Windows line ends read the same.
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

// A double-quoted word: \" and \\ escape.
bool unquote(std::string_view s, std::string& out) {
    out.clear();
    // The first and last characters are the enclosing quotes and are skipped. A bare quote in
    // between fails, so `"a" "b"` is not accepted as one quoted argument.
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        // The bound keeps the escaped character inside the closing quote; a backslash directly
        // before that quote is taken as a plain backslash.
        if (s[i] == '\\' && i + 2 < s.size()) out += s[++i];
        else if (s[i] == '"') return false;
        else out += s[i];
    }
    return true;
}

// The next word of `s` (quoted or not), removed from it.
bool nextWord(std::string_view& s, std::string& out) {
    // False means either that no word is left or that a quote is never closed; the caller cannot
    // tell which from the result.
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return false;
    s.remove_prefix(a);
    if (s.front() == '"') {
        size_t i = 1;
        for (; i < s.size(); ++i) {
            // Steps over the escaped character, so that an escaped quote does not end the word.
            if (s[i] == '\\') ++i;
            else if (s[i] == '"') break;
        }
        if (i >= s.size()) return false;
        if (!unquote(s.substr(0, i + 1), out)) return false;
        s.remove_prefix(i + 1);
        return true;
    }
    // Quotes in the middle of a bare word are ordinary characters. With no blank left, the word
    // runs to the end and the view becomes empty.
    size_t e = s.find_first_of(" \t\r");
    out = std::string(s.substr(0, e));
    s.remove_prefix(e == std::string_view::npos ? s.size() : e);
    return true;
}

// The rest of the line as one argument; quotes keep spaces at its ends or make it empty.
bool restOf(std::string_view s, std::string& out) {
    // Text that is not quoted at both ends is kept as it stands, inner quotes and blanks included,
    // so object paths with spaces need no quoting here.
    std::string t = trim(s);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return unquote(t, out);
    out = t;
    return true;
}

// The whole text must be the number: "12x" parses as 12 but leaves the x, and is refused.
bool parseLong(const std::string& s, long long& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// strtod reads "inf" and "nan" as numbers and turns an overflow into infinity; the finite test
// refuses them all.
bool parseDouble(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(v);
}

// Splits at the first dot, and both sides must be non-empty: "A.b.c" gives "A" and "b.c", while
// ".b" and "A." fail.
bool splitTypeMember(const std::string& s, std::string& type, std::string& member) {
    size_t dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
    type = s.substr(0, dot);
    member = s.substr(dot + 1);
    return true;
}

// The tolerance is 1e-5 for expected values up to 1 in size and grows with larger ones: against
// 1000 it is 0.01. Callers pass the expected value as `b`.
bool closeEnough(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(b)); }

// The store's keys with their types, read from its own file form ("i \"key\" 1").
std::vector<std::pair<char, std::string>> storeKeys(const PreferenceStore& store) {
    std::vector<std::pair<char, std::string>> out;
    std::istringstream in(store.serialize());
    std::string line;
    while (std::getline(in, line)) {
        // The length test comes first because the next ones index into the line; lines of another
        // form are skipped.
        if (line.size() < 4 || line[1] != ' ' || line[2] != '"' || (line[0] != 'i' && line[0] != 'f' && line[0] != 's'))
            continue;
        std::string key;
        size_t i = 3;
        for (; i < line.size() && line[i] != '"'; ++i) {
            char c = line[i];
            // Undoes the file's escapes so that the key matches the one the store is asked for. An
            // escaped character without a meaning of its own stands for itself, which covers the
            // quote and the backslash.
            if (c == '\\' && i + 1 < line.size()) {
                char n = line[++i];
                if (n == 'n') c = '\n';
                else if (n == 'r') c = '\r';
                else if (n == 't') c = '\t';
                else if (n == 'x' && i + 2 < line.size()) {
                    // Two hex digits give one byte: \x1f becomes the byte 31. The index then moves
                    // past both digits.
                    c = char(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else c = n;
            }
            key += c;
        }
        out.emplace_back(line[0], key);
    }
    return out;
}

std::string floatText(float f) {
    // Without a format or precision, to_chars writes the shortest digits that read back as the
    // same float, so 0.1f shows as 0.1.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

// ---- the grammar ----------------------------------------------------------------------------

// Words after the verb: how many plain words, then whether the rest of the line is one more
// argument (required, optional or not allowed).
enum class Rest { None, Required, Optional };
// For expectations the word count includes the expectation's own name: "expect text PATH some
// words" takes "text" and PATH as the two words and the remainder as the last argument.
struct Shape {
    int words;
    Rest rest;
};

bool shapeOf(const std::string& verb, const std::string& first, Shape& s) {
    static const std::map<std::string, Shape> plain{
        {"frames", {1, Rest::None}},  {"seconds", {1, Rest::None}}, {"tap", {0, Rest::Required}},
        {"press", {0, Rest::Required}}, {"release", {0, Rest::Required}}, {"key", {2, Rest::None}},
        {"online", {1, Rest::None}},  {"set", {2, Rest::Required}}, {"call", {1, Rest::Optional}},
        {"dump", {0, Rest::None}},    {"autopilot", {1, Rest::Optional}}};
    static const std::map<std::string, Shape> expects{
        {"active", {1, Rest::Required}},        {"inactive", {1, Rest::Required}},
        {"interactable", {1, Rest::Required}},  {"notinteractable", {1, Rest::Required}},
        {"text", {2, Rest::Required}},          {"int", {2, Rest::Required}},
        {"float", {2, Rest::Required}},         {"string", {2, Rest::Required}},
        {"missing", {2, Rest::None}},           {"scene", {1, Rest::Required}},
        {"log", {1, Rest::Required}},           {"field", {2, Rest::Required}}};
    // The second word matters only for "expect", where it picks the shape; other verbs are looked
    // up by themselves.
    if (verb == "expect") {
        auto it = expects.find(first);
        if (it == expects.end()) return false;
        s = it->second;
        return true;
    }
    auto it = plain.find(verb);
    if (it == plain.end()) return false;
    s = it->second;
    return true;
}

// What can be checked before running: numbers, choices, and registered types and members.
std::string checkCommand(const ScriptCommand& c) {
    // Must run after the shape has been checked, because it indexes the arguments without testing
    // their count. An empty result means the command is acceptable. Only names and values are
    // judged here; whether an object or component exists is decided when the command runs, as the
    // scene may change by then.
    const auto& a = c.args;
    long long n = 0;
    double d = 0;
    const TypeRegistry& reg = TypeRegistry::instance();
    const int64_t most = ScriptRunner::maxFrames;
    if (c.verb == "frames" && (!parseLong(a[0], n) || n < 0 || n > most))
        return "frames needs a whole number from 0 to " + std::to_string(most) + ", got \"" + a[0] + "\"";
    // The limit is counted in frames at 60 a second, so the same maximum holds for both verbs.
    if (c.verb == "seconds" && (!parseDouble(a[0], d) || d < 0 || d * 60.0 > double(most)))
        return "seconds needs a number from 0 to " + std::to_string(most / 60) + ", got \"" + a[0] + "\"";
    if (c.verb == "key" && !Input::isKeyName(a[0]))
        return "unknown key \"" + a[0] + "\" (keys: a-z, 0-9, back, up, down, left, right, space, return, ...)";
    if (c.verb == "key" && a[1] != "down" && a[1] != "up" && a[1] != "tap") return "key NAME down|up|tap";
    if (c.verb == "online" && a[0] != "true" && a[0] != "false") return "online true|false";
    if (c.verb == "autopilot") {
        // The optional part arrives as a single argument and is split here. A mode needs a level
        // from 1 to 40, a third word is refused, and "off" takes nothing more.
        std::istringstream words(a.size() > 1 ? a[1] : "");
        std::string m, lv, extra;
        words >> m >> lv >> extra;
        if ((a[0] != "on" && a[0] != "off") || (a[0] == "off" && a.size() > 1) || !extra.empty() ||
            (!m.empty() && (!Autopilot::modeFromName(m) || !parseLong(lv, n) || n < 1 || n > 40)))
            return "autopilot on [career|parking|freeride LEVEL] | autopilot off";
    }
    if (c.verb == "set") {
        if (a[0] != "int" && a[0] != "float" && a[0] != "string") return "set int|float|string KEY VALUE";
        // Parsed in a wider type first, so that 2147483648 can be seen as out of range and is not
        // cut down to 32 bits.
        if (a[0] == "int" && (!parseLong(a[2], n) || n < INT32_MIN || n > INT32_MAX)) return "not a 32-bit integer: " + a[2];
        if (a[0] == "float" && !parseDouble(a[2], d)) return "not a number: " + a[2];
    }
    if (c.verb == "expect" && (a[0] == "int" || a[0] == "float")) {
        if (!parseDouble(a[2], d)) return "not a number: " + a[2];
    }
    if (c.verb == "call" || (c.verb == "expect" && a[0] == "field")) {
        const std::string& tm = c.verb == "call" ? a[0] : a[1];
        std::string type, member;
        if (!splitTypeMember(tm, type, member)) return "expected TYPE.MEMBER, got \"" + tm + "\"";
        // Needs the type to be registered already, so registration has to come before a script is
        // parsed.
        const TypeInfo* t = reg.find(type);
        if (!t) return "unknown component type \"" + type + "\"";
        if (c.verb == "expect") {
            if (!reg.field(t, member)) return type + " has no field \"" + member + "\"";
        } else {
            const OpInfo* op = reg.op(t, member);
            if (!op) return type + " has no operation \"" + member + "\"";
            bool hasArg = a.size() > 1;
            if (op->arg == ArgKind::None && hasArg) return type + "." + member + " takes no argument";
            if (op->arg != ArgKind::None && !hasArg) return type + "." + member + " needs an argument";
            // The parsed argument is thrown away: this is a trial run of the same parse that
            // execution repeats.
            OpArg parsed;
            if (hasArg && !OpArg::parse(op->arg, a[1], parsed)) return "bad argument for " + tm + ": " + a[1];
        }
    }
    return {};
}

}  // namespace

// ---- parsing --------------------------------------------------------------------------------

ScriptRunner::ScriptRunner(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {
    // The sink holds this runner's address, so it has to be removed before the runner goes away.
    engine_.log().setSink([this](Log::Level level, const std::string& text) { onLog(int(level), text); });
}

// Uses the engine, which must therefore outlive the runner.
ScriptRunner::~ScriptRunner() { engine_.log().setSink(nullptr); }

// Returns at the first bad line. Commands read before it stay in the list, so the result must be
// checked before running, as runScriptFile() does.
bool ScriptRunner::parse(const std::string& text, std::string& error) {
    commands_.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines and comments are counted too, so the number in a message matches the line in
        // the file.
        ++number;
        std::string_view s = line;
        std::string t = trim(s);
        // A # starts a comment only as the first character that is not blank; further along it
        // belongs to the command's words.
        if (t.empty() || t.front() == '#') continue;
        ScriptCommand c;
        c.line = number;
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (!nextWord(s, c.verb)) return bad("cannot read the command");
        std::string first;
        // Looks at the second word through a copy, so that it is still there to be read as an
        // argument. For a verb without words it stays empty, and the result is ignored.
        std::string_view peek = s;
        nextWord(peek, first);
        Shape shape{};
        if (!shapeOf(c.verb, first, shape))
            return bad(c.verb == "expect" ? "unknown expectation \"" + first + "\"" : "unknown command \"" + c.verb + "\"");
        for (int i = 0; i < shape.words; ++i) {
            std::string w;
            if (!nextWord(s, w)) return bad("\"" + c.verb + "\" needs more words");
            c.args.push_back(w);
        }
        std::string rest;
        if (!restOf(s, rest)) return bad("unbalanced quotes");
        // Tests the raw text, not the unquoted argument, because a pair of quotes with nothing
        // between them is a given argument that is empty. That is how `set string KEY ""` stores
        // an empty string.
        bool restGiven = !trim(s).empty();
        if (shape.rest == Rest::None && restGiven) return bad("too many words for \"" + c.verb + "\"");
        if (shape.rest == Rest::Required && !restGiven) return bad("\"" + c.verb + "\" needs more words");
        if (restGiven) c.args.push_back(rest);
        if (std::string why = checkCommand(c); !why.empty()) return bad(why);
        commands_.push_back(std::move(c));
    }
    return true;
}

// ---- running --------------------------------------------------------------------------------

void ScriptRunner::onLog(int level, const std::string& text) {
    auto l = Log::Level(level);
    // Only the printed line gets the level in front; the kept one is the bare message, so "expect
    // log" cannot match on the level name.
    if (l == Log::Level::Warning || l == Log::Level::Error) out_ << Log::levelName(l) << ": " << text << "\n";
    else out_ << text << "\n";
    out_.flush();
    sinceExpect_.push_back(text);
    // A long run without expectations keeps only its latest lines.
    if (sinceExpect_.size() > 200000) sinceExpect_.erase(sinceExpect_.begin(), sinceExpect_.begin() + 100000);
}

void ScriptRunner::step(int64_t n) {
    // A negative budget means no limit. With a budget of 100 and 90 frames run, a request for 30
    // runs 10, and later requests run none; the remaining commands are still executed.
    if (frameBudget >= 0) n = std::min(n, std::max<int64_t>(0, frameBudget - frames_));
    for (int64_t i = 0; i < n; ++i) {
        engine_.frame(frameTime);
        ++frames_;
    }
}

// Returns nothing, so that a command can report and leave in one statement. It does not stop the
// script.
void ScriptRunner::fail(const ScriptCommand& c, const std::string& what) {
    ++failures_;
    out_ << "FAIL line " << c.line << ": " << what << "\n";
    out_.flush();
}

ScriptRunner::Status ScriptRunner::run() {
    // Read before the first frame, since that frame starts the scene and the name is needed
    // afterwards to see whether it became the active one.
    const std::string wanted = engine_.scenes().pendingScene();
    step(1);  // starts the scene
    if (!wanted.empty() && engine_.scenes().activeSceneName() != wanted) {
        out_ << "script: scene \"" << wanted << "\" could not be loaded\n";
        return CouldNotRun;
    }
    // Goes on after failures, so that one run reports them all.
    for (const ScriptCommand& c : commands_) execute(c);
    return failures_ ? Failed : Passed;
}

// Finds the object for a path or a field reference. On null, `why` holds the reason, and the
// caller adds the command it belongs to.
SceneObject* ScriptRunner::object(const std::string& path, std::string& why) {
    if (path.empty() || path.front() != '@') {
        SceneObject* o = engine_.findPath(path);
        if (!o) why = "no object \"" + path + "\"";
        return o;
    }
    // @TYPE.FIELD or @TYPE.FIELD[i]: what a reference field of the first active TYPE points at.
    std::string spec = path.substr(1), type, field;
    long long index = -1;
    if (size_t b = spec.find('['); b != std::string::npos && spec.back() == ']') {
        // Cuts out what stands between the brackets: for "T.F[12]" the bracket is at 3 and the
        // length is 7, so 7 - 3 - 2 = 2 characters are read from position 4. An index of -1 goes
        // on meaning that none was given.
        if (!parseLong(spec.substr(b + 1, spec.size() - b - 2), index) || index < 0) {
            why = "bad index in " + path;
            return nullptr;
        }
        spec = spec.substr(0, b);
    }
    if (!splitTypeMember(spec, type, field)) {
        why = "expected @TYPE.FIELD, got " + path;
        return nullptr;
    }
    Component* c = engine_.findComponent(type);
    if (!c) {
        why = "no active " + type + " for " + path;
        return nullptr;
    }
    // Looked up on the type of the component that was found, not on the name in the script.
    const FieldInfo* f = TypeRegistry::instance().field(c->typeInfo(), field);
    if (!f || !f->isReference) {
        why = type + " has no reference field \"" + field + "\"";
        return nullptr;
    }
    // A reference comes out of the field as a string holding the object's path, and a list of
    // references as an array of such strings.
    nlohmann::json v = f->get(c);
    if (index >= 0) {
        if (!v.is_array() || size_t(index) >= v.size()) {
            why = path + " is past the end of " + type + "." + field;
            return nullptr;
        }
        v = v[size_t(index)];
    }
    // Also reached when a list field is named without an index, because an array is not a string.
    if (!v.is_string()) {
        // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about "[" + std::to_string().
        why = type + "." + field;
        if (index >= 0) why.append("[").append(std::to_string(index)).append("]");
        why += " is not set";
        return nullptr;
    }
    SceneObject* o = engine_.findPath(v.get<std::string>());
    if (!o) why = path + " points at " + v.get<std::string>() + ", which cannot be found";
    return o;
}

// Gives the screen point for a press on the object, or reports the failure itself, so the caller
// just returns. The tests go from hidden, to no point on a canvas, to covered by something else,
// and the first that applies is the one reported.
bool ScriptRunner::uiPoint(const ScriptCommand& c, SceneObject& o, float& x, float& y) {
    UiSystem* ui = UiSystem::of(engine_);
    const std::string& path = c.args[0];
    if (!o.activeInHierarchy()) {
        fail(c, c.verb + " " + path + ": the object is hidden");
        return false;
    }
    // Without a UI system there is no point either, so past the next test `ui` is known to be set.
    auto p = ui ? ui->screenPointOf(o) : std::nullopt;
    if (!p) {
        fail(c, c.verb + " " + path + ": not on an enabled canvas");
        return false;
    }
    if (!ui->pressReaches(o)) {
        SceneObject* hit = ui->hitTest(*p);
        fail(c, c.verb + " " + path + ": not hit-testable at (" + floatText(p->x) + ", " + floatText(p->y) + ")" +
                    (hit ? ", " + hit->path() + " is on top" : ""));
        return false;
    }
    x = p->x;
    y = p->y;
    return true;
}

// Arguments were checked in parse(), so numbers are read again here without looking at the result.
// Commands that give input step frames themselves; "online" and "set" run none, so their effect is
// first seen by the frames of a later command.
void ScriptRunner::execute(const ScriptCommand& c) {
    const auto& a = c.args;
    Input& input = engine_.input();
    PreferenceStore& store = engine_.store();
    if (c.verb == "frames") {
        long long n = 0;
        parseLong(a[0], n);
        step(n);
    } else if (c.verb == "seconds") {
        double s = 0;
        parseDouble(a[0], s);
        // Rounds up, so 0.51 s, which is 30.6 frames, runs 31. The tiny amount taken off keeps a
        // product that landed just above a whole number through floating-point error from adding a
        // frame.
        step(int64_t(std::ceil(s * 60.0 - 1e-9)));
    } else if (c.verb == "tap" || c.verb == "press" || c.verb == "release") {
        std::string why;
        SceneObject* o = nullptr;
        float x = 0, y = 0;
        if (c.verb == "release") {
            // Found by the path as it was written in the press, so the same object named in
            // another way does not match. The stored point is used again, and the object may have
            // moved, been hidden or been destroyed since then.
            auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.path == a[0]; });
            if (it == held_.end()) return fail(c, "release " + a[0] + ": it is not pressed");
            input.pointer({PointerEvent::Type::Up, it->id, {it->x, it->y}});
            held_.erase(it);
            step(1);
            return;
        }
        if (!(o = object(a[0], why))) return fail(c, c.verb + " " + a[0] + ": " + why);
        if (!uiPoint(c, *o, x, y)) return;
        if (c.verb == "tap") {
            // Down and up go into separate frames, so the game sees the press before the release;
            // a tap therefore costs two frames.
            input.pointer({PointerEvent::Type::Down, 1, {x, y}});
            step(1);
            input.pointer({PointerEvent::Type::Up, 1, {x, y}});
            step(1);
        } else {
            if (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.path == a[0]; }))
                return fail(c, "press " + a[0] + ": it is already pressed");
            // Each held press takes its own pointer number, which lets a script hold several
            // objects at once and release them in any order.
            held_.push_back({a[0], nextPointer_++, x, y});
            input.pointer({PointerEvent::Type::Down, held_.back().id, {x, y}});
            step(1);
        }
    } else if (c.verb == "key") {
        // "tap" passes both tests and takes two frames, one with the key down and one after it is
        // up; "down" and "up" take one each.
        if (a[1] != "up") {
            input.keyDown(a[0]);
            step(1);
        }
        if (a[1] != "down") {
            input.keyUp(a[0]);
            step(1);
        }
    } else if (c.verb == "online") {
        engine_.application().internetReachability =
            a[0] == "true" ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
    } else if (c.verb == "set") {
        long long n = 0;
        double d = 0;
        if (a[0] == "int" && parseLong(a[2], n)) store.SetInt(a[1], int32_t(n));
        else if (a[0] == "float" && parseDouble(a[2], d)) store.SetFloat(a[1], float(d));
        else if (a[0] == "string") store.SetString(a[1], a[2]);
    } else if (c.verb == "call") {
        std::string type, op;
        splitTypeMember(a[0], type, op);
        // Parsing only made sure that the type is known; an active component of it must exist at
        // this moment.
        Component* comp = engine_.findComponent(type);
        if (!comp) return fail(c, "call " + a[0] + ": no active " + type);
        const OpInfo* info = TypeRegistry::instance().op(comp->typeInfo(), op);
        OpArg arg;
        if (info->arg != ArgKind::None) OpArg::parse(info->arg, a[1], arg);
        guard(engine_.log(), comp->typeName(), op.c_str(), [&] { info->call(*comp, arg); });
    } else if (c.verb == "autopilot") {
        // The autopilot plays from here on through the same inputs as the script's own taps.
        if (a[0] == "off") {
            // Turning off without an autopilot in the engine does nothing and is no failure.
            if (Autopilot* ap = Autopilot::find(engine_)) ap->setEnabled(false);
            return;
        }
        std::istringstream words(a.size() > 1 ? a[1] : "");
        std::string m;
        long long lv = 0;
        words >> m >> lv;
        // With no mode given, mode and level come from the store, as the game last left them
        // there. Both are raised to at least 1, so a missing or zero key still gives a usable
        // start.
        int mode = m.empty() ? std::max(1, int(store.GetInt("Mode"))) : Autopilot::modeFromName(m);
        if (m.empty()) lv = mode == Autopilot::Parking ? store.GetInt("Parking") : store.GetInt("Level");
        Autopilot* ap = Autopilot::attach(engine_, mode, std::max(1, int(lv)));
        // Turned on explicitly, because "off" works by disabling the autopilot and not by removing
        // it.
        ap->setEnabled(true);
        // Through the log, which this runner prints while it runs.
        ap->onResult = [&engine = engine_](const Autopilot::Result& r) { engine.log().info(r.line()); };
    } else if (c.verb == "dump") {
        nlohmann::json j = nlohmann::json::object();
        for (const auto& [type, key] : storeKeys(store)) {
            if (type == 'i') j[key] = store.GetInt(key);
            else if (type == 'f') {
                float f = store.GetFloat(key);
                // Goes through the short text form, so 0.1f is dumped as 0.1; handing over the
                // float itself would widen it to a double and show digits like 0.10000000149. JSON
                // has no infinity or NaN, so those become null.
                j[key] = std::isfinite(f) ? nlohmann::json::parse(floatText(f)) : nlohmann::json(nullptr);
            }
            else j[key] = store.GetString(key);
        }
        // Strings may hold any bytes; invalid UTF-8 is shown as U+FFFD rather than stopping the run.
        out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        out_.flush();
    } else if (c.verb == "expect") {
        expect(c);
    }
}

void ScriptRunner::expect(const ScriptCommand& c) {
    const auto& a = c.args;
    const std::string& what = a[0];
    PreferenceStore& store = engine_.store();
    std::vector<std::string> lines;
    // Each expectation, whatever it tests, takes the log lines collected so far and leaves the
    // list empty. An "expect log" therefore has to come before other expectations that would use
    // up its lines.
    lines.swap(sinceExpect_);
    // Reports a missing object as this command's failure, so callers only need to test for null.
    auto needObject = [&](const std::string& path) -> SceneObject* {
        std::string why;
        SceneObject* o = object(path, why);
        if (!o) fail(c, "expect " + what + " " + path + ": " + why);
        return o;
    };
    if (what == "active" || what == "inactive") {
        SceneObject* o = needObject(a[1]);
        if (o && o->activeInHierarchy() != (what == "active"))
            fail(c, "expected " + a[1] + " to be " + what + ", it is " + (o->activeInHierarchy() ? "active" : "inactive"));
    } else if (what == "interactable" || what == "notinteractable") {
        SceneObject* o = needObject(a[1]);
        if (!o) return;
        Component* s = o->getComponent("Selectable");
        // The field is read by name through the type registry; without a Selectable there is no
        // field, which is reported as a failure of either expectation.
        const FieldInfo* f = s ? TypeRegistry::instance().field(s->typeInfo(), "interactable") : nullptr;
        if (!f) return fail(c, "expect " + what + " " + a[1] + ": it has no Selectable");
        bool on = f->get(s).get<bool>();
        if (on != (what == "interactable"))
            fail(c, "expected " + a[1] + " to be " + what + ", it is " + (on ? "interactable" : "not interactable"));
    } else if (what == "text") {
        SceneObject* o = needObject(a[1]);
        if (!o) return;
        Component* t = o->getComponent("Text");
        const FieldInfo* f = t ? TypeRegistry::instance().field(t->typeInfo(), "text") : nullptr;
        if (!f) return fail(c, "expect text " + a[1] + ": it has no Text");
        std::string shown = fieldText(f->get(t));
        if (shown != a[2]) fail(c, "expected text of " + a[1] + " to be \"" + a[2] + "\", it is \"" + shown + "\"");
    } else if (what == "int" || what == "float") {
        double want = 0;
        parseDouble(a[2], want);
        // Whole numbers are compared exactly, which a double allows because it holds each 32-bit
        // integer without loss. Floats get the tolerance.
        double got = what == "int" ? double(store.GetInt(a[1])) : double(store.GetFloat(a[1]));
        bool ok = what == "int" ? got == want : closeEnough(got, want);
        std::string shown = what == "int" ? std::to_string(store.GetInt(a[1])) : floatText(store.GetFloat(a[1]));
        if (!ok) fail(c, "expected " + what + " " + a[1] + " to be " + a[2] + ", it is " + shown);
    } else if (what == "string") {
        std::string got = store.GetString(a[1]);
        if (got != a[2]) fail(c, "expected string " + a[1] + " to be \"" + a[2] + "\", it is \"" + got + "\"");
    } else if (what == "missing") {
        if (store.HasKey(a[1])) fail(c, "expected " + a[1] + " to be missing from the store");
    } else if (what == "scene") {
        std::string got = engine_.scenes().activeSceneName();
        if (got != a[1]) fail(c, "expected scene \"" + a[1] + "\", it is \"" + got + "\"");
    } else if (what == "log") {
        // Takes the first line that contains the text. If it is the second of five, the last three
        // are kept, so a series of "expect log" commands has to follow the order of the log.
        // Without a match, the lines are gone.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(a[1]) != std::string::npos) {
                // Later lines stay for the next expect log.
                sinceExpect_.assign(lines.begin() + long(i) + 1, lines.end());
                return;
            }
        fail(c, "no log line since the previous expect contains \"" + a[1] + "\"");
    } else if (what == "field") {
        std::string type, field;
        splitTypeMember(a[1], type, field);
        const TypeRegistry& reg = TypeRegistry::instance();
        // Parsing has already shown that the type and the field exist, so neither is tested again.
        const FieldInfo* f = reg.field(reg.find(type), field);
        nlohmann::json v;
        // A static field belongs to no instance and can be read even when no component of the type
        // is active.
        if (f->isStatic) {
            v = f->get(nullptr);
        } else {
            Component* comp = engine_.findComponent(type);
            if (!comp) return fail(c, "expect field " + a[1] + ": no active " + type);
            v = reg.field(comp->typeInfo(), field)->get(comp);
        }
        std::string got = fieldText(v);
        double want = 0;
        // Numbers are compared by value with the tolerance, so a field of 2 meets "2.0". If either
        // side is not a number, the texts must be equal character by character.
        bool ok = v.is_number() && parseDouble(a[2], want) ? closeEnough(v.get<double>(), want) : got == a[2];
        if (!ok) fail(c, "expected " + a[1] + " to be " + a[2] + ", it is " + got);
    }
}

// Loads, parses and runs a script, then shuts the engine down and prints the summary. A script
// that cannot be read or parsed returns early, without running a frame or shutting the engine
// down.
int runScriptFile(Engine& engine, const std::string& path, std::ostream& out) {
    std::error_code ec;
    // Tested first because on some systems a folder opens like a file and fails only when read.
    // The error code version does not throw.
    if (std::filesystem::is_directory(path, ec)) {
        out << "script: " << path << " is a folder, not a script\n";
        return ScriptRunner::CouldNotRun;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    // The input stream is what gets tested, not the string stream: copying an empty file sets the
    // failure flag on the target only, so an empty script counts as one with no commands.
    if (in) ss << in.rdbuf();
    if (!in || in.bad()) {
        out << "script: cannot read " << path << "\n";
        return ScriptRunner::CouldNotRun;
    }
    ScriptRunner runner(engine, out);
    std::string error;
    if (!runner.parse(ss.str(), error)) {
        out << "script: " << path << ": " << error << "\n";
        return ScriptRunner::CouldNotRun;
    }
    ScriptRunner::Status s = runner.run();
    engine.shutdown();  // saves the store while the runner still prints the log
    // Asked after the shutdown, since that is when the store is saved. Only a pass is turned into
    // a failure; a run that could not start keeps its own status.
    if (std::string unsaved = engine.store().unsavedReport(); !unsaved.empty()) {
        // What the script set is not on disk: the run did not do what it was asked.
        out << "error: " << unsaved << "\n";
        if (s == ScriptRunner::Passed) s = ScriptRunner::Failed;
    }
    // A run that could not start has already printed its reason, so it gets no summary.
    if (s != ScriptRunner::CouldNotRun)
        out << "script: " << (s == ScriptRunner::Passed ? "passed" : "FAILED") << ", " << runner.commands().size()
            << " commands, " << runner.framesRun() << " frames, " << runner.failures() << " failed\n";
    return s;
}

}  // namespace pv::app
