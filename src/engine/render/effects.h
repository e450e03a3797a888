// The image effects of a camera: from the camera's scene target (linear light, with its depth) to
// its viewport on the screen, through whatever effects are switched on on the camera's object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/quality.h"
#include "engine/render/gl.h"
#include "engine/render/math3d.h"
#include "platform/gloam.h"

namespace gloam {

// The effects switched on on a camera's object (null: off).
struct CameraEffects {
    const ImageEffect *fxaa = nullptr, *bloom = nullptr, *flares = nullptr, *curves = nullptr,
                      *lookup = nullptr, *ramp = nullptr, *fog = nullptr, *blur = nullptr, *shafts = nullptr,
                      *fisheye = nullptr, *vignette = nullptr, *night = nullptr;
};
CameraEffects effectsOn(const GameObject& camera);

// A light of the frame as the sun shafts look for theirs.
struct EffectLight {
    bool directional = false;
    Vector3 position, direction;
    Vector3 color;  // the light's colour in linear terms
};

// What the effects need of a camera's frame.
struct EffectsFrame {
    const Camera* camera = nullptr;
    CameraEffects fx;
    GLuint sceneColor = 0, sceneDepth = 0;
    int width = 0, height = 0;                       // of the scene target
    int viewX = 0, viewY = 0, viewW = 0, viewH = 0;  // the camera's viewport in the window
    bool overlay = false;  // the camera's background is see-through: blend over what is drawn below
    r3d::Mat4 viewProj;
    Vector3 cameraPos;
    float farZ = 1000;
    Vector3 fogColor;  // linear
    float fogDensity = 0, fogScale = 1;
    const std::vector<EffectLight>* lights = nullptr;  // strongest first
    int effectQuality = 2;                             // 0 .. 2
    EffectForms forms;                                 // the quality level's cheaper forms
    float gamma = 1.0f;                                // the brightness: colours raised to 1 / gamma
    long long worldFrame = 0;                          // moves the grain
    long long renderFrame = 0;                         // counts render() calls: the blur's last view
};

class ImageEffects {
  public:
    ImageEffects();
    ~ImageEffects();
    ImageEffects(const ImageEffects&) = delete;
    ImageEffects& operator=(const ImageEffects&) = delete;

    // With the GL context current. `hdrFormat` is the scene target's colour format; the lookup
    // texture and the ramp may be overridden by PNGs under `assetsDir`.
    bool init(GLenum hdrFormat, const std::string& assetsDir, std::string& error);
    void release();
    // Problems worth one line in the log (an incomplete target).
    void setLog(std::function<void(const std::string&)> log);
    void setFilmGrain(float amount);

    // Draws the chain into the default framebuffer's viewport of the camera.
    void render(const EffectsFrame& f);
    // Every 120 frames or so: forgets cameras that have gone.
    void forgetGone();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gloam
