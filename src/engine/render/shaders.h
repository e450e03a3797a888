// The renderer's shader sources, each compiled with gl::shaderPrelude() in front, so one source
// serves GL 3.3 core and GLES 3.0.
#pragma once

#include <string>

namespace gloam::shaders {

constexpr int kMaxLights = 8;

// The view is cut into clusters: kClusterX x kClusterY tiles of the screen, each cut again into
// kClusterZ slices of depth (exponentially deeper away from the camera). Each cluster has a mask
// of the frame's lights that reach into it, one bit a light, in an R8UI texture kClusterX *
// kClusterZ wide and kClusterY high (texel x: tile x + slice * kClusterX; y: tile y from the bottom).
#define GLOAM_CLUSTER_X 16
#define GLOAM_CLUSTER_Y 9
#define GLOAM_CLUSTER_Z 24
constexpr int kClusterX = GLOAM_CLUSTER_X, kClusterY = GLOAM_CLUSTER_Y, kClusterZ = GLOAM_CLUSTER_Z;
static_assert(kMaxLights <= 8, "a cluster's mask of lights is one byte");

extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kWaterVertex;
extern const char* const kWaterFragment;

// Full-screen passes (vertex stage: gl::kFullscreenVertex).
extern const char* const kCopyFragment;
extern const char* const kBrightFragment;
// The glow's steps down and up; with "#define GLOAM_WITH_FLARES 1" in front they add the lens
// flares too.
extern const char* const kDownsampleFragment;
extern const char* const kUpsampleFragment;
extern const char* const kShaftsFragment;
extern const char* const kShaftBlurFragment;
// The glow, its flares and the shafts in one pass, for the lowest quality; compiled with
// "#define GLOAM_WITH_GLOW 1", "GLOAM_WITH_FLARES" and "GLOAM_WITH_SHAFTS" for what is on.
extern const char* const kGlowShaftsFragment;

// The last pass of the effects, compiled for a set of them: one bit each.
constexpr unsigned kPostFxaa = 1u << 0, kPostBlur = 1u << 1, kPostFog = 1u << 2, kPostBloom = 1u << 3,
                   kPostBloomWide = 1u << 4, kPostShafts = 1u << 5, kPostFisheye = 1u << 6,
                   kPostChroma = 1u << 7, kPostCurves = 1u << 8, kPostLut = 1u << 9, kPostRamp = 1u << 10,
                   kPostNight = 1u << 11, kPostVignette = 1u << 12, kPostGrain = 1u << 13;
// the edge smoothing's cheap form, in place of kPostFxaa
constexpr unsigned kPostFxaaFast = 1u << 14;
// glow and shafts from kGlowShaftsFragment's one target
constexpr unsigned kPostGlowShafts = 1u << 15;
// the brightness: a gamma on the whole picture, where it is not 1
constexpr unsigned kPostGamma = 1u << 16;
constexpr int kPostEffectCount = 17;
std::string postFragment(unsigned effects);

}  // namespace gloam::shaders
