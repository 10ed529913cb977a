#pragma once
// The renderer's GLSL ES 3.00 programs: lit meshes with fog and a sun shadow map, the shadow
// map's depth-only pass, particles, UI, the sky and the upscale of a scaled scene.
namespace pv::shaders {

// The mesh programs are built per feature set from these two bodies (GlRenderer's meshProgram):
// SHADOWS 0 (none), 1 (one filtered tap) or 2 (four taps), FOG when the scene fogs, ALPHA_CUT for
// opaque meshes whose texture has see-through texels (fences, leaves). The driver runs both sides
// of a branch for every pixel, so what a level does not draw is not in its program at all; and
// only the cut-out programs discard, so every other mesh keeps the early depth test.
inline const char* const kMeshVsBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;  // merged meshes carry their material colours; else white
layout(location = 4) in float aLayer;  // texture array layer (-1 - layer: unlit), per vertex in merged meshes
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec2 uTexScale;
uniform vec3 uToSun;
out float vSun;  // how squarely the sun meets the surface, 0..1
out vec2 vUv;
out vec4 vColor;
#ifdef FOG
uniform vec3 uCamPos;
out vec3 vFromCam;
#endif
#if SHADOWS > 0
uniform mat4 uShadowMat;  // orthographic: w stays 1
out vec3 vShadow;
#endif
flat out float vLayer;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vColor = aColor;
    vLayer = aLayer;
    // The sun's angle per vertex: the lighting is diffuse only, so across a flat face it is the
    // same as per pixel, and a pixel saves a normalize and two inputs. A mesh without normals
    // (unlit) gets 0, not the NaN of normalize(0).
    vec3 n = uNormalMat * aNormal;
    float n2 = dot(n, n);
    vSun = n2 > 0.0 ? max(dot(n, uToSun), 0.0) * inversesqrt(n2) : 0.0;
    // Mesh uvs have v up from the bottom of the image; textures are stored top row first.
    vUv = vec2(aUv.x * uTexScale.x, 1.0 - aUv.y * uTexScale.y);
#ifdef FOG
    vFromCam = w.xyz - uCamPos;
#endif
#if SHADOWS > 0
    vShadow = (uShadowMat * w).xyz;
#endif
    gl_Position = uViewProj * w;
}
)";

inline const char* const kMeshFsBody = R"(
precision highp float;
precision highp sampler2DShadow;
in float vSun;
in vec2 vUv;
in vec4 vColor;
flat in float vLayer;
uniform sampler2D uTex;
#ifdef TEX_ARRAY
uniform lowp sampler2DArray uTexArray;  // the texture is layer vLayer (or -1 - vLayer, unlit)
#endif
uniform vec4 uColor;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uUnlit;  // 1: the texture and colour as they are
out vec4 fragColor;
#ifdef FOG
in vec3 vFromCam;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, 1 / (end - start)
#endif
#if SHADOWS > 0
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
// 1 where the sun reaches, 0 in shadow; lit outside the map.
float shadowAt() {
    vec3 p = vShadow;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= 0.0015;
#if SHADOWS == 1
    return texture(uShadowMap, p);
#else
    float t = uShadowTexel;
    return 0.25 * (texture(uShadowMap, p + vec3(-t, -t, 0.0)) + texture(uShadowMap, p + vec3(t, -t, 0.0)) +
                   texture(uShadowMap, p + vec3(-t, t, 0.0)) + texture(uShadowMap, p + vec3(t, t, 0.0)));
#endif
}
#endif
void main() {
#ifdef TEX_ARRAY
    vec4 base = uColor * vColor * texture(uTexArray, vec3(vUv, max(vLayer, -1.0 - vLayer)));
#else
    vec4 base = uColor * vColor * texture(uTex, vUv);
#endif
#ifdef ALPHA_CUT
    if (base.a < 0.5) discard;
#endif
    float d = vSun;
#if SHADOWS > 0
    d *= shadowAt();
#endif
    vec3 c = base.rgb * (uUnlit > 0.5 || vLayer < 0.0 ? vec3(1.0) : uAmbient + uSunColor * d);
#ifdef FOG
    c = mix(c, uFogColor, clamp((length(vFromCam) - uFog.x) * uFog.y, 0.0, 1.0));
#endif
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
    // Blended over what is there, a texel this clear changes nothing; left out, the driver skips
    // the blend of whole blocks of pixels (round a glyph, inside the wheel).
    if (fragColor.a < 0.5 / 255.0) discard;
}
)";

// Plain rectangles (a panel's dimmer, bars): the colour alone. The same pixels as the textured
// program over its white texel, without a texture read per pixel, which a software driver pays
// for over the whole screen behind every panel.
inline const char* const kUiSolidFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// A full-viewport triangle at the far plane: a sky from the horizon up, the sun's glow.
// The view direction is worked out per corner: on the far plane the inverse projection's w is
// the same everywhere, so the direction is linear across the screen and interpolates exactly.
inline const char* const kSkyVs = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = w.xyz / w.w - uCamPos;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn after the opaque meshes, where they are not
}
)";

inline const char* const kSkyFs = R"(#version 300 es
precision highp float;
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(min(d.y, 1.0)))
                        : mix(uHorizon, uHorizon * 0.75, clamp(-d.y * 4.0, 0.0, 1.0));
    // The glow, s to the power 300 by squaring (pow is a log and an exp per pixel).
    float s = max(dot(d, uToSun), 0.0), s4 = s * s;
    s4 *= s4;
    float s8 = s4 * s4, s32 = s8 * s8;
    s32 *= s32;
    float s256 = s32 * s32;
    s256 *= s256;
    s256 *= s256;
    c += uSunColor * (s256 * s32 * s8 * s4);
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
