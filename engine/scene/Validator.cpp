/*
 * Checks scenes by really building them and then looking over the resulting objects.
 * validateContent runs each build-list scene through validateBuildScene, which loads it into a
 * temporary Scene and passes a successful load to validateScene for tags and component fields.
 * Problems are appended to one shared list, while the files read by the loads are gathered so that
 * JSON files under scenes/ that no load used can be reported last.
 */
#include "engine/scene/Validator.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"

namespace fs = std::filesystem;

namespace pv {

void validateScene(const Scene& scene, const TagList& tags, const std::string& file, std::vector<SceneProblem>& out) {
    const TypeRegistry& reg = TypeRegistry::instance();
    scene.forEach([&](SceneObject& o) {
        std::string path = o.path();
        if (!tags.hasTag(o.tag)) out.push_back({file, "", path, "unknown tag \"" + o.tag + "\" (not in tags.json)"});
        for (const auto& c : o.components()) {
            const TypeInfo* t = c->typeInfo();
            if (!t) continue;
            for (const FieldInfo* f : reg.allFields(t)) {
                if (f->isStatic) continue;
                std::string field = c->typeName() + "." + f->name;
                if (f->emptyRefs && !f->optional) {
                    std::vector<std::string> slots;
                    f->emptyRefs(c.get(), slots);
                    for (const auto& s : slots) out.push_back({file, "", path, field + s + " is not set"});
                }
                if (f->problems) {
                    std::vector<std::string> lines;
                    f->problems(c.get(), lines);
                    // A line starting with "[" is joined directly: "[1] bad" on Door.keys gives
                    // "Door.keys[1] bad", while "bad" gives "Door.keys: bad".
                    for (const auto& l : lines)
                        out.push_back({file, "", path, field + (l.starts_with("[") ? "" : ": ") + l});
                }
            }
        }
        return true;
    });
}

void validateBuildScene(const SceneLoader& loader, Engine& engine, const std::string& sceneName,
                        std::vector<SceneProblem>& out, std::vector<std::string>* filesRead) {
    const BuildEntry* e = loader.entry(sceneName);
    std::string file = e ? e->file : sceneName;
    // Ends as the position of the first entry with this name, or as the list's size when none
    // matches.
    int index = 0;
    for (const auto& b : loader.buildList()) {
        if (b.name == sceneName) break;
        ++index;
    }
    Scene scene(&engine, sceneName, index);
    try {
        loader.loadScene(sceneName, scene, filesRead);
    } catch (const SceneFileError& err) {
        out.insert(out.end(), err.problems().begin(), err.problems().end());
        // A failed load leaves the scene empty, so there are no objects left to check.
        return;
    }
    validateScene(scene, loader.tags(), loader.label("scenes/" + file), out);
}

ContentReport validateContent(const SceneLoader& loader, Engine& engine) {
    ContentReport r;
    std::vector<std::string> used;
    for (const auto& e : loader.buildList()) {
        r.scenes.push_back(e.name);
        validateBuildScene(loader, engine, e.name, r.problems, &used);
    }
    // Scene files that no build-list scene loads or includes.
    std::set<std::string> usedSet(used.begin(), used.end());
    // Added from the list itself, so a scene whose load failed is not also reported as unused.
    for (const auto& e : loader.buildList()) usedSet.insert("scenes/" + e.file);
    fs::path dir = fs::path(loader.contentDir()) / "scenes";
    std::error_code ec;
    std::vector<std::string> orphans;
    if (fs::is_directory(dir, ec))
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file() || it->path().extension() != ".json") continue;
            // Built with forward slashes to match the names in usedSet: ui/Hud.json under the
            // scenes folder becomes "scenes/ui/Hud.json".
            std::string rel = "scenes/" + it->path().lexically_relative(dir).generic_string();
            if (rel == "scenes/build.json" || usedSet.count(rel)) continue;
            orphans.push_back(rel);
        }
    // Directory iteration has no fixed order; sorting keeps the report the same between runs.
    std::sort(orphans.begin(), orphans.end());
    for (const auto& o : orphans)
        r.problems.push_back({loader.label(o), "", "", "not in build.json and not included by any scene of it"});
    return r;
}

}  // namespace pv
