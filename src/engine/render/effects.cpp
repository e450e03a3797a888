#include "engine/render/effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/core/images.h"
#include "engine/render/shaders.h"
#include "engine/render/targets.h"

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
    Target ldr, shaftA, shaftB;
    std::array<Target, 5> bloom;
    long long lastUsed = 0;
    void release() {
        for (Target* t : {&ldr, &shaftA, &shaftB})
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
    gl::Program copy, bright, down, up, downFlare, upFlare, shafts, shaftBlur;
    // the last pass, one program for each set of effects met so far; the glow with the shafts
    // likewise
    std::unordered_map<unsigned, gl::Program> post, glowShafts;
    GLuint curvesTex = 0, lutTex = 0, rampTex = 0;
    // the tables on the CPU too, for the grade baked into one lookup table (RGBA rows)
    std::vector<unsigned char> curves, lut, ramp;
    GLuint gradeTex = 0;
    std::array<float, 3> gradeBaked{-1, -1, -1};  // the amounts of curves, lookup and ramp baked in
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
    GLuint gradeTable(float curvesAmount, float lutAmount, float rampAmount);
    gl::Program* postFor(unsigned effects);
    gl::Program* glowShaftsFor(bool glow, bool flares, bool shafts);
    TargetSet& targetsFor(int w, int h);
    void ensure(Target& t, int w, int h, GLenum format) {
        if (t.fbo && t.w == std::max(1, w) && t.h == std::max(1, h)) return;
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
        {&I.bright, shaders::kBrightFragment, "bloom bright pass"},
        {&I.down, shaders::kDownsampleFragment, "bloom downsample"},
        {&I.up, shaders::kUpsampleFragment, "bloom upsample"},
        {&I.shafts, shaders::kShaftsFragment, "sun shafts"},
        {&I.shaftBlur, shaders::kShaftBlurFragment, "sun shafts blur"},
    };
    for (auto& p : programs)
        if (!p.p->build(gl::kFullscreenVertex, p.fs, p.name, error)) return false;
    const std::string withFlares = "#define GLOAM_WITH_FLARES 1\n";
    if (!I.downFlare.build(gl::kFullscreenVertex, withFlares + shaders::kDownsampleFragment,
                           "bloom downsample with lens flares", error) ||
        !I.upFlare.build(gl::kFullscreenVertex, withFlares + shaders::kUpsampleFragment,
                         "bloom upsample with lens flares", error))
        return false;
    I.makeLookupTextures(assetsDir);
    // Texture units stay fixed per program.
    for (gl::Program* p : {&I.copy, &I.bright, &I.down, &I.up, &I.downFlare, &I.upFlare, &I.shaftBlur}) {
        p->use();
        p->set("uTex", 0);
        p->set("uFlareSource", 1);
    }
    I.shafts.use();
    I.shafts.set("uScene", 0);
    I.shafts.set("uDepth", 1);
    glUseProgram(0);
    // the cameras' usual sets, ready before the first frame: none, and the vignette with grain
    if (!I.postFor(0) || !I.postFor(shaders::kPostVignette | shaders::kPostChroma | shaders::kPostGrain)) {
        error = "the image effects' last pass does not compile";
        return false;
    }
    return true;
}

