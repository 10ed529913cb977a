#include "app/player/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "app/player/CameraMath.h"
#include "app/player/FontAtlas.h"
#include "app/player/GlProgram.h"
#include "app/player/GpuCache.h"
#include "app/player/UiGeometry.h"
#include "engine/render/RenderFrame.h"

namespace pv {

namespace {

const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec2 uTexScale;
uniform mat4 uShadowMat;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec4 vShadow;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    // Mesh uvs have v up from the bottom of the image; textures are stored top row first.
    vUv = vec2(aUv.x * uTexScale.x, 1.0 - aUv.y * uTexScale.y);
    vShadow = uShadowMat * w;
    gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
in vec4 vShadow;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;        // start, end, on
uniform float uUnlit;
uniform int uShadowMode;  // 0 none, 1 hard, 2 four taps
uniform float uShadowTexel;
out vec4 fragColor;
float shadowAt() {
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= 0.0015;
    if (uShadowMode == 1) return texture(uShadowMap, p);
    float t = uShadowTexel;
    return 0.25 * (texture(uShadowMap, p + vec3(-t, -t, 0.0)) + texture(uShadowMap, p + vec3(t, -t, 0.0)) +
                   texture(uShadowMap, p + vec3(-t, t, 0.0)) + texture(uShadowMap, p + vec3(t, t, 0.0)));
}
void main() {
    vec4 base = uColor * texture(uTex, vUv);
    vec3 c = base.rgb;
    if (uUnlit < 0.5) {
        vec3 n = normalize(vNormal);
        float d = max(dot(n, uToSun), 0.0);
        float lit = (uShadowMode > 0 && d > 0.0) ? shadowAt() : 1.0;
        c = base.rgb * (uAmbient + uSunColor * d * lit);
    }
    if (uFog.z > 0.5) {
        float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, base.a);
}
)";

const char* kDepthVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

const char* kDepthFs = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* kParticleVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kParticleFs = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = vColor.a * (1.0 - smoothstep(0.55, 1.0, r));
    if (a <= 0.003) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uTarget;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uTarget.x * 2.0 - 1.0, 1.0 - aPos.y / uTarget.y * 2.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaOnly;  // glyph atlas: coverage in the red channel
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    fragColor = uAlphaOnly == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

// A full-viewport triangle behind everything: a sky from the horizon up, the sun's glow.
const char* kSkyVs = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 w = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(w.xyz / w.w - uCamPos);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(clamp(d.y, 0.0, 1.0), 0.5))
                        : mix(uHorizon, uHorizon * 0.75, clamp(-d.y * 4.0, 0.0, 1.0));
    c += uSunColor * pow(max(dot(d, uToSun), 0.0), 300.0);
    fragColor = vec4(c, 1.0);
}
)";

// The scaled scene drawn up to the full target.
const char* kUpscaleVs = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUpscaleFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv); }
)";

// A colour framebuffer with depth, optionally multisampled.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    bool colorIsTexture = false;
    int w = 0, h = 0, samples = 0;
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colorIsTexture && color) glDeleteTextures(1, &color);
        if (!colorIsTexture && color) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        *this = Target{};
    }
    bool ensure(int width, int height, int msaa, bool texture) {
        if (fbo && w == width && h == height && samples == msaa && colorIsTexture == texture) return true;
        release();
        w = width, h = height, samples = msaa, colorIsTexture = texture;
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
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
};

struct MeshUniforms {
    GLint viewProj, model, normalMat, texScale, shadowMat, tex, shadowMap, color, toSun, sunColor, ambient,
        camPos, fogColor, fog, unlit, shadowMode, shadowTexel;
};

struct ParticleVertex {
    float x, y, z, cx, cy;
    Color color;
};

// A visible mesh of one camera: sorted opaque first (front to back), then transparent back to front.
struct Visible {
    const DrawMesh* draw;
    const GpuMesh* gpu;
    float distance;
    bool transparent;
};

}  // namespace

