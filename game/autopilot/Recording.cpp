/*
 * Writes a recorded run as lines of text, reads it back, and computes the hashes a replay can be
 * compared by. Recording::text and Recording::parse are two halves of one format and must change
 * together: header fields in a fixed order, the saved game as a counted block, then inputs and
 * hashes by frame, then an "end" line. Parsing stops at the first error, which names its line.
 * stateHash digests the running game and contentHash the JSON files on disk, both through Fnv, so
 * changing what is fed in, or its order, makes earlier recordings' hashes differ.
 */
#include "game/autopilot/Recording.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"

namespace pv {

namespace {

// The whole string must be the number: "", "12x" and " 12" all fail. "-3" passes, so callers check
// the range themselves.
bool readInt(const std::string& s, int64_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Exactly the 16 digits that hashText writes, leading zeros included; a shortened hash is refused.
bool readHex(const std::string& s, uint64_t& v) {
    if (s.size() != 16) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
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
    // The newline marks where a text ends, so "ab" then "c" hashes differently from "a" then "bc".
    void text(const std::string& s) {
        bytes(s.data(), s.size());
        bytes("\n", 1);
    }
    // Hashes the float's raw bytes without rounding, so a difference in the last bit, or 0 against
    // -0, changes the result.
    void number(float f) { bytes(&f, sizeof f); }
};

void panels(Scene* scene, Fnv& h) {
    if (!scene) return;
    for (SceneObject* root : scene->roots()) {
        if (!root || !root->activeInHierarchy()) continue;
        for (Canvas* c : root->getComponentsInChildren<Canvas>(false)) {
            if (!c->isActiveAndEnabled()) continue;
            // A canvas counts by its path and those of its active direct children; a change deeper
            // down, or in a label's wording, does not reach the hash from here.
            h.text(c->gameObject().path());
            for (Transform* child : c->transform().children())
                if (child->owner()->activeInHierarchy()) h.text(child->owner()->path());
        }
    }
}

}  // namespace

// Expects events and hashes already in frame order: it merges the two lists but does not sort
// them, and parse refuses frames that go backwards.
std::string Recording::text() const {
    std::ostringstream out;
    out << magic << "\n";
    out << "build " << build << "\n";
    out << "content " << hashText(content) << "\n";
    out << "screen " << width << " " << height << "\n";
    out << "date " << date << "\n";
    out << "online " << (online ? 1 : 0) << "\n";
    out << "scene " << scene << "\n";
    size_t lines = 0;
    // The count tells parse where the store ends. An unterminated last line counts too and gets
    // its newline below: "a\nb" is written as 2 lines and reads back as "a\nb\n".
    for (char c : store) lines += c == '\n';
    if (!store.empty() && store.back() != '\n') ++lines;
    out << "store " << lines << "\n" << store;
    if (!store.empty() && store.back() != '\n') out << "\n";
    // A hash after frame F follows the inputs that frame F saw.
    size_t h = 0;
    for (const Event& e : events) {
        // Strictly less, so with inputs at frames 60 and 61 a hash for 60 lands between them.
        for (; h < hashes.size() && hashes[h].frame < e.frame; ++h) out << hashLine(hashes[h].frame, hashes[h].hash) << "\n";
        out << e.frame << " " << e.input.text() << "\n";
    }
    for (; h < hashes.size(); ++h) out << hashLine(hashes[h].frame, hashes[h].hash) << "\n";
    out << "end " << endFrame << "\n";
    return out.str();
}

namespace {

// A recording's text a line at a time, with the line number its errors name.
struct RecordingLines {
    RecordingLines(const std::string& text, std::string& error) : in(text), error(error) {}
    std::istringstream in;
    std::string& error;
    std::string line;
    int number = 0;

