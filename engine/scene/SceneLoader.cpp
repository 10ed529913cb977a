/*
 * Builds the live objects of a scene from JSON files and reads the files a scene names on worker
 * threads while the build runs. loadFile and loadText hand a parsed document to a Builder, which
 * works in two passes: the first creates objects and components and records field values, the
 * second (resolve) sets those values once there are objects to refer to. Recorded values point
 * into the parsed documents, so the documents must stay until the second pass is over. Build
 * problems are collected and thrown together as one SceneFileError after the scene has been
 * emptied. ScenePrefetch shares a mutex-guarded State between its workers and the building thread,
 * which takes a file from it or reads the file itself.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace pv {

// Empty parts are left out with their punctuation: file "a.json", JSON path "/objects/0", object
// "Lamp" and message "bad" give "a.json: /objects/0 (object Lamp): bad".
std::string SceneProblem::text() const {
    std::string s = file;
    if (!jsonPath.empty()) s += ": " + jsonPath;
    if (!objectPath.empty()) s += " (object " + objectPath + ")";
    return s + ": " + message;
}

namespace {

// Deeper JSON than this is refused before anything is built (it only comes from broken files).
constexpr int kMaxJsonDepth = 128;
// Includes and prefabs inside includes and prefabs.
constexpr int kMaxFileNesting = 16;

// The nesting of arrays and objects in JSON text, in one pass (strings skipped): the parser's own
// callback for this costs time in proportion to the square of a long array's length.
bool nestedDeeperThan(std::string_view text, int limit) {
    // Counts the brackets open at the current character; the text need not be valid JSON, since
    // the parser judges that afterwards.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so the quote in \" does not end the string
            // and brackets later in the string stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Raised before the comparison: with a limit of 128, the 129th bracket open at once
            // ends the scan.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            // May go below zero on a stray closing bracket; the parser stops at that bracket with
            // an error, so the count after it no longer matters.
            --depth;
        }
    }
    return false;
}

std::string joinProblems(const std::vector<SceneProblem>& ps) {
    std::string s;
    // Appended piece by piece: GCC 12's Release build warns (-Wrestrict) about "\n" + p.text().
    for (const auto& p : ps) {
        // The separator goes before each problem but the first, so the text has no trailing
        // newline.
        if (!s.empty()) s += '\n';
        s += p.text();
    }
    return s;
}

// JSON pointer escaping of one key.
std::string pointerKey(const std::string& key) {
    // Works character by character into a new string, so the "~" of an inserted "~1" is not
    // escaped again: "a/b~c" becomes "a~1b~0c".
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}
// Extends a JSON pointer by one step. An empty base is the document itself, so at("", "tag") is
// "/tag" and at("/objects", 2) is "/objects/2". Keys are escaped, while indexes need no escaping.
std::string at(const std::string& base, const std::string& key) { return base + "/" + pointerKey(key); }
std::string at(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }

// A file name given inside content: relative, no "..", no backslashes, so a scene file can only
// pull in files from the content folder itself.
bool safeRelativePath(const std::string& p) {
    // A leading slash is refused because appending an absolute path to an fs::path replaces the
    // folder in front of it.
    if (p.empty() || p.size() > 200 || p.front() == '/' || p.find('\\') != std::string::npos) return false;
    if (p.find('\0') != std::string::npos) return false;
    std::stringstream ss(p);
    std::string part;
    // Checks the path part by part: "a//b" fails on its empty part and "a/../b" on the "..", while
    // a name such as "a..b" passes.
    while (std::getline(ss, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

// Names a file in messages by the last folder of the content path, not the whole path:
// "/srv/game/content" with "scenes/a.json" gives "content/scenes/a.json". A content path ending in
// a slash has an empty filename, so the parent path supplies the folder name.
std::string contentLabel(const std::string& contentDir, const std::string& rel) {
    fs::path base = fs::path(contentDir).lexically_normal();
    std::string name = base.filename().string();
    if (name.empty()) name = base.parent_path().filename().string();
    return (fs::path(name) / rel).generic_string();
}

// Where values being read come from: the file, and the object that relative references start at
// (a prefab instance's root; null for the scene root).
struct Where {
    // The label shown in problems, not a path to open.
    std::string file;
    SceneObject* base = nullptr;
    // 0 for the top file and one more for each include or prefab entered; compared with
    // kMaxFileNesting.
    int fileDepth = 0;
};

// Holds the state of one load. Call buildDocument, then resolve, then read problems. The top
// document belongs to the caller and must outlive resolve; the other documents are held in docs_.
// As a FieldContext it also answers the object paths that field setters look up during resolve.
class Builder final : public FieldContext {
public:
    // `relPath`: the top file relative to the content folder, so that an include of it is a cycle.
    // `ahead`: the files read ahead (null: each is read when asked for).
    Builder(const SceneLoader& loader, Scene& scene, std::vector<std::string>* filesRead, const std::string& relPath,
            size_t bytes, ScenePrefetch* ahead)
        : loader_(loader), scene_(scene), filesRead_(filesRead), ahead_(ahead), stack_{relPath} {
        // The top file counts towards the byte budget like the files it names.
        bytes_ = bytes;
    }
    // The parsed files go to the prefetch's thread to be freed: a big scene's documents take
    // a while to free.
    ~Builder() override {
        // Without a prefetch the documents are freed here along with docs_. A file that could not
        // be read has a null document, which is skipped.
        if (!ahead_) return;
        std::vector<std::shared_ptr<const json>> docs;
        for (auto& [rel, d] : docs_)
            if (d.doc) docs.push_back(std::move(d.doc));
        ahead_->retire(std::move(docs));
    }

    // An unknown key is recorded and the build goes on, so one load can report several mistakes;
    // without an "objects" array there is nothing to go on with. The key "//" is accepted as a
    // note and ignored.
    void buildDocument(const json& doc, const Where& w) {
        if (!doc.is_object()) {
            problem(w, "", nullptr, "a scene file is an object with an \"objects\" array");
            return;
        }
        for (const auto& [key, value] : doc.items())
            if (key != "objects" && key != "//") problem(w, at("", key), nullptr, "unknown key \"" + key + "\"");
        if (!doc.contains("objects") || !doc["objects"].is_array()) {
            problem(w, "/objects", nullptr, "a scene file needs an \"objects\" array");
            return;
        }
        // Top-level entries have no parent and start at depth 0.
        buildEntries(doc["objects"], "/objects", nullptr, w, 0);
    }

    // Sets every field value recorded while building, now that every object exists.
    void resolve() {
        // Runs in the order of recording. A prefab's own values are recorded before the overrides
        // of its instance, so when both set one field the override is set last and stays.
        for (const Assign& a : assigns_) {
            // A component that is no longer alive is passed over without a problem.
            if (!a.comp->alive()) continue;
            // Tells resolveObject which file and prefab root a relative path belongs to, as the
            // setter gets this Builder as its context.
            where_ = &a.from->where;
            try {
                a.field->set(a.comp, *a.value, *this);
            } catch (const std::exception& e) {
                // A value that cannot be set becomes a problem at its own key, and the remaining
                // values are still tried.
                problem(a.from->where, at(a.from->jsonPath, *a.key), a.object,
                        a.comp->typeName() + "." + a.field->name + ": " + e.what());
            }
        }
        where_ = nullptr;
    }

    std::vector<SceneProblem>& problems() { return problems_; }

    // Chooses where the search starts: "." is the prefab instance's root, "/Arm/Hand" starts at
    // the scene root, and "Arm/Hand" starts at the instance's root, or at the scene root outside a
    // prefab. Exactly one object must match. It reads where_, so it may be called only while
    // resolve is setting a value; what it throws is turned into a problem there.
    SceneObject* resolveObject(const std::string& path) override {
        const Where& w = *where_;
        if (path.empty()) throw EngineError("an empty path (write null for no reference)");
        // Outside a prefab there is no base, so "." goes through the search below as an ordinary
        // name.
        if (w.base && path == ".") return w.base;
        std::string rel = path;
        SceneObject* from = nullptr;  // the scene root
        if (path.front() == '/') rel = path.substr(1);
        else if (w.base) from = w.base;
        std::vector<SceneObject*> found;
        matches(from, rel, 0, found);
        // Added to the messages only when the search started at the instance's root, so the reader
        // knows what the path is relative to.
        std::string where = w.base && path.front() != '/' ? " inside the prefab instance " + w.base->path() : "";
        if (found.empty()) throw EngineError("no object at path \"" + path + "\"" + where);
        // Siblings that share a name make a path name more than one object; the reference would
        // silently take the first.
        if (found.size() > 1)
            throw EngineError("path \"" + path + "\" names " + std::to_string(found.size()) + " objects" + where +
                              " (rename one of them)");
        return found.front();
    }

private:
    // Where the fields of one component entry come from, shared by its assignments.
    struct Origin {
        // A copy, because the Where values made during the build are locals that are gone by the
        // time resolve runs.
        Where where;
        std::string jsonPath;  // of the component entry
    };
    // One field value to set later. Its pointers lead into the parsed documents, origins_ and the
    // scene, so none of these may be dropped or moved before resolve has finished.
    struct Assign {
        Component* comp;
        const FieldInfo* field;
        const json* value;
        const Origin* from;
        const std::string* key;  // the field's key in the file, which outlives the build
        SceneObject* object;
    };

    // The children of `parent` (null: the scene's roots) by name, indexed at the first lookup so
    // that each reference costs the length of its path, not the size of the scene.
    const std::unordered_multimap<std::string, SceneObject*>& childrenByName(SceneObject* parent) {
        // The index of a parent is filled once and not updated, so objects added or renamed
        // afterwards would be missed. That is why lookups belong in resolve, after the objects are
        // built. A multimap keeps siblings of the same name, which resolveObject has to count.
        auto [it, added] = childIndex_.try_emplace(parent);
        if (added) {
            if (!parent)
                for (SceneObject* o : scene_.roots()) it->second.emplace(o->name, o);
            else
                for (Transform* c : parent->transform().children()) it->second.emplace(c->owner()->name, c->owner());
        }
        return it->second;
    }

    // Every object at `path` (from character `at` on) below `parent`.
    void matches(SceneObject* parent, const std::string& path, size_t at, std::vector<SceneObject*>& out) {
        // Takes one name off the path and recurses for the rest. For "Arm/Hand" from 0 the slash
        // is at 3, the part is "Arm", and the children of each match are searched from 4 for
        // "Hand", which has no slash after it and is collected.
        size_t slash = path.find('/', at);
        std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        // Several matches are an error whatever their order.
        auto [first, last] = childrenByName(parent).equal_range(part);
        // The recursion may add entries to childIndex_ during this loop. That leaves these
        // iterators valid, since an unordered_map does not move its elements when it grows.
        for (auto i = first; i != last; ++i) {
            if (slash == std::string::npos) out.push_back(i->second);
            else matches(i->second, path, slash + 1, out);
        }
    }

    void problem(const Where& w, const std::string& jsonPath, const SceneObject* obj, const std::string& msg) {
        // A prefab's own fault shows once, not once per instance.
        if (!reported_.insert(w.file + '\n' + jsonPath + '\n' + msg).second) return;
        // The object's path is stored as text because build releases the objects before the
        // problems are thrown.
        problems_.push_back({w.file, jsonPath, obj ? obj->path() : std::string(), msg});
    }

    // The scene's budget: past it, nothing more is built and the load fails with one problem.
    bool overBudget(const Where& w, const std::string& jp, SceneObject* parent) {
        // Callers raise the counters first and ask afterwards, so reaching a limit exactly is
        // still allowed.
        if (objects_ <= SceneLoader::maxObjects && bytes_ <= SceneLoader::maxBytes) return false;
        if (!budgetReported_)
            problem(w, jp, parent,
                    objects_ > SceneLoader::maxObjects
                        ? "the scene builds more than " + std::to_string(SceneLoader::maxObjects) +
                              " objects and includes (includes and prefabs counted each time they are used)"
                        : "the scene reads more than " + std::to_string(SceneLoader::maxBytes >> 20) +
                              " MiB of files (includes and prefabs counted each time they are used)");
        // Also the signal that ends the loop in buildEntries, so the recursion unwinds without a
        // budget problem for every remaining entry.
        budgetReported_ = true;
        return true;
    }

    // An array of objects, prefab instances and includes.
    void buildEntries(const json& arr, const std::string& jp, SceneObject* parent, const Where& w, int depth) {
        // Also reached with values not checked before, such as "children", so the array check
        // belongs here.
        if (!arr.is_array()) {
            problem(w, jp, parent, "expected an array of objects");
            return;
        }
        for (size_t i = 0; i < arr.size() && !budgetReported_; ++i) buildEntry(arr[i], at(jp, i), parent, w, depth);
    }

    // Sends an entry to the include, prefab or plain object path. An include yields null because
    // it may add any number of objects. The result matters to buildInstance, which needs the one
    // root of its prefab; hence an include is refused there.
    SceneObject* buildEntry(const json& j, const std::string& jp, SceneObject* parent, const Where& w, int depth,
                            bool prefabRoot = false) {
        if (!j.is_object()) {
            problem(w, jp, parent, "expected an object, got " + j.dump());
            return nullptr;
        }
        if (j.contains("include")) {
            if (prefabRoot) {
                problem(w, jp, parent, "a prefab's root cannot be an include");
                return nullptr;
            }
            buildInclude(j, jp, parent, w, depth);
            return nullptr;
        }
        if (j.contains("prefab")) return buildInstance(j, jp, parent, w, depth, prefabRoot);
        return buildObject(j, jp, parent, w, depth, prefabRoot);
    }

    // "/" is refused because it separates names in object paths, and an empty name could not be
    // written in one. `name` is filled even when the check fails, so use it only after a true
    // result.
    bool checkName(const json& j, const std::string& jp, SceneObject* parent, const Where& w, std::string& name) {
        if (!j.is_string()) {
            problem(w, jp, parent, "\"name\" must be a string");
            return false;
        }
        name = j.get<std::string>();
        if (name.empty() || name.find('/') != std::string::npos) {
            problem(w, jp, parent, "an object name must be non-empty and without '/', got \"" + name + "\"");
            return false;
        }
        return true;
    }

    // Creates the object first, then applies its header, components and children, since each of
    // these needs it to exist. Null means that nothing was created, and the entry's children are
    // not looked at either.
    SceneObject* buildObject(const json& j, const std::string& jp, SceneObject* parent, const Where& w, int depth,
                             bool prefabRoot) {
        // Bounds the recursion through children: top-level objects have depth 0, depth 64 is still
        // built and 65 is refused.
        if (depth > 64) {
            problem(w, jp, parent, "objects nested deeper than 64 levels");
            return nullptr;
        }
        for (const auto& [key, value] : j.items()) {
            static const std::set<std::string> known{"name",       "tag",      "layer", "active", "transform",
                                                     "components", "children", "//"};
            if (!known.count(key)) problem(w, at(jp, key), parent, "unknown key \"" + key + "\" in an object");
        }
        std::string name;
        if (!j.contains("name")) {
            problem(w, jp, parent, "an object needs a \"name\"");
            return nullptr;
        }
        if (!checkName(j["name"], at(jp, "name"), parent, w, name)) return nullptr;
        // Counted before the object is created, so the one that would exceed the budget is not
        // built.
        ++objects_;
        if (overBudget(w, jp, parent)) return nullptr;
        SceneObject* obj = scene_.createObject(name, parent);
        Where inner = w;
        // From here down, relative references in the prefab start at this object. Other objects
        // pass on the base they were given.
        if (prefabRoot) inner.base = obj;
        applyHeader(*obj, j, jp, inner);
        if (j.contains("components")) addComponents(*obj, j["components"], at(jp, "components"), inner);
        if (j.contains("children")) buildEntries(j["children"], at(jp, "children"), obj, inner, depth + 1);
        return obj;
    }

    // tag, layer, active and transform (each optional; a transform sets only the parts it names).
    void applyHeader(SceneObject& obj, const json& j, const std::string& jp, const Where& w) {
        // Serves plain objects, prefab instances and overrides alike. A key that is absent leaves
        // the object as it is, which is how an instance keeps what its prefab set.
        if (j.contains("tag")) {
            const json& t = j["tag"];
            if (!t.is_string()) problem(w, at(jp, "tag"), &obj, "\"tag\" must be a string");
            else if (!loader_.tags().hasTag(t.get<std::string>()))
                problem(w, at(jp, "tag"), &obj, "unknown tag \"" + t.get<std::string>() + "\" (not in tags.json)");
            else obj.tag = t.get<std::string>();
        }
        if (j.contains("layer")) {
            const json& l = j["layer"];
            // The range is checked on the wide value before it is narrowed: 4294967297 cut to 32
            // bits would come out as layer 1.
            if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() < 32) {
                obj.layer = l.get<int>();
            } else if (l.is_string() && loader_.tags().layer(l.get<std::string>()) >= 0) {
                // TagList::layer gives -1 for an unknown name, so the test above sends such names
                // to the problem below.
                obj.layer = loader_.tags().layer(l.get<std::string>());
            } else {
                problem(w, at(jp, "layer"), &obj, "unknown layer " + l.dump() + " (a name from tags.json or 0..31)");
            }
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) problem(w, at(jp, "active"), &obj, "\"active\" must be true or false");
            else obj.setActive(j["active"].get<bool>());
        }
        if (j.contains("transform")) applyTransform(obj, j["transform"], at(jp, "transform"), w);
    }

    // Sets the values at once, unlike component fields, which wait for resolve.
    void applyTransform(SceneObject& obj, const json& t, const std::string& jp, const Where& w) {
        if (!t.is_object()) {
            problem(w, jp, &obj, "\"transform\" must be an object");
            return;
        }
        for (const auto& [key, value] : t.items()) {
            // Inside the loop, so a bad position is reported and the rotation and scale are still
            // applied.
            try {
                if (key == "position") {
                    Vector3 v;
                    // where_ is null during the build, so a codec used here must not look up
                    // object paths.
                    FieldCodec<Vector3>::decode(value, v, *this);
                    // Reached only when the decode did not throw, so a bad value leaves the
                    // position as it was.
                    obj.transform().setLocalPosition(v);
                } else if (key == "rotation") {
                    Quaternion q;
                    FieldCodec<Quaternion>::decode(value, q, *this);
                    obj.transform().setLocalRotation(q);
                } else if (key == "scale") {
                    Vector3 v;
                    FieldCodec<Vector3>::decode(value, v, *this);
                    obj.transform().setLocalScale(v);
                } else if (key != "//") {
                    problem(w, at(jp, key), &obj, "unknown transform key \"" + key +
                                                      "\" (position, rotation, scale)");
                }
            } catch (const std::exception& e) {
                problem(w, at(jp, key), &obj, e.what());
            }
        }
    }

    void addComponents(SceneObject& obj, const json& cs, const std::string& jp, const Where& w) {
        if (!cs.is_array()) {
            problem(w, jp, &obj, "expected an array of components");
            return;
        }
        for (size_t i = 0; i < cs.size(); ++i) addComponent(obj, cs[i], at(jp, i), w);
    }

    // Each check ends with a problem for this entry alone; addComponents then goes on with the
    // next one.
    void addComponent(SceneObject& obj, const json& c, const std::string& jp, const Where& w) {
        if (!c.is_object() || !c.contains("component") || !c["component"].is_string()) {
            problem(w, jp, &obj, "a component is an object with a \"component\" type name");
            return;
        }
        std::string type = c["component"].get<std::string>();
        const TypeInfo* info = TypeRegistry::instance().find(type);
        if (!info) {
            problem(w, at(jp, "component"), &obj, "unknown component type \"" + type + "\"");
            return;
        }
        // A type can be registered without a create function; it is reported here instead of being
        // passed to addComponent.
        if (!info->create) {
            problem(w, at(jp, "component"), &obj, "component type \"" + type + "\" cannot be added (abstract)");
            return;
        }
        Component* comp = obj.addComponent(type);
        if (!comp) {
            problem(w, at(jp, "component"), &obj, "component type \"" + type + "\" could not be created");
            return;
        }
        // The component exists from here on even if some of its fields turn out to be wrong.
        setFields(*comp, c, jp, w, true);
    }

    // Records the field values of a component (or of an override of one); "component" is the type
    // key in a component entry, "enabled" switches the component.
    void setFields(Component& comp, const json& c, const std::string& jp, const Where& w, bool hasTypeKey) {
        // Nothing but "enabled" takes effect here; the other values are checked against the type's
        // fields and queued for resolve.
        SceneObject* obj = &comp.gameObject();
        const TypeInfo* info = comp.typeInfo();
        const Origin* origin = nullptr;
        for (const auto& [key, value] : c.items()) {
            // In an override the type is the key outside the object, so there a "component" key is
            // treated like a field name.
            if ((hasTypeKey && key == "component") || key == "//") continue;
            const FieldInfo* f = TypeRegistry::instance().field(info, key);
            if (key == "enabled") {
                if (!value.is_boolean()) {
                    problem(w, at(jp, key), obj, "\"enabled\" must be true or false");
                    continue;
                }
                comp.setEnabled(value.get<bool>());
                // "enabled" is applied at once. If the type also has a field of that name the
                // value is recorded too; otherwise the key is finished.
                if (!f) continue;
            }
            if (!f) {
                problem(w, at(jp, key), obj, comp.typeName() + " has no field \"" + key + "\"");
                continue;
            }
            if (f->isStatic || !f->set) {
                problem(w, at(jp, key), obj, comp.typeName() + "." + key + " is static and cannot be set in a scene");
                continue;
            }
            // Made at the first recorded value and shared by the rest, so a component without
            // field values adds no Origin.
            if (!origin) origin = &origins_.emplace_back(Origin{w, jp});
            // Stores the addresses of the key and value inside the document, not copies, so large
            // values cost nothing extra to queue.
            assigns_.push_back({&comp, f, &value, origin, &key, obj});
        }
    }

    // A file of the content folder, parsed once per load; null (and its problems recorded) when
    // it cannot be read.
    const json* readFile(const std::string& rel, const std::string& folder, std::string& label) {
        // This path is the key in docs_ and the name asked of the prefetch, so it must be spelled
        // as namedFiles spells it, for example "prefabs/Lamp.json".
        std::string relPath = folder + "/" + rel;
        label = contentLabel(loader_.contentDir(), relPath);
        auto cached = docs_.find(relPath);
        if (cached != docs_.end()) {
            // Each use is charged again although the file is read once: a 2 MiB prefab used ten
            // times counts as 20 MiB, in line with the work of building it.
            bytes_ += cached->second.bytes;
            return cached->second.doc.get();
        }
        Doc d;
        try {
            ScenePrefetch::File early;
            if (ahead_ && ahead_->take(relPath, early)) {
                // An error met by a worker is thrown again here, so the catch below treats it like
                // one from reading on this thread.
                if (early.error) std::rethrow_exception(early.error);
                d.doc = early.doc, d.bytes = early.bytes;
            } else {
                d.doc = std::make_shared<const json>(
                    SceneLoader::readJson((fs::path(loader_.contentDir()) / relPath).string(), label, &d.bytes));
            }
        } catch (const SceneFileError& e) {
            // Added without the duplicate check in problem. The null document is cached below, so
            // a second use of the file does not come here again.
            for (const auto& p : e.problems()) problems_.push_back(p);
        }
        // Lists a file once, at its first use, and only if it could be parsed.
        if (d.doc && filesRead_) filesRead_->push_back(relPath);
        bytes_ += d.bytes;
        // Copied, not moved, because the return below still reads d. The pointer stays valid since
        // docs_ shares the document.
        docs_[relPath] = d;
        return d.doc.get();
    }

    // Puts the entries of another scene file under `parent` as if they were written in place, so
    // the depth carries on unchanged.
    void buildInclude(const json& j, const std::string& jp, SceneObject* parent, const Where& w, int depth) {
        if (j.size() != 1 && !(j.size() == 2 && j.contains("//"))) {
            problem(w, jp, parent, "an include entry holds only \"include\"");
            return;
        }
        const json& name = j["include"];
        if (!name.is_string() || !safeRelativePath(name.get<std::string>())) {
            problem(w, at(jp, "include"), parent,
                    "\"include\" must name a file inside content/scenes, got " + name.dump());
            return;
        }
        std::string rel = name.get<std::string>();
        // stack_ holds the files now being built, from the top one inwards, so a match means a
        // cycle. The same file included twice side by side is allowed, as it has been popped in
        // between.
        if (std::find(stack_.begin(), stack_.end(), "scenes/" + rel) != stack_.end()) {
            problem(w, at(jp, "include"), parent, "\"" + rel + "\" includes itself");
            return;
        }
        // The top file has depth 0, so files up to depth 16 are built and one at depth 16 may not
        // pull in another.
        if (w.fileDepth >= kMaxFileNesting) {
            problem(w, at(jp, "include"), parent, "includes and prefabs nested too deeply");
            return;
        }
        std::string label;
        const json* doc = readFile(rel, "scenes", label);
        if (!doc) {
            problem(w, at(jp, "include"), parent, "could not include \"" + rel + "\"");
            return;
        }
        ++objects_;  // an include of nothing still costs its time
        if (overBudget(w, at(jp, "include"), parent)) return;
        stack_.push_back("scenes/" + rel);
        // Problems now name the included file, while the base stays: an include inside a prefab
        // still resolves relative references from that prefab's root.
        Where inner{label, w.base, w.fileDepth + 1};
        if (!doc->is_object() || !doc->contains("objects")) {
            problem(inner, "", parent, "an included file is an object with an \"objects\" array");
        } else {
            for (const auto& [key, value] : doc->items())
                if (key != "objects" && key != "//") problem(inner, at("", key), parent, "unknown key \"" + key + "\"");
            // The key must exist before this lookup, because operator[] on a const json may not be
            // used with a missing key.
            buildEntries((*doc)["objects"], "/objects", parent, inner, depth);
        }
        stack_.pop_back();
    }

    // Builds the prefab first and then applies what the instance says on top of it. Overrides come
    // last, so their paths can also reach the children this instance adds. Null means that the
    // prefab's root could not be built, and the rest of the entry is then skipped.
    SceneObject* buildInstance(const json& j, const std::string& jp, SceneObject* parent, const Where& w, int depth,
                               bool prefabRoot) {
        for (const auto& [key, value] : j.items()) {
            static const std::set<std::string> known{"prefab",     "name",     "tag",       "layer", "active",
                                                     "transform", "components", "children", "overrides", "//"};
            if (!known.count(key)) problem(w, at(jp, key), parent, "unknown key \"" + key + "\" in a prefab instance");
        }
        const json& pj = j["prefab"];
        if (!pj.is_string() || !safeRelativePath(pj.get<std::string>())) {
            problem(w, at(jp, "prefab"), parent, "\"prefab\" must name a file inside content/prefabs, got " + pj.dump());
            return nullptr;
        }
        std::string prefab = pj.get<std::string>();
        // "Lamp" and "Lamp.json" both become "Lamp.json", so the cycle check and docs_ see one
        // name. The size test makes a bare ".json" get the extension added as well.
        std::string rel = prefab.size() > 5 && prefab.ends_with(".json") ? prefab : prefab + ".json";
        if (std::find(stack_.begin(), stack_.end(), "prefabs/" + rel) != stack_.end()) {
            problem(w, at(jp, "prefab"), parent, "prefab \"" + prefab + "\" contains itself");
            return nullptr;
        }
        if (w.fileDepth >= kMaxFileNesting) {
            problem(w, at(jp, "prefab"), parent, "includes and prefabs nested too deeply");
            return nullptr;
        }
        std::string label;
        const json* doc = readFile(rel, "prefabs", label);
        if (!doc) {
            problem(w, at(jp, "prefab"), parent, "could not read prefab \"" + prefab + "\"");
            return nullptr;
        }
        // Only the bytes have grown here; the root is counted when buildObject creates it.
        if (overBudget(w, at(jp, "prefab"), parent)) return nullptr;
        stack_.push_back("prefabs/" + rel);
        // No base yet: buildObject sets it once the prefab's root exists.
        Where inPrefab{label, nullptr, w.fileDepth + 1};
        // A prefab file is itself one object entry, without an "objects" array, so its JSON paths
        // start at "".
        SceneObject* root = buildEntry(*doc, "", parent, inPrefab, depth, true);
        stack_.pop_back();
        if (!root) return nullptr;

        // What the instance says wins over what the prefab says. Its references start at the
        // scene root, or at the enclosing prefab's root when the instance sits in a prefab.
        Where outer = w;
        // A prefab's root may itself be an instance of another prefab. Both then share one object,
        // and the references written in this entry start at it.
        if (prefabRoot) outer.base = root;
        if (j.contains("name")) {
            std::string name;
            // A refused name is reported and the object keeps the name from the prefab.
            if (checkName(j["name"], at(jp, "name"), root, outer, name)) root->name = name;
        }
        applyHeader(*root, j, jp, outer);
        if (j.contains("components")) addComponents(*root, j["components"], at(jp, "components"), outer);
        if (j.contains("children")) buildEntries(j["children"], at(jp, "children"), root, outer, depth + 1);
        if (j.contains("overrides")) applyOverrides(*root, j["overrides"], at(jp, "overrides"), outer, depth);
        return root;
    }

    // "overrides": {"<path inside the instance, \".\" for its root>": {patch}, ...}
    void applyOverrides(SceneObject& root, const json& o, const std::string& jp, const Where& w, int depth) {
        if (!o.is_object()) {
            problem(w, jp, &root, "\"overrides\" must be an object of paths inside the instance");
            return;
        }
        // nlohmann::json keeps object keys sorted, so patches run in that order and not in file
        // order: "Arm" comes before "Arm/Hand". A rename made by one patch is in place when the
        // next path is looked up.
        for (const auto& [path, patch] : o.items()) {
            std::string pjp = at(jp, path);
            SceneObject* target = nullptr;
            // An empty path is taken as the root too, like ".".
            if (path == "." || path.empty()) target = &root;
            else if (Transform* t = root.transform().find(path)) target = t->owner();
            if (!target) {
                problem(w, pjp, &root, "no object \"" + path + "\" inside the prefab instance");
                continue;
            }
            if (!patch.is_object()) {
                problem(w, pjp, target, "an override is an object");
                continue;
            }
            applyPatch(*target, patch, pjp, w, depth);
        }
    }

    void applyPatch(SceneObject& obj, const json& patch, const std::string& jp, const Where& w, int depth) {
        // Unlike an object entry, a patch has "components" as an object that changes existing
        // components, while "addComponents" holds the array of new ones.
        for (const auto& [key, value] : patch.items()) {
            static const std::set<std::string> known{"name",       "tag",           "layer",    "active", "transform",
                                                     "components", "addComponents", "children", "//"};
            if (!known.count(key)) problem(w, at(jp, key), &obj, "unknown key \"" + key + "\" in an override");
        }
        if (patch.contains("name")) {
            std::string name;
            if (checkName(patch["name"], at(jp, "name"), &obj, w, name)) obj.name = name;
        }
        applyHeader(obj, patch, jp, w);
        if (patch.contains("components")) {
            const json& cs = patch["components"];
            std::string cjp = at(jp, "components");
            if (!cs.is_object()) {
                problem(w, cjp, &obj, "override \"components\" is an object keyed by component type (\"Type\" or \"Type#n\")");
            } else {
                for (const auto& [key, fields] : cs.items()) {
                    // Runs before addComponents below, so "Type#n" counts the components the
                    // object had before this patch.
                    Component* comp = findComponent(obj, key);
                    if (!comp) {
                        problem(w, at(cjp, key), &obj, "no component \"" + key + "\" on the object");
                        continue;
                    }
                    if (!fields.is_object()) {
                        problem(w, at(cjp, key), &obj, "a component override is an object of fields");
                        continue;
                    }
                    // Queued after the prefab's own values, so resolve sets these later and they
                    // win.
                    setFields(*comp, fields, at(cjp, key), w, false);
                }
            }
        }
        if (patch.contains("addComponents")) addComponents(obj, patch["addComponents"], at(jp, "addComponents"), w);
        if (patch.contains("children")) buildEntries(patch["children"], at(jp, "children"), &obj, w, depth + 1);
    }

    // "Type" is the first component of that type, "Type#n" the n-th (from 0).
    static Component* findComponent(SceneObject& obj, const std::string& key) {
        // Without a "#" the whole key is the type and the index stays 0.
        std::string type = key;
        size_t index = 0;
        if (size_t hash = key.find('#'); hash != std::string::npos) {
            type = key.substr(0, hash);
            std::string n = key.substr(hash + 1);
            // At most three digits are accepted, so stoi below can neither throw nor overflow.
            if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos) return nullptr;
            index = size_t(std::stoi(n));
        }
        // The index goes down only on a match, since && stops before it otherwise. For "Light#1"
        // the first match sees 1 and leaves 0, and the second sees 0 and is returned.
        for (const auto& c : obj.components())
            if (TypeRegistry::instance().isA(c->typeInfo(), type) && index-- == 0) return c.get();
        return nullptr;
    }

    const SceneLoader& loader_;
    Scene& scene_;
    std::vector<std::string>* filesRead_;
    std::vector<SceneProblem> problems_;
    // The order matters: of two values for one field, the later one stays.
    std::vector<Assign> assigns_;
    // A deque, because Assign keeps pointers to its elements and growing at the end does not move
    // them.
    std::deque<Origin> origins_;
    // A null document marks a file that failed, so it is not read again.
    struct Doc {
        std::shared_ptr<const json> doc;
        size_t bytes = 0;
    };
    std::map<std::string, Doc> docs_;
    std::set<std::string> reported_;  // file, JSON path and message of each problem
    // A null key stands for the scene's roots.
    std::unordered_map<SceneObject*, std::unordered_multimap<std::string, SceneObject*>> childIndex_;
    // Running totals for the budget; repeated uses of a file count again.
    size_t objects_ = 0, bytes_ = 0;
    bool budgetReported_ = false;
    ScenePrefetch* ahead_;
    std::vector<std::string> stack_;
    // Set by resolve around each field value and null at other times.
    const Where* where_ = nullptr;
};

// Fills the scene completely or throws. The Builder is local, so its documents are handed to the
// prefetch on both ways out, after resolve has finished with them.
void build(const SceneLoader& loader, const json& doc, size_t bytes, const std::string& label,
           const std::string& relPath, Scene& scene, std::vector<std::string>* filesRead, ScenePrefetch* ahead) {
    Builder b(loader, scene, filesRead, relPath, bytes, ahead);
    Where w{label, nullptr, 0};
    b.buildDocument(doc, w);
    b.resolve();
    if (!b.problems().empty()) {
        // Nothing of a broken file stays.
        auto objs = scene.releaseAll();
        objs.clear();
        throw SceneFileError(std::move(b.problems()));
    }
}

}  // namespace

// The base class is initialised before problems_, so the text is joined while the vector still
// holds its elements; the move comes after.
SceneFileError::SceneFileError(std::vector<SceneProblem> problems)
    : EngineError(joinProblems(problems)), problems_(std::move(problems)) {}

// ---- tags and layers ------------------------------------------------------------------------

bool TagList::hasTag(const std::string& tag) const { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

// -1 means unknown, and applyHeader tests for it.
int TagList::layer(const std::string& name) const {
    auto it = layers.find(name);
    return it == layers.end() ? -1 : it->second;
}

// Used by the constructor when the content folder has no tags.json.
TagList TagList::builtin() {
    TagList t;
    t.tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
    t.layers = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};
    return t;
}

// Collects the problems of the whole file and throws them together at the end. Only a document
// that is not an object ends the parse at once, as nothing in it could be checked.
TagList TagList::parse(const json& j, const std::string& file) {
    std::vector<SceneProblem> ps;
    TagList t;
    if (!j.is_object()) throw SceneFileError({{file, "", "", "tags.json is an object with \"tags\" and \"layers\""}});
    for (const auto& [key, value] : j.items())
        if (key != "tags" && key != "layers" && key != "//") ps.push_back({file, at("", key), "", "unknown key"});
    if (!j.contains("tags") || !j["tags"].is_array()) {
        ps.push_back({file, "/tags", "", "\"tags\" must be an array of names"});
    } else {
        for (size_t i = 0; i < j["tags"].size(); ++i) {
            const json& v = j["tags"][i];
            // hasTag looks at the tags accepted so far, so the second of two equal names is the
            // one reported.
            if (!v.is_string() || v.get<std::string>().empty()) ps.push_back({file, at("/tags", i), "", "a tag is a non-empty string"});
            else if (t.hasTag(v.get<std::string>())) ps.push_back({file, at("/tags", i), "", "tag listed twice"});
            else t.tags.push_back(v.get<std::string>());
        }
        if (!t.hasTag("Untagged")) ps.push_back({file, "/tags", "", "the list must hold \"Untagged\""});
    }
    // "layers" may be left out, unlike "tags".
    if (j.contains("layers")) {
        if (!j["layers"].is_object()) {
            ps.push_back({file, "/layers", "", "\"layers\" maps names to numbers 0..31"});
        } else {
            for (const auto& [name, n] : j["layers"].items()) {
                if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 31)
                    ps.push_back({file, at("/layers", name), "", "a layer number is 0..31"});
                else t.layers[name] = n.get<int>();
            }
        }
    }
    if (!ps.empty()) throw SceneFileError(std::move(ps));
    return t;
}

// ---- JSON -----------------------------------------------------------------------------------

json SceneLoader::parseJson(const std::string& text, const std::string& label) {
    // Failures leave here as SceneFileError with the file's label, so callers such as readFile
    // handle one kind of exception.
    if (nestedDeeperThan(text, kMaxJsonDepth))
        throw SceneFileError({{label, "", "", "invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"}});
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> from "line".
        size_t p = what.find("line ");
        throw SceneFileError({{label, "", "", "invalid JSON: " + (p == std::string::npos ? what : what.substr(p))}});
    } catch (const std::exception& e) {
        // Parsing can throw more than parse_error: a number too large for a double, such as 1e999,
        // raises out_of_range.
        throw SceneFileError({{label, "", "", std::string("invalid JSON: ") + e.what()}});
    }
}

json SceneLoader::readJson(const std::string& path, const std::string& label, size_t* bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) throw SceneFileError({{label, "", "", "no such file"}});
    // Checked before anything is read. If the size cannot be found, file_size returns the largest
    // value of its type, so that case is refused here too.
    if (fs::file_size(path, ec) > maxBytes)
        throw SceneFileError({{label, "", "", "larger than " + std::to_string(maxBytes >> 20) + " MiB"}});
    // Binary mode keeps line endings as they are, so the byte count matches the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneFileError({{label, "", "", "cannot be read"}});
    std::stringstream ss;
    ss << in.rdbuf();
    // Stored before the parse, so the caller has the size even when the text turns out to be
    // invalid.
    if (bytes) *bytes = ss.str().size();
    return parseJson(ss.str(), label);
}

// ---- the loader -----------------------------------------------------------------------------

SceneLoader::SceneLoader(std::string contentDir, TagList tags, std::vector<BuildEntry> buildList)
    : contentDir_(std::move(contentDir)), tags_(std::move(tags)), buildList_(std::move(buildList)) {}

// Loads the tags first and then the build list, both optional: no tags.json means the built-in
// tags, no build.json an empty list. A file that exists but is wrong throws, so no loader comes
// into being.
SceneLoader::SceneLoader(std::string contentDir) : contentDir_(std::move(contentDir)) {
    std::error_code ec;
    fs::path tagsFile = fs::path(contentDir_) / "tags.json";
    std::string tagsLabel = contentLabel(contentDir_, "tags.json");
    tags_ = fs::exists(tagsFile, ec) ? TagList::parse(readJson(tagsFile.string(), tagsLabel), tagsLabel)
                                     : TagList::builtin();
    fs::path buildFile = fs::path(contentDir_) / "scenes" / "build.json";
    if (!fs::exists(buildFile, ec)) return;
    std::string label = contentLabel(contentDir_, "scenes/build.json");
    json j = readJson(buildFile.string(), label);
    std::vector<SceneProblem> ps;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        throw SceneFileError({{label, "", "", "build.json is an object with a \"scenes\" array"}});
    }
    for (const auto& [key, value] : j.items())
        if (key != "scenes" && key != "//") ps.push_back({label, at("", key), "", "unknown key"});
    const json& list = j["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        std::string jp = at("/scenes", i);
        // The type tests come first because the get calls below throw on other types. The size
        // test leaves no room for further keys, "//" included.
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
            !e["file"].is_string() || e.size() != 2) {
            ps.push_back({label, jp, "", "a build entry is {\"name\": ..., \"file\": ...}"});
            continue;
        }
        BuildEntry b{e["name"].get<std::string>(), e["file"].get<std::string>()};
        // Reports the first fault of an entry only. entry() searches the list built so far, so a
        // repeated name is found at its second use.
        if (b.name.empty()) ps.push_back({label, at(jp, "name"), "", "a scene name is not empty"});
        else if (entry(b.name)) ps.push_back({label, at(jp, "name"), "", "scene \"" + b.name + "\" listed twice"});
        else if (!safeRelativePath(b.file)) ps.push_back({label, at(jp, "file"), "", "a file inside content/scenes"});
        else buildList_.push_back(std::move(b));
    }
    if (!ps.empty()) throw SceneFileError(std::move(ps));
}

std::vector<std::string> SceneLoader::sceneNames() const {
    std::vector<std::string> out;
    for (const auto& e : buildList_) out.push_back(e.name);
    return out;
}

std::string SceneLoader::label(const std::string& relPath) const { return contentLabel(contentDir_, relPath); }

// The pointer leads into buildList_ and is valid as long as that list is unchanged; null means
// that no scene has this name.
const BuildEntry* SceneLoader::entry(const std::string& sceneName) const {
    for (const auto& e : buildList_)
        if (e.name == sceneName) return &e;
    return nullptr;
}

void SceneLoader::loadScene(const std::string& sceneName, Scene& scene, std::vector<std::string>* filesRead,
                            ScenePrefetch* ahead) const {
    const BuildEntry* e = entry(sceneName);
    if (!e)
        throw SceneFileError(
            {{contentLabel(contentDir_, "scenes/build.json"), "", "", "no scene \"" + sceneName + "\" in the build list"}});
    // A prefetch made for another scene or content folder is ignored, and loadFile then makes its
    // own.
    if (ahead && (ahead->sceneName() != sceneName || ahead->contentDir() != contentDir_)) ahead = nullptr;
    loadFile(e->file, scene, filesRead, ahead);
}

void SceneLoader::loadFile(const std::string& file, Scene& scene, std::vector<std::string>* filesRead,
                           ScenePrefetch* ahead) const {
    // An absolute path is read directly: it is its own label, is not asked of the prefetch and is
    // not added to filesRead. Its includes and prefabs still come from the content folder.
    bool absolute = fs::path(file).is_absolute();
    std::string path = absolute ? file : (fs::path(contentDir_) / "scenes" / file).string();
    std::string label = absolute ? file : contentLabel(contentDir_, "scenes/" + file);
    const std::string rel = absolute ? file : "scenes/" + file;
    // Without a prefetch the includes and prefabs are still read on worker threads while this one
    // builds, in the order the build asks for them.
    std::unique_ptr<ScenePrefetch> local;
    if (!ahead) {
        // Given no files, it starts no threads yet; readAlso below does that once the top document
        // shows what is needed.
        local = std::make_unique<ScenePrefetch>(contentDir_, std::string(), std::vector<std::string>{});
        ahead = local.get();
    }
    ScenePrefetch::File top;
    // A false result from take means that this thread reads the file itself; a true one brings
    // either a document or the error met while reading.
    if (absolute || !ahead->take(rel, top)) {
        top.doc = std::make_shared<const json>(readJson(path, label, &top.bytes));
    } else if (top.error) {
        std::rethrow_exception(top.error);
    }
    // Called before the build, so workers can read the named files while this thread creates
    // objects.
    ahead->readAlso(*top.doc);
    if (filesRead && !absolute) filesRead->push_back(rel);
    build(*this, *top.doc, top.bytes, label, rel, scene, filesRead, ahead);
    // Comes after build, because the recorded field values pointed into this document until then.
    ahead->retire({std::move(top.doc)});
}

void SceneLoader::loadText(const std::string& text, const std::string& fileLabel, Scene& scene,
                           std::vector<std::string>* filesRead) const {
    json doc = parseJson(text, fileLabel);
    ScenePrefetch ahead(contentDir_, std::string(), {});
    ahead.readAlso(doc);
    // The label also serves as the top file's path in the cycle check, and the length of the text
    // counts as its bytes.
    build(*this, doc, text.size(), fileLabel, fileLabel, scene, filesRead, &ahead);
}

// Starts reading the scene's top file at once; the worker that parses it queues the files it
// names. An unknown scene gives null and is left for loadScene to report.
std::shared_ptr<ScenePrefetch> SceneLoader::prefetch(const std::string& sceneName) const {
    const BuildEntry* e = entry(sceneName);
    if (!e) return nullptr;
    return std::make_shared<ScenePrefetch>(contentDir_, sceneName, std::vector<std::string>{"scenes/" + e->file});
}

// ---- reading ahead ----------------------------------------------------------------------------

namespace {

// The files a document names, in the order a build asks for them: includes (content/scenes/) and
// prefabs (content/prefabs/). Names a build would refuse are left to it.
void namedFiles(const json& doc, std::vector<std::string>& out) {
    // An explicit stack instead of recursion. Children are pushed in reverse, so they are popped
    // in the order they are stored in the document.
    std::vector<const json*> todo{&doc};
    while (!todo.empty()) {
        const json* j = todo.back();
        todo.pop_back();
        if (j->is_object()) {
            // Looks in every object of the document, whatever it stands for, so a file may be read
            // ahead that the build does not ask for; it then just stays untaken.
            auto inc = j->find("include");
            if (inc != j->end() && inc->is_string() && safeRelativePath(inc->get<std::string>()))
                out.push_back("scenes/" + inc->get<std::string>());
            auto pre = j->find("prefab");
            if (pre != j->end() && pre->is_string() && safeRelativePath(pre->get<std::string>())) {
                std::string p = pre->get<std::string>();
                // Must add the extension as buildInstance does, since take finds files by this
                // exact string.
                out.push_back("prefabs/" + (p.size() > 5 && p.ends_with(".json") ? p : p + ".json"));
            }
            for (auto it = j->rbegin(); it != j->rend(); ++it) todo.push_back(&*it);
        } else if (j->is_array()) {
            for (auto it = j->rbegin(); it != j->rend(); ++it) todo.push_back(&*it);
        }
    }
}

// Makes the assets the components of a document name (meshes, textures, sounds: their fields'
// prepare), so that the build finds them made. What a value names is made the same whichever
// thread makes it, and a bad one is left for the build to report.
void prepareAssets(const json& doc, const std::atomic<bool>& cancelled) {
    const TypeRegistry& types = TypeRegistry::instance();
    // An unknown type or field is passed over here. work calls this function outside its try
    // block, so a prepare must not let an exception escape.
    auto fields = [&](const TypeInfo* info, const json& values) {
        if (!info || !values.is_object()) return;
        for (const auto& [key, value] : values.items())
            if (const FieldInfo* f = types.field(info, key); f && f->prepare) f->prepare(value);
    };
    std::vector<const json*> todo{&doc};
    // The flag is tested at each node, so a prefetch being destroyed does not wait for the assets
    // of the whole document.
    while (!todo.empty() && !cancelled) {
        const json* j = todo.back();
        todo.pop_back();
        if (j->is_object()) {
            auto type = j->find("component");
            if (type != j->end() && type->is_string()) fields(types.find(type->get<std::string>()), *j);
            // An override's components, by type ("Type" or "Type#n").
            auto cs = j->find("components");
            // In an object entry "components" is an array, whose items are reached as ordinary
            // children. Only an override has an object here, and "Light#2" is cut to "Light" to
            // find the type.
            if (cs != j->end() && cs->is_object())
                for (const auto& [key, values] : cs->items()) fields(types.find(key.substr(0, key.find('#'))), values);
            for (auto it = j->rbegin(); it != j->rend(); ++it) todo.push_back(&*it);
        } else if (j->is_array()) {
            for (auto it = j->rbegin(); it != j->rend(); ++it) todo.push_back(&*it);
        }
    }
}

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;  // a build without threads (the web page's) reads each file when asked for
#else
constexpr bool kThreads = true;
#endif

}  // namespace

// What the workers and the building thread share. The entries, the queue and the counters are used
// with the mutex held; `cancelled` is atomic so that prepareAssets can read it without the lock.
struct ScenePrefetch::State {
    std::mutex mutex;
    // Notified when a file is done, when files may have been queued, when a worker finishes or
    // leaves, and on stop.
    std::condition_variable changed;
    // A file normally goes through these in order. take may also turn Queued straight into
    // Claimed, and a worker that later finds the name in the queue skips it.
    enum class Status { Queued, Reading, Done, Claimed };
    struct Entry {
        Status status = Status::Queued;
        File file;
    };
    // A map, because take keeps an iterator while it waits and workers may insert entries
    // meanwhile; map iterators survive that.
    std::map<std::string, Entry> files;
    std::deque<std::string> queue;
    size_t bytesAhead = 0;  // of every file queued: no more than a scene's budget is read ahead
    bool stop = false;
    std::atomic<bool> cancelled{false};  // stop, read without the mutex
    // `busy` counts files in the hands of workers, from leaving the queue until their assets are
    // made; `running` counts workers that have not left their loop.
    int busy = 0, running = 0;
    std::vector<std::thread> workers;
    // One thread for each retire call that had documents, joined by the destructor.
    std::vector<std::thread> freers;

    // Queues the files not yet known; the mutex held.
    void plan(const std::string& dir, const std::vector<std::string>& rels) {
        for (const std::string& rel : rels) {
            // A name already known is not queued again whatever its status, which also ends the
            // chain when files name each other.
            if (files.count(rel)) continue;
            std::error_code ec;
            const auto size = fs::file_size(fs::path(dir) / rel, ec);
            // Past the budget the rest of the list is left for the build to read. A file whose
            // size cannot be found is queued all the same, so the attempt to read it yields the
            // error.
            if (!ec && (bytesAhead += size_t(size)) > SceneLoader::maxBytes) return;
            files[rel];
            queue.push_back(rel);
        }
    }
};

ScenePrefetch::ScenePrefetch(std::string contentDir, std::string sceneName, std::vector<std::string> rels)
    : contentDir_(std::move(contentDir)), sceneName_(std::move(sceneName)), state_(std::make_unique<State>()) {
    // With kThreads false nothing is ever planned, so take answers false and each file is read by
    // its caller.
    if (!kThreads || rels.empty()) return;
    std::lock_guard lock(state_->mutex);
    state_->plan(contentDir_, rels);
    startLocked();
}

// Workers leave when nothing is queued or being read; a later readAlso starts them again.
void ScenePrefetch::startLocked() {
    State& s = *state_;
    // The caller holds the mutex. Workers still running need no new threads, as they take new
    // files from the queue.
    if (s.running > 0 || s.queue.empty() || s.stop) return;
    for (std::thread& t : s.workers) t.join();  // gone already: they left holding nothing
    s.workers.clear();
    // hardware_concurrency may return 0 when the number is unknown, which becomes 1 worker; 16
    // becomes 4.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    // Set for all workers before the first starts. They wait for the mutex held by the caller, and
    // each lowers the count as it leaves.
    s.running = int(workers);
    for (unsigned k = 0; k < workers; ++k) s.workers.emplace_back([this] { work(); });
}

// The document is searched before the mutex is taken, so workers are not held up by it.
void ScenePrefetch::readAlso(const json& doc) {
    if (!kThreads) return;
    std::vector<std::string> rels;
    namedFiles(doc, rels);
    std::lock_guard lock(state_->mutex);
    const size_t before = state_->queue.size();
    state_->plan(contentDir_, rels);
    // One file more gains nothing from a thread: the build reads it when it comes to it.
    if (state_->queue.size() - before >= 2 || state_->running > 0) startLocked();
    // Wakes workers that wait with an empty queue.
    state_->changed.notify_all();
}

ScenePrefetch::~ScenePrefetch() {
    {
        // Sets the flags and empties the queue under the mutex, then releases it before joining,
        // because the workers need it to leave. A worker in the middle of a file finishes reading
        // it first.
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
        state_->cancelled = true;
        state_->queue.clear();
    }
    state_->changed.notify_all();
    for (std::thread& t : state_->workers) t.join();
    // Waiting here means that the documents given to retire are freed by the time the prefetch is
    // gone.
    for (std::thread& t : state_->freers) t.join();
}

void ScenePrefetch::work() {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    for (;;) {
        // An empty queue alone is no reason to leave: a busy worker may still parse a file that
        // names more.
        if (s.stop || (s.queue.empty() && s.busy == 0)) break;
        if (s.queue.empty()) {
            // Waits without a condition, since the top of the loop checks everything again after a
            // wake-up.
            s.changed.wait(lock);
            continue;
        }
        std::string rel = std::move(s.queue.front());
        s.queue.pop_front();
        State::Entry& e = s.files[rel];
        // take has claimed the file since it was queued, so the building thread reads it.
        if (e.status != State::Status::Queued) continue;
        e.status = State::Status::Reading;
        ++s.busy;
        // Reading and parsing run without the mutex, so several workers can do them at once.
        lock.unlock();
        File f;
        std::vector<std::string> named;
        try {
            f.doc = std::make_shared<const json>(
                SceneLoader::readJson((fs::path(contentDir_) / rel).string(), contentLabel(contentDir_, rel), &f.bytes));
            namedFiles(*f.doc, named);
        } catch (...) {
            f.doc.reset();
            // Whatever went wrong is kept with the entry. The status still becomes Done, so a
            // thread waiting in take is woken and gets the error.
            f.error = std::current_exception();
        }
        // The file is ready for the build first; its assets are made next.
        lock.lock();
        State::Entry& read = s.files[rel];
        read.status = State::Status::Done;
        read.file = f;
        // Planned before busy is lowered, so the other workers do not leave while files are still
        // being added.
        if (!s.stop) s.plan(contentDir_, named);
        s.changed.notify_all();
        lock.unlock();
        if (f.doc) prepareAssets(*f.doc, s.cancelled);
        f = File();  // the build may free the document first
        lock.lock();
        // With busy at 0 and the queue empty, the notified workers find that they can leave.
        --s.busy;
        s.changed.notify_all();
    }
    --s.running;
    s.changed.notify_all();
}

// Hands over a file at most once. True fills `out` with a document or an error, after a wait if a
// worker is still reading; false means that the caller must read the file itself.
bool ScenePrefetch::take(const std::string& rel, File& out) {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    auto it = s.files.find(rel);
    if (it == s.files.end() || it->second.status == State::Status::Claimed) {
        // Not read ahead (or asked for twice): the caller reads it, and no worker starts on it.
        s.files[rel].status = State::Status::Claimed;
        return false;
    }
    if (it->second.status == State::Status::Queued) {
        // Nobody has started on it: quicker to read it here than to wait for a worker.
        it->second.status = State::Status::Claimed;
        return false;
    }
    // Only Reading and Done get this far, and a worker that set Reading goes on to set Done even
    // on an error, so the wait ends.
    s.changed.wait(lock, [&] { return it->second.status == State::Status::Done; });
    // Moved out, so the prefetch keeps no share that would hold the document in memory.
    out = std::move(it->second.file);
    it->second.status = State::Status::Claimed;
    return true;
}

void ScenePrefetch::wait() {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    // Waits for the assets as well, because workers leave only when none is busy. If no worker was
    // started it returns at once, even with a file still queued.
    s.changed.wait(lock, [&] { return s.stop || s.running == 0; });
}

void ScenePrefetch::retire(std::vector<std::shared_ptr<const json>> docs) {
    // Avoids starting a thread for nothing.
    if (docs.empty()) return;
    if (!kThreads) return;  // freed here, as they go out of scope
    std::lock_guard lock(state_->mutex);
    // The thread owns the vector and drops its shares there; a document still shared elsewhere
    // lives on. `mutable` is needed because clear changes the captured vector.
    state_->freers.emplace_back([docs = std::move(docs)]() mutable { docs.clear(); });
}

// Connects a content folder to the engine's scenes. The callbacks hold the loader by shared
// pointer, so it lives as long as they do, even if the caller drops the result. Wrong tags.json or
// build.json files throw before anything in the engine is changed.
std::shared_ptr<const SceneLoader> installContent(Engine& engine, const std::string& contentDir) {
    auto loader = std::make_shared<const SceneLoader>(contentDir);
    engine.scenes().setBuildList(loader->sceneNames());
    engine.scenes().setFileSource([loader](const std::string& name, Scene& scene, ScenePrefetch* ahead) {
        loader->loadScene(name, scene, nullptr, ahead);
    });
    engine.scenes().setPrefetchSource([loader](const std::string& name) { return loader->prefetch(name); });
    return loader;
}

}  // namespace pv
