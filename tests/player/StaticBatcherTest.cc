// Static meshes merged per block and material: nothing lost or moved by the merge, movers drawn on
// their own, and a merged block in view is drawn like the meshes it holds.
#include <gtest/gtest.h>

#include "app/player/GlRenderer.h"
#include "app/player/GpuCache.h"
#include "app/player/StaticBatcher.h"
#include "tests/player/PlayerTestScene.h"

namespace pv::test {
namespace {

DrawMesh boxAt(Vector3 p, Color c = Color::white(), TexturePtr t = nullptr) {
    DrawMesh m;
    m.mesh = boxMesh(1);
    m.world = at(p, {2, 1, 1}, Quaternion::euler(0, 30, 0));
    m.color = c;
    m.texture = std::move(t);
    m.textureScale = {2, 3};
    return m;
}

TEST(StaticBatcherTest, MergeKeepsEveryTriangleInWorldSpaceWithItsColourAndUvScale) {
    DrawMesh a = boxAt({0, 0, 0}, Color::red()), b = boxAt({5, 0, 0}, Color::green());
    auto broken = std::make_shared<MeshData>(*boxMesh(1));
    broken->indices.insert(broken->indices.end(), {0, 1, 999});  // past the vertices: dropped
    b.mesh = broken;
    StaticBatch batch = StaticBatcher::merge({&a, &b});
    const MeshData& m = *batch.mesh;
    const size_t boxTriangles = boxMesh(1)->indices.size() / 3, boxVertices = boxMesh(1)->positions.size();
    ASSERT_EQ(m.indices.size() / 3, 2 * boxTriangles);
    ASSERT_EQ(m.positions.size(), 2 * boxVertices);
    EXPECT_EQ(batch.members, 2u);
    for (size_t i = 0; i < boxVertices; ++i) {
        Vector3 pa = a.world.multiplyPoint(a.mesh->positions[i]),
                pb = b.world.multiplyPoint(a.mesh->positions[i]);
        EXPECT_NEAR((m.positions[i] - pa).magnitude(), 0, 1e-5f);
        EXPECT_NEAR((m.positions[boxVertices + i] - pb).magnitude(), 0, 1e-5f);
        EXPECT_FLOAT_EQ(m.uvs[i].x, a.mesh->uvs[i].x * 2);
        EXPECT_FLOAT_EQ(m.uvs[i].y, a.mesh->uvs[i].y * 3);
        EXPECT_FLOAT_EQ(m.colors[i].r, 1);
        EXPECT_FLOAT_EQ(m.colors[boxVertices + i].g, 1);
    }
    // The second member's triangles point at its own vertices.
    for (size_t i = 3 * boxTriangles; i < m.indices.size(); ++i) EXPECT_GE(m.indices[i], boxVertices);
    for (const Vector3& p : m.positions) EXPECT_LE((p - batch.center).magnitude(), batch.radius + 1e-4f);
}

// A box whose far version is its first `farTriangles` triangles, scaled down so its vertices tell.
MeshPtr boxWithFarVersion(size_t farTriangles) {
    auto far = std::make_shared<MeshData>(*boxMesh(0.5f));
    far->indices.resize(farTriangles * 3);
    auto full = std::make_shared<MeshData>(*boxMesh(1));
    full->far = far;
    return full;
}

// Each view draws one range of a batch's indices: the shadow map its casters, a near view every
// member in full, a far view the far versions of casters that have one and the rest in full.
TEST(StaticBatcherTest, FarVersionsAreARangeOfTheirOwnBesideTheFullOnes) {
    const size_t box = boxMesh(1)->indices.size() / 3;
    DrawMesh tree = boxAt({0, 0, 0}), wall = boxAt({3, 0, 0}), shade = boxAt({6, 0, 0});
    tree.mesh = boxWithFarVersion(2);
    shade.mesh = boxWithFarVersion(2);
    shade.castShadows = false;  // casts nothing: its far version is not used
    StaticBatch b = StaticBatcher::merge({&shade, &wall, &tree});
    const MeshData& m = *b.mesh;
    EXPECT_EQ(b.casterIndices / 3, 2 * box) << "the tree and the wall, in full";
    EXPECT_EQ(b.nearIndices / 3, 3 * box);
    EXPECT_EQ(b.farFirstIndex / 3, box) << "past the tree's full triangles";
    EXPECT_EQ((m.indices.size() - b.farFirstIndex) / 3, 2 * box + 2) << "the wall, the shade, the tree's far two";
    // The far range's last triangles are the tree's far vertices, at the tree.
    for (size_t i = m.indices.size() - 6; i < m.indices.size(); ++i) {
        const Vector3 p = m.positions[m.indices[i]];
        EXPECT_LT((p - tree.world.multiplyPoint({0, 0, 0})).magnitude(), 1.2f);
    }
    // Without far versions the ranges are the whole list.
    StaticBatch plain = StaticBatcher::merge({&wall});
    EXPECT_EQ(plain.farFirstIndex, 0u);
    EXPECT_EQ(plain.nearIndices, plain.mesh->indices.size());
}

// Within each range of a batch the highest members come first, whatever order they came in: what
// stands on the ground before the ground, so the ground's hidden pixels fail the depth test.
TEST(StaticBatcherTest, WithinEachRangeTheHighestMembersComeFirst) {
    DrawMesh land = boxAt({0, 0, 0}), road = boxAt({0, 0, 0}), house = boxAt({0, 0, 0}), lamp = boxAt({0, 0, 0});
    land.world = at({0, -0.5f, 0}, {40, 1, 40});  // top at 0
    road.world = at({0, -0.49f, 0}, {8, 1, 40});  // top at 0.01
    house.world = at({5, 5, 5}, {6, 10, 6});      // top at 10
    lamp.world = at({-5, 2, 0}, {0.2f, 4, 0.2f}); // top at 4, casts a shadow: in the range before
    land.castShadows = road.castShadows = house.castShadows = false;
    StaticBatch b = StaticBatcher::merge({&land, &road, &house, &lamp});
    const MeshData& m = *b.mesh;
    const size_t box = boxMesh(1)->indices.size();
    // Each member's triangles are one run of `box` indices; its first vertex's height tells which.
    auto topOfRun = [&](size_t run) {
        float y = -1e9f;
        for (size_t i = run * box; i < (run + 1) * box; ++i) y = std::max(y, m.positions[m.indices[i]].y);
        return y;
    };
    ASSERT_EQ(m.indices.size(), 4 * box);
    EXPECT_NEAR(topOfRun(0), 4, 1e-4f) << "the caster's range first";
    EXPECT_NEAR(topOfRun(1), 10, 1e-4f);
    EXPECT_NEAR(topOfRun(2), 0.01f, 1e-4f);
    EXPECT_NEAR(topOfRun(3), 0, 1e-4f) << "the land last";
    EXPECT_EQ(b.casterIndices, box);
}

TEST(StaticBatcherTest, StillMeshesMergeByBlockAndMaterialAndMoversStayLoose) {
    auto tex = std::make_shared<TextureData>();
    std::vector<DrawMesh> frame = {boxAt({1, 0, 1}), boxAt({3, 0, 2}), boxAt({1, 0, 200}),
                                   boxAt({2, 0, 2}, {1, 1, 1, 1}, tex),
                                   boxAt({4, 0, 4}, {1, 1, 1, 0.5f})};  // transparent: never merged
    StaticBatcher b;
    b.settleFrames = 3;
    for (int i = 0; i < 2; ++i) b.update(frame);
    EXPECT_EQ(b.batchCount(), 0u);
    EXPECT_EQ(b.loose().size(), frame.size());
    b.update(frame);
    EXPECT_EQ(b.batchCount(), 3u);  // the first block white, the first block textured, the far block
    EXPECT_EQ(b.loose(), std::vector<uint32_t>{4});
    const int64_t built = b.rebuilds;
    b.update(frame);
    EXPECT_EQ(b.rebuilds, built) << "an unchanged block is kept";

    frame[1].world = at({3, 0.5f, 2});  // moves: drawn on its own, its block rebuilt without it
    b.update(frame);
    EXPECT_EQ(b.loose(), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(b.rebuilds, built + 1);
    size_t members = 0;
    for (const StaticBatch* s : b.batches()) members += s->members;
    EXPECT_EQ(members, 3u);
}

// A mesh larger than a block (a street across the city) does not make its block's batch as large
// as itself: the large ones share a batch of their own, and each block's stays as small as its block.
TEST(StaticBatcherTest, MeshesLargerThanABlockShareABatchOfTheirOwn) {
    DrawMesh street = boxAt({10, 0, 10}), otherStreet = boxAt({300, 0, 10});
    street.world = otherStreet.world = at({10, 0, 10}, {200, 0.2f, 8});
    otherStreet.world.m[12] = 300;
    std::vector<DrawMesh> frame = {boxAt({1, 0, 1}), street, boxAt({301, 0, 1}), otherStreet};
    StaticBatcher b;
    b.settleFrames = 1;
    b.update(frame);
    ASSERT_EQ(b.batchCount(), 3u);
    size_t large = 0;
    for (const StaticBatch* s : b.batches()) {
        const float width = s->boundsMax.x - s->boundsMin.x;
        EXPECT_EQ(s->spansBlocks, s->members == 2) << "only the large ones' batch lies under the blocks";
        if (s->members == 2) {
            ++large;
            EXPECT_GT(width, 400);
        } else {
            EXPECT_LT(width, b.blockSize);
        }
    }
    EXPECT_EQ(large, 1u);
}

class StaticBatchDrawTest : public GlFixture {};

// A row of boxes across the view, far enough apart to fall in several blocks: after they settle
// into batches, every box still shows, including those at the edges of the view.
TEST_F(StaticBatchDrawTest, MergedBlocksInViewAreNeverCulled) {
    RenderFrame f = emptyFrame(160, 120);
    f.cameras[0].position = {0, 0, -60};
    for (int x = -30; x <= 30; x += 10) f.meshes.push_back(unlitBox({float(x), 0, 0}, 3));
    Pixels first = draw(f);
    for (int i = 0; i < 40; ++i) draw(f);
    Pixels merged = draw(f);
    EXPECT_LT(renderer_->stats().drawCalls, int(f.meshes.size()));
    EXPECT_EQ(renderer_->stats().meshesDrawn, int(f.meshes.size()));
    int differing = 0;
    for (size_t i = 0; i < first.rgba.size(); ++i)
        differing += std::abs(int(first.rgba[i]) - int(merged.rgba[i])) > 8;
    EXPECT_EQ(differing, 0);
    for (int x = -30; x <= 30; x += 10) {
        // Where each box lands: 60 m ahead, a 60 degree view 120 pixels high.
        const float px = 80 + float(x) / (60 * std::tan(30 * 3.14159265f / 180)) * 60;
        EXPECT_TRUE(near(merged.at(int(px), 60), {1, 0, 0})) << "box at x = " << x;
    }
}

// A merged block, and a moving mesh drawn on its own, draw their far versions from the quality's
// far-detail distance on, and never in a main view at a level without one; a mover draws its far
// version over the mini-map's held picture however near; a mover's far version is uploaded only
// once a view needs it.
TEST_F(StaticBatchDrawTest, FarMeshesDrawTheFarVersions) {
    struct Case {
        float distance;
        int quality;
        bool moves;
        bool map;
        bool far;
    };
    const Case cases[] = {{20, 2, false, false, false}, {200, 2, false, false, true}, {70, 1, false, false, true},
                          {70, 2, false, false, false}, {200, 5, false, false, false}, {20, 2, true, false, false},
                          {200, 2, true, false, true},  {70, 1, true, false, true},    {70, 2, true, false, false},
                          {200, 5, true, false, false}, {20, 2, true, true, true}};
    const int64_t full = int64_t(boxMesh(1)->indices.size() / 3), farTriangles = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(int(c.distance)) + " m, quality " + std::to_string(c.quality) +
                     (c.moves ? ", moving" : ", standing still") + (c.map ? ", in the mini-map" : ""));
        RenderFrame f = emptyFrame(160, 120);
        f.sun.shadows = false;
        f.cameras[0].position = {0, 0, -c.distance};
        f.cameras[0].farClip = 2000;
        if (c.map) {  // straight down from `distance` above, in the top-right quarter
            DrawCamera& map = f.cameras[0];
            map.orthographic = true, map.orthographicSize = 2;
            map.position = {0, c.distance, 0};
            map.rotation = Quaternion::euler(90, 0, 0);
            map.vx = map.vy = map.vw = map.vh = 0.5f;
        }
        DrawMesh m = unlitBox({0, 0, 0}, 3);
        m.unlit = false;
        m.mesh = boxWithFarVersion(size_t(farTriangles));
        const int64_t uploads = renderer_->cache().meshUploads;
        for (int i = 0; i <= 40; ++i) {  // one standing still is merged by then
            if (c.moves) m.world = at({float(i) * 0.01f, 0, 0});
            f.meshes = {m};
            draw(f, c.quality);
        }
        ASSERT_EQ(renderer_->stats().meshesDrawn, 1);
        const int64_t picture = c.map ? 1 : 0;  // the held picture shown under the movers
        EXPECT_EQ(renderer_->stats().triangles, (c.far ? farTriangles : full) + picture);
        if (c.moves) {
            EXPECT_EQ(renderer_->cache().meshUploads - uploads, 1) << "one version uploaded";
        }
    }
}

}  // namespace
}  // namespace pv::test
