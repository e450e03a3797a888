// The 3-D renderer on a hand-built room, under the software rasteriser.
#include <algorithm>
#include <functional>
#include <map>

#include "engine/app/system_services.h"
#include "engine/render/shaders.h"
#include "render_fixture.h"
#include "support/harness.h"

namespace gloam::rtest {
namespace {

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GLOAM_REQUIRE_GL();
        std::string err;
        ASSERT_TRUE(renderer.init(err)) << err;
        renderer.setFilmGrain(0);  // frames compared across world frames must not differ by grain
        room = buildRoom(t);
        t.introduce();
    }
    Image frame() { return renderImage(renderer, t.world); }
    TestWorld t;
    Room room;
    Renderer renderer;
};

TEST_F(RendererTest, RoomRendersLitAreaBrighterThanUnlit) {
    Image img = frame();
    savePng(img, "render_room.png");
    EXPECT_GT(img.stdDevLum(), 0.02f) << "the room is one flat colour";
    // The bulb and the table are on the right; the left wall is lit only by the hand light's rim.
    float right = img.meanLum(0.55f, 0.2f, 0.95f, 0.8f);
    float left = img.meanLum(0.0f, 0.2f, 0.2f, 0.8f);
    EXPECT_GT(right, left * 1.3f);
    // Dark first: a horror room is not lit evenly bright.
    EXPECT_LT(img.meanLum(), 0.5f);

    // With every light off only the emissive bulb and window and the ambient remain.
    room.bulb->setEnabled(false);
    room.moon->setEnabled(false);
    room.handLight->setEnabled(false);
    Image dark = frame();
    EXPECT_LT(dark.meanLum(), img.meanLum() * 0.7f);
}

TEST_F(RendererTest, LightIntensityWrittenEachFrameShows) {
    room.handLight->setEnabled(false);
    room.bulb->intensity = 0.2f;
    Image dim = frame();
    room.bulb->intensity = 4.0f;
    Image bright = frame();
    EXPECT_GT(bright.meanLum(0.5f, 0, 1, 1), dim.meanLum(0.5f, 0, 1, 1) + 0.02f);
}

TEST_F(RendererTest, ReadPixelsGivesTopRowFirst) {
    // A white slab filling the top of the view, nothing else lit.
    room.bulb->setEnabled(false);
    room.moon->setEnabled(false);
    room.handLight->setEnabled(false);
    auto& slab = t.box("Slab", {0, 2.6f, -2}, {6, 0.6f, 0.1f}, "", {1, 1, 1, 1});
    slab.material.unlit = true;
    slab.material.emission = {1, 1, 1, 1};
    t.introduce();
    Image img = frame();
    EXPECT_GT(img.meanLum(0, 0, 1, 0.15f), 0.8f);
    EXPECT_LT(img.meanLum(0, 0.85f, 1, 1), 0.3f);
}

TEST_F(RendererTest, SwitchedOffRendererDrawsNothing) {
    Image with = frame();
    int callsWith = renderer.stats().drawCalls;
    room.table->setEnabled(false);
    Image without = frame();
    int callsWithout = renderer.stats().drawCalls;
    EXPECT_GT(difference(with, without), 0.002f);
    EXPECT_LT(callsWithout, callsWith);
    // Deactivating the object does the same as switching the renderer off.
    room.table->setEnabled(true);
    room.table->gameObject().setActive(false);
    EXPECT_LT(difference(frame(), without), 0.0005f);
}

TEST_F(RendererTest, FrustumCullsWhatIsBehindTheCamera) {
    frame();
    FrameStats before = renderer.stats();
    t.box("Behind", {0, 1.5f, -4.8f}, {0.3f, 0.3f, 0.3f}, "metal");
    t.box("FarAway", {0, 1.5f, 2000}, {1, 1, 1}, "metal");  // beyond the far plane
    t.introduce();
    frame();
    FrameStats after = renderer.stats();
    EXPECT_EQ(after.visibleMeshes, before.visibleMeshes);
    EXPECT_EQ(after.culledMeshes, before.culledMeshes + 2);
}

