/*
 * Turns JSON descriptions into meshes through Assets::mesh and checks the geometry that comes
 * back. A table of descriptions feeds one parameterised test, which applies the same soundness
 * check to the full mesh and, where there is one, to its far version. The other tests cover what
 * that check can't tell: sizes, the wheel's centre, paint, which models need a far version, and
 * the errors for bad descriptions. Equal descriptions share one mesh, so tests should treat what
 * they get as read-only.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/procedural/ModelLayout.h"
#include "engine/core/Assets.h"
#include "engine/core/Errors.h"

using namespace pv;

namespace {

// Every generator, with defaults and with parameters that stress it (thin, mirrored, few segments).
const char* const kMeshes[] = {
    R"({"type": "box"})",
    R"({"type": "box", "size": [2, 1, 4], "center": [0, 0.5, 0]})",
    R"({"type": "cylinder", "segments": 3, "axis": "x"})",
    R"({"type": "cylinder", "radius": 2, "height": 0.05, "axis": "z"})",
    R"({"type": "sphere", "rings": 2, "segments": 3})",
    R"({"type": "sphere", "radius": 3})",
    R"({"type": "capsule", "radius": 0.5, "height": 1})",
    R"({"type": "capsule", "radius": 0.3, "height": 3, "rings": 3})",
    R"({"type": "plane", "size": [40, 10], "uvScale": 4})",
    R"({"type": "cone"})",
    R"({"type": "cone", "radius": 3, "height": 0.2, "segments": 5})",
    R"({"type": "ramp"})",
    R"({"type": "torus"})",
    R"({"type": "group", "parts": [{"mesh": "box", "scale": [-1, 1, 1]}, {"mesh": {"type": "cone"}, "position": [0, 1, 0], "rotation": [0, 45, 90], "scale": 2}]})",
    R"({"type": "group", "parts": [{"mesh": {"model": "tree", "variant": 1}}, {"mesh": "box", "position": [4, 0, 0]}]})",
    R"({"model": "bus"})",
    R"({"model": "bus", "variant": 1, "paint": "#d04020"})",
    R"({"model": "bus", "variant": 2, "pattern": "flame"})",
    R"({"model": "bus", "part": "body"})",
    R"({"model": "bus", "part": "windows"})",
    R"({"model": "bus", "part": "doors"})",
    R"({"model": "bus", "part": "frontdoor"})",
    R"({"model": "bus", "part": "reardoor", "variant": 1})",
    R"({"model": "bus", "part": "wheel"})",
    R"({"model": "car"})",
    R"({"model": "car", "variant": 1})",
    R"({"model": "car", "variant": 2})",
    R"({"model": "car", "variant": 3, "wheels": true})",
    R"({"model": "car", "part": "wheel"})",
    R"({"model": "wheel", "radius": 0.4})",
    R"({"model": "tree"})",
    R"({"model": "tree", "variant": 1, "height": 9})",
    R"({"model": "streetlight"})",
    R"({"model": "trafficcone"})",
    R"({"model": "barrier", "length": 5})",
    R"({"model": "barrier", "length": 0.5})",
    R"({"model": "bench"})",
    R"({"model": "busstop"})",
    R"({"model": "hydrant"})",
    R"({"model": "firehydrant"})",
    R"({"model": "watertank"})",
    R"({"model": "person"})",
    R"({"model": "gate", "width": 10})",
    R"({"model": "arrow"})",
    R"({"model": "building", "size": [20, 30, 14]})",
    R"({"model": "road", "length": 50, "lanes": 4})",
    R"({"model": "junction", "size": 16})",
};

// The parameter is the JSON text itself, parsed inside the test, so a description that is refused
// fails its own test and not the setup of the table.
class EveryMesh : public ::testing::TestWithParam<const char*> {};

// The order of the checks matters: the array sizes come before the loop that reads normals and uvs
// by vertex, and the index range comes before the triangles are looked up. The function returns
// void because the ASSERT macros need that; a failed one leaves this helper but not the test that
// called it.
void expectWellFormedAndFacingOutward(const MeshPtr& m) {
    const size_t n = m->positions.size();
    ASSERT_GT(n, 0u);
    ASSERT_EQ(m->normals.size(), n);
    ASSERT_EQ(m->uvs.size(), n);
    ASSERT_EQ(m->indices.size() % 3, 0u);
    ASSERT_GT(m->indices.size(), 0u);
    for (uint32_t i : m->indices) ASSERT_LT(i, n);
    for (size_t i = 0; i < n; ++i) {
        ASSERT_NEAR(m->normals[i].magnitude(), 1.0f, 1e-3f) << "vertex " << i;
        // One test on the sum covers three coordinates, since an infinity or NaN in any of them
        // leaves the sum infinite or NaN.
        ASSERT_TRUE(std::isfinite(m->positions[i].x + m->positions[i].y + m->positions[i].z));
        ASSERT_TRUE(std::isfinite(m->uvs[i].x + m->uvs[i].y));
    }
    // Each triangle's winding (clockwise from outside: cross(b - a, c - a) points out) agrees with
    // the normals stored at its corners.
    int wrong = 0;
    for (size_t t = 0; t < m->indices.size(); t += 3) {
        uint32_t a = m->indices[t], b = m->indices[t + 1], c = m->indices[t + 2];
        // For example, b - a = (0, 0, 1) and c - a = (1, 0, 0) give (0, 1, 0), which agrees with
        // corner normals pointing up. Swapping b and c turns it round.
        Vector3 face = Vector3::cross(m->positions[b] - m->positions[a], m->positions[c] - m->positions[a]);
        Vector3 stored = m->normals[a] + m->normals[b] + m->normals[c];
        // Zero counts as wrong too, so a triangle with no area fails. Adding up the corner normals
        // lets smooth shapes pass, where each normal leans a little away from the flat face. The
        // mirrored part in the table needs its winding turned back to pass here.
        if (Vector3::dot(face, stored) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "of " << m->indices.size() / 3 << " triangles";
    // Equality is allowed because a flat mesh such as the plane has no thickness along one axis.
    for (int k = 0; k < 3; ++k) EXPECT_LE(m->boundsMin[k], m->boundsMax[k]);
}

// A far version, where a mesh has one, is as sound, has fewer triangles and fills about the
// same box (it stands in for the full one a few pixels tall).
TEST_P(EveryMesh, IsWellFormedAndFacesOutward) {
    MeshPtr m = Assets::mesh(nlohmann::json::parse(GetParam()));
    ASSERT_NE(m, nullptr);
    expectWellFormedAndFacingOutward(m);
    // A mesh without a far version passes at this point; the models that must have one are listed
    // in the next test.
    if (!m->far) return;
    SCOPED_TRACE("its far version");
    expectWellFormedAndFacingOutward(m->far);
    // Fewer than three quarters of the triangles: a full mesh of 400 has 1200 indices, so its far
    // version must stay below 900, which is under 300 triangles.
    EXPECT_LT(m->far->indices.size(), m->indices.size() * 3 / 4);
    // The diagonal of the full box sets the tolerance: with sides 3, 4 and 12 it is 13, so each
    // corner of the far box may be off by less than 1.3.
    const float size = (m->boundsMax - m->boundsMin).magnitude();
    EXPECT_LT((m->far->boundsMin - m->boundsMin).magnitude(), 0.1f * size);
    EXPECT_LT((m->far->boundsMax - m->boundsMax).magnitude(), 0.1f * size);
    EXPECT_EQ(m->far->texture, m->texture) << "drawn with the same colours";
}

// The models a city view holds by the dozen: trees, street lights, cars and their wheels, people,
// barriers (the quay's railing) and groups of them.
TEST(ProceduralMeshTest, TheCitysRepeatedModelsHaveFarVersions) {
    // The last entries cover nesting and spelling: a group gets a far version through its parts,
    // and a model name is also accepted under "type" or "mesh".
    for (const char* d : {R"({"model": "tree"})", R"({"model": "tree", "variant": 1})", R"({"model": "streetlight"})",
                          R"({"model": "car"})", R"({"model": "car", "variant": 2, "wheels": true})",
                          R"({"model": "car", "part": "wheel"})", R"({"model": "wheel"})", R"({"model": "person"})",
                          R"({"model": "barrier", "length": 4})",
                          R"({"type": "cylinder", "segments": 28, "axis": "z"})", R"({"type": "sphere"})",
                          R"({"type": "group", "parts": [{"mesh": {"model": "tree"}}]})",
                          R"({"mesh": "group", "parts": [{"mesh": {"type": "barrier", "length": 4}}]})"})
        EXPECT_NE(Assets::mesh(nlohmann::json::parse(d))->far, nullptr) << d;
    // The counterpart: a group whose single part is a plain box has nothing to simplify, so far
    // stays null.
    EXPECT_EQ(Assets::mesh(nlohmann::json::parse(R"({"type": "group", "parts": [{"mesh": "box"}]})"))->far, nullptr);
}

// No name function is given, so the tests are numbered by position in the table, and an entry
// inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Procedural, EveryMesh, ::testing::ValuesIn(kMeshes));

TEST(ProceduralMeshTest, BoxIsTheSizeAskedFor) {
    // The box is centred on the origin, so each bound is half the size: 2, 1 and 4 give 1, 0.5 and
    // 2 on either side.
    MeshPtr m = Assets::mesh({{"mesh", "box"}, {"size", {2, 1, 4}}});
    EXPECT_EQ(m->boundsMin, (Vector3{-1, -0.5f, -2}));
    EXPECT_EQ(m->boundsMax, (Vector3{1, 0.5f, 2}));
    // Compares pointers, and the two descriptions differ in using "mesh" or "type", so both
    // spellings have to lead to the same cached asset.
    EXPECT_EQ(Assets::mesh({{"type", "box"}, {"size", {2, 1, 4}}}), m) << "the same description is one asset";
}

TEST(ProceduralMeshTest, BusWheelSpinsAboutItsOwnAxle) {
    MeshPtr wheel = Assets::mesh({{"model", "bus"}, {"part", "wheel"}});
    // Centred on its origin with the axle along x, as wide as the layout says.
    Vector3 mid = (wheel->boundsMin + wheel->boundsMax) * 0.5f;
    EXPECT_NEAR(mid.x, 0, 1e-3f);
    EXPECT_NEAR(mid.y, 0, 1e-3f);
    EXPECT_NEAR(mid.z, 0, 1e-3f);
    // With the centre already shown to be at the origin, the top of the bounds is the radius.
    EXPECT_NEAR(wheel->boundsMax.y, procedural::layout::kBusWheelRadius, 1e-3f);
    MeshPtr body = Assets::mesh({{"model", "bus"}, {"part", "body"}});
    MeshPtr all = Assets::mesh({{"model", "bus"}});
    EXPECT_LT(body->positions.size(), all->positions.size()) << "the body has no wheels, doors or glass";
    // The wheel part on its own reaches below y = 0 by its radius, so in the whole bus the wheels
    // have to be raised to stand on the ground.
    EXPECT_NEAR(all->boundsMin.y, 0, 0.02f) << "the whole bus stands on its wheels at y = 0";
}

TEST(ProceduralMeshTest, PaintColoursTheBusLivery) {
    MeshPtr red = Assets::mesh({{"model", "bus"}, {"paint", "#d04020"}});
    MeshPtr plain = Assets::mesh({{"model", "bus"}});
    ASSERT_NE(red->texture, nullptr);
    // The paint is part of the texture, so two buses of different colours can't share one.
    ASSERT_NE(red->texture, plain->texture);
    // The body swatch (bottom-left of the atlas) is the paint.
    Color body = red->texture->pixel(5, red->texture->height - 5);
    // 0xd0 is 208, or about 0.816. The tolerance of 0.01 is roughly two and a half steps of 1/255,
    // which leaves room for rounding to 8 bits.
    EXPECT_NEAR(body.r, 0xd0 / 255.0f, 0.01f);
    EXPECT_NEAR(body.g, 0x40 / 255.0f, 0.01f);
}

// Each description has one mistake, and the error must contain the given word so that whoever
// wrote the content can find it.
TEST(ProceduralMeshTest, BadDescriptionsNameTheParameter) {
    struct Case {
        const char* desc;
        const char* mentions;
    };
    // Several rows sit next to an accepted one. A capsule of radius 1 needs a height of at least 2
    // for its round ends, while radius 0.5 with height 1 is in the table above. Three segments are
    // accepted and two are not, and the rear door exists for variant 1 but not for variant 2. The
    // misspelt "sise" must be refused, not ignored in favour of the default size.
    const Case cases[] = {
        {R"({"type": "box", "size": [0, 1, 1]})", "size"},
        {R"({"type": "box", "sise": [1, 1, 1]})", "sise"},
        {R"({"type": "sphere", "segments": 2})", "segments"},
        {R"({"type": "capsule", "radius": 1, "height": 1})", "height"},
        {R"({"type": "cylinder", "axis": "w"})", "axis"},
        {R"({"model": "bus", "variant": 9})", "variant"},
        {R"({"model": "bus", "paint": "red"})", "paint"},
        {R"({"model": "bus", "part": "reardoor", "variant": 2})", "part"},
        {R"({"model": "building", "size": [0.5, 10, 10]})", "size"},
        {R"({"type": "group", "parts": [{"mesh": "nosuchmesh"}]})", "parts[0]"},
        {R"({"type": "nosuchmesh"})", "nosuchmesh"},
    };
    for (const Case& c : cases) {
        try {
            Assets::mesh(nlohmann::json::parse(c.desc));
            // Doesn't stop the loop, so one description that is wrongly accepted doesn't hide the
            // results of the rest.
            ADD_FAILURE() << c.desc << " was accepted";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
                << c.desc << ": " << e.what();
        }
    }
}

}  // namespace
