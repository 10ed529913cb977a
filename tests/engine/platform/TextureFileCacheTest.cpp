/*
 * Checks a disk cache for painted textures, first on its own and then behind the asset cache. The
 * direct tests save pixels under a JSON description, disturb the file or the request, and read
 * back through load, which answers a miss with a plain false. The last test hands the cache to
 * Assets as its texture store and follows one texture through two simulated runs. Assets keeps its
 * store and its cached textures in static state, so the fixture resets both after each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Assets.h"
#include "engine/core/Errors.h"
#include "engine/platform/TextureFileCache.h"

using namespace pv;
namespace fs = std::filesystem;

namespace {

// The folder name carries the process id, so test processes running side by side do not share it.
// SetUp only clears the path; the cache itself makes the folder when it saves.
class TextureFileCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("pv-texcache-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override {
        Assets::setTextureStore(nullptr);
        Assets::clearCache();
        fs::remove_all(dir);
    }
    // Byte i is (i * 7 + seed) mod 256, so images of one size made with seeds 1 and 2 differ in
    // every byte. An 8 by 4 image gives 128 bytes.
    std::vector<uint8_t> pixels(int w, int h, uint8_t seed) const {
        std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 7 + seed);
        return p;
    }
    fs::path dir;
    const std::string desc = R"({"type":"windows","seed":4})";
};

TEST_F(TextureFileCacheTest, KeepsWhatWasSavedAndIgnoresEveryOtherFile) {
    const auto saved = pixels(8, 4, 3);
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> spoil;
        // The defaults describe a miss at the saved size, so a row names only what it changes.
        std::string version = "v1";
        int width = 8;
        bool hit = false;
    };
    const Case cases[] = {
        {"the file as saved", [](const fs::path&) {}, "v1", 8, true},
        {"another generators version", [](const fs::path&) {}, "v2"},
        {"another size", [](const fs::path&) {}, "v1", 16},
        {"a pixel changed",
         [](const fs::path& f) {
             // Opening for reading and writing keeps the old contents, so the length stays the
             // same and only a check of the bytes can notice the change.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(-20, std::ios::end);
             io.put('\x55');
         }},
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 9); }},
        {"a byte too many",
         [](const fs::path& f) { std::ofstream(f, std::ios::app | std::ios::binary) << 'x'; }},
        {"gone", [](const fs::path& f) { fs::remove(f); }},
        // A FIFO left in its place must not block the start.
        {"a FIFO",
         [](const fs::path& f) {
             // mkfifo fails if the name exists, so the saved file has to go first.
             fs::remove(f);
             ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
         }},
        // A link planted in its place is not followed, even to a file that would match.
        {"a symbolic link to a good copy",
         [](const fs::path& f) {
             // The renamed copy keeps its valid bytes, so a miss here comes from the link and not
             // from bad data.
             fs::rename(f, f.string() + ".good");
             fs::create_symlink(f.string() + ".good", f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A FIFO, a link or a ".good" copy from the previous row must not reach the next one.
        fs::remove_all(dir);
        TextureFileCache writer(dir.string(), "v1");
        writer.save(desc, 8, 4, saved);
        ASSERT_EQ(writer.writes, 1);
        c.spoil(writer.pathFor(desc));
        // A second instance holds nothing in memory from the save, so a hit has to come from the
        // disk.
        TextureFileCache reader(dir.string(), c.version);
        std::vector<uint8_t> got;
        EXPECT_EQ(reader.load(desc, c.width, 4, got), c.hit);
        if (c.hit) {
            EXPECT_EQ(got, saved);
        }
        EXPECT_EQ(reader.load(R"({"type":"windows","seed":5})", 8, 4, got), false) << "another description";
    }
}

TEST_F(TextureFileCacheTest, ASaveReplacesADamagedFileAndLeavesNoTemporaryFiles) {
    TextureFileCache cache(dir.string(), "v1");
    cache.save(desc, 8, 4, pixels(8, 4, 1));
    fs::resize_file(cache.pathFor(desc), 10);
    std::vector<uint8_t> got;
    ASSERT_FALSE(cache.load(desc, 8, 4, got));
    cache.save(desc, 8, 4, pixels(8, 4, 2));
    ASSERT_TRUE(cache.load(desc, 8, 4, got));
    EXPECT_EQ(got, pixels(8, 4, 2));
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        ++files;
        // A temporary file left by either save would show up here, by its extension or in the
        // count.
        EXPECT_EQ(e.path().extension(), ".tex") << e.path();
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all) << "a private folder";
}

TEST_F(TextureFileCacheTest, AFolderThatCannotBeMadeOnlyCostsARepaint) {
    std::ofstream(dir.string()) << "a file where the folder should be";
    TextureFileCache cache((dir / "textures").string(), "v1");
    // The failure has to stay inside save: an exception here would fail the test.
    cache.save(desc, 8, 4, pixels(8, 4, 1));
    std::vector<uint8_t> got;
    EXPECT_EQ(cache.writes, 0);
    EXPECT_FALSE(cache.load(desc, 8, 4, got));
    fs::remove(dir);
}

// Through the asset cache: a world texture is checked when it is asked for, painted only when
// its pixels are read, kept in the store, and the next run reads the very same pixels back.
TEST_F(TextureFileCacheTest, WorldTexturesArePaintedOnFirstReadAndKeptBetweenRuns) {
    const nlohmann::json d = nlohmann::json::parse(R"({"type": "windows", "rows": 3, "seed": 9})");
    Assets::clearCache();
    // The reference pixels are painted before this test sets a store.
    std::vector<uint8_t> plain = Assets::texture(d)->pixels();
    Assets::clearCache();

    auto first = std::make_shared<TextureFileCache>(dir.string(), "v1");
    Assets::setTextureStore(first);
    TexturePtr t = Assets::texture(d);
    EXPECT_FALSE(t->painted()) << "nothing painted before anything reads it";
    EXPECT_EQ(first->misses + first->writes, 0);
    EXPECT_EQ(t->pixels(), plain);
    EXPECT_EQ(first->writes, 1);

    // Without this the painted texture would still be cached and the second store would not be
    // asked.
    Assets::clearCache();
    auto second = std::make_shared<TextureFileCache>(dir.string(), "v1");
    Assets::setTextureStore(second);
    EXPECT_EQ(Assets::texture(d)->pixels(), plain);
    EXPECT_EQ(second->hits, 1);
    EXPECT_EQ(second->writes, 0);

    // A bad description still fails when the scene asks for it, not when it is first drawn.
    EXPECT_THROW(Assets::texture(nlohmann::json::parse(R"({"type": "windows", "rows": 0})")), EngineError);
}

}  // namespace
