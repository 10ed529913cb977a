#include "app/player/GlRenderer.h"

#include <GLES3/gl3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "app/player/CameraMath.h"
#include "app/player/FontAtlas.h"
#include "app/player/GlProgram.h"
#include "app/player/GlShaders.h"
#include "app/player/GlState.h"
#include "app/player/GpuCache.h"
#include "app/player/HeldMap.h"
#include "app/player/HeldShadow.h"
#include "app/player/StaticBatcher.h"
#include "app/player/TextureArrays.h"
#include "app/player/UiGeometry.h"
#include "engine/render/RenderFrame.h"

namespace pv {

using namespace shaders;

namespace {

// A colour framebuffer, with depth unless only drawn over flat (the UI on a resolved scene),
// optionally multisampled.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    bool colorIsTexture = false, hasDepth = true;
    int w = 0, h = 0, samples = 0;
    GLenum depthFormat = GL_DEPTH_COMPONENT24;
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colorIsTexture && color) glDeleteTextures(1, &color);
        if (!colorIsTexture && color) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        *this = Target{};
    }
    bool ensure(int width, int height, int msaa, bool texture, bool withDepth = true,
                GLenum depthAs = GL_DEPTH_COMPONENT24) {
        if (fbo && w == width && h == height && samples == msaa && colorIsTexture == texture && hasDepth == withDepth &&
            depthFormat == depthAs)
            return true;
        release();
        w = width, h = height, samples = msaa, colorIsTexture = texture, hasDepth = withDepth, depthFormat = depthAs;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (texture) {
            glGenTextures(1, &color);
            glBindTexture(GL_TEXTURE_2D, color);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        } else {
            glGenRenderbuffers(1, &color);
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        }
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFormat, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
};

struct MeshUniforms {
    GLint viewProj, model, normalMat, texScale, shadowMat, tex, shadowMap, color, toSun, sunColor, ambient,
        camPos, fogColor, fog, unlit, shadowTexel;
};

struct ParticleVertex {
    float x, y, z, cx, cy;
    Color color;
};

// A visible mesh or static batch of one camera: sorted opaque first (front to back), cut-out
// after them (front to back), then transparent back to front.
struct Visible {
    const DrawMesh* draw;        // null for a batch
    const StaticBatch* batch;    // null for a loose mesh
    const GpuMesh* gpu;
    GLuint texture;              // 0: the white texture (unless in an array)
    TextureSlot slot;            // its texture array (and a loose mesh's layer), or -1
    float distance;
    bool transparent;
    bool cutout;                 // opaque, with see-through texels: drawn by the discarding program
    GLsizei first = 0, count = 0;  // the indices drawn (a batch seen from far draws its far versions)
    // Whether any of it can be fogged or in the shadow map: a program without what a draw does not
    // need leaves the same pixels, and saves a software driver that work on every one of them.
    bool fog = true, shadow = true;
};

// A mesh program and its uniforms: one per feature set (see GlShaders.h), built when a frame
// first needs it.
struct MeshProgram {
    GlProgram program;
    MeshUniforms u{};
    bool tried = false;  // built, or failed to build (not tried again)
    int64_t frameSet = -1, cameraSet = -1;  // the frame and camera pass its uniforms were last set for
};

// What a mesh program draws: the shadow taps, fog, whether it discards see-through texels, and
// whether its texture is a layer of a texture array.
struct MeshFeatures {
    int shadows = 0;  // 0 none, 1 one filtered tap, 2 four
    bool fog = false;
    bool cutout = false;
    bool array = false;
};

std::string meshDefines(const MeshFeatures& k) {
    std::string d = "#version 300 es\n#define SHADOWS " + std::to_string(k.shadows) + "\n";
    if (k.fog) d += "#define FOG\n";
    if (k.cutout) d += "#define ALPHA_CUT\n";
    if (k.array) d += "#define TEX_ARRAY\n";
    return d;
}

// What every camera of a frame shares: the sun, the fog and the shadow map's projection.
struct FrameLight {
    Vector3 toSun;
    float sunR = 0, sunG = 0, sunB = 0;  // colour times intensity
    float fogStart = 0, fogEnd = 0;
    bool shadows = false;
    Matrix4 shadowMat;  // world to shadow-map texture space; all zero (w = 0: lit) without shadows
    Frustum shadowBox;  // what the shadow map covers: outside it every pixel is lit
};

// One camera's viewport in scene-target pixels, with its view-projection and frustum.
struct CameraView {
    int x = 0, y = 0, w = 0, h = 0;
    Matrix4 viewProj;
    Frustum frustum;
};

// The state each pass draws with (see GlState.h).
constexpr PassState kFrameClear{.depthWrite = true};
constexpr PassState kShadowCasters{.depthTest = true, .depthWrite = true, .polygonOffset = true};
constexpr PassState kHeldShadowCasters{.depthTest = true, .depthWrite = true, .polygonOffset = true, .scissor = true};
constexpr PassState kCameraClear{.depthWrite = true, .scissor = true};
constexpr PassState kSky{.depthTest = true, .scissor = true};  // at the far plane: where nothing is
constexpr PassState kOpaqueMeshes{.depthTest = true, .depthWrite = true, .cullBack = true, .scissor = true};
constexpr PassState kTransparentMeshes{.depthTest = true, .cullBack = true, .blend = true, .scissor = true};
constexpr PassState kParticles{.depthTest = true, .blend = true, .scissor = true};
constexpr PassState kResolve{};
constexpr PassState kHeldPicture{.depthTest = true, .depthWrite = true, .scissor = true};  // writes its depth
constexpr PassState kUi{.blend = true};

}  // namespace