struct GlRenderer::Impl {
    GlProgram mesh, depth, particle, ui, sky, upscale;
    MeshUniforms mu{};
    GLint skyInvViewProj = -1, skyCamPos = -1, skyZenith = -1, skyHorizon = -1, skyToSun = -1, skySunColor = -1;
    GLint depthMvp = -1, particleViewProj = -1, uiTarget = -1, uiTex = -1, uiAlphaOnly = -1;
    GpuCache cache;
    FontAtlas font;
    GLuint white = 0, atlas = 0, shadowTex = 0, shadowFbo = 0, uiVao = 0, uiVbo = 0, particleVao = 0,
           particleVbo = 0;
    int shadowSize = 0;
    size_t uiVboBytes = 0, particleVboBytes = 0;
    Target scene, final;
    int64_t frameNo = 0;
    int maxSamples = 0;
    // Scratch kept between frames so drawing allocates nothing once warm.
    std::vector<UiVertex> uiVerts;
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
        GLuint textures[] = {white, atlas, shadowTex};
        glDeleteTextures(3, textures);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        GLuint buffers[] = {uiVbo, particleVbo};
        glDeleteBuffers(2, buffers);
        GLuint vaos[] = {uiVao, particleVao};
        glDeleteVertexArrays(2, vaos);
        scene.release();
        final.release();
        cache.clear();
    }

    void ensureShadowMap(int size) {
        if (shadowTex && shadowSize == size) return;
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, size, size);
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

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

const GpuCache& GlRenderer::cache() const { return impl_->cache; }

bool GlRenderer::init(std::string* error, std::string* warning) {
    Impl& r = *impl_;
    if (!r.mesh.build("mesh", kMeshVs, kMeshFs, error) || !r.depth.build("shadow", kDepthVs, kDepthFs, error) ||
        !r.particle.build("particle", kParticleVs, kParticleFs, error) || !r.ui.build("ui", kUiVs, kUiFs, error) ||
        !r.sky.build("sky", kSkyVs, kSkyFs, error) || !r.upscale.build("upscale", kUpscaleVs, kUpscaleFs, error))
        return false;
    r.mu = {r.mesh.uniform("uViewProj"), r.mesh.uniform("uModel"),      r.mesh.uniform("uNormalMat"),
            r.mesh.uniform("uTexScale"), r.mesh.uniform("uShadowMat"),  r.mesh.uniform("uTex"),
            r.mesh.uniform("uShadowMap"), r.mesh.uniform("uColor"),     r.mesh.uniform("uToSun"),
            r.mesh.uniform("uSunColor"), r.mesh.uniform("uAmbient"),    r.mesh.uniform("uCamPos"),
            r.mesh.uniform("uFogColor"), r.mesh.uniform("uFog"),        r.mesh.uniform("uUnlit"),
            r.mesh.uniform("uShadowMode"), r.mesh.uniform("uShadowTexel")};
    glUseProgram(r.mesh.id());
    glUniform1i(r.mu.tex, 0);
    glUniform1i(r.mu.shadowMap, 1);
    r.skyInvViewProj = r.sky.uniform("uInvViewProj");
    r.skyCamPos = r.sky.uniform("uCamPos");
    r.skyZenith = r.sky.uniform("uZenith");
    r.skyHorizon = r.sky.uniform("uHorizon");
    r.skyToSun = r.sky.uniform("uToSun");
    r.skySunColor = r.sky.uniform("uSunColor");
    r.depthMvp = r.depth.uniform("uMvp");
    r.particleViewProj = r.particle.uniform("uViewProj");
    r.uiTarget = r.ui.uniform("uTarget");
    r.uiTex = r.ui.uniform("uTex");
    r.uiAlphaOnly = r.ui.uniform("uAlphaOnly");
    glUseProgram(r.ui.id());
    glUniform1i(r.uiTex, 0);
    glUseProgram(r.upscale.id());
    glUniform1i(r.upscale.uniform("uTex"), 0);
    glUseProgram(0);

    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    r.white = Impl::makeTexture(GL_RGBA8, GL_RGBA, 1, 1, whitePixel);
    r.atlas = Impl::makeTexture(GL_R8, GL_RED, FontAtlas::kSize, FontAtlas::kSize, nullptr);

    glGenVertexArrays(1, &r.uiVao);
    glBindVertexArray(r.uiVao);
    glGenBuffers(1, &r.uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
    const GLsizei us = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, color)));

    glGenVertexArrays(1, &r.particleVao);
    glBindVertexArray(r.particleVao);
    glGenBuffers(1, &r.particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, r.particleVbo);
    const GLsizei ps = sizeof(ParticleVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleVertex, cx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glBindVertexArray(0);
    glGetIntegerv(GL_MAX_SAMPLES, &r.maxSamples);

    std::string fontError;
    if (!r.font.load(&fontError) && warning) *warning = fontError + "; text is not drawn";
    return true;
}

