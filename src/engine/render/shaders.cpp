/*
 * Holds the GLSL the renderer draws with as C string constants and assembles the last pass for a
 * chosen set of effects. Code that several shaders need sits in macros of string literals, joined
 * by the C++ compiler to the raw strings beside them. Scene and water write linear, unclamped
 * colour; the glow and shaft passes pick from it, and kPostFragment brings the sum into the
 * screen's range. The #ifdef blocks are settled when the GLSL is compiled, by GLOAM_ defines that
 * must stand before them. No source has a #version line, so the caller has to put one first.
 */
#include "engine/render/shaders.h"

#include <string>

namespace gloam::shaders {

// ---- the lit scene ----

const char* const kSceneVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
// the material: colour (linear, with alpha), emission and smoothness; per vertex in a batch of
// static pieces, one value for the whole draw otherwise
in vec4 aColor;
in vec4 aSurface;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
out vec4 vColor;
out vec4 vSurface;
invariant gl_Position;
void main() {
    vec4 w = uModel * vec4(aPosition, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uTiling;
    vShadow = uShadowMatrix * w;
    vColor = aColor;
    vSurface = aSurface;
    gl_Position = uViewProj * w;
}
)";

// Turns its argument into a string literal exactly as written: the # operator keeps the
// preprocessor from expanding it first. Used directly on GLOAM_CLUSTER_X it would give that very
// name as text, which GLSL does not know, and the shader would fail to compile. GLOAM_STR
// therefore passes its argument on to here, by which time it has been replaced by its value. The
// cluster counts have to stay preprocessor macros for this: a constexpr int would reach the shader
// as its name, since the preprocessor runs before the compiler knows any constant.
#define GLOAM_STR2(x) #x
// Expands x and then quotes it, so that the light code below takes its cluster counts from the C++
// macros. A count of 16, say, ends up as "const int CLUSTER_X = 16;". The value must read as an
// int in GLSL too, so a C cast or sizeof cannot be used in it. clusterLights() finds its texel
// from these counts: the depth slices lie side by side in uClusters, so with 16 columns, tile 3 of
// slice 2 is at column 3 + 2 * 16 = 35, in row t.y. The texture has to be filled in that same
// layout.
#define GLOAM_STR(x) GLOAM_STR2(x)

// Lights: up to 8 per frame. Positions and directions are in world coordinates.
//   uLightPos:   xyz position, w 1 / range (0 for a directional light)
//   uLightColor: rgb colour times intensity, w type (0 point, 1 spot, 2 directional)
//   uLightDir:   xyz direction the light shines along, w cosine of the cone's half angle
//   uLightSpot:  x 1 / (cos inner - cos outer), y 1 when this light casts the shadow map
// A pixel is shaded by the lights in its cluster's mask (see shaders.h): every light that can
// reach the cluster is in it, so a light's own fall-off decides where it ends, never the piece
// of the scene it falls on.
//   uClusterGrid: xy clusters per pixel of the target, z the nearest slice's depth, w slices per
//                 unit of log(depth / z)
#define GLOAM_LIGHTS_GLSL \
    "const int MAX_LIGHTS = 8;\n"                                                           \
    "const int CLUSTER_X = " GLOAM_STR(GLOAM_CLUSTER_X) ";\n"                               \
    "const int CLUSTER_Y = " GLOAM_STR(GLOAM_CLUSTER_Y) ";\n"                               \
    "const int CLUSTER_Z = " GLOAM_STR(GLOAM_CLUSTER_Z) ";\n"                               \
    "uniform int uLightCount;\n"                                                            \
    "uniform vec4 uLightPos[MAX_LIGHTS];\n"                                                 \
    "uniform vec4 uLightColor[MAX_LIGHTS];\n"                                               \
    "uniform vec4 uLightDir[MAX_LIGHTS];\n"                                                 \
    "uniform vec4 uLightSpot[MAX_LIGHTS];\n"                                                \
    "uniform highp usampler2D uClusters;\n"                                                 \
    "uniform vec4 uClusterGrid;\n"                                                          \
    "uniform vec3 uCameraForward;\n"                                                        \
    "uint clusterLights(vec3 world, vec3 camera) {\n"                                       \
    "    ivec2 t = clamp(ivec2(gl_FragCoord.xy * uClusterGrid.xy), ivec2(0),\n"             \
    "                    ivec2(CLUSTER_X - 1, CLUSTER_Y - 1));\n"                           \
    "    float z = max(dot(world - camera, uCameraForward), uClusterGrid.z);\n"             \
    "    int s = clamp(int(log(z / uClusterGrid.z) * uClusterGrid.w), 0, CLUSTER_Z - 1);\n" \
    "    return texelFetch(uClusters, ivec2(t.x + s * CLUSTER_X, t.y), 0).r;\n"             \
    "}\n"                                                                                   \
    "bool lightInMask(uint mask, int i) { return (mask & (1u << uint(i))) != 0u; }\n"       \
    "float lightAttenuation(int i, vec3 world, out vec3 L) {\n"                             \
    "    float type = uLightColor[i].w;\n"                                                  \
    "    if (type > 1.5) { L = -uLightDir[i].xyz; return 1.0; }\n"                          \
    "    vec3 d = uLightPos[i].xyz - world;\n"                                              \
    "    float dist = max(length(d), 1e-4);\n"                                              \
    "    L = d / dist;\n"                                                                   \
    "    float x = dist * uLightPos[i].w;\n"                                                \
    "    float x2 = x * x;\n"                                                               \
    "    float win = clamp(1.0 - x2 * x2, 0.0, 1.0);\n"                                     \
    "    float att = win * win / (1.0 + 10.0 * x2);\n"                                      \
    "    if (type > 0.5) {\n"                                                               \
    "        float cd = dot(-L, uLightDir[i].xyz);\n"                                       \
    "        float s = clamp((cd - uLightDir[i].w) * uLightSpot[i].x, 0.0, 1.0);\n"         \
    "        att *= s * s * (3.0 - 2.0 * s);\n"                                             \
    "    }\n"                                                                               \
    "    return att;\n"                                                                     \
    "}\n"

// Adds up ambient, diffuse and highlight for the lights whose bit is set in the cluster's mask;
// bit i means entry i of the light arrays, so both must be filled in the same order. At half a
// light's range x2 is 0.25, win is 0.9375, and 0.879 / 3.5 leaves about 0.25; at the full range it
// is 0. uShadowMatrix has to map into 0 .. 1, as shadowFactor() uses p without rescaling it;
// outside the map a pixel counts as lit. fog is the share of surface colour kept: density 0.02 at
// distance 50 gives exp(-1), about 0.37.
const char* const kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
in vec4 vColor;
in vec4 vSurface;
out vec4 fragColor;
uniform sampler2D uAlbedo;
uniform int uUnlit;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCameraPos;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
)" GLOAM_LIGHTS_GLSL R"(
float shadowFactor() {
    vec3 p = vShadow.xyz / vShadow.w;
    if (vShadow.w <= 0.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float s = 0.0;
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.75, -0.75) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.75, -0.75) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.75, 0.75) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.75, 0.75) * uShadowTexel, p.z));
    return s * 0.25;
}
void main() {
    vec4 base = vColor * texture(uAlbedo, vUv);
    vec3 emission = vSurface.rgb;
    float smoothness = vSurface.a;
    vec3 rgb;
    if (uUnlit == 1) {
        rgb = base.rgb + emission;
    } else {
        vec3 N = normalize(vNormal);
        if (!gl_FrontFacing) N = -N;
        vec3 V = normalize(uCameraPos - vWorld);
        vec3 diffuse = uAmbient;
        vec3 specular = vec3(0.0);
        float shininess = mix(8.0, 256.0, smoothness);
        uint mask = clusterLights(vWorld, uCameraPos);
        for (int i = 0; i < uLightCount; ++i) {
            if (!lightInMask(mask, i)) continue;
            vec3 L;
            float att = lightAttenuation(i, vWorld, L);
            if (uLightSpot[i].y > 0.5 && att > 0.0) att *= shadowFactor();
            float ndl = max(dot(N, L), 0.0);
            vec3 c = uLightColor[i].rgb * att;
            diffuse += c * ndl;
            vec3 H = normalize(L + V);
            specular += c * pow(max(dot(N, H), 0.0), shininess) * ndl;
        }
        rgb = base.rgb * diffuse + specular * smoothness * 0.6 + emission;
    }
    float fog = exp(-uFogDensity * length(uCameraPos - vWorld));
    fragColor = vec4(mix(uFogColor, rgb, fog), base.a);
}
)";