TEST_F(RendererTest, FarClipAndFieldOfViewChangeThePicture) {
    Image base = frame();
    room.camera->farClipPlane = 4;  // the far half of the room is cut off
    Image clipped = frame();
    EXPECT_GT(difference(base, clipped), 0.005f);
    room.camera->farClipPlane = 1000;
    room.camera->fieldOfView = 30;
    EXPECT_GT(difference(base, frame()), 0.01f);
}

TEST_F(RendererTest, CamerasDrawInDepthOrderIntoTheirViewports) {
    // A second camera, drawn after the first, in the right half of the window, looking at a wall.
    auto& go = t.object("Second", {0, 1.5f, 3.5f});
    auto& second = go.addComponent<Camera>();
    second.depth = 1;
    second.viewport = {0.5f, 0, 0.5f, 1};
    second.backgroundColor = {1, 0, 0, 1};
    second.farClipPlane = 0.5f;  // sees nothing but its red background
    t.introduce();
    Image img = frame();
    EXPECT_EQ(renderer.stats().cameras, 2);
    auto redAt = [&](float fx) {
        int x = int(fx * float(img.w)), y = img.h / 2;
        const unsigned char* p = &img.rgba[(size_t(y) * size_t(img.w) + size_t(x)) * 4];
        return p[0] > 150 && p[1] < 60 && p[2] < 60;
    };
    EXPECT_TRUE(redAt(0.75f));
    EXPECT_FALSE(redAt(0.25f));
    // Drawn first instead, the main camera covers it (both fill their viewports; the second
    // camera's viewport stays its own).
    second.depth = -1;
    room.camera->viewport = {0, 0, 1, 1};
    Image under = frame();
    int x = int(0.75f * float(under.w)), y = under.h / 2;
    EXPECT_LT(under.rgba[(size_t(y) * size_t(under.w) + size_t(x)) * 4], 150);
}

TEST_F(RendererTest, StatsSplitTheFrame) {
    room.camera->gameObject().addComponent<Bloom>();
    for (int i = 0; i < 8; ++i)
        frame();
    FrameStats s = renderer.stats();
    EXPECT_EQ(s.cameras, 1);
    EXPECT_GT(s.drawCalls, 10);
    EXPECT_GT(s.triangles, 100);
    EXPECT_GT(s.visibleMeshes, 5);
    EXPECT_GE(s.lights, 3);
    EXPECT_GT(s.sceneMs, 0);
    EXPECT_GT(s.effectsMs, 0);
    EXPECT_GT(s.prepareMs, 0);
    EXPECT_LT(s.prepareMs, s.sceneMs + s.effectsMs);
    if (gl::dialect() == gl::Dialect::Desktop33) {  // timer queries, read a few frames late
        EXPECT_GT(s.gpuSceneMs, 0);
        EXPECT_GT(s.gpuEffectsMs, 0);
    }
}

TEST_F(RendererTest, NoCameraClearsToBlack) {
    room.camera->setEnabled(false);
    Image img = frame();
    EXPECT_EQ(renderer.stats().cameras, 0);
    EXPECT_LT(img.meanLum(), 0.001f);
}

// Each image effect, switched on, changes the frame against the same frame with it off.
struct EffectCase {
    const char* name;
    std::function<ImageEffect&(GameObject&)> add;
    bool needsMotion = false;
    float minShare = 0.01f;  // of the pixels that must change
    int quality = -1;        // the renderer's quality level (-1: the best)
};
void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.name;
}