void GlRenderer::render(const RenderFrame& frame, const RenderQuality& q, int width, int height,
                        const std::vector<DrawUI>* overlay) {
    Impl& r = *impl_;
    stats_ = RendererStats{};
    ++r.frameNo;
    width = std::max(width, 1), height = std::max(height, 1);
    // Multisampling resolves at the same size, so a multisampled level renders at full resolution.
    int samples = std::min(q.msaaSamples, r.maxSamples);
    float scale = samples > 0 ? 1.0f : std::clamp(q.renderScale, 0.25f, 1.0f);
    int sw = std::max(1, int(std::lround(width * scale))), sh = std::max(1, int(std::lround(height * scale)));
    r.final.ensure(width, height, 0, true);
    // A frame without cameras (a splash, a loading screen) is UI on black at full resolution.
    bool separateScene = !frame.cameras.empty() && (samples > 0 || sw != width || sh != height);
    if (!separateScene) sw = width, sh = height;
    // A scaled scene is a texture drawn up to size (a scaled framebuffer blit is a slow path in
    // software drivers); a multisampled one is a renderbuffer resolved by a same-size blit.
    if (separateScene) r.scene.ensure(sw, sh, samples, samples == 0);
    const Target& target = separateScene ? r.scene : r.final;

    // Sun, fog and draw distance shared by every camera.
    Vector3 toSun = (-frame.sun.direction).normalized();
    if (toSun.sqrMagnitude() == 0) toSun = Vector3::up();
    const Color sun = frame.sun.color;
    const float si = frame.sun.intensity;
    const float fogEnd = std::min(frame.fogEnd, q.drawDistance);
    const float fogStart = std::min(frame.fogStart, fogEnd * 0.6f);

    r.cameras.clear();
    for (const DrawCamera& c : frame.cameras) r.cameras.push_back(&c);
    std::stable_sort(r.cameras.begin(), r.cameras.end(),
                     [](const DrawCamera* a, const DrawCamera* b) { return a->depth < b->depth; });

    // Shadows follow the main camera (the deepest full-screen one): a box around what it looks at.
    Matrix4 shadowMat;
    std::fill(std::begin(shadowMat.m), std::end(shadowMat.m), 0.0f);  // w = 0: outside, lit
    bool shadows = q.shadows && frame.sun.shadows && q.shadowMapSize > 0 && !r.cameras.empty() && !frame.meshes.empty();
    if (shadows) {
        const DrawCamera* main = r.cameras.front();
        for (const DrawCamera* c : r.cameras)
            if (c->vw >= 0.99f && c->vh >= 0.99f) main = c;
        const float radius = 30.0f * std::sqrt(q.shadowMapSize / 1024.0f);
        Vector3 focus = main->position + (main->rotation * Vector3::forward()) * (radius * 0.6f);
        Vector3 eye = focus + toSun * (radius * 3);
        Vector3 up = std::fabs(toSun.y) > 0.95f ? Vector3::forward() : Vector3::up();
        Matrix4 lightVp = orthographic(radius, radius, 0.1f, radius * 6) * viewMatrix(eye, -toSun, up);
        Frustum lf = Frustum::fromViewProjection(lightVp);
        r.ensureShadowMap(q.shadowMapSize);
        glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
        glViewport(0, 0, r.shadowSize, r.shadowSize);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);  // thin and open meshes cast too
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        glUseProgram(r.depth.id());
        for (const DrawMesh& m : frame.meshes) {
            if (!m.castShadows || m.unlit || m.color.a < 0.5f) continue;
            const GpuMesh* g = r.cache.mesh(m.mesh, r.frameNo);
            if (!g) continue;
            if (!lf.intersectsSphere(m.world.multiplyPoint(g->center), g->radius * maxScale(m.world))) continue;
            Matrix4 mvp = lightVp * m.world;
            glUniformMatrix4fv(r.depthMvp, 1, GL_FALSE, mvp.m);
            glBindVertexArray(g->vao);
            glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
            ++stats_.shadowCasters;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        Matrix4 bias;
        bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
        bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
        shadowMat = bias * lightVp;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, sw, sh);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glUseProgram(r.mesh.id());
    glUniform3f(r.mu.toSun, toSun.x, toSun.y, toSun.z);
    glUniform3f(r.mu.sunColor, sun.r * si, sun.g * si, sun.b * si);
    glUniform3f(r.mu.ambient, frame.ambient.r, frame.ambient.g, frame.ambient.b);
    glUniform3f(r.mu.fogColor, frame.fogColor.r, frame.fogColor.g, frame.fogColor.b);
    glUniform3f(r.mu.fog, fogStart, fogEnd, frame.fog ? 1.0f : 0.0f);
    glUniformMatrix4fv(r.mu.shadowMat, 1, GL_FALSE, shadowMat.m);
    glUniform1i(r.mu.shadowMode, shadows ? (q.softShadows ? 2 : 1) : 0);
    glUniform1f(r.mu.shadowTexel, shadows ? 0.75f / float(r.shadowSize) : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? r.shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);

    for (const DrawCamera* cam : r.cameras) {
        int vx = int(std::lround(std::clamp(cam->vx, 0.0f, 1.0f) * sw));
        int vy = int(std::lround(std::clamp(cam->vy, 0.0f, 1.0f) * sh));
        int vw = std::min(int(std::lround(std::max(cam->vw, 0.0f) * sw)), sw - vx);
        int vh = std::min(int(std::lround(std::max(cam->vh, 0.0f) * sh)), sh - vy);
        if (vw <= 0 || vh <= 0) continue;
        glViewport(vx, vy, vw, vh);
        glScissor(vx, vy, vw, vh);
        glEnable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        if (cam->clearColor) {
            glClearColor(cam->background.r, cam->background.g, cam->background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        float farClip = std::min(cam->farClip, q.drawDistance), aspect = float(vw) / float(vh);
        Matrix4 proj = cam->orthographic
                           ? orthographic(cam->orthographicSize * aspect, cam->orthographicSize, cam->nearClip, farClip)
                           : perspective(cam->fieldOfView, aspect, cam->nearClip, farClip);
        Matrix4 vp = proj * viewMatrix(cam->position, cam->rotation);
        Frustum fr = Frustum::fromViewProjection(vp);
        if (cam->clearColor && cam->skybox) {
            const Color& b = cam->background;
            Matrix4 inv = vp.inverse();
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glUseProgram(r.sky.id());
            glUniformMatrix4fv(r.skyInvViewProj, 1, GL_FALSE, inv.m);
            glUniform3f(r.skyCamPos, cam->position.x, cam->position.y, cam->position.z);
            glUniform3f(r.skyZenith, b.r * 0.8f, b.g * 0.85f, b.b * 0.95f);
            glUniform3f(r.skyHorizon, 0.5f * (b.r + frame.fogColor.r), 0.5f * (b.g + frame.fogColor.g),
                        0.5f * (b.b + frame.fogColor.b));
            glUniform3f(r.skyToSun, toSun.x, toSun.y, toSun.z);
            glUniform3f(r.skySunColor, sun.r * si, sun.g * si, sun.b * si);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats_.drawCalls;
            glUseProgram(r.mesh.id());
            glDepthMask(GL_TRUE);
        }

        r.visible.clear();
        for (const DrawMesh& m : frame.meshes) {
            if (m.layer >= 0 && m.layer < 32 && !(cam->cullingMask & (1u << m.layer))) continue;
            if (m.color.a <= 0) continue;
            const GpuMesh* g = r.cache.mesh(m.mesh, r.frameNo);
            if (!g) continue;
            Vector3 c = m.world.multiplyPoint(g->center);
            if (!fr.intersectsSphere(c, g->radius * maxScale(m.world))) {
                ++stats_.meshesCulled;
                continue;
            }
            r.visible.push_back({&m, g, (c - cam->position).sqrMagnitude(), m.color.a < 0.999f});
        }
        std::sort(r.visible.begin(), r.visible.end(), [](const Visible& a, const Visible& b) {
            if (a.transparent != b.transparent) return !a.transparent;
            return a.transparent ? a.distance > b.distance : a.distance < b.distance;
        });

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // the world is left-handed and triangles are clockwise from outside
        glDisable(GL_BLEND);
        glUniformMatrix4fv(r.mu.viewProj, 1, GL_FALSE, vp.m);
        glUniform3f(r.mu.camPos, cam->position.x, cam->position.y, cam->position.z);
        bool blending = false;
        for (const Visible& v : r.visible) {
            const DrawMesh& m = *v.draw;
            if (v.transparent && !blending) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                blending = true;
            }
            float nm[9];
            normalMatrix(m.world, nm);
            glUniformMatrix4fv(r.mu.model, 1, GL_FALSE, m.world.m);
            glUniformMatrix3fv(r.mu.normalMat, 1, GL_FALSE, nm);
            glUniform4f(r.mu.color, m.color.r, m.color.g, m.color.b, m.color.a);
            glUniform2f(r.mu.texScale, m.textureScale.x, m.textureScale.y);
            glUniform1f(r.mu.unlit, m.unlit ? 1.0f : 0.0f);
            GLuint tex = r.cache.texture(m.texture, r.frameNo);
            glBindTexture(GL_TEXTURE_2D, tex ? tex : r.white);
            glBindVertexArray(v.gpu->vao);
            glDrawElements(GL_TRIANGLES, v.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
            ++stats_.meshesDrawn;
        }
        glDepthMask(GL_TRUE);

        // Particles: camera-facing quads, the budget spread evenly over all of them.
        size_t n = frame.particles.size();
        if (n > 0 && q.particleBudget > 0) {
            Vector3 right = cam->rotation * Vector3::right(), up = cam->rotation * Vector3::up();
            double step = n > size_t(q.particleBudget) ? double(n) / q.particleBudget : 1.0;
            r.particleVerts.clear();
            for (double i = 0; size_t(i) < n; i += step) {
                const DrawParticle& p = frame.particles[size_t(i)];
                float h = p.size * 0.5f;
                Vector3 rx = right * h, uy = up * h;
                Vector3 c[4] = {p.position - rx - uy, p.position - rx + uy, p.position + rx + uy, p.position + rx - uy};
                const float cx[4] = {-1, -1, 1, 1}, cy[4] = {-1, 1, 1, -1};
                for (int k : {0, 1, 2, 0, 2, 3})
                    r.particleVerts.push_back({c[k].x, c[k].y, c[k].z, cx[k], cy[k], p.color});
                ++stats_.particlesDrawn;
            }
            glUseProgram(r.particle.id());
            glUniformMatrix4fv(r.particleViewProj, 1, GL_FALSE, vp.m);
            glBindVertexArray(r.particleVao);
            Impl::stream(r.particleVbo, r.particleVboBytes, r.particleVerts.data(),
                         r.particleVerts.size() * sizeof(ParticleVertex));
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(r.particleVerts.size()));
            ++stats_.drawCalls;
            glDepthMask(GL_TRUE);
            glUseProgram(r.mesh.id());
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);

    if (separateScene && samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.final.fbo);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else if (separateScene) {
        glBindFramebuffer(GL_FRAMEBUFFER, r.final.fbo);
        glViewport(0, 0, width, height);
        glUseProgram(r.upscale.id());
        glBindTexture(GL_TEXTURE_2D, r.scene.color);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
    }

    // UI at full resolution: one draw per run of elements sharing a texture.
    glBindFramebuffer(GL_FRAMEBUFFER, r.final.fbo);
    glViewport(0, 0, width, height);
    UiTransform ut;
    ut.scaleX = float(width) / float(std::max(frame.windowWidth, 1));
    ut.scaleY = float(height) / float(std::max(frame.windowHeight, 1));
    r.font.beginFrame();
    r.uiVerts.clear();
    r.batches.clear();
    auto add = [&](const DrawUI& e, const UiTransform& t) {
        size_t first = r.uiVerts.size();
        GLuint tex = r.white;
        int alphaOnly = 0;
        if (e.kind == DrawUI::Kind::Text) {
            r.font.appendText(e, t, r.uiVerts);
            tex = r.atlas, alphaOnly = 1;
        } else {
            appendImageTriangles(e, t, r.uiVerts);
            if (GLuint s = r.cache.texture(e.sprite, r.frameNo)) tex = s;
        }
        size_t count = r.uiVerts.size() - first;
        if (count == 0) return;
        ++stats_.uiElements;
        if (!r.batches.empty() && r.batches.back().tex == tex && r.batches.back().alphaOnly == alphaOnly)
            r.batches.back().count += count;
        else
            r.batches.push_back({tex, alphaOnly, first, count});
    };
    for (const DrawUI& e : frame.ui) add(e, ut);
    if (overlay) {
        UiTransform one;  // the overlay is laid out in target pixels
        for (const DrawUI& e : *overlay) add(e, one);
    }
    if (r.font.dirty()) {
        glBindTexture(GL_TEXTURE_2D, r.atlas);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, r.font.dirtyY0, FontAtlas::kSize, r.font.dirtyY1 - r.font.dirtyY0, GL_RED,
                        GL_UNSIGNED_BYTE, r.font.pixels().data() + size_t(r.font.dirtyY0) * FontAtlas::kSize);
        r.font.markUploaded();
    }
    if (!r.batches.empty()) {
        glUseProgram(r.ui.id());
        glUniform2f(r.uiTarget, float(width), float(height));
        glBindVertexArray(r.uiVao);
        Impl::stream(r.uiVbo, r.uiVboBytes, r.uiVerts.data(), r.uiVerts.size() * sizeof(UiVertex));
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (const auto& b : r.batches) {
            glUniform1i(r.uiAlphaOnly, b.alphaOnly);
            glBindTexture(GL_TEXTURE_2D, b.tex);
            glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
            ++stats_.drawCalls;
        }
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    if (r.frameNo % 120 == 0) r.cache.evict(r.frameNo, evictAfterFrames);
}

void GlRenderer::present(int dw, int dh) {
    Impl& r = *impl_;
    if (!r.final.fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.final.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, r.final.w, r.final.h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                      dw == r.final.w && dh == r.final.h ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    Impl& r = *impl_;
    if (!r.final.fbo) return false;
    width = r.final.w, height = r.final.h;
    rgba.resize(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.final.fbo);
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
