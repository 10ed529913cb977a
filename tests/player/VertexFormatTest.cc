// The packed vertex and index layout of GL buffers: what the shader reads back is the mesh's data
// within the stated tolerance, what does not fit a small type keeps floats, and indices are 16-bit
// exactly up to 65536 vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/player/VertexFormat.h"

namespace pv::test {
namespace {

enum Attribute { kPosition = 0, kNormal = 1, kUv = 2, kColor = 3, kLayer = 4 };

// One triangle per three vertices, each vertex i with the given per-vertex data.
MeshData meshOf(const std::vector<Vector3>& normals, const std::vector<Color>& colors, const std::vector<float>& layers) {
    MeshData m;
    const size_t n = std::max({normals.size(), colors.size(), layers.size(), size_t(3)});
    for (size_t i = 0; i < n; ++i) {
        m.positions.push_back({float(i) * 1000.25f, -float(i) * 0.001f, 12345.678f});
        m.uvs.push_back({float(i) * 37.5f - 100.0f, 0.123456f});
    }
    m.normals = normals;
    m.normals.resize(n, Vector3::up());
    m.colors = colors;
    m.layers = layers;
    for (uint32_t i = 0; i + 2 < n; i += 3) m.indices.insert(m.indices.end(), {i, i + 1, i + 2});
    return m;
}

TEST(VertexFormatTest, PackedAttributesReadBackWithinTheirTolerance) {
    const std::vector<Vector3> normals = {{0, 1, 0}, {-1, 0, 0}, {0.57735f, -0.57735f, 0.57735f},
                                          {0.0001f, -0.9999f, 0.3333f}, {1, 1, -1}, {0, 0, -1}};
    const std::vector<Color> colors = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0.5f, 0.25f, 0.125f, 1},
                                       {1 / 255.0f, 254 / 255.0f, 0.3f, 0.7f}, {0.999f, 0.001f, 0.5f, 0.5f},
                                       {0.2f, 0.4f, 0.6f, 0.8f}};
    const std::vector<float> layers = {0, 1, 217, -1, -1 - 217, 32767};
    const MeshData m = meshOf(normals, colors, layers);
    const PackedMesh p = packMesh(m);
    EXPECT_EQ(p.attributes[kNormal].type, GLenum(GL_SHORT));
    EXPECT_EQ(p.attributes[kColor].type, GLenum(GL_UNSIGNED_SHORT));
    EXPECT_EQ(p.attributes[kLayer].type, GLenum(GL_SHORT));
    EXPECT_EQ(p.stride, 40u);  // against 52 as floats
    for (size_t i = 0; i < m.positions.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        // Positions and uvs are the floats themselves.
        EXPECT_EQ(unpackComponent(p, kPosition, i, 0), m.positions[i].x);
        EXPECT_EQ(unpackComponent(p, kPosition, i, 1), m.positions[i].y);
        EXPECT_EQ(unpackComponent(p, kPosition, i, 2), m.positions[i].z);
        EXPECT_EQ(unpackComponent(p, kUv, i, 0), m.uvs[i].x);
        EXPECT_EQ(unpackComponent(p, kUv, i, 1), m.uvs[i].y);
        const float n[3] = {m.normals[i].x, m.normals[i].y, m.normals[i].z};
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(unpackComponent(p, kNormal, i, c), n[c], 0.5f / 32767 + 1e-7f);
        const float col[4] = {m.colors[i].r, m.colors[i].g, m.colors[i].b, m.colors[i].a};
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(unpackComponent(p, kColor, i, c), col[c], 0.5f / 65535 + 1e-7f);
        EXPECT_EQ(unpackComponent(p, kLayer, i, 0), m.layers[i]);
    }
    // The extremes come back exactly: black and white, straight-axis normals.
    EXPECT_EQ(unpackComponent(p, kColor, 1, 0), 1.0f);
    EXPECT_EQ(unpackComponent(p, kColor, 0, 3), 0.0f);
    EXPECT_EQ(unpackComponent(p, kNormal, 1, 0), -1.0f);
}

TEST(VertexFormatTest, WhatDoesNotFitASmallTypeKeepsFloats) {
    struct Case {
        const char* name;
        MeshData mesh;
        Attribute floats;
    };
    const Case cases[] = {
        {"colour over 1", meshOf({}, {{1.5f, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}, {}), kColor},
        {"colour under 0", meshOf({}, {{0, -0.1f, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}, {}), kColor},
        {"normal never normalised", meshOf({{2, 0, 0}}, {}, {}), kNormal},
        {"layer not whole", meshOf({}, {}, {0, 2.5f, 1}), kLayer},
        {"layer past 16 bits", meshOf({}, {}, {0, 40000, 1}), kLayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PackedMesh p = packMesh(c.mesh);
        EXPECT_EQ(p.attributes[c.floats].type, GLenum(GL_FLOAT));
        // Read back as they were, even the ones a small type would have held.
        for (size_t i = 0; i < c.mesh.positions.size(); ++i) {
            const float want = c.floats == kColor    ? c.mesh.colors[i].g
                               : c.floats == kNormal ? c.mesh.normals[i].x
                                                     : c.mesh.layers[i];
            EXPECT_EQ(unpackComponent(p, c.floats, i, c.floats == kColor ? 1 : 0), want);
        }
    }
}

TEST(VertexFormatTest, MissingNormalsPointUpAndColoursAndLayersAreThereOnlyPerVertex) {
    MeshData m = meshOf({}, {}, {});
    m.normals.clear();
    m.uvs.resize(1);
    m.colors = {Color::red()};  // not one per vertex: none
    const PackedMesh p = packMesh(m);
    EXPECT_FALSE(p.attributes[kColor].enabled);
    EXPECT_FALSE(p.attributes[kLayer].enabled);
    EXPECT_EQ(p.stride, 28u);
    EXPECT_EQ(unpackComponent(p, kNormal, 2, 1), 1.0f);
    EXPECT_EQ(unpackComponent(p, kUv, 2, 0), 0.0f);
}

// At 65536 vertices the last one is index 65535, still a 16-bit index; one more needs 32 bits.
TEST(VertexFormatTest, IndicesAreSixteenBitUpTo65536Vertices) {
    for (size_t vertices : {size_t(3), kMaxShortIndexedVertices, kMaxShortIndexedVertices + 1}) {
        SCOPED_TRACE(vertices);
        MeshData m;
        m.positions.resize(vertices);
        const uint32_t last = uint32_t(vertices - 1);
        m.indices = {0, 1, last, last, 1, 0, 0, 1, last + 1};  // the last triangle reads past the end: dropped
        const PackedMesh p = packMesh(m);
        EXPECT_EQ(p.indexType, GLenum(vertices <= 65536 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT));
        ASSERT_EQ(p.indexCount, 6u);
        EXPECT_EQ(p.indices.size(), 6u * (vertices <= 65536 ? 2 : 4));
        const uint32_t want[6] = {0, 1, last, last, 1, 0};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(unpackIndex(p, i), want[i]);
    }
}

}  // namespace
}  // namespace pv::test