// Depth only: the shadow map, and the static pieces' depth before the scene is shaded (with the
// scene's vertex stage it puts a vertex at the very same depth: both are invariant).
const char* const kShadowVertex = R"(
in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
invariant gl_Position;
void main() { gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

// Writes a constant colour, as only the depth from the vertex stage matters here. With no discard
// and no write to gl_FragDepth, the depth test can run before this stage. Neither texture nor
// alpha is looked at, so a surface leaves solid depth whatever its colour; cut-out shapes would
// need aUv passed on by kShadowVertex and the same test in kSceneFragment. kShadowVertex
// multiplies by uModel first and uViewProj second, exactly as kSceneVertex does: joining the two
// matrices beforehand would round differently, and the scene's pixels could then miss the depth
// laid down for them.
const char* const kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// ---- water: high (2) rolling waves, ripples, sharp glints and a fresnel sheen; medium (1) two
// broad waves and soft highlights; low (0) a flat, dull surface ----

const char* const kWaterVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform float uTime;
uniform int uQuality;
out vec3 vWorld;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPosition, 1.0);
    if (uQuality >= 2) w.y += 0.025 * sin(w.x * 1.7 + uTime * 1.3) * cos(w.z * 1.3 + uTime * 0.9);
    vWorld = w.xyz;
    vUv = aUv;
    gl_Position = uViewProj * w;
}
)";

