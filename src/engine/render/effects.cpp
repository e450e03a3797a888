#include "engine/render/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/images.h"
#include "engine/render/shaders.h"

namespace gloam {

using gl::Target;
using r3d::Mat4;

namespace {

template <class T>
const ImageEffect* effectOn(const GameObject& go) {
    for (auto* e : go.getComponents<T>())
        if (e->isActiveAndEnabled()) return e;
    return nullptr;
}

float amountOf(const ImageEffect* e, float scale = 1.0f) {
    return e ? scale * std::max(e->intensity, 0.0f) : 0.0f;
}

// The effects' targets of one scene size, made when an effect first needs them.
struct TargetSet {
    Target a, b, ldr, flare, shaftA, shaftB;
    std::array<Target, 5> bloom;
    long long lastUsed = 0;
    void release() {
        for (Target* t : {&a, &b, &ldr, &flare, &shaftA, &shaftB})
            t->release();
        for (auto& t : bloom)
            t.release();
    }
};

}  // namespace

CameraEffects effectsOn(const GameObject& cgo) {
    CameraEffects fx;
    fx.fxaa = effectOn<Antialiasing>(cgo);
    fx.bloom = effectOn<Bloom>(cgo);
    fx.flares = effectOn<BloomAndFlares>(cgo);
    fx.curves = effectOn<ColorCorrectionCurves>(cgo);
    fx.lookup = effectOn<ColorCorrectionLookup>(cgo);
    fx.ramp = effectOn<ColorCorrectionRamp>(cgo);
    fx.fog = effectOn<GlobalFog>(cgo);
    fx.blur = effectOn<CameraMotionBlur>(cgo);
    fx.shafts = effectOn<SunShafts>(cgo);
    fx.fisheye = effectOn<Fisheye>(cgo);
    fx.vignette = effectOn<VignetteAndChromaticAberration>(cgo);
    fx.night = effectOn<NightVision>(cgo);
    return fx;
}

struct ImageEffects::Impl {
    GLenum hdrFormat = GL_RGBA16F;
    gl::Program copy, motion, bright, down, up, flare, shaftMask, shaftBlur, resolve, fxaa;
    GLuint curvesTex = 0, lutTex = 0, rampTex = 0;
    std::map<std::pair<int, int>, TargetSet> targets;
    long long frameNo = 0;
    float filmGrain = 0.012f;
    std::function<void(const std::string&)> log;

    // The view of each camera at its last frame, for the motion blur.
    struct Prev {
        std::weak_ptr<Lifetime> life;
        Mat4 viewProj;
        long long frame = 0;
    };
    std::unordered_map<const Camera*, Prev> prev;