// The renderer's resources and its passes. `render()` calls the passes in order; each pass
// states its GL state to `gl` first and leaves nothing behind that another pass relies on.
struct GlRenderer::Impl {
    MeshProgram meshPrograms[3][2][2][2];  // [shadows][fog][cut-out][texture array]
    // A draw's program is this frame's features (shadow taps, fog) less what the draw does not
    // need, by kCutout | kArray | kFogged | kShadowed; see useMeshProgram.
    static constexpr int kCutout = 1, kArray = 2, kFogged = 4, kShadowed = 8;
    MeshFeatures frameFeatures;
    // What the mesh programs' uniforms are set from, this frame and camera pass.
    const RenderFrame* meshFrame = nullptr;
    FrameLight meshLight;
    const DrawCamera* meshCamera = nullptr;
    CameraView meshView;
    int64_t cameraPass = 0;
    GlProgram depth, particle, ui, uiSolid, sky, upscale;
    GLint skyInvViewProj = -1, skyCamPos = -1, skyZenith = -1, skyHorizon = -1, skyToSun = -1, skySunColor = -1;
    GLint depthMvp = -1, particleViewProj = -1, uiTarget = -1, uiSolidTarget = -1, uiTex = -1, uiAlphaOnly = -1;
    GpuCache cache;
    TextureArrays arrays;
    FontAtlas font;
    GlStateCache gl;
    StaticBatcher batcher;
    RendererStats stats;
    GLuint white = 0, atlas = 0, shadowTex = 0, shadowFbo = 0, uiVao = 0, uiVbo = 0, particleVao = 0,
           particleVbo = 0;
    int shadowSize = 0;
    GLsync lastFrame = nullptr;  // set as the frame before this one was issued
    GLsync lastRun = nullptr;    // set as the run of draws before this one was issued (drawIssued)
    int drawsInRun = 0;
    int64_t trianglesInRun = 0;
    size_t uiVboBytes = 0, particleVboBytes = 0;
    Target scene, final;
    // A small camera looking straight down (a mini-map) shows a held picture of what stands still,
    // drawn around it north-up and turned to its heading each frame (see HeldMap.h). The next one
    // is drawn into `heldDrawing`, a strip a frame, and copied into the one shown (colour and
    // depth, both textures: the depth is read as it is shown).
    struct HeldPicture {
        GLuint fbo = 0, color = 0, depth = 0;
        int size = 0;
        void release() {
            if (fbo) glDeleteFramebuffers(1, &fbo);
            GLuint textures[] = {color, depth};
            glDeleteTextures(2, textures);
            *this = HeldPicture{};
        }
        void ensure(int texels) {
            if (fbo && size == texels) return;
            release();
            size = texels;
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glGenTextures(1, &color);
            glGenTextures(1, &depth);
            for (GLuint t : {color, depth}) {
                glBindTexture(GL_TEXTURE_2D, t);
                glTexStorage2D(GL_TEXTURE_2D, 1, t == color ? GL_RGBA8 : kHeldDepth, size, size);
                // Depth is not filterable in GL ES 3.0: read texel by texel.
                const GLint filter = t == color ? GL_LINEAR : GL_NEAREST;
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        }
    };
    HeldPicture heldPicture;
    Target heldDrawing;
    // The sun's held maps of what stands still (see HeldShadow.h): the one shown, whose window is
    // copied into the frame's map, and the next, drawn a strip a frame. Never sampled: depth
    // renderbuffers of the frame map's format, so the copy is a plain one.
    struct HeldDepth {
        GLuint fbo = 0, depth = 0;
        int size = 0;
        void release() {
            if (fbo) glDeleteFramebuffers(1, &fbo);
            if (depth) glDeleteRenderbuffers(1, &depth);
            *this = HeldDepth{};
        }
        void ensure(int texels) {
            if (fbo && size == texels) return;
            release();
            size = texels;
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, kShadowDepth, size, size);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
        }
    };
    HeldDepth heldShadows[2];
    int shownShadow = 0;  // which of heldShadows is shown
    HeldShadow heldShadow;
    int64_t heldShadowFrame = -2;  // the last frame the held maps were used
    bool holdsShadows = true;      // GlRenderer::holdsShadows, this frame
    // The shadow maps' depth: 2.7 mm steps over the Medium map's 180 m (3.7 mm over a held map's
    // 240 m) against a compare bias of 27 cm; half the memory of 24 bits.
    static constexpr GLenum kShadowDepth = GL_DEPTH_COMPONENT16;
    // Drawn with the level's own samples (none below High: a line thinner than a texel shows or
    // not as it did drawn straight into the map); depth in 4 mm steps over the map camera's 260 m.
    static constexpr GLenum kHeldDepth = GL_DEPTH_COMPONENT16;
    HeldMap heldMap;
    GlProgram heldProgram;  // built when a mini-map is first drawn
    bool heldTried = false;
    GLint heldToHeld = -1, heldToWorld = -1, heldDepthToY = -1, heldCamPos = -1, heldFogColor = -1, heldFog = -1;
    int64_t heldDrawnFrame = -2;
    bool heldUsed = false;  // by a camera this frame (one a frame holds its picture)
    int frameSamples = 0;   // the level's multisampling this frame
    bool holdsMiniMaps = true;  // GlRenderer::holdsMiniMaps, this frame
    GLuint sceneFbo = 0;  // what the cameras draw into this frame
    // Where the finished picture goes: the final target, or the window's own framebuffer (0).
    GLuint out = 0;
    int outW = 0, outH = 0;
    bool drawn = false;
    int64_t frameNo = 0;
    int maxSamples = 0;
    std::string meshError;
    // Scratch kept between frames so drawing allocates nothing once warm.
    std::vector<UiVertex> uiVerts;
    // Where each UI sprite drawn lately can show (UiGeometry's SpriteCoverage), made on first use
    // and again when its pixels change; dropped with the sprite.
    struct Coverage {
        std::weak_ptr<const TextureData> sprite;
        uint32_t version = 0;
        std::unique_ptr<SpriteCoverage> map;
    };
    std::unordered_map<const TextureData*, Coverage> coverages;
    const SpriteCoverage* coverageOf(const TexturePtr& sprite);
    struct Batch {
        GLuint tex;
        int alphaOnly;
        size_t first, count;
    };
    std::vector<Batch> batches;
    std::vector<ParticleVertex> particleVerts;
    std::vector<Visible> visible;
    std::vector<const DrawCamera*> cameras;

    ~Impl() {
        if (lastFrame) glDeleteSync(lastFrame);
        if (lastRun) glDeleteSync(lastRun);
        GLuint textures[] = {white, atlas, shadowTex};
        glDeleteTextures(3, textures);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        GLuint buffers[] = {uiVbo, particleVbo};
        glDeleteBuffers(2, buffers);
        GLuint vaos[] = {uiVao, particleVao};
        glDeleteVertexArrays(2, vaos);
        scene.release();
        final.release();
        heldPicture.release();
        heldDrawing.release();
        for (HeldDepth& h : heldShadows) h.release();
        cache.clear();
        arrays.clear();
    }

    FrameLight frameLight(const RenderFrame& f, const RenderQuality& q) const;
    void sortCameras(const RenderFrame& f);
    Vector3 shadowFocus(const RenderQuality& q) const;
    Matrix4 sunViewProjection(const RenderQuality& q, Vector3 toSun) const;
    void shadowPass(const RenderFrame& f, const RenderQuality& q, FrameLight& light);
    void heldShadowPass(const RenderFrame& f, const RenderQuality& q, FrameLight& light);
    void castShadow(const GpuMesh& g, const Matrix4& mvp, GLsizei indices);
    void castLoose(const RenderFrame& f, const Matrix4& lightVp, const Frustum& lf);
    void castBatch(const StaticBatch& b, const Matrix4& lightVp, const Frustum& lf);
    void drawCameraView(const RenderFrame& f, const RenderQuality& q, const FrameLight& light, const DrawCamera& cam,
                        const CameraView& view);
    bool heldProgramBuilt();
    CameraView heldView(const DrawCamera& cam, const RenderQuality& q, const HeldMapRegion& region) const;
    void drawHeldRows(const RenderFrame& f, const RenderQuality& q, const FrameLight& light, const DrawCamera& cam,
                      const HeldMapRegion& region, int row0, int rows);
    void drawHeldMap(const RenderFrame& f, const RenderQuality& q, const FrameLight& light, const DrawCamera& cam,
                     const CameraView& view);
    void setMeshFrameUniforms(const RenderFrame& f, const FrameLight& light);
    bool cameraView(const DrawCamera& cam, const RenderQuality& q, int sw, int sh, CameraView& view) const;
    void drawCamera(const RenderFrame& f, const RenderQuality& q, const FrameLight& light, const DrawCamera& cam,
                    int sw, int sh);
    void skyPass(const RenderFrame& f, const FrameLight& light, const DrawCamera& cam, const CameraView& view);
    void drawTexture(GLuint texture, GLint filter);
    void collectVisible(const RenderFrame& f, const RenderQuality& q, const FrameLight& light, const DrawCamera& cam,
                        const CameraView& view, bool farView);
    struct FogRange {
        float start, end;
    };
    static FogRange fogOf(const RenderFrame& f, const FrameLight& light, const DrawCamera& cam);
    void setMeshCameraUniforms(const DrawCamera& cam, const CameraView& view);
    void meshPass(bool transparent);
    void particlePass(const RenderFrame& f, const RenderQuality& q, const DrawCamera& cam, const CameraView& view);
    void resolveScene(int samples, int sw, int sh, int width, int height);
    void uiPass(const RenderFrame& f, const std::vector<DrawUI>* overlay, int width, int height);
    void addUiElement(const DrawUI& e, const UiTransform& t);
    void uploadFont();
    bool buildPrograms(std::string* error);
    MeshProgram* meshProgram(const MeshFeatures& k);
    const MeshProgram* useMeshProgram(int index);
    void setMeshFeatures(const RenderFrame& f, const FrameLight& light, const RenderQuality& q);
    struct Attribute {
        GLint size;  // floats
        size_t offset;
    };
    static void makeStreamingArray(GLuint& vao, GLuint& vbo, GLsizei stride, std::initializer_list<Attribute> attributes);