// The normal comes from the waves alone, not from the mesh, so the surface is taken to lie level.
// Each wave() returns the gradient of a height amp * sin(ph), whose steepest value is freq * amp:
// 1.1 * 0.06 = 0.066 for the broadest, 13.0 * 0.006 = 0.078 for the finest, so small ripples tilt
// the normal about as much as big waves. The fresnel share runs from 0.04, seen along the normal,
// to 1 at a grazing angle, which also makes the water opaque there; at quality 0 it is opaque
// throughout, whatever uWaterColor's alpha.
const char* const kWaterFragment = R"(
in vec3 vWorld;
in vec2 vUv;
out vec4 fragColor;
uniform vec4 uWaterColor;
uniform int uQuality;
uniform float uTime;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCameraPos;
)" GLOAM_LIGHTS_GLSL R"(
vec2 wave(vec2 p, vec2 dir, float freq, float speed, float amp) {
    float ph = dot(p, dir) * freq + uTime * speed;
    return dir * (cos(ph) * freq * amp);
}
void main() {
    vec2 p = vWorld.xz;
    vec2 slope = vec2(0.0);
    if (uQuality >= 1) {
        slope += wave(p, normalize(vec2(1.0, 0.3)), 1.1, 1.2, 0.06);
        slope += wave(p, normalize(vec2(-0.4, 1.0)), 1.7, 1.6, 0.04);
    }
    if (uQuality >= 2) {
        slope += wave(p, normalize(vec2(0.7, -0.8)), 4.3, 2.7, 0.018);
        slope += wave(p, normalize(vec2(-0.9, -0.2)), 7.9, 3.9, 0.010);
        slope += wave(p, normalize(vec2(0.2, 1.0)), 13.0, 5.1, 0.006);
    }
    vec3 N = normalize(vec3(-slope.x, 1.0, -slope.y));
    vec3 V = normalize(uCameraPos - vWorld);
    vec3 diffuse = uAmbient;
    vec3 specular = vec3(0.0);
    float shininess = uQuality >= 2 ? 600.0 : 60.0;
    uint mask = clusterLights(vWorld, uCameraPos);
    for (int i = 0; i < uLightCount; ++i) {
        if (!lightInMask(mask, i)) continue;
        vec3 L;
        float att = lightAttenuation(i, vWorld, L);
        vec3 c = uLightColor[i].rgb * att;
        diffuse += c * max(dot(N, L), 0.0) * 0.6;
        if (uQuality >= 1) {
            vec3 H = normalize(L + V);
            specular += c * pow(max(dot(N, H), 0.0), shininess) * (uQuality >= 2 ? 4.0 : 0.8);
        }
    }
    vec3 col = uWaterColor.rgb * diffuse;
    float alpha = uQuality == 0 ? 1.0 : uWaterColor.a;
    if (uQuality >= 1) {
        float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(N, V), 0.0), 5.0);
        vec3 sky = uFogColor * 1.5 + uAmbient * 2.0;
        col = mix(col, sky, fresnel * (uQuality >= 2 ? 0.9 : 0.5));
        alpha = mix(alpha, 1.0, fresnel);
    }
    col += specular;
    float fog = exp(-uFogDensity * length(uCameraPos - vWorld));
    fragColor = vec4(mix(uFogColor, col, fog), alpha);
}
)";

// ---- full-screen passes ----

const char* const kCopyFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUv); }
)";

// What glows: the light above a soft threshold.
#define GLOAM_BRIGHT_GLSL                                                  \
    "uniform float uThreshold;\n"                                          \
    "uniform float uKnee;\n"                                               \
    "vec3 brightPart(vec3 c) {\n"                                          \
    "    float br = max(c.r, max(c.g, c.b));\n"                            \
    "    float soft = clamp(br - uThreshold + uKnee, 0.0, 2.0 * uKnee);\n" \
    "    soft = soft * soft / (4.0 * uKnee + 1e-4);\n"                     \
    "    float contrib = max(soft, br - uThreshold) / max(br, 1e-4);\n"    \
    "    return min(c * contrib, vec3(64.0));\n"                           \
    "}\n"

// Averages four taps half a uTexel off the centre and then applies the threshold; brightPart()
// scales the whole colour, which keeps the hue. With uThreshold 1 and uKnee 0.5, a brightness of
// 0.5 gives nothing, 1.0 keeps an eighth, and at 1.5 the soft curve meets the straight one.
// Averaging first dims small lights: taps of 4, 0, 0 and 0 average to 1 and yield 0.125, where a
// threshold on each tap, as in kGlowShaftsFragment, yields 3 / 4 = 0.75. The 1e-4 terms keep black
// pixels and a knee of 0 from dividing by zero.
const char* const kBrightFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec2 uTexel;
)" GLOAM_BRIGHT_GLSL R"(
void main() {
    vec3 c = texture(uTex, vUv + vec2(-0.5, -0.5) * uTexel).rgb + texture(uTex, vUv + vec2(0.5, -0.5) * uTexel).rgb +
             texture(uTex, vUv + vec2(-0.5, 0.5) * uTexel).rgb + texture(uTex, vUv + vec2(0.5, 0.5) * uTexel).rgb;
    fragColor = vec4(brightPart(c * 0.25), 1.0);
}
)";