    void makeLookupTextures(const std::string& assetsDir);
    TargetSet& targetsFor(int w, int h);
    void ensure(Target& t, int w, int h, GLenum format) {
        if (t.fbo) return;
        if (!t.make(std::max(1, w), std::max(1, h), format, false) && log)
            log("RENDER: an offscreen target of " + std::to_string(w) + " x " + std::to_string(h) +
                " is incomplete");
    }
    void render(const EffectsFrame& f);
};

ImageEffects::ImageEffects() : impl_(std::make_unique<Impl>()) {}
ImageEffects::~ImageEffects() = default;

void ImageEffects::setLog(std::function<void(const std::string&)> log) {
    impl_->log = std::move(log);
}

void ImageEffects::setFilmGrain(float amount) {
    impl_->filmGrain = amount;
}

bool ImageEffects::init(GLenum hdrFormat, const std::string& assetsDir, std::string& error) {
    Impl& I = *impl_;
    I.hdrFormat = hdrFormat;
    struct P {
        gl::Program* p;
        const char* fs;
        const char* name;
    };
    const P programs[] = {
        {&I.copy, shaders::kCopyFragment, "copy"},
        {&I.motion, shaders::kMotionBlurFragment, "motion blur"},
        {&I.bright, shaders::kBrightFragment, "bloom bright pass"},
        {&I.down, shaders::kDownsampleFragment, "bloom downsample"},
        {&I.up, shaders::kUpsampleFragment, "bloom upsample"},
        {&I.flare, shaders::kFlareFragment, "lens flares"},
        {&I.shaftMask, shaders::kShaftMaskFragment, "sun shafts mask"},
        {&I.shaftBlur, shaders::kShaftBlurFragment, "sun shafts blur"},
        {&I.resolve, shaders::kResolveFragment, "resolve"},
        {&I.fxaa, shaders::kFxaaFragment, "fxaa"},
    };
    for (auto& p : programs)
        if (!p.p->build(gl::kFullscreenVertex, p.fs, p.name, error)) return false;
    I.makeLookupTextures(assetsDir);
    // Texture units stay fixed per program.
    for (gl::Program* p : {&I.copy, &I.bright, &I.down, &I.up, &I.flare, &I.shaftBlur, &I.fxaa}) {
        p->use();
        p->set("uTex", 0);
    }
    for (gl::Program* p : {&I.motion, &I.shaftMask}) {
        p->use();
        p->set("uScene", 0);
        p->set("uDepth", 1);
    }
    I.resolve.use();
    const char* units[] = {"uScene", "uBloom", "uFlare", "uShafts", "uCurves", "uLut", "uRamp", "uDepth"};
    for (int i = 0; i < 8; ++i)
        I.resolve.set(units[i], i);
    glUseProgram(0);
    return true;
}

void ImageEffects::release() {
    Impl& I = *impl_;
    for (GLuint* t : {&I.curvesTex, &I.lutTex, &I.rampTex})
        if (*t) glDeleteTextures(1, t), *t = 0;
    for (auto& [k, t] : I.targets)
        t.release();
    I.targets.clear();
}

void ImageEffects::forgetGone() {
    for (auto it = impl_->prev.begin(); it != impl_->prev.end();)
        it = it->second.life.expired() ? impl_->prev.erase(it) : std::next(it);
}

void ImageEffects::render(const EffectsFrame& f) {
    impl_->render(f);
}

// Colour correction tables made at start-up (a PNG under assets/textures overrides the lookup
// texture, "colorlut.png", 256 x 16, and the ramp, "colorramp.png", 256 x 1).
void ImageEffects::Impl::makeLookupTextures(const std::string& assetsDir) {
    auto smooth = [](float x) { return x * x * (3 - 2 * x); };
    std::vector<unsigned char> curves(256 * 4), ramp(256 * 4), lut(256 * 16 * 4);
    auto q = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int i = 0; i < 256; ++i) {
        float x = float(i) / 255.0f;
        float s = x + 0.35f * (smooth(x) - x);  // contrast: deeper shadows, firmer mids
        curves[size_t(i) * 4 + 0] = q(std::pow(s, 1.08f) * 0.97f);
        curves[size_t(i) * 4 + 1] = q(s * 0.98f + 0.005f);
        curves[size_t(i) * 4 + 2] = q(std::pow(s, 0.9f) * 1.02f);  // cold shadows
        curves[size_t(i) * 4 + 3] = 255;
        // ramp: black, a bruised blue, a sick yellow-grey, bone white
        struct Stop {
            float at, r, g, b;
        };
        const Stop stops[] = {{0, 0.0f, 0.0f, 0.02f},
                              {0.3f, 0.07f, 0.09f, 0.15f},
                              {0.65f, 0.46f, 0.44f, 0.30f},
                              {1, 0.94f, 0.91f, 0.80f}};
        int k = 0;
        while (k < 2 && x > stops[k + 1].at)
            ++k;
        float t = (x - stops[k].at) / (stops[k + 1].at - stops[k].at);
        ramp[size_t(i) * 4 + 0] = q(stops[k].r + (stops[k + 1].r - stops[k].r) * t);
        ramp[size_t(i) * 4 + 1] = q(stops[k].g + (stops[k + 1].g - stops[k].g) * t);
        ramp[size_t(i) * 4 + 2] = q(stops[k].b + (stops[k + 1].b - stops[k].b) * t);
        ramp[size_t(i) * 4 + 3] = 255;
    }
    // lookup: 16 slices of blue, each 16 x 16 of red and green. The grade drains colour, greens
    // the shadows and yellows the highlights a little.
    for (int b = 0; b < 16; ++b)
        for (int g = 0; g < 16; ++g)
            for (int r = 0; r < 16; ++r) {
                float R = float(r) / 15, G = float(g) / 15, B = float(b) / 15;
                float l = 0.299f * R + 0.587f * G + 0.114f * B;
                R = l + (R - l) * 0.7f, G = l + (G - l) * 0.7f, B = l + (B - l) * 0.7f;
                float sh = 1 - l;
                R *= 1 - 0.10f * sh + 0.04f * l;
                G *= 1 + 0.05f * sh + 0.02f * l;
                B *= 1 - 0.02f * sh - 0.08f * l;
                size_t o = (size_t(g) * 256 + size_t(b) * 16 + size_t(r)) * 4;
                lut[o] = q(R), lut[o + 1] = q(G), lut[o + 2] = q(B), lut[o + 3] = 255;
            }
    Bitmap over;
    std::string err;
    if (!assetsDir.empty() && loadTexture(assetsDir, "colorlut", over, err) && over.width == 256 &&
        over.height == 16)
        lut = over.rgba;
    if (!assetsDir.empty() && loadTexture(assetsDir, "colorramp", over, err) && over.width == 256 &&
        over.height >= 1)
        ramp.assign(over.rgba.begin(), over.rgba.begin() + 256 * 4);
    curvesTex = gl::makeTexture(256, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, curves.data(), GL_LINEAR,
                                GL_CLAMP_TO_EDGE);
    rampTex = gl::makeTexture(256, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, ramp.data(), GL_LINEAR,
                              GL_CLAMP_TO_EDGE);
    lutTex = gl::makeTexture(256, 16, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, lut.data(), GL_LINEAR,
                             GL_CLAMP_TO_EDGE);
}

