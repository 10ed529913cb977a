#include "game/autopilot/Recording.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"

namespace pv {

namespace {

bool readInt(const std::string& s, int64_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= c[i];
            h *= 1099511628211ull;
        }
    }
    void text(const std::string& s) {
        bytes(s.data(), s.size());
        bytes("\n", 1);
    }
    void number(float f) { bytes(&f, sizeof f); }
};

void panels(Scene* scene, Fnv& h) {
    if (!scene) return;
    for (SceneObject* root : scene->roots()) {
        if (!root || !root->activeInHierarchy()) continue;
        for (Canvas* c : root->getComponentsInChildren<Canvas>(false)) {
            if (!c->isActiveAndEnabled()) continue;
            h.text(c->gameObject().path());
            for (Transform* child : c->transform().children())
                if (child->owner()->activeInHierarchy()) h.text(child->owner()->path());
        }
    }
}

}  // namespace

std::string Recording::text() const {
    std::ostringstream out;
    out << magic << "\n";
    out << "screen " << width << " " << height << "\n";
    out << "date " << date << "\n";
    out << "online " << (online ? 1 : 0) << "\n";
    out << "scene " << scene << "\n";
    size_t lines = 0;
    for (char c : store) lines += c == '\n';
    if (!store.empty() && store.back() != '\n') ++lines;
    out << "store " << lines << "\n" << store;
    if (!store.empty() && store.back() != '\n') out << "\n";
    for (const Event& e : events) out << e.frame << " " << e.input.text() << "\n";
    out << "end " << endFrame << "\n";
    return out.str();
}

namespace {

// A recording's lines one at a time; each error names its line.
struct RecordingLines {
    RecordingLines(const std::string& text, std::string& error) : in(text), error(error) {}
    std::istringstream in;
    std::string& error;
    std::string line;
    int number = 0;

    bool bad(const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    }
    bool next() {
        if (!std::getline(in, line)) return false;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    // The next line, which must be `name` followed by its value.
    bool field(const char* name, std::string& value) {
        if (!next()) return bad(std::string("the recording ends before \"") + name + "\"");
        size_t n = std::strlen(name);
        if (line.compare(0, n, name) != 0 || (line.size() > n && line[n] != ' '))
            return bad(std::string("expected \"") + name + " ...\", got \"" + line + "\"");
        value = line.size() > n ? line.substr(n + 1) : "";
        return true;
    }
};

// The inputs after the header, each with its frame, in order, up to the "end" line.
bool parseEvents(RecordingLines& r, Recording& out) {
    int64_t last = 0;
    while (r.next()) {
        if (r.line.empty()) continue;
        size_t sp = r.line.find(' ');
        std::string head = r.line.substr(0, sp), rest = sp == std::string::npos ? "" : r.line.substr(sp + 1);
        if (head == "end") {
            if (!readInt(rest, out.endFrame) || out.endFrame < last) return r.bad("bad end frame \"" + rest + "\"");
            return true;
        }
        Recording::Event e;
        if (!readInt(head, e.frame) || e.frame < last)
            return r.bad("expected a frame number in order, got \"" + head + "\"");
        if (!AutopilotInput::parse(rest, e.input)) return r.bad("not an input: \"" + rest + "\"");
        last = e.frame;
        out.events.push_back(std::move(e));
    }
    return r.bad("the recording has no \"end\" line");
}

}  // namespace

bool Recording::parse(const std::string& text, Recording& out, std::string& error) {
    out = Recording{};
    RecordingLines r(text, error);
    if (!r.next() || r.line != magic)
        return r.bad("not a recording (it must start with \"" + std::string(magic) + "\")");
    std::string v;
    int64_t a = 0, b = 0;
    if (!r.field("screen", v)) return false;
    {
        std::istringstream s(v);
        std::string w, h;
        s >> w >> h;
        if (!readInt(w, a) || !readInt(h, b) || a <= 0 || b <= 0) return r.bad("bad screen size \"" + v + "\"");
        out.width = int(a);
        out.height = int(b);
    }
    if (!r.field("date", out.date)) return false;
    if (!r.field("online", v)) return false;
    if (v != "0" && v != "1") return r.bad("online must be 0 or 1");
    out.online = v == "1";
    if (!r.field("scene", out.scene)) return false;
    if (!r.field("store", v)) return false;
    if (!readInt(v, a) || a < 0) return r.bad("bad store line count \"" + v + "\"");
    for (int64_t i = 0; i < a; ++i) {
        if (!r.next()) return r.bad("the store is cut off");
        out.store += r.line + "\n";
    }
    return parseEvents(r, out);
}

uint64_t stateHash(Engine& engine) {
    Fnv h;
    if (SceneObject* bus = engine.findWithTag("Player")) {
        const Transform& t = bus->transform();
        Vector3 p = t.position();
        Quaternion q = t.rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) h.number(f);
        h.text(bus->path());
    }
    h.text(engine.store().serialize());
    h.text(engine.scenes().activeSceneName());
    panels(engine.activeScene(), h);
    panels(&engine.persistentScene(), h);
    return h.h;
}

std::string hashLine(int64_t frame, uint64_t hash) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "hash %lld %016llx", static_cast<long long>(frame),
                  static_cast<unsigned long long>(hash));
    return buf;
}

}  // namespace pv