void ImageEffects::release() {
    Impl& I = *impl_;
    I.post.clear();
    I.glowShafts.clear();
    for (GLuint* t : {&I.curvesTex, &I.lutTex, &I.rampTex, &I.gradeTex})
        if (*t) glDeleteTextures(1, t), *t = 0;
    I.gradeBaked = {-1, -1, -1};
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
    curves.assign(256 * 4, 0), ramp.assign(256 * 4, 0), lut.assign(256 * 16 * 4, 0);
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

namespace {

// An RGBA8 table read as the GPU reads it with linear filtering and clamped edges, at texel
// coordinates (0.5 is the first texel's centre).
std::array<float, 3> sampleTable(const std::vector<unsigned char>& t, int w, int h, float x, float y) {
    x = std::clamp(x - 0.5f, 0.0f, float(w - 1)), y = std::clamp(y - 0.5f, 0.0f, float(h - 1));
    int x0 = int(x), y0 = int(y), x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    float fx = x - float(x0), fy = y - float(y0);
    std::array<float, 3> out{};
    for (int c = 0; c < 3; ++c) {
        auto at = [&](int xx, int yy) {
            return float(t[(size_t(yy) * size_t(w) + size_t(xx)) * 4 + size_t(c)]) / 255.0f;
        };
        float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
        float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
        out[size_t(c)] = top + (bottom - top) * fy;
    }
    return out;
}

}  // namespace

// The three colour corrections at their amounts, in the order the last pass applies them, baked
// into one table of the lookup texture's layout: where all three are on, two taps in place of six.
GLuint ImageEffects::Impl::gradeTable(float curvesAmount, float lutAmount, float rampAmount) {
    std::array<float, 3> key{curvesAmount, lutAmount, rampAmount};
    if (gradeTex && key == gradeBaked) return gradeTex;
    auto mix = [](float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); };
    // the lookup texture as the last pass reads it (its slices of blue a texel apart)
    auto lookup = [&](const std::array<float, 3>& c) {
        float b = std::clamp(c[2], 0.0f, 1.0f) * 15, s0 = std::floor(b), s1 = std::min(s0 + 1, 15.0f);
        float x = std::clamp(c[0], 0.0f, 1.0f) * 15 + 0.5f, y = std::clamp(c[1], 0.0f, 1.0f) * 15 + 0.5f;
        auto a = sampleTable(lut, 256, 16, s0 * 16 + x, y), d = sampleTable(lut, 256, 16, s1 * 16 + x, y);
        return std::array<float, 3>{mix(a[0], d[0], b - s0), mix(a[1], d[1], b - s0),
                                    mix(a[2], d[2], b - s0)};
    };
    std::vector<unsigned char> out(256 * 16 * 4);
    for (int b = 0; b < 16; ++b)
        for (int g = 0; g < 16; ++g)
            for (int r = 0; r < 16; ++r) {
                std::array<float, 3> c{float(r) / 15, float(g) / 15, float(b) / 15};
                if (curvesAmount > 0)
                    for (int i = 0; i < 3; ++i)
                        c[size_t(i)] = mix(c[size_t(i)],
                                           sampleTable(curves, 256, 1, c[size_t(i)] * 256, 0.5f)[size_t(i)],
                                           curvesAmount);
                if (lutAmount > 0) {
                    auto l = lookup(c);
                    for (int i = 0; i < 3; ++i)
                        c[size_t(i)] = mix(c[size_t(i)], l[size_t(i)], lutAmount);
                }
                if (rampAmount > 0) {
                    float y = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
                    auto l = sampleTable(ramp, 256, 1, y * 256, 0.5f);
                    for (int i = 0; i < 3; ++i)
                        c[size_t(i)] = mix(c[size_t(i)], l[size_t(i)], rampAmount);
                }
                size_t o = (size_t(g) * 256 + size_t(b) * 16 + size_t(r)) * 4;
                for (int i = 0; i < 3; ++i)
                    out[o + size_t(i)] =
                        static_cast<unsigned char>(std::lround(std::clamp(c[size_t(i)], 0.0f, 1.0f) * 255));
                out[o + 3] = 255;
            }
    if (!gradeTex)
        gradeTex = gl::makeTexture(256, 16, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, out.data(), GL_LINEAR,
                                   GL_CLAMP_TO_EDGE);
    else {
        glBindTexture(GL_TEXTURE_2D, gradeTex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 16, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    gradeBaked = key;
    return gradeTex;
}

gl::Program* ImageEffects::Impl::postFor(unsigned effects) {
    auto it = post.find(effects);
    if (it != post.end()) return it->second.valid() ? &it->second : nullptr;
    gl::Program& p = post[effects];
    std::string err;
    if (!p.build(gl::kFullscreenVertex, shaders::postFragment(effects), "image effects", err)) {
        if (log) log("RENDER: " + err);
        return nullptr;
    }
    p.use();
    const char* units[] = {"uScene", "uBloom", "uBloomWide", "uShafts", "uCurves", "uLut", "uRamp", "uDepth"};
    for (int i = 0; i < 8; ++i)
        p.set(units[i], i);
    return &p;
}

gl::Program* ImageEffects::Impl::glowShaftsFor(bool glow, bool flares, bool withShafts) {
    unsigned key = (glow ? 1u : 0u) | (flares ? 2u : 0u) | (withShafts ? 4u : 0u);
    auto it = glowShafts.find(key);
    if (it != glowShafts.end()) return it->second.valid() ? &it->second : nullptr;
    gl::Program& p = glowShafts[key];
    std::string defines = std::string(glow ? "#define GLOAM_WITH_GLOW 1\n" : "") +
                          (flares ? "#define GLOAM_WITH_FLARES 1\n" : "") +
                          (withShafts ? "#define GLOAM_WITH_SHAFTS 1\n" : "");
    std::string err;
    if (!p.build(gl::kFullscreenVertex, defines + shaders::kGlowShaftsFragment, "glow with shafts", err)) {
        if (log) log("RENDER: " + err);
        return nullptr;
    }
    p.use();
    p.set("uScene", 0);
    p.set("uDepth", 1);
    return &p;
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
    const GLuint cur = f.sceneColor;
    auto bindTex = [](int unit, GLuint t) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, t);
    };

    // The motion blur needs the camera's view of the frame before.
    auto prevIt = prev.find(f.camera);
    bool prevValid =
        prevIt != prev.end() && !prevIt->second.life.expired() && prevIt->second.frame == frameNo - 1;
    Mat4 prevViewProj = prevValid ? prevIt->second.viewProj : f.viewProj;
    prev[f.camera] = Prev{f.camera->lifetime(), f.viewProj, frameNo};

    // The sun of the shafts: the first directional light (its light comes from behind its
    // forward), else the strongest light in front of the camera; its place on the screen, when it
    // is in front of the camera.
    float shaftAmount = 0, sunX = 0, sunY = 0;
    Vector3 shaftColor{0.75f, 0.8f, 1.0f};
    if (fx.shafts) {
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
            sunX = clip[0] / clip[3] * 0.5f + 0.5f, sunY = clip[1] / clip[3] * 0.5f + 0.5f;
            shaftAmount = 1.5f * std::max(fx.shafts->intensity, 0.0f);
        }
    }
    auto setSun = [&](gl::Program& p, int samples, float reach) {
        p.set("uSun", sunX, sunY);
        p.set("uAspect", float(f.viewW) / float(f.viewH));
        p.set("uRadius", 0.6f);
        p.set("uSamples", samples);
        p.set("uStep", reach / float(samples));
    };

    // both glows on add up
    float bloomAmount = 0;
    const bool glowing = fx.bloom || fx.flares;
    if (fx.bloom) bloomAmount += 0.3f * std::max(fx.bloom->intensity, 0.0f);
    if (fx.flares) bloomAmount += 0.3f * std::max(fx.flares->intensity, 0.0f);
    auto flareWeight = [&] {
        return fx.flares && bloomAmount > 0 ? 0.6f * std::max(fx.flares->intensity, 0.0f) / bloomAmount
                                            : 0.0f;
    };
    auto setBright = [](gl::Program& p) {
        p.set("uThreshold", 0.6f);
        p.set("uKnee", 0.3f);
    };
    const bool packed = f.forms.glowWithShafts && (glowing || shaftAmount > 0);
    if (packed) {
        // One pass at an eighth of the scene's size reads the scene for all of them; its one
        // level of glow stands for the chain's four.
        bloomAmount *= 4.0f;
        gl::Program* p = glowShaftsFor(glowing, fx.flares != nullptr, shaftAmount > 0);
        if (!p) {
            bloomAmount = shaftAmount = 0;
        } else {
            ensure(ts.bloom[0], std::max(1, rw >> 3), std::max(1, rh >> 3), hdrFormat);
            ts.bloom[0].bind();
            p->use();
            bindTex(0, cur);
            bindTex(1, f.sceneDepth);
            p->set("uTexel", 1.0f / float(rw), 1.0f / float(rh));
            setBright(*p);
            p->set("uFlareWeight", flareWeight());
            p->set("uGhosts", 3);
            if (shaftAmount > 0) setSun(*p, 8, 0.9f);
            gl::drawFullscreen();
        }
    } else if (glowing) {
        // A chain of levels, each half the size of the one before: the bright part into the
        // first, halved down the chain, then each level blurred up onto the one above. At the
        // lowest effect quality two levels from a quarter of the scene's size, which the last
        // pass adds up itself; above it four or five from a half. The lens flares join the chain
        // in its last step: ghosts of its level of an eighth of the scene's size (at the lowest
        // quality, of its quarter, as the eighth is made).
        int first = eq == 0 ? 2 : 1;
        int levels = eq == 0 ? 2 : (eq == 1 ? 4 : 5);
        for (int i = 0; i < levels; ++i)
            ensure(ts.bloom[size_t(i)], std::max(1, rw >> (first + i)), std::max(1, rh >> (first + i)),
                   hdrFormat);
        // each level of the chain adds its own width of glow
        bloomAmount *= 4.0f / float(levels);
        float flaresIn = flareWeight();
        auto withFlares = [&](gl::Program& p, int source) {
            bindTex(1, ts.bloom[size_t(source)].color);
            p.set("uFlareWeight", flaresIn);
            p.set("uGhosts", eq == 0 ? 3 : 5);
        };
        ts.bloom[0].bind();
        bright.use();
        bindTex(0, cur);
        // four taps, each between four pixels: the level's pixel's whole square of the scene
        float tap = float(1 << (first - 1));
        bright.set("uTexel", tap / float(rw), tap / float(rh));
        setBright(bright);
        gl::drawFullscreen();
        for (int i = 1; i < levels; ++i) {
            bool flaring = flaresIn > 0 && eq == 0;
            gl::Program& p = flaring ? downFlare : down;
            ts.bloom[size_t(i)].bind();
            p.use();
            bindTex(0, ts.bloom[size_t(i - 1)].color);
            p.set("uTexel", 1.0f / float(ts.bloom[size_t(i - 1)].w), 1.0f / float(ts.bloom[size_t(i - 1)].h));
            if (flaring) withFlares(p, 0);
            gl::drawFullscreen();
        }
        if (eq > 0) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            for (int i = levels - 1; i > 0; --i) {
                bool flaring = flaresIn > 0 && i == 1;
                gl::Program& p = flaring ? upFlare : up;
                const Target& from = ts.bloom[size_t(i)];
                ts.bloom[size_t(i - 1)].bind();
                p.use();
                bindTex(0, from.color);
                p.set("uTexel", 1.0f / float(from.w), 1.0f / float(from.h));
                p.set("uWeight", 1.0f);
                if (flaring) withFlares(p, std::min(levels - 1, 3 - first));
                gl::drawFullscreen();
            }
            glDisable(GL_BLEND);
        }
    }

    if (shaftAmount > 0 && !packed) {
        // at a quarter of the scene's size: what lets light through, gathered toward the sun;
        // above the lowest effect quality gathered once more, in shorter steps
        int samples = eq == 1 ? 12 : 16;
        ensure(ts.shaftA, rw / 4, rh / 4, hdrFormat);
        ts.shaftA.bind();
        shafts.use();
        bindTex(0, cur);
        bindTex(1, f.sceneDepth);
        setSun(shafts, samples, eq == 0 ? 0.9f : 0.6f);
        gl::drawFullscreen();
        if (eq > 0) {
            ensure(ts.shaftB, rw / 4, rh / 4, hdrFormat);
            ts.shaftB.bind();
            shaftBlur.use();
            bindTex(0, ts.shaftA.color);
            setSun(shaftBlur, samples, 0.48f);
            gl::drawFullscreen();
            std::swap(ts.shaftA, ts.shaftB);
        }
    }

    // Everything else in one pass at the render scale: into the camera's viewport when that is the
    // scene's size, else into a target of the scene's size that a copy stretches over the viewport.
    using namespace shaders;
    const EffectForms& forms = f.forms;
    // the brightness, when it is not the picture as drawn (within a thousandth of 1 it is)
    const float gamma =
        std::isfinite(f.gamma) && std::abs(f.gamma - 1.0f) > 1e-3f ? std::max(f.gamma, 0.1f) : 1.0f;
    float curvesAmount = amountOf(fx.curves), lutAmount = amountOf(fx.lookup),
          rampAmount = amountOf(fx.ramp, 0.5f);
    // the colour corrections baked into one table, read as the lookup texture is
    GLuint lutSource = lutTex;
    bool baked = forms.gradeTable && (fx.curves || fx.lookup || fx.ramp);
    if (baked) lutSource = gradeTable(curvesAmount, lutAmount, rampAmount), lutAmount = 1;
    unsigned bits = (fx.fxaa ? (forms.antialiasTaps < 9 ? kPostFxaaFast : kPostFxaa) : 0) |
                    (fx.blur ? kPostBlur : 0) | (fx.fog ? kPostFog : 0) | (packed ? kPostGlowShafts : 0) |
                    (bloomAmount > 0 && !packed ? kPostBloom : 0) |
                    (bloomAmount > 0 && !packed && eq == 0 ? kPostBloomWide : 0) |
                    (shaftAmount > 0 && !packed ? kPostShafts : 0) | (fx.fisheye ? kPostFisheye : 0) |
                    (fx.vignette ? kPostVignette : 0) |
                    (fx.vignette && forms.colorFringes ? kPostChroma : 0) |
                    (fx.curves && !baked ? kPostCurves : 0) | (fx.lookup || baked ? kPostLut : 0) |
                    (fx.ramp && !baked ? kPostRamp : 0) | (fx.night ? kPostNight : 0) |
                    (filmGrain > 0 ? kPostGrain : 0) | (gamma != 1.0f ? kPostGamma : 0);
    gl::Program* post = postFor(bits);
    if (!post) post = postFor(0);
    if (!post) return;
    bool direct = rw == f.viewW && rh == f.viewH;
    auto toViewport = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(f.viewX, f.viewY, f.viewW, f.viewH);
        if (f.overlay) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
    };
    if (direct) {
        toViewport();
    } else {
        ensure(ts.ldr, rw, rh, GL_RGBA8);
        ts.ldr.bind();
    }
    post->use();
    bindTex(0, cur);
    bindTex(1, ts.bloom[0].color);
    bindTex(2, eq == 0 && !packed ? ts.bloom[1].color : 0);
    bindTex(3, ts.shaftA.color);
    bindTex(4, curvesTex);
    bindTex(5, lutSource);
    bindTex(6, rampTex);
    bindTex(7, f.sceneDepth);
    post->set("uTexel", 1.0f / float(rw), 1.0f / float(rh));
    post->set("uBloomAmount", bloomAmount);
    post->set("uShaftAmount", shaftAmount);
    post->set("uShaftColor", shaftColor.x, shaftColor.y, shaftColor.z);
    post->set("uFisheye", amountOf(fx.fisheye));
    post->set("uChroma", amountOf(fx.vignette));
    post->set("uVignette", amountOf(fx.vignette));
    post->set("uCurvesAmount", curvesAmount);
    post->set("uLutAmount", lutAmount);
    post->set("uRampAmount", rampAmount);
    post->set("uNight", amountOf(fx.night));
    post->set("uGrain", filmGrain);
    post->set("uSeed", float(f.worldFrame % 997));
    post->set("uResolution", float(rw), float(rh));
    post->set("uOpaque", f.overlay ? 0.0f : 1.0f);
    if (gamma != 1.0f) post->set("uInvGamma", 1.0f / gamma);
    if (fx.fog || fx.blur) {
        post->setMat4("uInvViewProj", invViewProj.data());
        post->set("uCameraPos", f.cameraPos.x, f.cameraPos.y, f.cameraPos.z);
    }
    if (fx.fog) {
        post->set("uFogAmount", amountOf(fx.fog, f.fogScale));
        post->set("uFogColor", f.fogColor.x, f.fogColor.y, f.fogColor.z);
        post->set("uFogDensity", std::max(f.fogDensity, 0.01f) * 0.6f);
        const float falloff = 0.6f, floorHeight = 0.0f;
        post->set("uFogFalloff", falloff);
        post->set("uFogAbove", std::exp(-falloff * (f.cameraPos.y - floorHeight)));
    }
    if (fx.blur) {
        post->setMat4("uPrevViewProj", prevViewProj.data());
        post->set("uBlurAmount", prevValid ? std::max(fx.blur->intensity, 0.0f) : 0.0f);
        post->set("uBlurSamples", eq == 0 ? 3 : (eq == 1 ? 7 : 11));
    }
    gl::drawFullscreen();
    if (!direct) {
        toViewport();
        copy.use();
        bindTex(0, ts.ldr.color);
        gl::drawFullscreen();
    }
    glDisable(GL_BLEND);
    for (int i = 7; i >= 0; --i)
        bindTex(i, 0);
}

}  // namespace gloam