TargetSet& ImageEffects::Impl::targetsFor(int w, int h) {
    auto key = std::make_pair(w, h);
    auto it = targets.find(key);
    if (it == targets.end()) {
        // Sizes not used for a while (the window was resized) go.
        for (auto i = targets.begin(); i != targets.end();) {
            if (frameNo - i->second.lastUsed > 2) {
                i->second.release();
                i = targets.erase(i);
            } else {
                ++i;
            }
        }
        it = targets.emplace(key, TargetSet{}).first;
    }
    it->second.lastUsed = frameNo;
    return it->second;
}

void ImageEffects::Impl::render(const EffectsFrame& f) {
    frameNo = f.renderFrame;
    const CameraEffects& fx = f.fx;
    const int rw = f.width, rh = f.height;
    TargetSet& ts = targetsFor(rw, rh);
    int eq = std::clamp(f.effectQuality, 0, 2);
    Mat4 invViewProj = f.viewProj.inverse();
    GLuint cur = f.sceneColor;
    Target* free = &ts.a;
    auto other = [&](Target* t) { return t == &ts.a ? &ts.b : &ts.a; };
    auto bindTex = [](int unit, GLuint t) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, t);
    };

    // (Global fog is applied in the resolve pass below, from the depth buffer.)
    if (fx.blur) {
        ensure(ts.a, rw, rh, hdrFormat);
        ensure(ts.b, rw, rh, hdrFormat);
    }

    auto prevIt = prev.find(f.camera);
    bool prevValid =
        prevIt != prev.end() && !prevIt->second.life.expired() && prevIt->second.frame == frameNo - 1;
    if (fx.blur && prevValid) {
        free->bind();
        motion.use();
        bindTex(0, cur);
        bindTex(1, f.sceneDepth);
        motion.setMat4("uInvViewProj", invViewProj.data());
        motion.setMat4("uPrevViewProj", prevIt->second.viewProj.data());
        motion.set("uAmount", std::max(fx.blur->intensity, 0.0f));
        motion.set("uSamples", eq == 0 ? 4 : (eq == 1 ? 8 : 12));
        gl::drawFullscreen();
        cur = free->color;
        free = other(free);
    }
    prev[f.camera] = Prev{f.camera->lifetime(), f.viewProj, frameNo};

    float bloomAmount = 0, flareAmount = 0, shaftAmount = 0;
    Vector3 shaftColor{0.75f, 0.8f, 1.0f};
    if (fx.bloom || fx.flares) {
        int levelsUsed = eq == 0 ? 3 : (eq == 1 ? 4 : 5);
        int bw = rw, bh = rh;
        for (auto& t : ts.bloom) {
            bw = std::max(1, bw / 2), bh = std::max(1, bh / 2);
            ensure(t, bw, bh, hdrFormat);
        }
        if (fx.flares) ensure(ts.flare, rw / 4, rh / 4, hdrFormat);
        ts.bloom[0].bind();
        bright.use();
        bindTex(0, cur);
        bright.set("uTexel", 1.0f / float(rw), 1.0f / float(rh));
        bright.set("uThreshold", 0.6f);
        bright.set("uKnee", 0.3f);
        gl::drawFullscreen();
        down.use();
        for (int i = 1; i < levelsUsed; ++i) {
            ts.bloom[size_t(i)].bind();
            bindTex(0, ts.bloom[size_t(i - 1)].color);
            down.set("uTexel", 1.0f / float(ts.bloom[size_t(i - 1)].w),
                     1.0f / float(ts.bloom[size_t(i - 1)].h));
            gl::drawFullscreen();
        }
        if (fx.flares) {
            ts.flare.bind();
            flare.use();
            bindTex(0, ts.bloom[std::min<size_t>(2, size_t(levelsUsed - 1))].color);
            flare.set("uGhosts", eq == 0 ? 3 : 5);
            gl::drawFullscreen();
            flareAmount = 0.6f * std::max(fx.flares->intensity, 0.0f);
        }
        up.use();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        for (int i = levelsUsed - 1; i > 0; --i) {
            ts.bloom[size_t(i - 1)].bind();
            bindTex(0, ts.bloom[size_t(i)].color);
            up.set("uTexel", 1.0f / float(ts.bloom[size_t(i)].w), 1.0f / float(ts.bloom[size_t(i)].h));
            up.set("uWeight", 1.0f);
            gl::drawFullscreen();
        }
        glDisable(GL_BLEND);
        // both glows on add up; each level of the chain adds its own width of glow
        if (fx.bloom) bloomAmount += 0.3f * std::max(fx.bloom->intensity, 0.0f);
        if (fx.flares) bloomAmount += 0.3f * std::max(fx.flares->intensity, 0.0f);
        bloomAmount *= 4.0f / float(levelsUsed);
    }

    if (fx.shafts) {
        // The sun: the first directional light (its light comes from behind its forward), else the
        // strongest light in front of the camera.
        bool found = false;
        Vector3 sunWorld;
        static const std::vector<EffectLight> none;
        const std::vector<EffectLight>& lights = f.lights ? *f.lights : none;
        for (auto& l : lights)
            if (l.directional) {
                sunWorld = f.cameraPos - l.direction * (f.farZ * 0.5f);
                shaftColor = l.color;
                found = true;
                break;
            }
        if (!found)
            for (auto& l : lights) {
                auto c = f.viewProj.project(l.position);
                if (c[3] > 0) {
                    sunWorld = l.position;
                    shaftColor = l.color;
                    found = true;
                    break;
                }
            }
        auto clip = found ? f.viewProj.project(sunWorld) : std::array<float, 4>{0, 0.6f, 0, 1};
        if (clip[3] > 0) {
            float sx = clip[0] / clip[3] * 0.5f + 0.5f, sy = clip[1] / clip[3] * 0.5f + 0.5f;
            ensure(ts.shaftA, rw / 4, rh / 4, hdrFormat);
            ensure(ts.shaftB, rw / 4, rh / 4, hdrFormat);
            ts.shaftA.bind();
            shaftMask.use();
            bindTex(0, cur);
            bindTex(1, f.sceneDepth);
            shaftMask.set("uSun", sx, sy);
            shaftMask.set("uAspect", float(f.viewW) / float(f.viewH));
            shaftMask.set("uRadius", 0.6f);
            gl::drawFullscreen();
            shaftBlur.use();
            int samples = eq == 0 ? 8 : (eq == 1 ? 12 : 16);
            shaftBlur.set("uSamples", samples);
            Target* src = &ts.shaftA;
            Target* dst = &ts.shaftB;
            int passes = eq == 0 ? 2 : 3;
            for (int i = 0; i < passes; ++i) {
                dst->bind();
                bindTex(0, src->color);
                shaftBlur.set("uSun", sx, sy);
                shaftBlur.set("uStep", 0.6f / float(samples) / float(1 << i) * (i == 0 ? 1.0f : 1.6f));
                gl::drawFullscreen();
                std::swap(src, dst);
            }
            if (src != &ts.shaftA) std::swap(ts.shaftA, ts.shaftB);
            shaftAmount = 1.5f * std::max(fx.shafts->intensity, 0.0f);
        }
    }

    // Resolve to the screen range, with the per-pixel looks.
    bool toScreen = !fx.fxaa;
    if (toScreen) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(f.viewX, f.viewY, f.viewW, f.viewH);
    } else {
        ensure(ts.ldr, rw, rh, GL_RGBA8);
        ts.ldr.bind();
    }
    if (toScreen && f.overlay) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    resolve.use();
    bindTex(0, cur);
    bindTex(1, ts.bloom[0].color);
    bindTex(2, ts.flare.color);
    bindTex(3, ts.shaftA.color);
    bindTex(4, curvesTex);
    bindTex(5, lutTex);
    bindTex(6, rampTex);
    bindTex(7, f.sceneDepth);
    resolve.set("uBloomAmount", bloomAmount);
    resolve.set("uFlareAmount", flareAmount);
    resolve.set("uShaftAmount", shaftAmount);
    resolve.set("uShaftColor", shaftColor.x, shaftColor.y, shaftColor.z);
    resolve.set("uFisheye", amountOf(fx.fisheye));
    resolve.set("uChroma", amountOf(fx.vignette));
    resolve.set("uVignette", amountOf(fx.vignette));
    resolve.set("uCurvesAmount", amountOf(fx.curves));
    resolve.set("uLutAmount", amountOf(fx.lookup));
    resolve.set("uRampAmount", amountOf(fx.ramp, 0.5f));
    resolve.set("uNight", amountOf(fx.night));
    resolve.set("uGrain", filmGrain);
    resolve.set("uSeed", float(f.worldFrame % 997));
    resolve.set("uResolution", float(rw), float(rh));
    resolve.set("uOpaque", f.overlay ? 0.0f : 1.0f);
    resolve.set("uFogAmount", amountOf(fx.fog, f.fogScale));
    if (fx.fog) {
        resolve.setMat4("uInvViewProj", invViewProj.data());
        resolve.set("uCameraPos", f.cameraPos.x, f.cameraPos.y, f.cameraPos.z);
        resolve.set("uFogColor", f.fogColor.x, f.fogColor.y, f.fogColor.z);
        resolve.set("uFogDensity", std::max(f.fogDensity, 0.01f) * 0.6f);
        resolve.set("uFogHeight", 0.0f);
        resolve.set("uFogFalloff", 0.6f);
    }
    gl::drawFullscreen();
    if (fx.fxaa) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(f.viewX, f.viewY, f.viewW, f.viewH);
        if (f.overlay) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        fxaa.use();
        bindTex(0, ts.ldr.color);
        fxaa.set("uTexel", 1.0f / float(rw), 1.0f / float(rh));
        gl::drawFullscreen();
    }
    glDisable(GL_BLEND);
    for (int i = 7; i >= 0; --i)
        bindTex(i, 0);
}

}  // namespace gloam
