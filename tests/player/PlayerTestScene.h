#pragma once
// Small frames built by hand for the renderer tests: a box, a ground plane, a camera, a sun, and
// UI elements, plus a hidden offscreen GL ES 3.0 window to draw them in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/player/GlContext.h"
#include "app/player/GlRenderer.h"
#include "app/player/PngWriter.h"
#include "engine/render/RenderFrame.h"

namespace pv::test {

// A cube of side `size` centred on the origin, clockwise triangles seen from outside.
inline MeshPtr boxMesh(float size = 1) {
    auto m = std::make_shared<MeshData>();
    m->name = "box";
    const float h = size * 0.5f;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        Vector3 up = std::abs(n.y) > 0.5f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
        Vector3 right = Vector3::cross(n, up);  // right as seen from outside the face
        Vector3 c = n * h, r = right * h, u = up * h;
        uint32_t base = uint32_t(m->positions.size());
        for (Vector3 p : {c - r - u, c - r + u, c + r + u, c + r - u}) {
            m->positions.push_back(p);
            m->normals.push_back(n);
        }
        m->uvs.insert(m->uvs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->computeBounds();
    return m;
}

// A flat square on y = 0 facing up.
inline MeshPtr planeMesh(float size) {
    auto m = std::make_shared<MeshData>();
    m->name = "plane";
    float h = size * 0.5f;
    m->positions = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    m->normals.assign(4, Vector3::up());
    m->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    m->indices = {0, 1, 2, 0, 2, 3};
    m->computeBounds();
    return m;
}

inline Matrix4 at(Vector3 p, Vector3 scale = Vector3::one(), Quaternion r = Quaternion::identity()) {
    return Matrix4::trs(p, r, scale);
}

// A camera at the origin looking along +z, no fog, a plain background.
inline RenderFrame emptyFrame(int w, int h, Color background = {0.2f, 0.4f, 0.8f, 1}) {
    RenderFrame f;
    DrawCamera cam;
    cam.background = background;
    cam.fieldOfView = 60;
    f.cameras.push_back(cam);
    f.fog = false;
    f.windowWidth = w, f.windowHeight = h;
    return f;
}

// An unlit box: flat colour whatever the light, for pixel checks.
inline DrawMesh unlitBox(Vector3 position, float size = 1, Color color = Color::red()) {
    DrawMesh m;
    m.mesh = boxMesh(size);
    m.world = at(position);
    m.color = color;
    m.unlit = true;
    return m;
}

inline DrawUI uiImage(float x, float y, float w, float h, Color c) {
    DrawUI e;
    e.kind = DrawUI::Kind::Image;
    e.x = x, e.y = y, e.w = w, e.h = h;
    e.color = c;
    return e;
}

struct Pixels {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    Color at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

// Writes the picture to $PARVOLO_SHOT_DIR/NAME.png when that is set, to look at by eye.
inline void saveIfAsked(const Pixels& p, const std::string& name) {
    if (const char* dir = std::getenv("PARVOLO_SHOT_DIR")) {
        std::string error;
        EXPECT_TRUE(writePng(std::string(dir) + "/" + name + ".png", p.rgba, p.w, p.h, &error)) << error;
    }
}

inline bool near(Color a, Color b, float tol = 0.06f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// One hidden window and renderer shared by a suite (context creation is the slow part).
class GlFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        context_ = new GlContext;
        GlContextOptions o;
        o.width = 160, o.height = 120, o.hidden = true;
        std::string error;
        if (!context_->open(o, &error)) {
            skipReason_ = new std::string(error);
            return;
        }
        renderer_ = new GlRenderer;
        if (!renderer_->init(&error, &fontWarning_)) skipReason_ = new std::string(error);
    }
    // The renderer goes; the window and context stay until the process ends, so the GL driver is
    // never unloaded under a leak checker (which then could not name the driver's own allocations).
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }
    void SetUp() override {
        if (skipReason_) GTEST_SKIP() << "no GL ES 3.0 offscreen: " << *skipReason_;
    }
    Pixels draw(const RenderFrame& f, int quality = 2, int w = 160, int h = 120,
                const std::vector<DrawUI>* overlay = nullptr) {
        renderer_->render(f, renderQualityFor(quality), w, h, overlay);
        Pixels p;
        EXPECT_TRUE(renderer_->readPixels(p.rgba, p.w, p.h));
        return p;
    }
    static inline GlContext* context_ = nullptr;
    static inline GlRenderer* renderer_ = nullptr;
    static inline std::string* skipReason_ = nullptr;
    static inline std::string fontWarning_;
};

}  // namespace pv::test