    // At most one frame waits in the driver while the next is issued: a software driver keeps
    // each queued frame's binned triangles (tens of MB a frame in the city) until it is drawn, so
    // frames issued faster than drawn (no vsync, a screenshot run) would pile them up. A browser
    // paces the page's frames itself and allows no waiting on a fence (WebGL 2's longest wait is 0).
#ifdef __EMSCRIPTEN__
    static constexpr bool kFenceFrames = false;
#else
    static constexpr bool kFenceFrames = true;
#endif
    // The same within a frame, by runs of draws: the driver copies its whole per-draw state (every
    // texture unit's description, ~30 KB) into the binned data of each draw whose uniforms
    // changed, so a frame of hundreds of draws (a scene's first frames, before what stands still
    // is merged) would hold tens of MB at once; so would a busy view's triangles. After every
    // kDrawsPerRun draws or kTrianglesPerRun triangles the run before must have been drawn: at
    // most two runs are held, while the driver's threads draw one the next is issued.
    static constexpr int kDrawsPerRun = 64;
    static constexpr int64_t kTrianglesPerRun = 32768;  // each ~200 bytes binned, more where it spans tiles
    void drawIssued(GLsizei indices) {
        trianglesInRun += indices / 3;
        if (!kFenceFrames || (++drawsInRun < kDrawsPerRun && trianglesInRun < kTrianglesPerRun)) return;
        drawsInRun = 0, trianglesInRun = 0;
        GLsync run = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        if (lastRun) {
            glClientWaitSync(lastRun, 0, GLuint64(2'000'000'000));
            glDeleteSync(lastRun);
        }
        lastRun = run;
    }
    void waitForLastFrame() {
        drawsInRun = 0, trianglesInRun = 0;
        if (lastRun) glDeleteSync(lastRun);  // issued before the frame's end, so drawn by then
        lastRun = nullptr;
        if (!lastFrame) return;
        glClientWaitSync(lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(2'000'000'000));
        glDeleteSync(lastFrame);
        lastFrame = nullptr;
    }

    void ensureShadowMap(int size) {
        if (shadowTex && shadowSize == size) return;
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexStorage2D(GL_TEXTURE_2D, 1, kShadowDepth, size, size);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowSize = size;
    }

    static GLuint makeTexture(GLenum internal, GLenum format, int w, int h, const void* pixels) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }

    // Grows a streaming buffer only when a frame needs more than any before it.
    static void stream(GLuint vbo, size_t& capacity, const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        if (bytes > capacity) {
            capacity = std::max(bytes, capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
    }
};

FrameLight GlRenderer::Impl::frameLight(const RenderFrame& f, const RenderQuality& q) const {
    FrameLight l;
    l.toSun = (-f.sun.direction).normalized();
    if (l.toSun.sqrMagnitude() == 0) l.toSun = Vector3::up();
    const float si = f.sun.intensity;
    l.sunR = f.sun.color.r * si, l.sunG = f.sun.color.g * si, l.sunB = f.sun.color.b * si;
    l.fogEnd = std::min(f.fogEnd, q.drawDistance);
    l.fogStart = std::min(f.fogStart, l.fogEnd * 0.6f);
    std::fill(std::begin(l.shadowMat.m), std::end(l.shadowMat.m), 0.0f);
    return l;
}

// The cameras by depth, leaving out any whose viewport a later camera clears whole (a cutscene's
// camera over the player's): nothing it draws would be seen.
void GlRenderer::Impl::sortCameras(const RenderFrame& f) {
    cameras.clear();
    for (const DrawCamera& c : f.cameras) cameras.push_back(&c);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const DrawCamera* a, const DrawCamera* b) { return a->depth < b->depth; });
    auto clamped = [](const DrawCamera& c, float out[4]) {
        out[0] = std::clamp(c.vx, 0.0f, 1.0f), out[1] = std::clamp(c.vy, 0.0f, 1.0f);
        out[2] = std::clamp(c.vx + std::max(c.vw, 0.0f), 0.0f, 1.0f);
        out[3] = std::clamp(c.vy + std::max(c.vh, 0.0f), 0.0f, 1.0f);
    };
    auto covers = [&](const DrawCamera& over, const DrawCamera& under) {
        if (!over.clearColor) return false;
        float o[4], u[4];
        clamped(over, o), clamped(under, u);
        return o[2] > o[0] && o[3] > o[1] && o[0] <= u[0] && o[1] <= u[1] && o[2] >= u[2] && o[3] >= u[3];
    };
    std::vector<const DrawCamera*>::iterator end = cameras.begin();
    for (auto it = cameras.begin(); it != cameras.end(); ++it) {
        bool hidden = false;
        for (auto later = it + 1; later != cameras.end() && !hidden; ++later) hidden = covers(**later, **it);
        if (!hidden) *end++ = *it;
    }
    cameras.erase(end, cameras.end());
}

// Shadows follow the main camera (the deepest full-screen one): a box around what it looks at,
// seen from the sun.
Vector3 GlRenderer::Impl::shadowFocus(const RenderQuality& q) const {
    const DrawCamera* main = cameras.front();
    for (const DrawCamera* c : cameras)
        if (c->vw >= 0.99f && c->vh >= 0.99f) main = c;
    return main->position + (main->rotation * Vector3::forward()) * (HeldShadow::radius(q.shadowMapSize) * 0.6f);
}

Matrix4 GlRenderer::Impl::sunViewProjection(const RenderQuality& q, Vector3 toSun) const {
    const float radius = HeldShadow::radius(q.shadowMapSize);
    Vector3 focus = shadowFocus(q);
    Vector3 eye = focus + toSun * (radius * 3);
    return orthographic(radius, radius, 0.1f, radius * 6) * viewMatrix(eye, -toSun, HeldShadow::sunUp(toSun));
}

// World to the shadow map's texture space (0..1, depth shifted by `depthShift`) from its clip space.
static Matrix4 shadowTextureMatrix(const Matrix4& lightVp, float depthShift) {
    Matrix4 bias;
    bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
    bias.m[12] = bias.m[13] = 0.5f;
    bias.m[14] = 0.5f + depthShift;
    return bias * lightVp;
}

void GlRenderer::Impl::castShadow(const GpuMesh& g, const Matrix4& mvp, GLsizei indices) {
    glUniformMatrix4fv(depthMvp, 1, GL_FALSE, mvp.m);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, indices, g.indexType, nullptr);
    drawIssued(indices);
    ++stats.drawCalls;
    stats.triangles += indices / 3;
    ++stats.shadowCasters;
}

// The loose meshes that cast into the box `lf` of `lightVp`.
void GlRenderer::Impl::castLoose(const RenderFrame& f, const Matrix4& lightVp, const Frustum& lf) {
    for (uint32_t i : batcher.loose()) {
        const DrawMesh& m = f.meshes[i];
        if (!m.castShadows || m.unlit || m.color.a < 0.5f) continue;
        const GpuMesh* g = cache.mesh(m.mesh, frameNo);
        if (!g) continue;
        if (!lf.intersectsSphere(m.world.multiplyPoint(g->center), g->radius * maxScale(m.world))) continue;
        castShadow(*g, lightVp * m.world, g->indexCount);
    }
}

// A batch's casters (the front of its indices), if it casts into the box `lf`.
void GlRenderer::Impl::castBatch(const StaticBatch& b, const Matrix4& lightVp, const Frustum& lf) {
    if (!b.castShadows || b.unlit || !lf.intersectsBox(b.boundsMin, b.boundsMax)) return;
    if (const GpuMesh* g = cache.mesh(b.mesh, frameNo))
        castShadow(*g, lightVp, std::min(g->indexCount, GLsizei(b.casterIndices)));
}

// The depth of every shadow caster the sun's box holds, loose and merged: from a held map of the
// batches with what moves drawn over it, or all of it drawn (maps too large to hold twice more).
void GlRenderer::Impl::shadowPass(const RenderFrame& f, const RenderQuality& q, FrameLight& light) {
    light.shadows = q.shadows && f.sun.shadows && q.shadowMapSize > 0 && !cameras.empty() && !f.meshes.empty();
    const bool held = light.shadows && holdsShadows && HeldShadow::holdable(q.shadowMapSize);
    if (!held) {  // the held maps are not kept where they are not used (a level without shadows)
        for (HeldDepth& h : heldShadows) h.release();
        heldShadow.reset();
    }
    if (!light.shadows) return;
    ensureShadowMap(q.shadowMapSize);
    gl.forget();  // a new map binds its framebuffer outside the cache
    if (held) {
        heldShadowPass(f, q, light);
        return;
    }
    const Matrix4 lightVp = sunViewProjection(q, light.toSun);
    const Frustum lf = Frustum::fromViewProjection(lightVp);
    gl.framebuffer(shadowFbo);
    gl.viewport(0, 0, shadowSize, shadowSize);
    gl.apply(kShadowCasters);  // no culling: thin and open meshes cast too
    gl.clear(false, true);
    gl.program(depth.id());
    castLoose(f, lightVp, lf);
    for (const StaticBatch* b : batcher.batches()) castBatch(*b, lightVp, lf);
    light.shadowMat = shadowTextureMatrix(lightVp, 0);
    light.shadowBox = lf;
}

// The held maps brought up to date (the shown one whole, or strips of the next), the frame's
// window of the shown one copied into the frame's map, and over it what moves and the batches the
// shown map does not hold.
void GlRenderer::Impl::heldShadowPass(const RenderFrame& f, const RenderQuality& q, FrameLight& light) {
    const int n = q.shadowMapSize;
    const HeldShadow::Step step =
        heldShadow.plan(light.toSun, n, shadowFocus(q), batcher.batches(), heldShadowFrame == frameNo - 1);
    heldShadowFrame = frameNo;
    if (step.wholeNow || step.stripTo > step.stripFrom) {
        const int t = step.box.texels, k = HeldShadow::kStrips;
        if (step.completes) shownShadow = 1 - shownShadow;
        HeldDepth& into = heldShadows[step.wholeNow || step.completes ? shownShadow : 1 - shownShadow];
        into.ensure(t);
        gl.forget();  // a new map binds its framebuffer outside the cache
        const int row0 = step.wholeNow ? 0 : step.stripFrom * t / k, row1 = step.wholeNow ? t : step.stripTo * t / k;
        const Matrix4 vp = HeldShadow::heldViewProjection(step.box);
        // Culled by the frustum of those rows alone: clip y of [-1, 1] narrowed to theirs.
        Matrix4 crop;
        const float scale = float(t) / float(row1 - row0);
        crop.m[5] = scale;
        crop.m[13] = -(-1.0f + float(row0 + row1) / float(t)) * scale;
        const Frustum rows = Frustum::fromViewProjection(crop * vp);
        gl.framebuffer(into.fbo);
        gl.viewport(0, 0, t, t);
        gl.scissorBox(0, row0, t, row1 - row0);
        gl.apply(kHeldShadowCasters);
        gl.clear(false, true);
        gl.program(depth.id());
        for (const StaticBatch* b : batcher.batches())
            if (heldShadow.drawnHolds(*b, step)) castBatch(*b, vp, rows);
    }
    const HeldDepth& shown = heldShadows[shownShadow];
    const HeldShadowWindow& w = step.window;
    gl.apply(kShadowCasters);  // blits are clipped by the scissor test too
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shown.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
    gl.forget();
    glBlitFramebuffer(w.x, w.y, w.x + n, w.y + n, 0, 0, n, n, GL_DEPTH_BUFFER_BIT, GL_NEAREST);

    const Matrix4 lightVp = HeldShadow::frameViewProjection(heldShadow.shownBox(), w);
    const Frustum lf = Frustum::fromViewProjection(lightVp);
    gl.framebuffer(shadowFbo);
    gl.viewport(0, 0, n, n);
    gl.apply(kShadowCasters);
    gl.program(depth.id());
    castLoose(f, lightVp, lf);
    for (const StaticBatch* b : batcher.batches())
        if (!heldShadow.holds(*b)) castBatch(*b, lightVp, lf);
    light.shadowMat = shadowTextureMatrix(lightVp, HeldShadow::depthShift(n));
    light.shadowBox = lf;
}

// Lighting, fog and the shadow map: the same for every camera of the frame (set into each mesh
// program as it is first used, see useMeshProgram).
void GlRenderer::Impl::setMeshFrameUniforms(const RenderFrame& f, const FrameLight& l) {
    meshFrame = &f, meshLight = l;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, l.shadows ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);
}

// False for a camera whose viewport has no pixels.
bool GlRenderer::Impl::cameraView(const DrawCamera& cam, const RenderQuality& q, int sw, int sh,
                                  CameraView& v) const {
    v.x = int(std::lround(std::clamp(cam.vx, 0.0f, 1.0f) * sw));
    v.y = int(std::lround(std::clamp(cam.vy, 0.0f, 1.0f) * sh));
    v.w = std::min(int(std::lround(std::max(cam.vw, 0.0f) * sw)), sw - v.x);
    v.h = std::min(int(std::lround(std::max(cam.vh, 0.0f) * sh)), sh - v.y);
    if (v.w <= 0 || v.h <= 0) return false;
    // The draw distance limits what a player looks along; a camera looking straight down (the
    // mini-map) keeps its own far clip, or the ground under it would be clipped at low quality.
    float farClip = cam.orthographic ? cam.farClip : std::min(cam.farClip, q.drawDistance);
    const float aspect = float(v.w) / float(v.h);
    Matrix4 proj = cam.orthographic
                       ? orthographic(cam.orthographicSize * aspect, cam.orthographicSize, cam.nearClip, farClip)
                       : perspective(cam.fieldOfView, aspect, cam.nearClip, farClip);
    v.viewProj = proj * viewMatrix(cam.position, cam.rotation);
    v.frustum = Frustum::fromViewProjection(v.viewProj);
    return true;
}

void GlRenderer::Impl::drawCamera(const RenderFrame& f, const RenderQuality& q, const FrameLight& light,
                                  const DrawCamera& cam, int sw, int sh) {
    CameraView view;
    if (!cameraView(cam, q, sw, sh, view)) return;
    const bool straightDown = (cam.rotation * Vector3::forward()).y < -0.9999f;
    const bool held = holdsMiniMaps && cam.orthographic && straightDown && cam.clearColor && !cam.skybox &&
                      (cam.vw < 0.99f || cam.vh < 0.99f) && !heldUsed && heldProgramBuilt();
    if (held) {
        heldUsed = true;
        drawHeldMap(f, q, light, cam, view);
    } else {
        drawCameraView(f, q, light, cam, view);
    }
}

// The program that shows a held picture; false if it does not build (the camera is then drawn as
// any other).
bool GlRenderer::Impl::heldProgramBuilt() {
    if (!heldTried) {
        heldTried = true;
        std::string error;
        if (!heldProgram.build("held map", kHeldMapVs, kHeldMapFs, &error)) return false;
        heldToHeld = heldProgram.uniform("uToHeld");
        heldToWorld = heldProgram.uniform("uToWorld");
        heldDepthToY = heldProgram.uniform("uDepthToY");
        heldCamPos = heldProgram.uniform("uCamPos");
        heldFogColor = heldProgram.uniform("uFogColor");
        heldFog = heldProgram.uniform("uFog");
        gl.program(heldProgram.id());
        glUniform1i(heldProgram.uniform("uColor"), 0);
        glUniform1i(heldProgram.uniform("uDepth"), 3);
    }
    return heldProgram.id() != 0;
}

// The view a held picture of `region` is drawn with: the camera's height and depth range,
// looking straight down, north up.
CameraView GlRenderer::Impl::heldView(const DrawCamera& cam, const RenderQuality& q,
                                      const HeldMapRegion& region) const {
    DrawCamera c = cam;
    c.position = {region.centerX, cam.position.y, region.centerZ};
    c.rotation = Quaternion::euler(90, 0, 0);
    c.orthographicSize = region.half;
    c.vx = c.vy = 0, c.vw = c.vh = 1;
    CameraView v;
    cameraView(c, q, region.texels, region.texels, v);
    return v;
}

// Rows [row0, row0 + rows) of a held picture of `region` into the bound framebuffer: the batches
// (what stands still) only, their far versions, and only those those rows can show. Without
// shadows (the sun's map follows the main camera, not the picture) and without fog (put on as
// the picture is shown, from where the camera is then).
void GlRenderer::Impl::drawHeldRows(const RenderFrame& f, const RenderQuality& q, const FrameLight& light,
                                    const DrawCamera& cam, const HeldMapRegion& region, int row0, int rows) {
    CameraView view = heldView(cam, q, region);
    const Matrix4 full = view.viewProj;
    // Culled by the frustum of those rows alone: clip y of [-1, 1] narrowed to theirs.
    Matrix4 crop;
    const float scale = float(view.h) / float(rows);
    crop.m[5] = scale;
    crop.m[13] = -(-1.0f + float(2 * row0 + rows) / float(view.h)) * scale;
    view.frustum = Frustum::fromViewProjection(crop * full);
    gl.viewport(0, 0, view.w, view.h);
    gl.scissorBox(0, row0, view.w, rows);
    gl.apply(kCameraClear);
    const Color& b = cam.background;
    gl.clear(true, true, b.r, b.g, b.b);
    DrawCamera above = cam;
    above.position = {region.centerX, cam.position.y, region.centerZ};
    collectVisible(f, q, light, above, view, true);
    std::erase_if(visible, [](const Visible& v) { return v.draw != nullptr; });
    for (Visible& v : visible) v.fog = v.shadow = false;  // programs without them
    setMeshCameraUniforms(above, view);
    meshPass(false);
}

// A mini-map: its held picture brought up to date (whole, or a strip of the next one), shown
// turned and placed for where the camera is now, with its depth; then what moves over it, seen by
// the camera itself, and the batches the picture does not hold yet.
void GlRenderer::Impl::drawHeldMap(const RenderFrame& f, const RenderQuality& q, const FrameLight& light,
                                   const DrawCamera& cam, const CameraView& view) {
    const HeldMapLook look{.orthographicSize = cam.orthographicSize,
                           .viewW = view.w,
                           .viewH = view.h,
                           .height = cam.position.y,
                           .nearClip = cam.nearClip,
                           .farClip = cam.farClip,
                           .background = cam.background,
                           .cullingMask = cam.cullingMask,
                           .quality = &q,
                           .toSun = light.toSun,
                           .sun = {light.sunR, light.sunG, light.sunB, 1},
                           .ambient = f.ambient};
    const HeldMap::Step step =
        heldMap.plan(look, cam.position, batcher.batches(), batcher.rebuilds, heldDrawnFrame == frameNo - 1);
    heldDrawnFrame = frameNo;
    if (step.wholeNow || step.strip >= 0) {
        const int n = step.region.texels, k = HeldMap::kStrips;
        heldDrawing.ensure(n, n, frameSamples, false, true, kHeldDepth);
        gl.forget();  // a new target binds its framebuffer outside the cache
        gl.framebuffer(heldDrawing.fbo);
        const int row0 = step.wholeNow ? 0 : step.strip * n / k, row1 = step.wholeNow ? n : (step.strip + 1) * n / k;
        drawHeldRows(f, q, light, cam, step.region, row0, row1 - row0);
        if (step.wholeNow || step.completes) {
            heldPicture.ensure(n);
            gl.apply(kResolve);  // blits are clipped by the scissor test too
            glBindFramebuffer(GL_READ_FRAMEBUFFER, heldDrawing.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, heldPicture.fbo);
            gl.forget();
            glBlitFramebuffer(0, 0, n, n, 0, 0, n, n, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        }
    }

    const HeldPicture& shown = heldPicture;
    const Matrix4 toWorld = view.viewProj.inverse();
    const Matrix4 toHeld = heldView(cam, q, heldMap.shownRegion()).viewProj * toWorld;
    gl.framebuffer(sceneFbo);
    gl.viewport(view.x, view.y, view.w, view.h);
    gl.scissorBox(view.x, view.y, view.w, view.h);
    gl.apply(kCameraClear);
    gl.clear(false, true);
    gl.apply(kHeldPicture);
    gl.program(heldProgram.id());
    glUniformMatrix4fv(heldToHeld, 1, GL_FALSE, toHeld.m);
    glUniformMatrix4fv(heldToWorld, 1, GL_FALSE, toWorld.m);
    const float depthRange = std::max(cam.farClip, cam.nearClip + 0.001f) - cam.nearClip;  // as orthographic()
    glUniform2f(heldDepthToY, cam.position.y - cam.nearClip, depthRange);
    glUniform3f(heldCamPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(heldFogColor, f.fogColor.r, f.fogColor.g, f.fogColor.b);
    // The fog the mesh programs give this camera (see fogOf).
    const FogRange fog = fogOf(f, light, cam);
    if (f.fog)
        glUniform2f(heldFog, fog.start, 1.0f / std::max(fog.end - fog.start, 0.001f));
    else
        glUniform2f(heldFog, 0, 0);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, shown.depth);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shown.color);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
    // Neither picture stays bound where a draw into it could read it.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);

    collectVisible(f, q, light, cam, view, true);
    std::erase_if(visible, [&](const Visible& v) { return v.batch && heldMap.holds(*v.batch); });
    setMeshCameraUniforms(cam, view);
    meshPass(false);
    meshPass(true);
    particlePass(f, q, cam, view);
}

// A texture over the whole viewport with the upscale program, sampled with `filter`.
void GlRenderer::Impl::drawTexture(GLuint texture, GLint filter) {
    gl.program(upscale.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

// The camera's view into its viewport of the bound framebuffer.
void GlRenderer::Impl::drawCameraView(const RenderFrame& f, const RenderQuality& q, const FrameLight& light,
                                      const DrawCamera& cam, const CameraView& view) {
    gl.viewport(view.x, view.y, view.w, view.h);
    gl.scissorBox(view.x, view.y, view.w, view.h);
    gl.apply(kCameraClear);
    const Color& b = cam.background;
    gl.clear(cam.clearColor, true, b.r, b.g, b.b);
    collectVisible(f, q, light, cam, view, false);
    setMeshCameraUniforms(cam, view);
    meshPass(false);
    // The sky fills only what the opaque meshes left (it is at the far plane, depth-tested), so
    // its pixels are not shaded twice; what is see-through goes over it.
    if (cam.clearColor && cam.skybox) skyPass(f, light, cam, view);
    meshPass(true);
    particlePass(f, q, cam, view);
}

// A full-viewport triangle at the far plane where the opaque meshes left the background, between
// the background colour and the fog's.
void GlRenderer::Impl::skyPass(const RenderFrame& f, const FrameLight& l, const DrawCamera& cam,
                               const CameraView& view) {
    const Color& b = cam.background;
    Matrix4 inv = view.viewProj.inverse();
    gl.apply(kSky);
    gl.program(sky.id());
    glUniformMatrix4fv(skyInvViewProj, 1, GL_FALSE, inv.m);
    glUniform3f(skyCamPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(skyZenith, b.r * 0.8f, b.g * 0.85f, b.b * 0.95f);
    glUniform3f(skyHorizon, 0.5f * (b.r + f.fogColor.r), 0.5f * (b.g + f.fogColor.g), 0.5f * (b.b + f.fogColor.b));
    glUniform3f(skyToSun, l.toSun.x, l.toSun.y, l.toSun.z);
    glUniform3f(skySunColor, l.sunR, l.sunG, l.sunB);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

// The version of a loose mesh a view draws: its far one, where it has one, when its bounding sphere
// is further than the quality's far-detail distance or the view is a far one (the mini-map); the
// far version's GL copy is made the first time it is drawn.
static const MeshPtr& looseVersion(const DrawMesh& m, const RenderQuality& q, Vector3 eye, bool farView) {
    if (!m.mesh || !m.mesh->far) return m.mesh;
    if (farView) return m.mesh->far;
    if (q.farDetailFrom <= 0) return m.mesh;
    const MeshData& d = *m.mesh;
    const Vector3 c = m.world.multiplyPoint((d.boundsMin + d.boundsMax) * 0.5f);
    const float r = (d.boundsMax - d.boundsMin).magnitude() * 0.5f * maxScale(m.world);
    return (c - eye).magnitude() - r > q.farDetailFrom ? m.mesh->far : m.mesh;
}

// Every mesh and batch the camera's mask and frustum let through, in drawing order.
// A batch further than the quality's far-detail distance, or seen by a far view (the mini-map), draws
// the far versions of its members that have one.
void GlRenderer::Impl::collectVisible(const RenderFrame& f, const RenderQuality& q, const FrameLight& light,
                                      const DrawCamera& cam, const CameraView& view, bool farView) {
    visible.clear();
    // Fog starts at this distance: nothing nearer is fogged. Outside the shadow map's box every
    // pixel is lit.
    const float fogStart = fogOf(f, light, cam).start;
    auto needs = [&](Visible& v, Vector3 lo, Vector3 hi) {
        const Vector3 p = cam.position;
        const float dx = std::max(std::fabs(p.x - lo.x), std::fabs(p.x - hi.x)),
                    dy = std::max(std::fabs(p.y - lo.y), std::fabs(p.y - hi.y)),
                    dz = std::max(std::fabs(p.z - lo.z), std::fabs(p.z - hi.z));
        v.fog = f.fog && dx * dx + dy * dy + dz * dz > fogStart * fogStart;
        v.shadow = light.shadows && light.shadowBox.intersectsBox(lo, hi);
    };
    auto inMask = [&](int layer) { return !(layer >= 0 && layer < 32 && !(cam.cullingMask & (1u << layer))); };
    auto add = [&](const DrawMesh* m, const StaticBatch* b, const GpuMesh* g, Vector3 centre, bool transparent) {
        bool cutout = false;
        GLuint tex = 0;
        TextureSlot slot;
        if (b && b->array >= 0) {
            // Every member's layer is there before the batch draws; one see-through texel makes
            // the whole batch a cut-out one.
            slot.array = b->array;
            for (const TexturePtr& t : b->textures) {
                bool c = false;
                arrays.upload(t, frameNo, nullptr, &c);
                cutout = cutout || c;
            }
        } else if (!m || !arrays.upload(m->texture, frameNo, &slot, &cutout)) {
            tex = cache.texture(m ? m->texture : b->texture, frameNo, &cutout);
        }
        GLsizei first = 0, count = g->indexCount;
        if (b) {
            const Vector3 p = cam.position, lo = b->boundsMin, hi = b->boundsMax;
            const Vector3 nearest{std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
            const bool far = farView || (q.farDetailFrom > 0 && (nearest - p).magnitude() > q.farDetailFrom);
            const GLsizei nearEnd = std::min(g->indexCount, GLsizei(b->nearIndices));
            first = far ? std::min(g->indexCount, GLsizei(b->farFirstIndex)) : 0;
            count = far ? g->indexCount - first : nearEnd;
        }
        visible.push_back({m, b, g, tex, slot, (centre - cam.position).sqrMagnitude(), transparent,
                           cutout && !transparent, first, count});
        if (b) {
            needs(visible.back(), b->boundsMin, b->boundsMax);
        } else {
            const float r = g->radius * maxScale(m->world);
            needs(visible.back(), centre - Vector3{r, r, r}, centre + Vector3{r, r, r});
        }
    };
    for (uint32_t i : batcher.loose()) {
        const DrawMesh& m = f.meshes[i];
        if (!inMask(m.layer) || m.color.a <= 0) continue;
        const GpuMesh* g = cache.mesh(looseVersion(m, q, cam.position, farView), frameNo);
        if (!g) continue;
        Vector3 c = m.world.multiplyPoint(g->center);
        if (!view.frustum.intersectsSphere(c, g->radius * maxScale(m.world))) {
            ++stats.meshesCulled;
            cache.keep(m.texture, frameNo);
            arrays.keep(m.texture, frameNo);
            continue;
        }
        add(&m, nullptr, g, c, m.color.a < 0.999f);
    }
    for (const StaticBatch* b : batcher.batches()) {
        if (!inMask(b->layer)) continue;
        if (!view.frustum.intersectsBox(b->boundsMin, b->boundsMax)) {
            stats.meshesCulled += int(b->members);
            cache.keep(b->texture, frameNo);
            continue;
        }
        if (const GpuMesh* g = cache.mesh(b->mesh, frameNo)) add(nullptr, b, g, b->center, false);
    }
    // The ground under everything goes after what stands on it, so its hidden pixels fail the
    // depth test instead of being shaded first and drawn over.
    auto underlay = [](const Visible& v) { return v.batch && v.batch->spansBlocks; };
    std::sort(visible.begin(), visible.end(), [&](const Visible& a, const Visible& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.cutout != b.cutout) return !a.cutout;
        if (underlay(a) != underlay(b)) return !underlay(a);
        return a.transparent ? a.distance > b.distance : a.distance < b.distance;
    });
}

// Fog is distance along the view: a camera looking straight down fogs by the scene's own
// distances, whatever the quality's draw distance.
GlRenderer::Impl::FogRange GlRenderer::Impl::fogOf(const RenderFrame& f, const FrameLight& light,
                                                   const DrawCamera& cam) {
    if (cam.orthographic) return {std::min(f.fogStart, f.fogEnd * 0.6f), f.fogEnd};
    return {light.fogStart, light.fogEnd};
}

// The camera pass the mesh programs' view and fog come from (set into each program as it is
// first used, see useMeshProgram).
void GlRenderer::Impl::setMeshCameraUniforms(const DrawCamera& cam, const CameraView& view) {
    meshCamera = &cam, meshView = view;
    ++cameraPass;
}

// The program of a draw's features, built on first use, its frame's and camera's uniforms set if
// they are not yet; null if it does not build.
const MeshProgram* GlRenderer::Impl::useMeshProgram(int index) {
    MeshFeatures k = frameFeatures;
    k.cutout = (index & kCutout) != 0, k.array = (index & kArray) != 0;
    if (!(index & kFogged)) k.fog = false;
    if (!(index & kShadowed)) k.shadows = 0;
    MeshProgram* p = meshProgram(k);
    if (!p) return nullptr;
    const MeshUniforms& mu = p->u;
    gl.program(p->program.id());
    if (p->frameSet != frameNo) {
        const RenderFrame& f = *meshFrame;
        const FrameLight& l = meshLight;
        glUniform3f(mu.toSun, l.toSun.x, l.toSun.y, l.toSun.z);
        glUniform3f(mu.sunColor, l.sunR, l.sunG, l.sunB);
        glUniform3f(mu.ambient, f.ambient.r, f.ambient.g, f.ambient.b);
        glUniform3f(mu.fogColor, f.fogColor.r, f.fogColor.g, f.fogColor.b);
        glUniformMatrix4fv(mu.shadowMat, 1, GL_FALSE, l.shadowMat.m);
        glUniform1f(mu.shadowTexel, l.shadows ? 0.75f / float(shadowSize) : 0.0f);
        p->frameSet = frameNo;
    }
    if (p->cameraSet != cameraPass) {
        const DrawCamera& cam = *meshCamera;
        const FogRange fog = fogOf(*meshFrame, meshLight, cam);
        glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, meshView.viewProj.m);
        glUniform3f(mu.camPos, cam.position.x, cam.position.y, cam.position.z);
        glUniform2f(mu.fog, fog.start, 1.0f / std::max(fog.end - fog.start, 0.001f));
        p->cameraSet = cameraPass;
    }
    return p;
}

// The visible opaque meshes (cut-out ones last), or the transparent ones, in their order, each
// with its own model matrix and material (batches are in world space with their colours baked in).
void GlRenderer::Impl::meshPass(bool transparent) {
    gl.apply(transparent ? kTransparentMeshes : kOpaqueMeshes);
    static const Matrix4 identity;
    static const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    GLuint boundArray = 0;  // on unit 2; uploads in collectVisible may have made arrays anew
    for (const Visible& v : visible) {
        if (v.transparent != transparent) continue;
        const MeshProgram* p = useMeshProgram((v.cutout ? kCutout : 0) | (v.slot.array >= 0 ? kArray : 0) |
                                              (v.fog ? kFogged : 0) | (v.shadow ? kShadowed : 0));
        if (!p) continue;
        const MeshUniforms& mu = p->u;
        const DrawMesh* m = v.draw;
        if (m) {
            float nm[9];
            normalMatrix(m->world, nm);
            glUniformMatrix4fv(mu.model, 1, GL_FALSE, m->world.m);
            glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, nm);
            glUniform4f(mu.color, m->color.r, m->color.g, m->color.b, m->color.a);
            glUniform2f(mu.texScale, m->textureScale.x * v.slot.uvScaleX, m->textureScale.y * v.slot.uvScaleY);
        } else {
            glUniformMatrix4fv(mu.model, 1, GL_FALSE, identity.m);
            glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, identity3);
            glUniform4f(mu.color, 1, 1, 1, 1);
            glUniform2f(mu.texScale, 1, 1);
        }
        glUniform1f(mu.unlit, (m ? m->unlit : v.batch->unlit) ? 1.0f : 0.0f);
        if (v.slot.array >= 0) {
            const GLuint id = arrays.arrayId(v.slot.array);
            if (id != boundArray) {
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D_ARRAY, id);
                glActiveTexture(GL_TEXTURE0);
                boundArray = id;
            }
            if (m) glVertexAttrib4f(4, float(v.slot.layer), 0, 0, 1);  // a batch has its layers per vertex
        } else {
            glBindTexture(GL_TEXTURE_2D, v.texture ? v.texture : white);
        }
        glBindVertexArray(v.gpu->vao);
        glDrawElements(GL_TRIANGLES, v.count, v.gpu->indexType,
                       reinterpret_cast<const void*>(uintptr_t(v.first) * v.gpu->indexSize()));
        drawIssued(v.count);
        ++stats.drawCalls;
        stats.triangles += v.count / 3;
        stats.meshesDrawn += m ? 1 : int(v.batch->members);
    }
}

// Camera-facing quads, the budget spread evenly over all of them.
void GlRenderer::Impl::particlePass(const RenderFrame& f, const RenderQuality& q, const DrawCamera& cam,
                                    const CameraView& view) {
    size_t n = f.particles.size();
    if (n == 0 || q.particleBudget <= 0) return;
    Vector3 right = cam.rotation * Vector3::right(), up = cam.rotation * Vector3::up();
    double step = n > size_t(q.particleBudget) ? double(n) / q.particleBudget : 1.0;
    particleVerts.clear();
    for (double i = 0; size_t(i) < n; i += step) {
        const DrawParticle& p = f.particles[size_t(i)];
        float h = p.size * 0.5f;
        Vector3 rx = right * h, uy = up * h;
        Vector3 c[4] = {p.position - rx - uy, p.position - rx + uy, p.position + rx + uy, p.position + rx - uy};
        const float cx[4] = {-1, -1, 1, 1}, cy[4] = {-1, 1, 1, -1};
        for (int k : {0, 1, 2, 0, 2, 3}) particleVerts.push_back({c[k].x, c[k].y, c[k].z, cx[k], cy[k], p.color});
        ++stats.particlesDrawn;
    }
    gl.apply(kParticles);
    gl.program(particle.id());
    glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, view.viewProj.m);
    glBindVertexArray(particleVao);
    stream(particleVbo, particleVboBytes, particleVerts.data(), particleVerts.size() * sizeof(ParticleVertex));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(particleVerts.size()));
    ++stats.drawCalls;
    stats.triangles += int64_t(particleVerts.size() / 3);
}

