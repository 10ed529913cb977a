// Frame time of the GL ES renderer on this machine (offscreen, whatever driver Mesa picks): a
// street-sized scene of 500 meshes with a ground, a sun and a small UI, per quality level.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/player/GlContext.h"
#include "app/player/GlRenderer.h"
#include "engine/render/RenderFrame.h"

namespace pv {
namespace {

// Times the drawing of one fixed frame at each quality level. box() and street() build the frame
// in memory, a static Context opens one hidden GL context shared by the levels, and BM_Street500
// renders the same frame over and over. One untimed render comes first, and each timed one waits
// for glFinish. After the loop the renderer's stats give the counts of the last frame.
MeshPtr box() {
    auto m = std::make_shared<MeshData>();
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // For the top and bottom faces y is parallel to the normal and the cross product would be
        // zero, so z is taken.
        Vector3 up = std::abs(n.y) > 0.5f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
        Vector3 c = n * 0.5f, r = Vector3::cross(n, up) * 0.5f, u = up * 0.5f;
        // Faces share no vertices, so each keeps its own flat normal. For the second face b is 4
        // and the indices are 4, 5, 6, 4, 6, 7.
        uint32_t b = uint32_t(m->positions.size());
        for (Vector3 p : {c - r - u, c - r + u, c + r + u, c + r - u}) m->positions.push_back(p), m->normals.push_back(n);
        m->uvs.insert(m->uvs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        m->indices.insert(m->indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    m->computeBounds();
    return m;
}

RenderFrame street() {
    RenderFrame f;
    DrawCamera cam;
    cam.position = {0, 6, -20};
    cam.rotation = Quaternion::euler(12, 0, 0);
    cam.skybox = true;
    f.cameras.push_back(cam);
    auto ground = std::make_shared<MeshData>();
    ground->positions = {{-300, 0, -300}, {-300, 0, 300}, {300, 0, 300}, {300, 0, -300}};
    ground->normals.assign(4, Vector3::up());
    ground->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    ground->indices = {0, 1, 2, 0, 2, 3};
    DrawMesh g;
    g.mesh = ground;
    g.color = {0.4f, 0.45f, 0.4f, 1};
    f.meshes.push_back(g);
    MeshPtr b = box();
    for (int i = 0; i < 500; ++i) {  // two rows of buildings and props along a street
        DrawMesh m;
        m.mesh = b;
        // Odd i goes to +x and even i to -x, one pair every 3 m: i = 9 gives x = 10, z = 12, h =
        // 14.
        float x = (i % 2 ? 1.0f : -1.0f) * (8 + (i % 7)), z = float(i / 2) * 3.0f, h = 2.0f + float(i % 5) * 3;
        m.world = Matrix4::trs({x, h / 2, z}, Quaternion::euler(0, float(i * 13 % 90), 0), {2.5f, h, 2.5f});
        m.color = {0.4f + 0.1f * float(i % 5), 0.5f, 0.6f - 0.1f * float(i % 3), 1};
        f.meshes.push_back(m);
    }
    for (int i = 0; i < 8; ++i) {
        DrawUI e;
        e.x = 20.0f + float(i) * 150, e.y = 20, e.w = 120, e.h = 60;
        e.color = {0, 0, 0, 0.5f};
        f.ui.push_back(e);
        DrawUI t = e;
        t.kind = DrawUI::Kind::Text;
        t.text = "Cash 1200";
        t.color = Color::white();
        f.ui.push_back(t);
    }
    return f;
}

struct Context {
    GlContext gl;
    GlRenderer renderer;
    bool ok = false;
    Context() {
        // The last argument, 0, keeps a driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GlContextOptions o;
        o.width = 1280, o.height = 720, o.hidden = true;
        std::string error;
        ok = gl.open(o, &error) && renderer.init(&error);
    }
};

void BM_Street500(benchmark::State& state) {
    static Context ctx;
    if (!ctx.ok) {
        state.SkipWithError("no GL ES 3.0 offscreen context");
        return;
    }
    RenderFrame f = street();
    const RenderQuality& q = renderQualityFor(int(state.range(0)));
    state.SetLabel(q.name);
    ctx.renderer.render(f, q, 1280, 720);  // uploads happen here, not in the timed frames
    glFinish();
    for (auto _ : state) {
        ctx.renderer.render(f, q, 1280, 720);
        glFinish();  // count the drawing itself, not just issuing it
    }
    state.counters["draws"] = ctx.renderer.stats().drawCalls;
    state.counters["meshes"] = ctx.renderer.stats().meshesDrawn;
}
// Wall time is used because work in driver threads or on a GPU does not show in the main thread's
// CPU time.
BENCHMARK(BM_Street500)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pv

BENCHMARK_MAIN();
