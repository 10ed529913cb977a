/*
 * Checks how renderers share materials and how the material library hands them out. Two boxes
 * start with one shared material; asking a renderer for its own material gives it a private copy,
 * and the tests read the resulting colours from the render frame. The library tests cover lookup
 * by name, by description and after a failed definition. The library is static, so each test
 * starts by clearing it or by defining what it needs.
 */
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

class MaterialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MaterialLibrary::clear();
        app.step();
        shared = MaterialLibrary::define({{"name", "Obstacle"}, {"color", "#808080"}});
        a = make("A");
        b = make("B");
    }
    // Both renderers hold the same material pointer, which is what lets one change to it reach
    // both.
    MeshRenderer* make(const char* name) {
        SceneObject* o = app.engine().createObject(name);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh = Assets::mesh({{"type", "box"}});
        r->sharedMaterial = shared;
        return r;
    }
    // The colour each renderer is drawn with this frame, by object name.
    Color drawn(const MeshRenderer* r) {
        // A step is needed so that the frame includes changes made since the last one.
        app.step();
        const RenderFrame& f = app.engine().renderFrame();
        auto* sys = app.engine().system<RenderSystem>();
        // The renderer list and the frame's meshes are matched by index. This holds here because
        // both renderers are shown and have a mesh; a skipped one would shift the later entries.
        for (size_t i = 0; i < sys->renderers().size(); ++i)
            if (sys->renderers()[i] == r) return f.meshes[i].color;
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and a default colour returned.
        ADD_FAILURE() << "renderer not drawn";
        return {};
    }
    HeadlessApp app;
    MaterialPtr shared;
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;
};

TEST_F(MaterialTest, OwnInstanceChangesOnlyThatObject) {
    MaterialPtr own = a->material();
    own->color = Color::red();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->material(), own) << "the instance is made once";
    EXPECT_EQ(drawn(a), Color::red());
    EXPECT_EQ(drawn(b), shared->color);
    // Hex 80 is 128, so each channel is 128/255; painting the copy red has left the shared one as
    // defined.
    EXPECT_EQ(shared->color, (Color{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}));
}

TEST_F(MaterialTest, SharedChangeShowsOnEveryUserButNotOnInstances) {
    a->material()->color = Color::red();
    shared->color = Color::blue();
    EXPECT_EQ(drawn(b), Color::blue());
    EXPECT_EQ(drawn(a), Color::red()) << "the own copy no longer follows the asset";
    // Assigning another shared material drops the copy; asking again copies the new one.
    MaterialPtr other = MaterialLibrary::define({{"name", "Other"}, {"color", "#00ff00"}});
    // The red copy made above must not survive this assignment.
    a->sharedMaterial = other;
    EXPECT_EQ(drawn(a), Color::green());
    MaterialPtr second = a->material();
    EXPECT_NE(second, other);
    EXPECT_EQ(second->color, Color::green());
}

TEST_F(MaterialTest, NamedMaterialLastsForTheRunAndKeepsChanges) {
    shared->mainTexture = Assets::texture({{"type", "solid"}, {"color", "#ff0000"}});
    // A later scene describing the same material gets the painted one, not a fresh copy.
    MaterialPtr again = MaterialLibrary::get({{"name", "Obstacle"}, {"color", "#808080"}});
    // The description says nothing of a texture, so the name alone decides which material comes
    // back.
    EXPECT_EQ(again, shared);
    EXPECT_NE(again->mainTexture, nullptr);
    EXPECT_EQ(MaterialLibrary::get("Obstacle"), shared);
}

TEST(MaterialLibraryTest, RejectsBadDescriptions) {
    MaterialLibrary::clear();
    // A bare string is a lookup by name and fails when nothing has it. The others are an unknown
    // key, a colour that is not hex, an unknown texture type, an empty name, a number for a
    // boolean, and a value that is neither text nor object.
    const nlohmann::json bad[] = {
        "NoSuchMaterial",
        {{"name", "X"}, {"colour", "#ffffff"}},
        {{"name", "X"}, {"color", "red"}},
        {{"name", "X"}, {"mainTexture", {{"type", "nosuchtexture"}}}},
        {{"name", ""}},
        {{"unlit", 1}},
        42,
    };
    for (const auto& d : bad) EXPECT_THROW(MaterialLibrary::get(d), EngineError) << d.dump();
    // Three of the rejected rows use the name X.
    EXPECT_EQ(MaterialLibrary::find("X"), nullptr) << "a rejected definition leaves nothing behind";
}

TEST(MaterialLibraryTest, UnnamedDescriptionsAreSharedByTheirText) {
    MaterialLibrary::clear();
    nlohmann::json d = {{"color", "#102030"}, {"textureScale", nlohmann::json::array({2, 3})}};
    // Without a name, the same description must lead to the same pointer, not merely to an equal
    // material.
    EXPECT_EQ(MaterialLibrary::get(d), MaterialLibrary::get(d));
    EXPECT_EQ(MaterialLibrary::get(d)->textureScale, (Vector2{2, 3}));
}

}  // namespace

namespace {

TEST(MaterialLibraryTest, AFreshRunStartsFromTheDescriptions) {
    MaterialPtr painted = MaterialLibrary::define({{"name", "BusBody"}, {"color", "#ffffff"}});
    painted->color = Color::red();
    HeadlessApp next;  // a new run resets every static
    // The old material is still alive through "painted", but the library no longer knows it, so
    // the next lookup builds a white one.
    EXPECT_EQ(MaterialLibrary::find("BusBody"), nullptr);
    EXPECT_EQ(MaterialLibrary::get({{"name", "BusBody"}, {"color", "#ffffff"}})->color, Color::white());
}

}  // namespace