    // Returns false so that a caller can report and leave in one statement. Nothing else here
    // writes the error, so a successful parse leaves it as it was.
    bool bad(const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    }
    bool next() {
        if (!std::getline(in, line)) return false;
        ++number;
        // Line ends written as CRLF, or CR CR LF by a second conversion, are not part of the line:
        // a store line that kept one would read back shorter each time it is written again.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    // The next line, which must be "NAME VALUE".
    bool field(const char* name, std::string& value) {
        if (!next()) return bad(std::string("the recording ends before \"") + name + "\"");
        size_t n = std::strlen(name);
        // The name must be followed by a space or the line's end: "builds x" is not "build". A
        // bare "build" gives an empty value, left to the caller to judge.
        if (line.compare(0, n, name) != 0 || (line.size() > n && line[n] != ' '))
            return bad(std::string("expected \"") + name + " ...\", got \"" + line + "\"");
        value = line.size() > n ? line.substr(n + 1) : "";
        return true;
    }
};

// Everything before the inputs: the build and content it was made with, the screen, the date, the
// network, the scene and the saved game it started from.
bool parseRecordingHeader(RecordingLines& r, Recording& out) {
    if (!r.next()) return r.bad("an empty file is not a recording");
    if (r.line == "parvolo-recording 1")
        return r.bad("a recording of format 1 names no build, content or hashes to check a replay by; record it again");
    if (r.line != Recording::magic)
        return r.bad("not a recording (it must start with \"" + std::string(Recording::magic) + "\")");
    std::string v;
    int64_t a = 0, b = 0;
    if (!r.field("build", out.build)) return false;
    if (out.build.empty()) return r.bad("the build is not named");
    if (!r.field("content", v)) return false;
    if (!readHex(v, out.content)) return r.bad("bad content hash \"" + v + "\" (16 hex digits)");
    if (!r.field("screen", v)) return false;
    {
        std::istringstream s(v);
        std::string w, h, extra;
        s >> w >> h >> extra;
        // A missing height leaves h empty, which readInt refuses, and a third word lands in extra.
        // The bounds are checked before the values are narrowed to int.
        if (!readInt(w, a) || !readInt(h, b) || a <= 0 || b <= 0 || a > 16384 || b > 16384 || !extra.empty())
            return r.bad("bad screen size \"" + v + "\" (1 to 16384 pixels each way)");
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
    // The count alone ends the store, so a saved line that looks like "end 5" is still taken as
    // data.
    for (int64_t i = 0; i < a; ++i) {
        if (!r.next()) return r.bad("the store is cut off");
        out.store += r.line + "\n";
    }
    return true;
}

// The inputs and the expected hashes, each with its frame, in order, up to the "end" line.
bool parseRecordingBody(RecordingLines& r, Recording& out) {
    // Inputs and hashes are ordered separately. Several inputs may share a frame, starting from 0,
    // but hash frames must rise strictly from 1: a second input at frame 5 passes, a second hash
    // at 5 does not.
    int64_t last = 0, lastHash = 0;
    const std::string most = std::to_string(Recording::maxFrames);
    while (r.next()) {
        if (r.line.empty()) continue;
        size_t sp = r.line.find(' ');
        std::string head = r.line.substr(0, sp), rest = sp == std::string::npos ? "" : r.line.substr(sp + 1);
        if (head == "end") {
            // With the last input at 120 and the last hash at 180, an end of 179 is refused and
            // 180 accepted.
            if (!readInt(rest, out.endFrame) || out.endFrame < std::max(last, lastHash) ||
                out.endFrame > Recording::maxFrames)
                return r.bad("bad end frame \"" + rest + "\" (from the last input's or hash's frame to " + most + ")");
            while (r.next())
                if (!r.line.empty()) return r.bad("text after the \"end\" line");
            return true;
        }
        if (head == "hash") {
            std::istringstream words(rest);
            std::string f, h, extra;
            words >> f >> h >> extra;
            Recording::Expected x;
            if (!readInt(f, x.frame) || x.frame <= lastHash || x.frame > Recording::maxFrames || !readHex(h, x.hash) ||
                !extra.empty())
                return r.bad("expected \"hash FRAME HEX\" with frames in order up to " + most + ", got \"" + r.line +
                             "\"");
            lastHash = x.frame;
            out.hashes.push_back(x);
            continue;
        }
        Recording::Event e;
        if (!readInt(head, e.frame) || e.frame < last || e.frame > Recording::maxFrames)
            return r.bad("expected a frame number in order up to " + most + ", got \"" + head + "\"");
        if (!AutopilotInput::parse(rest, e.input)) return r.bad("not an input: \"" + rest + "\"");
        last = e.frame;
        out.events.push_back(std::move(e));
    }
    // Running out of lines is an error, so a recording cut short is not mistaken for a complete
    // one.
    return r.bad("the recording has no \"end\" line");
}

}  // namespace

// Clears `out` first; after a failure it holds whatever was read before the error, so use it only
// when this returns true.
bool Recording::parse(const std::string& text, Recording& out, std::string& error) {
    out = Recording{};
    RecordingLines r(text, error);
    return parseRecordingHeader(r, out) && parseRecordingBody(r, out);
}

uint64_t stateHash(Engine& engine) {
    Fnv h;
    // Without a bus its place and path are left out and the rest is still hashed.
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

std::string hashText(uint64_t hash) {
    // Room for 16 digits and the terminating zero. The cast matches %llx on platforms where
    // uint64_t is a plain unsigned long.
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

std::string hashLine(int64_t frame, uint64_t hash) { return "hash " + std::to_string(frame) + " " + hashText(hash); }

uint64_t contentHash(const std::string& contentDir) {
    namespace fs = std::filesystem;
    // With an error code the directory walk reports a missing folder instead of throwing, and the
    // result is then 0, as it is when there are no .json files.
    std::error_code ec;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(contentDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            files.push_back(it->path().lexically_relative(contentDir).generic_string());
    if (ec || files.empty()) return 0;
    // Directory order is unspecified; sorting the relative paths gives the same hash wherever the
    // folder lies.
    std::sort(files.begin(), files.end());
    Fnv h;
    for (const auto& f : files) {
        // Binary, so that line ends are hashed as stored on every platform.
        std::ifstream in(fs::path(contentDir) / f, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // Name and size go in with the bytes, so renaming a file or moving text from one to
        // another changes the hash.
        h.text(f);
        h.text(std::to_string(bytes.str().size()));
        h.text(bytes.str());
    }
    return h.h;
}

}  // namespace pv
