// The renderer's shader sources, each compiled with gl::shaderPrelude() in front, so one source
// serves GL 3.3 core and GLES 3.0.
#pragma once

namespace gloam::shaders {

constexpr int kMaxLights = 8;

extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kWaterVertex;
extern const char* const kWaterFragment;

// Full-screen passes (vertex stage: gl::kFullscreenVertex).
extern const char* const kCopyFragment;
extern const char* const kMotionBlurFragment;
extern const char* const kBrightFragment;
extern const char* const kDownsampleFragment;
extern const char* const kUpsampleFragment;
extern const char* const kFlareFragment;
extern const char* const kShaftMaskFragment;
extern const char* const kShaftBlurFragment;
extern const char* const kResolveFragment;
extern const char* const kFxaaFragment;

}  // namespace gloam::shaders
