// The engine writes dirty values within a second of real time, at each scene load and at shutdown.
#include <gtest/gtest.h>

#include "engine/platform/PreferenceStore.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;
using pv::test::TempDir;

namespace {

int32_t onDisk(const std::string& dir, const char* key) {
    PreferenceStore reader(nullptr);  // reads beside the engine's store, which holds the lock
    reader.open(dir);
    return reader.GetInt(key);
}

TEST(StoreFlush, DirtyValuesReachDiskWithinOneSecondOfFrames) {
    TempDir dir;
    HeadlessApp app(dir.path());
    app.loadBuilt("Test", [](Scene&) {});
    ASSERT_TRUE(app.engine().store().writable());
    app.engine().store().SetInt("Cash", 300);
    app.step(30);
    EXPECT_EQ(onDisk(dir.path(), "Cash"), 0) << "not yet: at most once a second";
    app.step(31);
    EXPECT_EQ(onDisk(dir.path(), "Cash"), 300);
}

TEST(StoreFlush, SceneLoadAndShutdownWriteAtOnce) {
    TempDir dir;
    {
        HeadlessApp app(dir.path());
        app.loadBuilt("Test", [](Scene&) {});
        app.engine().store().SetInt("Level", 4);
        app.engine().scenes().loadScene("Other");
        app.step();
        EXPECT_EQ(onDisk(dir.path(), "Level"), 4);
        app.engine().store().SetInt("Level", 5);
        app.engine().shutdown();
        EXPECT_EQ(onDisk(dir.path(), "Level"), 5);
    }
    HeadlessApp again(dir.path());
    EXPECT_EQ(again.engine().store().GetInt("Level"), 5);
}

}  // namespace