class EffectTest : public RendererTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectTest, TurningItOnChangesTheFrame) {
    if (GetParam().quality >= 0) renderer.forceQualityLevel(GetParam().quality);
    GameObject& camGo = room.camera->gameObject();
    ImageEffect& fx = GetParam().add(camGo);
    Transform& ct = camGo.transform();
    Quaternion ra = Quaternion::identity();
    Quaternion rb = Quaternion::euler(0, 6, 0);
    auto shot = [&](bool on) {
        fx.setEnabled(on);
        if (GetParam().needsMotion) {  // the camera turns between the two frames
            ct.setLocalRotation(ra);
            renderer.render(t.world, 320, 180);
            t.world.frame(1.0f / 60);
            ct.setLocalRotation(rb);
        }
        return frame();
    };
    Image off = shot(false);
    Image on = shot(true);
    savePng(on, std::string("render_effect_") + GetParam().name + (GetParam().quality >= 0 ? "_low" : "") +
                    ".png");
    EXPECT_GT(changedShare(off, on), GetParam().minShare) << GetParam().name;
    // Off again gives the first frame back.
    EXPECT_LT(changedShare(off, shot(false)), 0.001f) << GetParam().name;
}

template <class T>
ImageEffect& addEffect(GameObject& go) {
    return go.addComponent<T>();
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectTest,
                         ::testing::Values(EffectCase{"fxaa", addEffect<Antialiasing>, false, 0.003f},
                                           EffectCase{"bloom", addEffect<Bloom>},
                                           EffectCase{"bloom_flares", addEffect<BloomAndFlares>},
                                           EffectCase{"curves", addEffect<ColorCorrectionCurves>},
                                           EffectCase{"lookup", addEffect<ColorCorrectionLookup>},
                                           EffectCase{"ramp", addEffect<ColorCorrectionRamp>},
                                           EffectCase{"global_fog", addEffect<GlobalFog>},
                                           EffectCase{"motion_blur", addEffect<CameraMotionBlur>, true},
                                           EffectCase{"sun_shafts", addEffect<SunShafts>},
                                           EffectCase{"fisheye", addEffect<Fisheye>},
                                           EffectCase{"vignette", addEffect<VignetteAndChromaticAberration>},
                                           EffectCase{"night_vision", addEffect<NightVision>}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same at the menu's lowest quality level, where the effects take fewer taps, levels and passes
// (the colour corrections one table baked from the three, the glow and shafts one small pass).
INSTANTIATE_TEST_SUITE_P(
    EffectsAtLowQuality, EffectTest,
    ::testing::Values(EffectCase{"fxaa", addEffect<Antialiasing>, false, 0.003f, 1},
                      EffectCase{"bloom", addEffect<Bloom>, false, 0.01f, 1},
                      EffectCase{"bloom_flares", addEffect<BloomAndFlares>, false, 0.01f, 1},
                      EffectCase{"curves", addEffect<ColorCorrectionCurves>, false, 0.01f, 1},
                      EffectCase{"lookup", addEffect<ColorCorrectionLookup>, false, 0.01f, 1},
                      EffectCase{"ramp", addEffect<ColorCorrectionRamp>, false, 0.01f, 1},
                      EffectCase{"global_fog", addEffect<GlobalFog>, false, 0.01f, 1},
                      EffectCase{"motion_blur", addEffect<CameraMotionBlur>, true, 0.01f, 1},
                      EffectCase{"sun_shafts", addEffect<SunShafts>, false, 0.01f, 1},
                      EffectCase{"vignette", addEffect<VignetteAndChromaticAberration>, false, 0.01f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, MotionBlurLeavesAStillFrameAlone) {
    auto& blur = room.camera->gameObject().addComponent<CameraMotionBlur>();
    blur.setEnabled(false);
    frame();
    Image off = frame();
    blur.setEnabled(true);
    frame();
    EXPECT_LT(difference(off, frame()), 0.0005f);
}

TEST_F(RendererTest, EveryEffectAtOnceStaysWithinTheDrawCallBudget) {
    GameObject& go = room.camera->gameObject();
    go.addComponent<Antialiasing>();
    go.addComponent<Bloom>();
    go.addComponent<BloomAndFlares>();
    go.addComponent<ColorCorrectionCurves>();
    go.addComponent<ColorCorrectionLookup>();
    go.addComponent<ColorCorrectionRamp>();
    go.addComponent<GlobalFog>();
    go.addComponent<CameraMotionBlur>();
    go.addComponent<SunShafts>();
    go.addComponent<Fisheye>();
    go.addComponent<VignetteAndChromaticAberration>();
    go.addComponent<NightVision>();
    frame();
    Image img = frame();
    savePng(img, "render_room_all_effects.png");
    EXPECT_GT(img.stdDevLum(), 0.01f);
    EXPECT_LE(renderer.stats().drawCalls, 150);
}

TEST_F(RendererTest, WaterLevelsDiffer) {
    room.handLight->intensity = 3;
    auto& go = t.object("Pool", {0, 0.05f, 1});
    auto& water = go.addComponent<Water>();
    water.size = {5, 7};
    t.introduce();
    t.world.frame(0.5f);  // waves move with the game's time
    Image levels[3];
    for (int q = 0; q < 3; ++q) {
        water.setQuality(q);
        levels[q] = frame();
        savePng(levels[q], "render_water_" + std::to_string(q) + ".png");
    }
    EXPECT_GT(difference(levels[0], levels[1]), 0.002f);
    EXPECT_GT(difference(levels[1], levels[2]), 0.002f);
    EXPECT_GT(difference(levels[0], levels[2]), 0.002f);
    water.setQuality(7);
    EXPECT_EQ(water.quality, Water::High);
}

TEST_F(RendererTest, TheCameraLightCastsAShadow) {
    // Only the hand light, held well to the right; a post before the back wall throws its shadow
    // onto the wall, left of the post as the camera sees it.
    room.bulb->setEnabled(false);
    room.moon->setEnabled(false);
    room.handLight->intensity = 3;
    room.handLight->transform().setLocalPosition({1.5f, 0.5f, 0});
    t.box("Post", {0, 1.6f, 1}, {0.5f, 0.5f, 0.5f}, "metal");
    t.introduce();
    Image shadowed = frame();
    savePng(shadowed, "render_shadow.png");
    room.handLight->shadows = false;
    Image open = frame();
    // the wall left of the post and a little lower, where the shadow falls
    EXPECT_LT(shadowed.meanLum(0.41f, 0.5f, 0.46f, 0.58f), open.meanLum(0.41f, 0.5f, 0.46f, 0.58f) * 0.7f);
    // the right half, away from the shadow, is the same
    EXPECT_NEAR(shadowed.meanLum(0.6f, 0, 1, 1), open.meanLum(0.6f, 0, 1, 1), 0.002f);
}

TEST_F(RendererTest, QualityLevelsSetRenderScaleShadowsAndLights) {
    frame();
    EXPECT_EQ(renderer.stats().qualityLevel, 6);  // no system service: the best level
    EXPECT_EQ(renderer.stats().renderScale, 1.0f);
    Image best = frame();
    renderer.forceQualityLevel(0);
    Image fastest = frame();
    FrameStats s = renderer.stats();
    EXPECT_EQ(s.qualityLevel, 0);
    EXPECT_EQ(s.renderScale, 0.5f);
    EXPECT_LE(s.lights, 2);
    EXPECT_GT(difference(best, fastest), 0.002f);
    renderer.forceQualityLevel(99);  // clamped to the last level
    frame();
    EXPECT_EQ(renderer.stats().qualityLevel, 6);
}

// The picture's brightness, from the system services: a gamma on the whole 3-D view, each colour
// raised to 1 / gamma where the effects end (at the best quality straight into the window, at the
// lowest through the picture stretched over it).
struct BrightnessCase {
    float gamma;
    int quality;
};

TEST_F(RendererTest, BrightnessIsAGammaOnTheView) {
    room.env->fogDensity = 0;  // the patches keep their own colours
    // a black patch and a dark grey one facing the camera, unlit
    for (auto [x, grey] : {std::pair{-0.6f, 0.0f}, std::pair{0.6f, 0.2f}}) {
        auto& patch = t.box("Patch", {x, 1.6f, -2}, {0.5f, 0.5f, 1}, "", {0, 0, 0, 1}, "quad");
        patch.material.emission = {grey, grey, grey, 1};
        patch.material.unlit = true;
    }
    t.introduce();
    // the plain pictures first, with no system services (the brightness as drawn)
    std::map<int, Image> plainAt;
    for (int q : {1, 6}) {
        renderer.forceQualityLevel(q);
        plainAt[q] = frame();
    }
    test::TempDir dir;
    auto system = std::make_unique<DesktopSystem>(t.world.log(), dir.path(), dir.path(), 1, true);
    DesktopSystem& sys = *system;
    t.world.setSystem(std::move(system));
    for (BrightnessCase c : {BrightnessCase{1.8f, 6}, BrightnessCase{0.6f, 6}, BrightnessCase{1.8f, 1}}) {
        SCOPED_TRACE(::testing::Message() << "gamma " << c.gamma << ", quality " << c.quality);
        renderer.forceQualityLevel(c.quality);
        const Image& plain = plainAt[c.quality];
        sys.setBrightness(1);
        EXPECT_EQ(frame().rgba, plain.rgba) << "brightness 1 changed the picture";
        sys.setBrightness(c.gamma);
        Image lifted = frame();
        // the patches' middles (the black one left, the grey one right)
        auto at = [](const Image& img, float fx) {
            return int(img.rgba[(size_t(img.h / 2) * size_t(img.w) + size_t(fx * float(img.w))) * 4 + 1]);
        };
        EXPECT_EQ(at(plain, 0.33f), 0);
        EXPECT_EQ(at(lifted, 0.33f), 0) << "black must stay black";
        int grey = at(plain, 0.67f);
        ASSERT_GT(grey, 15) << "the grey patch is not a dark grey";
        ASSERT_LT(grey, 100) << "the grey patch is not a dark grey";
        float expected = 255.0f * std::pow(float(grey) / 255.0f, 1.0f / c.gamma);
        EXPECT_NEAR(float(at(lifted, 0.67f)), expected, 2.0f);
        if (c.gamma > 1)
            EXPECT_GT(at(lifted, 0.67f), grey + 10);
        else
            EXPECT_LT(at(lifted, 0.67f), grey - 5);
        if (c.quality == 6)  // drawn straight into the window: every pixel's every colour
            for (size_t i = 0; i < plain.rgba.size(); ++i) {
                if (i % 4 == 3) continue;
                float e = 255.0f * std::pow(float(plain.rgba[i]) / 255.0f, 1.0f / c.gamma);
                // below 16 a step of the plain picture is several of the lifted one
                if (plain.rgba[i] == 0 || plain.rgba[i] >= 16)
                    ASSERT_NEAR(float(lifted.rgba[i]), e, 2.0f) << "at byte " << i;
            }
    }
}

TEST_F(RendererTest, ALightOrObjectGoneWrongSpoilsNothingElse) {
    room.bulb->intensity = std::nanf("");
    auto& stray = t.box("Stray", {0, 1, 0}, {1, 1, 1}, "metal");
    t.introduce();
    stray.transform().setLocalPosition({std::nanf(""), 0, 0});
    Image img = frame();
    room.bulb->intensity = 0;
    Image noBulb = frame();
    EXPECT_LT(changedShare(img, noBulb), 0.001f);  // as if the bulb were dark; the stray object is not drawn
    EXPECT_GT(img.stdDevLum(), 0.01f);
    bool logged = false;
    for (auto& line : t.world.memoryLog().errorLines())
        logged |= line.find("RENDER: Bulb: Light: a value is not a number") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(RendererTest, AMirroredPieceShowsItsOutsideFaces) {
    // A crate turned inside out by a negative scale looks like the crate itself (a box is
    // symmetric), its outside faces toward the camera.
    auto& crate = t.box("Mirrored", {0, 1.2f, 0}, {1, 1, 1}, "", {0.6f, 0.5f, 0.4f, 1});
    t.introduce();
    Image plain = frame();
    crate.transform().setLocalScale({-1, 1, 1});
    Image mirrored = frame();
    EXPECT_LT(changedShare(plain, mirrored, 3), 0.002f);
}

TEST_F(RendererTest, MissingTextureIsReportedOnceAndTheObjectStillDraws) {
    auto& crate = t.box("OddCrate", {0, 0.5f, 2}, {1, 1, 1}, "no_such_texture", {0.8f, 0.2f, 0.2f, 1});
    (void)crate;
    t.introduce();
    frame();
    frame();
    int hits = 0;
    for (auto& line : t.world.memoryLog().errorLines())
        if (line.find("OddCrate") != std::string::npos && line.find("no_such_texture") != std::string::npos)
            ++hits;
    EXPECT_EQ(hits, 1);
}

TEST(RendererStandalone, EveryShaderAlsoCompilesAsGlslEs300) {
    GLOAM_REQUIRE_GL();
    if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility"))
        GTEST_SKIP() << "this driver cannot compile ES shaders";
    struct P {
        std::string vs, fs, name;
    };
    std::vector<P> programs = {
        {shaders::kSceneVertex, shaders::kSceneFragment, "scene"},
        {shaders::kShadowVertex, shaders::kShadowFragment, "shadow"},
        {shaders::kWaterVertex, shaders::kWaterFragment, "water"},
        {gl::kFullscreenVertex, shaders::kCopyFragment, "copy"},
        {gl::kFullscreenVertex, shaders::kBrightFragment, "bright"},
        {gl::kFullscreenVertex, shaders::kDownsampleFragment, "down"},
        {gl::kFullscreenVertex, shaders::kUpsampleFragment, "up"},
        {gl::kFullscreenVertex, shaders::kShaftsFragment, "shafts"},
        {gl::kFullscreenVertex, shaders::kShaftBlurFragment, "shaft blur"},
    };
    // the small pass of the glow with the shafts, with each of its parts and all of them
    for (const char* parts :
         {"#define GLOAM_WITH_GLOW 1\n", "#define GLOAM_WITH_SHAFTS 1\n",
          "#define GLOAM_WITH_GLOW 1\n#define GLOAM_WITH_FLARES 1\n#define GLOAM_WITH_SHAFTS 1\n"})
        programs.push_back(
            {gl::kFullscreenVertex, std::string(parts) + shaders::kGlowShaftsFragment, "glow with shafts"});
    // the effects' last pass with each effect alone, none, and all together
    for (int i = -1; i <= shaders::kPostEffectCount; ++i) {
        unsigned set = i < 0 ? 0u : (i == shaders::kPostEffectCount ? (1u << i) - 1 : 1u << i);
        programs.push_back(
            {gl::kFullscreenVertex, shaders::postFragment(set), "effects " + std::to_string(set)});
    }
    gl::Dialect saved = gl::dialect();
    gl::setDialect(gl::Dialect::Es30);
    for (auto& p : programs) {
        std::string err;
        GLuint id = gl::linkProgram(p.vs, p.fs, p.name, err);
        EXPECT_NE(id, 0u) << err;
        if (id) glDeleteProgram(id);
    }
    gl::setDialect(saved);
    EXPECT_NE(gl::shaderPrelude(GL_FRAGMENT_SHADER, gl::Dialect::Es30).find("#version 300 es"),
              std::string::npos);
    EXPECT_NE(gl::shaderPrelude(GL_VERTEX_SHADER, gl::Dialect::Desktop33).find("#version 330 core"),
              std::string::npos);
}

TEST(RendererStandalone, ABrokenShaderNamesItselfAndTheStage) {
    GLOAM_REQUIRE_GL();
    gl::Program p;
    std::string err;
    EXPECT_FALSE(p.build(gl::kFullscreenVertex, "out vec4 fragColor; void main() { fragColor = nope; }",
                         "broken", err));
    EXPECT_NE(err.find("broken: fragment shader"), std::string::npos) << err;
}

}  // namespace
}  // namespace gloam::rtest
