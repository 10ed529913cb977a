#pragma once
// The renderer's GLSL ES 3.00 programs: lit meshes with fog and a sun shadow map, the shadow
// map's depth-only pass, particles, UI, the sky and the upscale of a scaled scene.
namespace pv::shaders {

inline const char* const kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;  // merged meshes carry their material colours; else white
layout(location = 4) in float aLayer;  // texture array layer (-1 - layer: unlit), per vertex in merged meshes
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec2 uTexScale;
uniform mat4 uShadowMat;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec4 vShadow;
out vec4 vColor;
flat out float vLayer;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vColor = aColor;
    vLayer = aLayer;
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    // Mesh uvs have v up from the bottom of the image; textures are stored top row first.
    vUv = vec2(aUv.x * uTexScale.x, 1.0 - aUv.y * uTexScale.y);
    vShadow = uShadowMat * w;
    gl_Position = uViewProj * w;
}
)";

// Built twice: as it stands, and with ALPHA_CUT defined for opaque meshes whose texture has
// see-through texels (fences, leaves). Only that second program discards, so every other mesh
// keeps the driver's early depth test.
inline const char* const kMeshFsBody = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
in vec4 vShadow;
in vec4 vColor;
flat in float vLayer;
uniform sampler2D uTex;
uniform lowp sampler2DArray uTexArray;
uniform int uTexArrayOn;  // 1: the texture is a layer of uTexArray (vLayer, or -1 - vLayer and unlit)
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
    vec4 base = uColor * vColor *
                (uTexArrayOn == 1 ? texture(uTexArray, vec3(vUv, max(vLayer, -1.0 - vLayer))) : texture(uTex, vUv));
#ifdef ALPHA_CUT
    if (base.a < 0.5) discard;
#endif
    vec3 c = base.rgb;
    if (uUnlit < 0.5 && vLayer >= 0.0) {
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

inline const char* const kDepthVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

inline const char* const kDepthFs = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

inline const char* const kParticleVs = R"(#version 300 es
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

inline const char* const kParticleFs = R"(#version 300 es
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

inline const char* const kUiVs = R"(#version 300 es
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

inline const char* const kUiFs = R"(#version 300 es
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

// A full-viewport triangle at the far plane: a sky from the horizon up, the sun's glow.
inline const char* const kSkyVs = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn after the opaque meshes, where they are not
}
)";

inline const char* const kSkyFs = R"(#version 300 es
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
inline const char* const kUpscaleVs = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline const char* const kUpscaleFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv); }
)";

}  // namespace pv::shaders