// Lens flares, added in a step of the glow's chain when GLOAM_WITH_FLARES is defined: ghosts of the
// bright parts (`uFlareSource`, a small level of the chain, unless the shader reads its own
// flareSource) mirrored through the centre, and a halo, weighed against the glow they join.
#define GLOAM_FLARES_GLSL                                                                 \
    "#ifdef GLOAM_WITH_FLARES\n"                                                          \
    "#ifndef GLOAM_FLARES_OWN_SOURCE\n"                                                   \
    "uniform sampler2D uFlareSource;\n"                                                   \
    "vec3 flareSource(vec2 uv) { return texture(uFlareSource, uv).rgb; }\n"               \
    "#endif\n"                                                                            \
    "uniform float uFlareWeight;\n"                                                       \
    "uniform int uGhosts;\n"                                                              \
    "vec3 flares(vec2 at) {\n"                                                            \
    "    vec2 uv = vec2(1.0) - at;\n"                                                     \
    "    vec2 toCentre = (vec2(0.5) - uv) * 0.37;\n"                                      \
    "    vec3 sum = vec3(0.0);\n"                                                         \
    "    for (int i = 0; i < uGhosts; ++i) {\n"                                           \
    "        vec2 o = fract(uv + toCentre * float(i));\n"                                 \
    "        float t = max(1.0 - length(vec2(0.5) - o) / 0.7071, 0.0);\n"                 \
    "        float t2 = t * t;\n"                                                         \
    "        vec3 tint = i % 2 == 0 ? vec3(1.0, 0.75, 0.5) : vec3(0.55, 0.7, 1.0);\n"     \
    "        sum += flareSource(o) * (t2 * t2 * t2) * tint;\n"                            \
    "    }\n"                                                                             \
    "    vec2 haloDir = length(toCentre) > 1e-5 ? normalize(toCentre) : vec2(0.0);\n"     \
    "    vec2 h = uv + haloDir * 0.42;\n"                                                 \
    "    float ht = max(1.0 - length(vec2(0.5) - fract(h)) / 0.7071, 0.0);\n"             \
    "    sum += flareSource(h) * (ht * ht * ht * ht * ht) * vec3(0.8, 0.6, 1.0) * 0.6;\n" \
    "    return sum * uFlareWeight;\n"                                                    \
    "}\n"                                                                                 \
    "#else\n"                                                                             \
    "vec3 flares(vec2 at) { return vec3(0.0); }\n"                                        \
    "#endif\n"

// The weights, 4 for the centre and 1 for each corner, add up to 8, so an even area keeps its
// brightness from level to level; in kUpsampleFragment 4 + 4 * 2 + 4 gives 16 the same way, before
// uWeight. flares() is black unless GLOAM_WITH_FLARES is defined; defined for several steps of one
// chain, it would add the ghosts several times. For a pixel at x 0.9 on the middle row the
// mirrored point is 0.1 and toCentre 0.148, so the ghosts read x 0.1, 0.248, 0.396 and so on, with
// fract() wrapping those off the picture.
const char* const kDownsampleFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec2 uTexel;
)" GLOAM_FLARES_GLSL R"(
void main() {
    vec3 c = texture(uTex, vUv).rgb * 4.0;
    c += texture(uTex, vUv + vec2(-1.0, -1.0) * uTexel).rgb;
    c += texture(uTex, vUv + vec2(1.0, -1.0) * uTexel).rgb;
    c += texture(uTex, vUv + vec2(-1.0, 1.0) * uTexel).rgb;
    c += texture(uTex, vUv + vec2(1.0, 1.0) * uTexel).rgb;
    fragColor = vec4(c / 8.0 + flares(vUv), 1.0);
}
)";

// A tent filter over the smaller level, added onto the larger one by the blend state.
const char* const kUpsampleFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec2 uTexel;
uniform float uWeight;
)" GLOAM_FLARES_GLSL R"(
void main() {
    vec3 c = texture(uTex, vUv).rgb * 4.0;
    c += (texture(uTex, vUv + vec2(-1.0, 0.0) * uTexel).rgb + texture(uTex, vUv + vec2(1.0, 0.0) * uTexel).rgb +
          texture(uTex, vUv + vec2(0.0, -1.0) * uTexel).rgb + texture(uTex, vUv + vec2(0.0, 1.0) * uTexel).rgb) * 2.0;
    c += texture(uTex, vUv + vec2(-1.0, -1.0) * uTexel).rgb + texture(uTex, vUv + vec2(1.0, -1.0) * uTexel).rgb +
         texture(uTex, vUv + vec2(-1.0, 1.0) * uTexel).rgb + texture(uTex, vUv + vec2(1.0, 1.0) * uTexel).rgb;
    fragColor = vec4(c / 16.0 * uWeight + flares(vUv), 1.0);
}
)";

