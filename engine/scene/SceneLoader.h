#pragma once
// Scene files: JSON object trees under content/scenes/, prefabs under content/prefabs/, the build
// list content/scenes/build.json and the tag and layer lists content/tags.json. The format is
// described in docs/scene-format.md.
//
// Loading is all or nothing: every problem of a file (bad JSON, unknown component, field,
// operation or tag, a value of the wrong type, a path that names no object) is collected with
// the file and the JSON path inside it, and the load then throws SceneFileError listing them, so
// a scene never starts half-built.
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"

namespace pv {

class Engine;
class Scene;
class SceneObject;
class ScenePrefetch;

// One problem in a scene file.
struct SceneProblem {
    std::string file;        // as given to the loader (relative to the content folder when inside it)
    std::string jsonPath;    // JSON pointer inside the file ("/objects/2/components/0/speed"); may be empty
    std::string objectPath;  // the object it concerns, when known ("Canvas/Menu/Play")
    std::string message;
    // "file: /json/path (object Canvas/Menu): message"
    std::string text() const;
};

class SceneFileError : public EngineError {
public:
    explicit SceneFileError(std::vector<SceneProblem> problems);
    const std::vector<SceneProblem>& problems() const { return problems_; }

private:
    std::vector<SceneProblem> problems_;
};

// The project's tags and layers (content/tags.json).
struct TagList {
    std::vector<std::string> tags;
    std::map<std::string, int> layers;  // name -> layer number 0..31
    bool hasTag(const std::string& tag) const;
    // Layer number of a name; -1 when unknown.
    int layer(const std::string& name) const;
    // Parses tags.json; throws SceneFileError naming `file` on a bad one.
    static TagList parse(const nlohmann::json& j, const std::string& file);
    // The engine's usual tags and layers, for loaders made without a content folder.
    static TagList builtin();
};

struct BuildEntry {
    std::string name;  // scene name ("MainMenu")
    std::string file;  // relative to content/scenes/ ("MainMenu.json")
};

class SceneLoader {
public:
    // Reads contentDir/tags.json (the built-in lists when it does not exist) and
    // contentDir/scenes/build.json (an empty build list when it does not exist). Throws
    // SceneFileError when either is present but broken.
    explicit SceneLoader(std::string contentDir);
    // A loader with explicit lists (tests, the fuzzer).
    SceneLoader(std::string contentDir, TagList tags, std::vector<BuildEntry> buildList);

    const std::string& contentDir() const { return contentDir_; }
    const TagList& tags() const { return tags_; }
    const std::vector<BuildEntry>& buildList() const { return buildList_; }
    std::vector<std::string> sceneNames() const;
    // How messages name a file of the content folder: "content/scenes/MainMenu.json" for
    // "scenes/MainMenu.json".
    std::string label(const std::string& relPath) const;
    // The build entry of a scene name; nullptr when it is not listed.
    const BuildEntry* entry(const std::string& sceneName) const;

    // Builds the scene named in the build list into `scene` (which must be empty and not yet
    // running); throws SceneFileError.
    // On failure the scene is left empty. `filesRead`, when given, receives every file the scene
    // pulled in (includes and prefabs, relative to the content folder). `ahead`, when given, is a
    // prefetch of this scene by this loader: its files are taken from it (one of another scene or
    // content folder is ignored), and what is built, and every problem, are the same as without it.
    void loadScene(const std::string& sceneName, Scene& scene, std::vector<std::string>* filesRead = nullptr,
                   ScenePrefetch* ahead = nullptr) const;
    // Builds a file (relative to contentDir/scenes/, or an absolute path) into `scene`.
    void loadFile(const std::string& file, Scene& scene, std::vector<std::string>* filesRead = nullptr,
                  ScenePrefetch* ahead = nullptr) const;

    // Starts reading and parsing the files of a scene of the build list (its file, its includes
    // and the prefabs they name) on worker threads, for a loadScene asked for later. Reading a
    // broken or missing file fails quietly here; the load reports it as a load without the
    // prefetch would. Null for a scene that is not in the build list.
    std::shared_ptr<ScenePrefetch> prefetch(const std::string& sceneName) const;
    // Builds from JSON text; `fileLabel` names it in messages. Includes and prefabs are still read
    // from the content folder.
    void loadText(const std::string& text, const std::string& fileLabel, Scene& scene,
                  std::vector<std::string>* filesRead = nullptr) const;

    // What one scene may build, includes and prefabs counted each time they are used: objects and
    // includes, and bytes of files (a file is refused when it alone is larger). A scene past either fails to
    // load with one problem saying which, so that files that fan out cannot exhaust memory or time.
    static constexpr size_t maxObjects = 200000;
    static constexpr size_t maxBytes = size_t(64) << 20;

    // Reads and parses a JSON file (depth-limited, at most maxBytes); throws SceneFileError naming
    // it. `bytes`, when given, receives the file's size.
    static nlohmann::json readJson(const std::string& path, const std::string& label, size_t* bytes = nullptr);
    static nlohmann::json parseJson(const std::string& text, const std::string& label);

private:
    std::string contentDir_;
    TagList tags_;
    std::vector<BuildEntry> buildList_;
};

// The files of one scene read and parsed ahead of its load (SceneLoader::prefetch): pure data,
// read on up to four worker threads. Dropping it stops the reading and waits for its threads, so
// none outlives its owner.
class ScenePrefetch {
public:
    // Reads the files `rels` (relative to contentDir) and then every include and prefab they name.
    ScenePrefetch(std::string contentDir, std::string sceneName, std::vector<std::string> rels);
    ~ScenePrefetch();
    ScenePrefetch(const ScenePrefetch&) = delete;
    ScenePrefetch& operator=(const ScenePrefetch&) = delete;

    const std::string& sceneName() const { return sceneName_; }
    const std::string& contentDir() const { return contentDir_; }

    struct File {
        std::shared_ptr<const nlohmann::json> doc;  // null when it could not be read
        size_t bytes = 0;
        std::exception_ptr error;  // what reading it threw (SceneFileError naming the file)
    };
    // The file `rel`, waiting for it while a worker reads it; false when the prefetch does not read
    // it (the caller reads it itself: a worker will not read it after this).
    bool take(const std::string& rel, File& out);
    // Reads the files `doc` names too (and those they name), unless already known.
    void readAlso(const nlohmann::json& doc);
    // Waits until every file is read (tests).
    void wait();
    // Hands over documents a finished load no longer needs: they are freed on a worker thread.
    void retire(std::vector<std::shared_ptr<const nlohmann::json>> docs);

private:
    void work();
    void startLocked();
    struct State;
    std::string contentDir_, sceneName_;
    std::unique_ptr<State> state_;
};

// Reads content/scenes/build.json and content/tags.json from contentDir, sets the engine's build
// list and makes loadScene(name) build scenes from their files, read ahead by prefetchScene.
// Throws SceneFileError when the lists are broken. Returns the loader the engine now uses.
std::shared_ptr<const SceneLoader> installContent(Engine& engine, const std::string& contentDir);

}  // namespace pv