// The scene target into the final one: a multisampled scene resolves by a same-size blit, a
// scaled one is drawn up to size (a scaled framebuffer blit is a slow path in software drivers).
void GlRenderer::Impl::resolveScene(int samples, int sw, int sh, int width, int height) {
    gl.apply(kResolve);  // blits are clipped by the scissor test too
    if (samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, out);
        gl.forget();  // the two bindings are outside the cache
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        return;
    }
    gl.framebuffer(out);
    gl.viewport(0, 0, width, height);
    drawTexture(scene.color, GL_LINEAR);
}

void GlRenderer::Impl::addUiElement(const DrawUI& e, const UiTransform& t) {
    size_t first = uiVerts.size();
    GLuint tex = white;
    int alphaOnly = 0;
    if (e.kind == DrawUI::Kind::Text) {
        font.appendText(e, t, uiVerts);
        tex = atlas, alphaOnly = 1;
    } else {
        // Only a sprite that is there to draw says where the image shows: without one the rect is white.
        const GLuint s = cache.texture(e.sprite, frameNo);
        if (s) tex = s;
        appendImageTriangles(e, t, uiVerts, s ? coverageOf(e.sprite) : nullptr);
    }
    size_t count = uiVerts.size() - first;
    if (count == 0) return;
    ++stats.uiElements;
    if (!batches.empty() && batches.back().tex == tex && batches.back().alphaOnly == alphaOnly)
        batches.back().count += count;
    else
        batches.push_back({tex, alphaOnly, first, count});
}