// Sun shafts: what lets the light through (far background and bright pixels, near the light's place
// on the screen) gathered along the way toward that place, in one pass: the samples start at a
// different point of their step on each pixel, which turns the steps' bands into a fine grain.
#define GLOAM_SHAFTS_GLSL                                                     \
    "uniform vec2 uSun;\n"                                                    \
    "uniform float uAspect;\n"                                                \
    "uniform float uRadius;\n"                                                \
    "uniform float uStep;\n"                                                  \
    "uniform int uSamples;\n"                                                 \
    "vec3 passing(vec2 uv) {\n"                                               \
    "    vec3 c = texture(uScene, uv).rgb;\n"                                 \
    "    float d = texture(uDepth, uv).r;\n"                                  \
    "    float lum = dot(c, vec3(0.299, 0.587, 0.114));\n"                    \
    "    float open = d >= 0.99999 ? 1.0 : 0.0;\n"                            \
    "    float pass = max(open * 0.4, max(lum - 0.08, 0.0) * 2.0);\n"         \
    "    vec2 dv = (uv - uSun) * vec2(uAspect, 1.0);\n"                       \
    "    float fall = clamp(1.0 - length(dv) / uRadius, 0.0, 1.0);\n"         \
    "    return min(c + vec3(open * 0.2), vec3(1.0)) * pass * fall * fall;\n" \
    "}\n"                                                                     \
    "vec3 gatherShafts(vec2 at) {\n"                                          \
    "    vec2 delta = (uSun - at) * uStep;\n"                                 \
    "    vec2 p = fract(gl_FragCoord.xy * vec2(0.0671, 0.0583));\n"           \
    "    float jitter = fract(52.98 * fract(p.x * p.y + p.x));\n"             \
    "    vec2 uv = at + delta * jitter;\n"                                    \
    "    vec3 sum = vec3(0.0);\n"                                             \
    "    float w = 1.0;\n"                                                    \
    "    float total = 0.0;\n"                                                \
    "    for (int i = 0; i < uSamples; ++i) {\n"                              \
    "        sum += passing(uv) * w;\n"                                       \
    "        total += w;\n"                                                   \
    "        w *= 0.93;\n"                                                    \
    "        uv += delta;\n"                                                  \
    "    }\n"                                                                 \
    "    return sum / total;\n"                                               \
    "}\n"

// GLOAM_SHAFTS_GLSL reads uScene and uDepth without declaring them, so both declarations have to
// come before it. passing() lets through background at the far depth and pixels brighter than
// 0.08, fading to nothing at uRadius from uSun, with x scaled by uAspect to make that area round.
// gatherShafts() steps by uStep of the way to the sun: 20 samples at 0.05 cover nearly all of it.
// Each sample weighs 0.93 of the one before, and dividing by total keeps the brightness from
// growing with uSamples, which has to be at least 1, or this is 0 / 0.
const char* const kShaftsFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform sampler2D uDepth;
)" GLOAM_SHAFTS_GLSL R"(
void main() { fragColor = vec4(gatherShafts(vUv), 1.0); }
)";

// At the lowest quality the glow, its lens flares and the shafts in one small pass over the scene
// (GLOAM_WITH_GLOW, GLOAM_WITH_FLARES, GLOAM_WITH_SHAFTS), at an eighth of its size: the bright part
// of the square of eight by eight scene pixels under each texel (sixteen taps, each between four
// pixels, each tap's light above the threshold, so that a small lamp glows as a big one does; a
// tent) and of a cross around it, the flares' ghosts from the scene's bright part, and the shafts' brightness
// in the alpha.
const char* const kGlowShaftsFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform sampler2D uDepth;
uniform vec2 uTexel;  // one pixel of the scene
)" GLOAM_BRIGHT_GLSL R"(
vec3 brightAt(vec2 uv, float x, float y) { return brightPart(texture(uScene, uv + vec2(x, y) * uTexel).rgb); }
vec3 at(float x, float y) { return brightAt(vUv, x, y); }
// a ghost's light: two taps across the square of a texel
#define GLOAM_FLARES_OWN_SOURCE 1
vec3 flareSource(vec2 uv) { return 0.5 * (brightAt(uv, -2.0, -2.0) + brightAt(uv, 2.0, 2.0)); }
)" GLOAM_FLARES_GLSL GLOAM_SHAFTS_GLSL R"(
void main() {
    vec3 glow = vec3(0.0);
#ifdef GLOAM_WITH_GLOW
    // a tent over the square (its edge half), the cross at half
    vec3 square = vec3(0.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            square += at(float(x * 2 - 3), float(y * 2 - 3)) * ((x == 0 || x == 3) ? 0.5 : 1.0) *
                      ((y == 0 || y == 3) ? 0.5 : 1.0);
    vec3 cross = at(-7.0, 0.0) + at(7.0, 0.0) + at(0.0, -7.0) + at(0.0, 7.0);
    glow = (square + cross * 0.5) / 11.0 + flares(vUv);
#endif
    float shafts = 0.0;
#ifdef GLOAM_WITH_SHAFTS
    shafts = dot(gatherShafts(vUv), vec3(0.299, 0.587, 0.114));
#endif
    fragColor = vec4(glow, shafts);
}
)";

// Smooths shafts along the line to uSun, which is in the same 0 .. 1 coordinates as vUv. A pixel
// 0.5 away with uStep 0.02 and uSamples 4 reads points 0, 0.01, 0.02 and 0.03 along the way; the
// weights 1, 0.93, 0.865 and 0.804 add up to about 3.6, so its own value counts for 28 percent.
// The steps shrink with the distance, so at the sun itself nothing changes. It reads rgb and
// writes alpha 1, so it does not suit the output of kGlowShaftsFragment, which keeps the shafts in
// the alpha.
const char* const kShaftBlurFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec2 uSun;
uniform float uStep;
uniform int uSamples;
void main() {
    vec2 delta = (uSun - vUv) * uStep;
    vec2 uv = vUv;
    vec3 sum = vec3(0.0);
    float w = 1.0;
    float total = 0.0;
    for (int i = 0; i < uSamples; ++i) {
        sum += texture(uTex, uv).rgb * w;
        total += w;
        w *= 0.93;
        uv += delta;
    }
    fragColor = vec4(sum / total, 1.0);
}
)";

