/*
 * Packs a mesh's separate float arrays into one interleaved vertex buffer and an index buffer,
 * storing normals, colours and layers in 16 bits where every value of that kind in the mesh fits.
 * packMesh settles the component types first, lays out offsets and stride from them, then writes
 * each vertex at those offsets. unpackComponent and unpackIndex read the bytes back through the
 * same attribute table and index type, so a change to how a value is stored must be made on both
 * sides.
 */
#include "app/player/VertexFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pv {

namespace {

// The deduced type sets how many bytes are written, hence the explicit int16_t and uint16_t casts
// at the calls. memcpy is used because a byte offset need not be aligned for T; the buffer must
// already be large enough.
template <class T>
void put(std::vector<uint8_t>& out, size_t at, T value) {
    std::memcpy(&out[at], &value, sizeof(T));
}

template <class T>
T get(const std::vector<uint8_t>& in, size_t at) {
    T value;
    std::memcpy(&value, &in[at], sizeof(T));
    return value;
}

// Clamped before scaling so the cast cannot overflow: -1 gives -32767, and 0.5 gives 16383.5,
// which lround takes to 16384.
int16_t snorm16(float x) { return int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }
uint16_t unorm16(float x) { return uint16_t(std::lround(std::clamp(x, 0.0f, 1.0f) * 65535.0f)); }

// NaN fails both comparisons, so a mesh with such a colour keeps floats.
bool inUnit(float x) { return x >= 0.0f && x <= 1.0f; }

bool normalsFit(const MeshData& m) {
    return std::all_of(m.normals.begin(), m.normals.end(), [](const Vector3& n) {
        return std::fabs(n.x) <= 1.0f && std::fabs(n.y) <= 1.0f && std::fabs(n.z) <= 1.0f;
    });
}

bool colorsFit(const MeshData& m) {
    return std::all_of(m.colors.begin(), m.colors.end(),
                       [](const Color& c) { return inUnit(c.r) && inUnit(c.g) && inUnit(c.b) && inUnit(c.a); });
}

// A layer must survive the cast to int16_t exactly: -1 and 7 pass, while a single 2.5 keeps the
// whole mesh's layers in floats.
bool layersFit(const MeshData& m) {
    return std::all_of(m.layers.begin(), m.layers.end(),
                       [](float l) { return l >= -32768.0f && l <= 32767.0f && std::floor(l) == l; });
}

size_t typeSize(GLenum type) {
    switch (type) {
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2;
    default: return 4;
    }
}

}  // namespace