const SpriteCoverage* GlRenderer::Impl::coverageOf(const TexturePtr& sprite) {
    if (!sprite) return nullptr;
    Coverage& c = coverages[sprite.get()];
    // A sprite gone and another made at its address is a new sprite: the one held has expired.
    if (!c.map || c.sprite.lock() != sprite || c.version != sprite->version) {
        c.sprite = sprite, c.version = sprite->version;
        c.map = std::make_unique<SpriteCoverage>(*sprite);
    }
    return c.map.get();
}

// Rows of the glyph atlas that text of this frame added since the last upload.
void GlRenderer::Impl::uploadFont() {
    if (!font.dirty()) return;
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, font.dirtyY0, FontAtlas::kSize, font.dirtyY1 - font.dirtyY0, GL_RED,
                    GL_UNSIGNED_BYTE, font.pixels().data() + size_t(font.dirtyY0) * FontAtlas::kSize);
    font.markUploaded();
}

// UI at full resolution: one draw per run of elements sharing a texture.
void GlRenderer::Impl::uiPass(const RenderFrame& f, const std::vector<DrawUI>* overlay, int width, int height) {
    gl.framebuffer(out);
    gl.viewport(0, 0, width, height);
    UiTransform ut;
    ut.scaleX = float(width) / float(std::max(f.windowWidth, 1));
    ut.scaleY = float(height) / float(std::max(f.windowHeight, 1));
    font.beginFrame();
    uiVerts.clear();
    batches.clear();
    for (const DrawUI& e : f.ui) addUiElement(e, ut);
    if (overlay)
        for (const DrawUI& e : *overlay) addUiElement(e, UiTransform{});  // laid out in target pixels
    uploadFont();
    if (batches.empty()) return;
    gl.apply(kUi);
    gl.program(uiSolid.id());
    glUniform2f(uiSolidTarget, float(width), float(height));
    gl.program(ui.id());
    glUniform2f(uiTarget, float(width), float(height));
    glBindVertexArray(uiVao);
    stream(uiVbo, uiVboBytes, uiVerts.data(), uiVerts.size() * sizeof(UiVertex));
    for (const auto& b : batches) {
        const bool solid = b.tex == white && !b.alphaOnly;  // no sprite: the colour is the picture
        gl.program(solid ? uiSolid.id() : ui.id());
        if (!solid) glUniform1i(uiAlphaOnly, b.alphaOnly);
        glBindTexture(GL_TEXTURE_2D, b.tex);
        glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        ++stats.drawCalls;
        stats.triangles += int64_t(b.count / 3);
    }
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

const GpuCache& GlRenderer::cache() const { return impl_->cache; }
const TextureArrays& GlRenderer::arrays() const { return impl_->arrays; }

// Compiles every program and looks its uniforms up once; samplers are fixed to their units.
bool GlRenderer::Impl::buildPrograms(std::string* error) {
    // The richest mesh programs are built now, so that a context that cannot run them says so here.
    if (!meshProgram({2, true, true, false}) || !meshProgram({2, true, true, true})) {
        if (error) *error = meshError;
        return false;
    }
    if (!depth.build("shadow", kDepthVs, kDepthFs, error) ||
        !particle.build("particle", kParticleVs, kParticleFs, error) || !ui.build("ui", kUiVs, kUiFs, error) ||
        !uiSolid.build("ui, plain", kUiVs, kUiSolidFs, error) ||
        !sky.build("sky", kSkyVs, kSkyFs, error) || !upscale.build("upscale", kUpscaleVs, kUpscaleFs, error))
        return false;
    skyInvViewProj = sky.uniform("uInvViewProj");
    skyCamPos = sky.uniform("uCamPos");
    skyZenith = sky.uniform("uZenith");
    skyHorizon = sky.uniform("uHorizon");
    skyToSun = sky.uniform("uToSun");
    skySunColor = sky.uniform("uSunColor");
    depthMvp = depth.uniform("uMvp");
    particleViewProj = particle.uniform("uViewProj");
    uiTarget = ui.uniform("uTarget");
    uiSolidTarget = uiSolid.uniform("uTarget");
    uiTex = ui.uniform("uTex");
    uiAlphaOnly = ui.uniform("uAlphaOnly");
    glUseProgram(ui.id());
    glUniform1i(uiTex, 0);
    glUseProgram(upscale.id());
    glUniform1i(upscale.uniform("uTex"), 0);
    glUseProgram(0);
    return true;
}

// The mesh program of a feature set, built on first use; null if it does not build (the reason in
// `meshError`). Uniforms a feature set leaves out are at -1, which GL ignores.
MeshProgram* GlRenderer::Impl::meshProgram(const MeshFeatures& k) {
    MeshProgram& p = meshPrograms[std::clamp(k.shadows, 0, 2)][k.fog ? 1 : 0][k.cutout ? 1 : 0][k.array ? 1 : 0];
    if (!p.tried) {
        p.tried = true;
        const std::string defines = meshDefines(k);
        const std::string vs = defines + kMeshVsBody, fs = defines + kMeshFsBody;
        const std::string name = std::string("mesh (shadows ") + std::to_string(k.shadows) + (k.fog ? ", fog" : "") +
                                 (k.cutout ? ", cut-out" : "") + (k.array ? ", texture array" : "") + ")";
        std::string error;
        if (!p.program.build(name.c_str(), vs.c_str(), fs.c_str(), &error)) {
            meshError = error;
            return nullptr;
        }
        const GlProgram& m = p.program;
        p.u = {m.uniform("uViewProj"),  m.uniform("uModel"),    m.uniform("uNormalMat"), m.uniform("uTexScale"),
               m.uniform("uShadowMat"), m.uniform("uTex"),      m.uniform("uShadowMap"), m.uniform("uColor"),
               m.uniform("uToSun"),     m.uniform("uSunColor"), m.uniform("uAmbient"),   m.uniform("uCamPos"),
               m.uniform("uFogColor"),  m.uniform("uFog"),      m.uniform("uUnlit"),     m.uniform("uShadowTexel")};
        gl.program(m.id());
        glUniform1i(p.u.tex, 0);
        glUniform1i(p.u.shadowMap, 1);
        glUniform1i(m.uniform("uTexArray"), 2);
    }
    return p.program.id() ? &p : nullptr;
}

// This frame's mesh features: shadow taps by what the shadow pass drew, fog by the scene.
void GlRenderer::Impl::setMeshFeatures(const RenderFrame& f, const FrameLight& light, const RenderQuality& q) {
    MeshFeatures& k = frameFeatures;
    k.shadows = light.shadows ? (q.softShadows ? 2 : 1) : 0;
    k.fog = f.fog;
    stats.meshShadowTaps = k.shadows == 2 ? 4 : k.shadows;
    stats.meshFog = k.fog;
}

// A vertex array over one buffer that is refilled every frame (UI, particles).
void GlRenderer::Impl::makeStreamingArray(GLuint& vao, GLuint& vbo, GLsizei stride,
                                          std::initializer_list<Attribute> attributes) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    GLuint index = 0;
    for (const Attribute& a : attributes) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index++, a.size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(a.offset));
    }
    glBindVertexArray(0);
}