// The end of the chain, in one pass at the render scale, compiled for the set of effects a camera
// has on (postFragment(): GLOAM_FX_* defines): anti-aliasing of the scene's edges, the blur of the
// camera's motion, global fog from the depth buffer, glow (lens flares in it) and shafts added, night-vision
// gain, tone mapping to the screen's range, then the looks that work per pixel: fisheye, colour
// fringes, colour correction by curves, lookup texture and ramp, the night-vision screen, the
// vignette and a faint film grain; last the picture's brightness, a gamma, where it is not 1.
const char* const kPostFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform sampler2D uBloomWide;  // at the lowest effect quality the chain's second level, added here
uniform sampler2D uShafts;
uniform sampler2D uCurves;
uniform sampler2D uLut;
uniform sampler2D uRamp;
uniform sampler2D uDepth;
uniform vec2 uTexel;  // one pixel of the scene target
uniform float uBloomAmount;  // the glow, lens flares included
uniform float uShaftAmount;
uniform vec3 uShaftColor;
uniform float uFisheye;
uniform float uChroma;
uniform float uVignette;
uniform float uCurvesAmount;
uniform float uLutAmount;
uniform float uRampAmount;
uniform float uNight;
uniform float uGrain;
uniform float uSeed;
uniform vec2 uResolution;
uniform float uOpaque;
uniform float uInvGamma;  // the brightness: the picture's colours raised to 1 / gamma
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
// global fog, depth- and height-based: distance fog plus a layer that thickens toward the floor,
// integrated along each view ray
uniform float uFogAmount;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFogFalloff;
uniform float uFogAbove;  // exp(-falloff * the camera's height over the fog's floor)
// the camera's motion blur: along each pixel's movement on the screen since the last frame
uniform mat4 uPrevViewProj;
uniform float uBlurAmount;
uniform int uBlurSamples;

float hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// Reinhard with a white point of 4: straight in the dark (the shadows keep their detail), rolling
// off toward white in the highlights.
vec3 tonemap(vec3 x) {
    x = max(x, vec3(0.0));
    vec3 t = x * (1.0 + x / 16.0) / (1.0 + x);
    return pow(clamp(t, 0.0, 1.0), vec3(1.0 / 2.2));
}
#if defined(GLOAM_FX_FOG) || defined(GLOAM_FX_BLUR)
// where the pixel's surface is in the world, from the depth buffer
vec3 gWorld;
void findWorld(vec2 uv) {
    vec4 w = uInvViewProj * vec4(uv * 2.0 - 1.0, texture(uDepth, uv).r * 2.0 - 1.0, 1.0);
    gWorld = w.xyz / w.w;
}
#endif
#ifdef GLOAM_FX_FOG
float fogAt() {
    vec3 ray = gWorld - uCameraPos;
    float dist = length(ray);
    float dy = ray.y;
    float layer;
    if (abs(dy) > 1e-3) layer = uFogAbove * (1.0 - exp(-uFogFalloff * dy)) / (uFogFalloff * dy);
    else layer = uFogAbove;
    layer = clamp(layer, 0.0, 8.0);
    return clamp((1.0 - exp(-dist * uFogDensity * (0.35 + layer))) * uFogAmount, 0.0, 1.0);
}
#endif
#if defined(GLOAM_FX_FXAA) || defined(GLOAM_FX_FXAA_FAST)
float edgeLuma(vec3 c) { return sqrt(luma(c * (1.0 + c / 16.0) / (1.0 + c))); }
bool lowContrast(float lMin, float lMax) { return lMax - lMin < max(0.0312, lMax * 0.125); }
#endif
#ifdef GLOAM_FX_FXAA_FAST
// The cheap edge smoothing: two taps between the pixel and its neighbours up-left and down-right
// (each the mean of a square of four pixels); where they and the pixel show an edge, the pixel is
// softened by them.
vec3 antialiased(vec2 uv) {
    vec3 m = texture(uScene, uv).rgb;
    vec3 a = texture(uScene, uv + vec2(-0.5, -0.5) * uTexel).rgb;
    vec3 b = texture(uScene, uv + vec2(0.5, 0.5) * uTexel).rgb;
    float lM = edgeLuma(m), lA = edgeLuma(a), lB = edgeLuma(b);
    float lMin = min(lM, min(lA, lB)), lMax = max(lM, max(lA, lB));
    return lowContrast(lMin, lMax) ? m : 0.5 * m + 0.25 * (a + b);
}
#elif defined(GLOAM_FX_FXAA)
// Fast approximate anti-aliasing of the scene: blends along the edge that the local contrast of
// the tone-mapped luma shows.
vec3 antialiased(vec2 uv) {
    vec3 m = texture(uScene, uv).rgb;
    float lM = edgeLuma(m);
    float lNW = edgeLuma(texture(uScene, uv + vec2(-1.0, -1.0) * uTexel).rgb);
    float lNE = edgeLuma(texture(uScene, uv + vec2(1.0, -1.0) * uTexel).rgb);
    float lSW = edgeLuma(texture(uScene, uv + vec2(-1.0, 1.0) * uTexel).rgb);
    float lSE = edgeLuma(texture(uScene, uv + vec2(1.0, 1.0) * uTexel).rgb);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    if (lowContrast(lMin, lMax)) return m;
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    float rcpMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * rcpMin, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uScene, uv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uScene, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uScene, uv - dir * 0.5).rgb + texture(uScene, uv + dir * 0.5).rgb);
    float lB = edgeLuma(b);
    return (lB < lMin || lB > lMax) ? a : b;
}
#endif
// The scene at the pixel: anti-aliased, blurred by the camera's motion.
vec3 sceneAt(vec2 uv) {
#if defined(GLOAM_FX_FXAA) || defined(GLOAM_FX_FXAA_FAST)
    vec3 c = antialiased(uv);
#else
    vec3 c = texture(uScene, uv).rgb;
#endif
#ifdef GLOAM_FX_BLUR
    vec4 prev = uPrevViewProj * vec4(gWorld, 1.0);
    vec2 prevUv = prev.w > 0.0 ? prev.xy / prev.w * 0.5 + 0.5 : uv;
    vec2 vel = (uv - prevUv) * uBlurAmount * 0.5;
    float len = length(vel);
    if (len > 0.06) vel *= 0.06 / len;
    if (len >= 1e-5) {
        vec3 sum = c;
        // an odd count of samples, evenly from half the way back to half the way on; the middle
        // one is the pixel itself
        for (int i = 0; i < uBlurSamples; ++i) {
            if (2 * i == uBlurSamples - 1) continue;
            float t = float(i) / float(uBlurSamples - 1) - 0.5;
            sum += texture(uScene, uv + vel * t).rgb;
        }
        c = sum / float(uBlurSamples);
    }
#endif
    return c;
}
float gFog = 0.0;
// The scene at a point of the screen (`full`: with the edge smoothing and the blur; the colour
// fringes' side samples take it plain), in its fog.
vec3 litAt(vec2 uv, bool full) {
    vec3 c = full ? sceneAt(uv) : texture(uScene, uv).rgb;
#ifdef GLOAM_FX_FOG
    c = mix(c, uFogColor, gFog);
#endif
    return c;
}
// The glows at a point of the screen: bloom (with the lens flares), sun shafts (soft, so one sample
// serves all three colours of the fringes).
vec3 glowAt(vec2 uv) {
    vec3 c = vec3(0.0);
#ifdef GLOAM_FX_GLOW_SHAFTS
    vec4 g = texture(uBloom, uv);  // the glow, and the shafts' brightness in the alpha
    c += g.rgb * uBloomAmount + g.a * uShaftColor * uShaftAmount;
#endif
#ifdef GLOAM_FX_BLOOM
    c += texture(uBloom, uv).rgb * uBloomAmount;
#endif
#ifdef GLOAM_FX_BLOOM_WIDE
    c += texture(uBloomWide, uv).rgb * uBloomAmount;
#endif
#ifdef GLOAM_FX_SHAFTS
    c += texture(uShafts, uv).rgb * uShaftColor * uShaftAmount;
#endif
    return c;
}
#ifdef GLOAM_FX_LUT
vec3 lut(vec3 c) {
    float b = clamp(c.b, 0.0, 1.0) * 15.0;
    float s0 = floor(b);
    float s1 = min(s0 + 1.0, 15.0);
    float f = b - s0;
    float x = clamp(c.r, 0.0, 1.0) * 15.0 + 0.5;
    float y = (clamp(c.g, 0.0, 1.0) * 15.0 + 0.5) / 16.0;
    vec3 a = texture(uLut, vec2((s0 * 16.0 + x) / 256.0, y)).rgb;
    vec3 d = texture(uLut, vec2((s1 * 16.0 + x) / 256.0, y)).rgb;
    return mix(a, d, f);
}
#endif
void main() {
    vec2 uv = vUv;
    vec2 c = uv - 0.5;
#ifdef GLOAM_FX_FISHEYE
    // the centre swells, the corners stay where they are
    float r2 = dot(c, c) / 0.5;
    float k = clamp(uFisheye, 0.0, 2.0) * 0.3;
    c *= (1.0 - k) + k * r2;
    uv = c + 0.5;
#endif
    float alpha = uOpaque > 0.5 ? 1.0 : texture(uScene, uv).a;
#if defined(GLOAM_FX_FOG) || defined(GLOAM_FX_BLUR)
    findWorld(uv);
#endif
#ifdef GLOAM_FX_FOG
    gFog = fogAt();
#endif
    float gain = 1.0 + uNight * 5.0;
#ifdef GLOAM_FX_CHROMA
    vec2 off = c * dot(c, c) * uChroma * 0.06;
    vec3 hdr = vec3(litAt(uv - off, false).r, litAt(uv, true).g, litAt(uv + off, false).b);
#else
    vec3 hdr = litAt(uv, true);
#endif
    hdr += glowAt(uv);
    vec3 col = tonemap(hdr * gain);
#ifdef GLOAM_FX_CURVES
    vec3 cc = vec3(texture(uCurves, vec2(col.r, 0.5)).r, texture(uCurves, vec2(col.g, 0.5)).g,
                   texture(uCurves, vec2(col.b, 0.5)).b);
    col = mix(col, cc, clamp(uCurvesAmount, 0.0, 1.0));
#endif
#ifdef GLOAM_FX_LUT
    col = mix(col, lut(col), clamp(uLutAmount, 0.0, 1.0));
#endif
#ifdef GLOAM_FX_RAMP
    col = mix(col, texture(uRamp, vec2(luma(col), 0.5)).rgb, clamp(uRampAmount, 0.0, 1.0));
#endif
    vec2 px = vUv * uResolution;
#ifdef GLOAM_FX_NIGHT
    float l = luma(col);
    float noise = hash(px + vec2(uSeed * 17.0, uSeed * 31.0)) - 0.5;
    float scan = 0.9 + 0.1 * sin(px.y * 3.14159 * 0.5);
    vec3 green = vec3(0.28, 1.0, 0.36) * (l * 1.1 + 0.03 + noise * 0.16) * scan;
    float ring = smoothstep(0.75, 0.35, length((vUv - 0.5) * vec2(uResolution.x / uResolution.y, 1.0)) * 0.9);
    col = mix(col, green * mix(0.35, 1.0, ring), clamp(uNight, 0.0, 1.0));
#endif
#ifdef GLOAM_FX_VIGNETTE
    float r = length((vUv - 0.5) * vec2(1.0, uResolution.y / uResolution.x) * 1.414);
    float v = smoothstep(0.95, 0.25, r);
    col *= mix(1.0, v, clamp(uVignette, 0.0, 1.0));
#endif
#ifdef GLOAM_FX_GRAIN
    col += (hash(px + vec2(uSeed, uSeed * 1.7)) - 0.5) * uGrain;
#endif
    col = clamp(col, 0.0, 1.0);
#ifdef GLOAM_FX_GAMMA
    col = pow(col, vec3(uInvGamma));
#endif
    fragColor = vec4(col, alpha);
}
)";