PackedMesh packMesh(const MeshData& m) {
    PackedMesh p;
    const size_t n = m.positions.size();
    const bool colors = n > 0 && m.colors.size() == n, layers = n > 0 && m.layers.size() == n;
    // Normals outside -1..1 (a mesh that was never normalised) keep floats rather than clamping.
    const bool shortNormals = normalsFit(m), shortColors = colors && colorsFit(m), shortLayers = layers && layersFit(m);

    size_t at = 0;
    // Call order fixes the layout. `bytes` includes padding, which keeps every offset a multiple
    // of four: with short normals, colours and layers the offsets are 0, 12, 20, 28 and 36, and
    // the stride 40.
    auto add = [&](int location, GLint size, GLenum type, GLboolean normalized, size_t bytes) {
        p.attributes[location] = {true, size, type, normalized, at};
        at += bytes;
    };
    add(0, 3, GL_FLOAT, GL_FALSE, 12);
    if (shortNormals) add(1, 3, GL_SHORT, GL_TRUE, 8);  // padded to four shorts
    else add(1, 3, GL_FLOAT, GL_FALSE, 12);
    add(2, 2, GL_FLOAT, GL_FALSE, 8);
    if (colors) {
        if (shortColors) add(3, 4, GL_UNSIGNED_SHORT, GL_TRUE, 8);
        else add(3, 4, GL_FLOAT, GL_FALSE, 16);
    }
    if (layers) {
        if (shortLayers) add(4, 1, GL_SHORT, GL_FALSE, 4);  // padded to two shorts
        else add(4, 1, GL_FLOAT, GL_FALSE, 4);
    }
    p.stride = at;

    // The zero fill also gives the padding bytes a fixed value, as nothing below writes them.
    p.vertices.assign(n * p.stride, 0);
    for (size_t i = 0; i < n; ++i) {
        const size_t v = i * p.stride;
        const Vector3& pos = m.positions[i];
        put(p.vertices, v, pos.x), put(p.vertices, v + 4, pos.y), put(p.vertices, v + 8, pos.z);
        const Vector3 nr = i < m.normals.size() ? m.normals[i] : Vector3::up();
        const size_t no = v + p.attributes[1].offset;
        if (shortNormals) put(p.vertices, no, snorm16(nr.x)), put(p.vertices, no + 2, snorm16(nr.y)), put(p.vertices, no + 4, snorm16(nr.z));
        else put(p.vertices, no, nr.x), put(p.vertices, no + 4, nr.y), put(p.vertices, no + 8, nr.z);
        const Vector2 uv = i < m.uvs.size() ? m.uvs[i] : Vector2{};
        const size_t uo = v + p.attributes[2].offset;
        put(p.vertices, uo, uv.x), put(p.vertices, uo + 4, uv.y);
        if (colors) {
            const Color& c = m.colors[i];
            const size_t co = v + p.attributes[3].offset;
            if (shortColors) {
                put(p.vertices, co, unorm16(c.r)), put(p.vertices, co + 2, unorm16(c.g));
                put(p.vertices, co + 4, unorm16(c.b)), put(p.vertices, co + 6, unorm16(c.a));
            } else {
                put(p.vertices, co, c.r), put(p.vertices, co + 4, c.g), put(p.vertices, co + 8, c.b), put(p.vertices, co + 12, c.a);
            }
        }
        if (layers) {
            const size_t lo = v + p.attributes[4].offset;
            if (shortLayers) put(p.vertices, lo, int16_t(m.layers[i]));
            else put(p.vertices, lo, m.layers[i]);
        }
    }

    std::vector<uint32_t> idx;
    idx.reserve(m.indices.size());
    // A triangle with an index past the vertices is dropped whole, as are one or two leftover
    // indices. This must come before the narrowing below, where 65536 would wrap to 0.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        if (m.indices[i] < n && m.indices[i + 1] < n && m.indices[i + 2] < n)
            idx.insert(idx.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
    p.indexCount = idx.size();
    // Chosen by vertex count, since each index kept is below n.
    p.indexType = n <= kMaxShortIndexedVertices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    if (p.indexType == GL_UNSIGNED_SHORT) {
        p.indices.resize(idx.size() * 2);
        for (size_t i = 0; i < idx.size(); ++i) put(p.indices, i * 2, uint16_t(idx[i]));
    } else {
        p.indices.resize(idx.size() * 4);
        // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
        if (!idx.empty()) std::memcpy(p.indices.data(), idx.data(), p.indices.size());
    }
    return p;
}

// The conversions GL ES 3.0 gives the vertex shader: signed normalised c / 32767 (at least -1),
// unsigned normalised c / 65535, integers as they are.
float unpackComponent(const PackedMesh& p, int attribute, size_t v, int c) {
    const VertexAttribute& a = p.attributes[attribute];
    // Components are stepped by their own size, not the padded one: z of a short normal at offset
    // 12 is at byte 16 of its vertex.
    const size_t at = v * p.stride + a.offset + size_t(c) * typeSize(a.type);
    switch (a.type) {
    case GL_SHORT: {
        const float s = float(get<int16_t>(p.vertices, at));
        return a.normalized ? std::max(s / 32767.0f, -1.0f) : s;
    }
    case GL_UNSIGNED_SHORT: {
        const float u = float(get<uint16_t>(p.vertices, at));
        return a.normalized ? u / 65535.0f : u;
    }
    default: return get<float>(p.vertices, at);
    }
}

uint32_t unpackIndex(const PackedMesh& p, size_t i) {
    return p.indexType == GL_UNSIGNED_SHORT ? get<uint16_t>(p.indices, i * 2) : get<uint32_t>(p.indices, i * 4);
}

}  // namespace pv