bool GlRenderer::init(std::string* error, std::string* warning) {
    Impl& r = *impl_;
    if (!r.buildPrograms(error)) return false;
    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    r.white = Impl::makeTexture(GL_RGBA8, GL_RGBA, 1, 1, whitePixel);
    r.atlas = Impl::makeTexture(GL_R8, GL_RED, FontAtlas::kSize, FontAtlas::kSize, nullptr);
    Impl::makeStreamingArray(r.uiVao, r.uiVbo, sizeof(UiVertex),
                             {{2, offsetof(UiVertex, x)}, {2, offsetof(UiVertex, u)}, {4, offsetof(UiVertex, color)}});
    Impl::makeStreamingArray(r.particleVao, r.particleVbo, sizeof(ParticleVertex),
                             {{3, offsetof(ParticleVertex, x)},
                              {2, offsetof(ParticleVertex, cx)},
                              {4, offsetof(ParticleVertex, color)}});
    glGetIntegerv(GL_MAX_SAMPLES, &r.maxSamples);
    glVertexAttrib4f(3, 1, 1, 1, 1);  // the colour of meshes without vertex colours
    glVertexAttrib4f(4, 0, 0, 0, 1);  // the layer of meshes without one
    // Meshes of textures that share an array share their block's batch (see TextureArrays.h).
    r.batcher.placeTexture = [&r](const TexturePtr& t) { return r.arrays.place(t, r.frameNo); };

    std::string fontError;
    if (!r.font.load(&fontError) && warning) *warning = fontError + "; text is not drawn";
    return true;
}