// Builds the source of the last pass: one define for each set bit of effects, then the shared
// body, so an effect that is off costs nothing in the shader. Bits 2 and 12 give the defines
// GLOAM_FX_FOG and GLOAM_FX_VIGNETTE. Some bits are alternatives: with both edge smoothings set
// the fast one wins, as its #ifdef comes first, and BLOOM together with GLOW_SHAFTS would add
// uBloom twice. Fog and blur both need uDepth and uInvViewProj, from which main() fills gWorld
// before fogAt() and sceneAt() read it; that order has to stay.
std::string postFragment(unsigned effects) {
    // Entry i belongs to bit i of the mask, so the order here has to follow the effect bits. It is
    // not the order in which the shader applies them: FXAA_FAST is entry 14 and yet works on the
    // scene at the start. A new effect goes in at the place of its bit and needs exactly the same
    // name after GLOAM_FX_ in kPostFragment. A misspelt name raises no error in C++ or GLSL: the
    // define is simply not tested anywhere, and the effect stays out of the picture.
    static const char* const names[] = {
        "FXAA", "BLUR", "FOG",   "BLOOM",    "BLOOM_WIDE", "SHAFTS",    "FISHEYE",     "CHROMA", "CURVES",
        "LUT",  "RAMP", "NIGHT", "VIGNETTE", "GRAIN",      "FXAA_FAST", "GLOW_SHAFTS", "GAMMA"};
    // Stops the build when an effect is added to the table or to the count but not to both. The
    // table has 17 entries, so the last bit in use is 16. Without the check a larger count would
    // make the loop below read past the end of names, and a smaller one would leave the last
    // effects without a define. Only the number is compared: two entries in swapped places still
    // compile, and each bit then switches on the other's effect.
    static_assert(sizeof(names) / sizeof(names[0]) == kPostEffectCount);
    // Stays empty when effects is 0, and the body alone is still a whole shader: it reads the
    // scene, multiplies by the gain and tone maps. A linear 1 becomes 1.0625 / 2 = 0.53 and, after
    // the power of 1 / 2.2, about 0.75 on the screen; 4 becomes exactly 1. A step put before
    // tonemap() therefore works on linear light, one put after it on 0 .. 1 screen values. The
    // gain sits outside the #ifdefs, so uNight has to be 0 when NIGHT is not defined, or the
    // picture is brightened, six times at uNight 1.
    std::string s;
    // Bits from kPostEffectCount up are ignored. The defines come out in rising bit order, so the
    // same set gives the same text each time, and the mask alone is enough to tell one compiled
    // variant from another. The body asks only whether a name is defined, so a define with the
    // value 0 would switch the effect on as well; leaving the line out is what switches it off.
    // Each define needs its own line break, since a GLSL directive runs to the end of its line and
    // would swallow the next one.
    for (int i = 0; i < kPostEffectCount; ++i)
        if (effects & (1u << i)) s += std::string("#define GLOAM_FX_") + names[i] + " 1\n";
    // The defines have to come first, because an #ifdef looks only at what stands above it; a
    // #version line must in turn go ahead of the whole result. The body sets rules for its inputs
    // too. lut() expects 16 slices side by side, 256 by 16 texels: blue 0.5 is 7.5 on the 0 .. 15
    // scale, so slices 7 and 8 are mixed half and half. uBlurSamples has to be odd: with 4 no
    // sample is skipped as the middle one, and five colours divided by 4 would brighten the
    // picture by a quarter.
    return s + kPostFragment;
}

}  // namespace gloam::shaders