// The frame in passes: targets sized, shadow map, each camera by depth into the scene target,
// the scene resolved into the final target, the UI on top.
void GlRenderer::render(const RenderFrame& frame, const RenderQuality& q, int width, int height,
                        const std::vector<DrawUI>* overlay) {
    Impl& r = *impl_;
    r.waitForLastFrame();
    r.stats = RendererStats{};
    ++r.frameNo;
    width = std::max(width, 1), height = std::max(height, 1);
    // Multisampling resolves at the same size, so a multisampled level renders at full resolution.
    int samples = std::min(q.msaaSamples, r.maxSamples);
    float scale = samples > 0 ? 1.0f : std::clamp(q.renderScale, 0.25f, 1.0f);
    int sw = std::max(1, int(std::lround(width * scale))), sh = std::max(1, int(std::lround(height * scale)));
    // A frame without cameras (a splash, a loading screen) is UI on black at full resolution.
    bool separateScene = !frame.cameras.empty() && (samples > 0 || sw != width || sh != height);
    if (!separateScene) sw = width, sh = height;
    // Over a scene drawn apart the final target only takes the resolve and the UI: no depth. Drawn
    // into the window, the picture needs no target of its own (the window has a depth buffer).
    if (drawsIntoWindow) {
        r.final.release();
    } else {
        r.final.ensure(width, height, 0, true, !separateScene);
    }
    r.out = drawsIntoWindow ? 0 : r.final.fbo;
    r.outW = width, r.outH = height, r.drawn = true;
    // A scaled scene is a texture, a multisampled one a renderbuffer (see resolveScene).
    if (separateScene) r.scene.ensure(sw, sh, samples, samples == 0);
    r.gl.forget();  // the targets above bound framebuffers of their own

    FrameLight light = r.frameLight(frame, q);
    r.sortCameras(frame);
    const int64_t rebuilds = r.batcher.rebuilds;
    r.batcher.update(frame.meshes);
    // Meshes merged this frame keep no loose GL copy beside their batch's: freed before the new
    // batches are uploaded, so the two are never held together.
    if (r.batcher.rebuilds != rebuilds) {
        for (uint32_t i : r.batcher.loose()) {
            r.cache.keep(frame.meshes[i].mesh, r.frameNo);
            if (frame.meshes[i].mesh) r.cache.keep(frame.meshes[i].mesh->far, r.frameNo);
        }
        for (const StaticBatch* b : r.batcher.batches()) r.cache.keep(b->mesh, r.frameNo);
        r.cache.releaseMeshesUnused(r.frameNo);
    }
    // Every batch is uploaded as it is made and kept while it lasts; its vertices live on the GPU only.
    for (const StaticBatch* b : r.batcher.batches()) r.cache.uploadAndRelease(b->mesh, r.frameNo);
#ifdef __GLIBC__
    // Merging makes and frees large copies (world-space vertices, their packed form): what the
    // C library keeps of them once freed goes back to the system instead of staying resident.
    if (r.batcher.rebuilds != rebuilds) malloc_trim(0);
#endif
    r.holdsShadows = holdsShadows;
    r.shadowPass(frame, q, light);

    r.sceneFbo = separateScene ? r.scene.fbo : r.out;
    r.heldUsed = false;
    r.frameSamples = samples;
    r.holdsMiniMaps = holdsMiniMaps;
    r.gl.framebuffer(r.sceneFbo);
    r.gl.viewport(0, 0, sw, sh);
    r.gl.apply(kFrameClear);
    r.gl.clear(true, true);
    r.arrays.setMipmapFilter(q.trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    r.setMeshFeatures(frame, light, q);
    r.setMeshFrameUniforms(frame, light);
    for (const DrawCamera* cam : r.cameras) r.drawCamera(frame, q, light, *cam, sw, sh);
    if (separateScene) r.resolveScene(samples, sw, sh, width, height);
    r.uiPass(frame, overlay, width, height);

    // A plain context for whoever draws next (present's blit, a host page).
    r.gl.apply(PassState{});
    glBindVertexArray(0);
    r.gl.program(0);
    if (r.frameNo % 120 == 0) {
        std::erase_if(r.coverages, [](const auto& c) { return c.second.sprite.expired(); });
        r.cache.evict(r.frameNo, evictAfterFrames);
        r.arrays.evict(r.frameNo, evictAfterFrames);
    }
    if (Impl::kFenceFrames) r.lastFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    stats_ = r.stats;
}

// The final target drawn over the window's framebuffer with the upscale program: a blit would be
// the same picture, but a software driver compiles its blit shaders on first use (tens of ms
// before the first frame shows), while the program is already built.
void GlRenderer::present(int dw, int dh) {
    Impl& r = *impl_;
    if (!r.final.fbo) return;  // none when drawn into the window: the picture is already there
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    glUseProgram(r.upscale.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.final.color);
    const GLint filter = dw == r.final.w && dh == r.final.h ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(0);
    r.gl.forget();
}

bool GlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    Impl& r = *impl_;
    if (!r.drawn) return false;
    width = r.outW, height = r.outH;
    rgba.resize(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.out);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL's rows start at the bottom.
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + y * row, rgba.begin() + (y + 1) * row, rgba.begin() + (height - 1 - y) * row);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace pv
