// The renderer at 1280 x 720 under whatever GL the display offers (Mesa's llvmpipe under Xvfb in
// CI):
// - a lit room with every image effect on: frames per second, draw calls, triangles, and the CPU
//   time per frame that is our own (gathering, culling, sorting, lights: no GL calls), next to the
//   whole render() call (ours plus the driver's);
// - 5,000 crates in a yard: draw calls;
// - each level's heaviest views, at the menu's lowest quality (BM_LevelViewLow) and its highest
//   (BM_LevelViewHigh), with the effects the level starts with and with every effect on: the whole
//   frame as the app draws it (the world's frame, the 3-D view, the HUD, the swap), its draw calls
//   (shadow map's among them), triangles, full-screen passes, and the image effects' share of the
//   frame, every part timed whole (Renderer::setSyncedTimings) in the same run.
// Targets in bench/targets.tsv.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/render_bench
//   build/release/bench/render_bench --benchmark_filter=LevelViewLow/House
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/app/app.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_renderer.h"
#include "engine/scene/scene_manager.h"
#include "game/register.h"
#include "render/level_views.h"
#include "render/room_scene.h"

namespace gloam::rtest {
namespace {

constexpr int kW = 1280, kH = 720;

GlWindow& window() {
    static GlWindow w = [] {
        GlWindow g;
        if (!g.open(kW, kH)) std::fprintf(stderr, "render_bench: %s\n", g.error.c_str());
        return g;
    }();
    return w;
}

// The test room, furnished: shelves, chairs, boxes and pipes, three flickering bulbs, and the
// player camera with every effect.
struct BenchRoom {
    TestWorld t;
    Room room;
    std::vector<Light*> bulbs;
    BenchRoom() {
        room = buildRoom(t);
        const char* textures[] = {"wood", "metal", "concrete", "plaster", "tiles", "dirt"};
        int k = 0;
        for (int i = 0; i < 6; ++i) {  // shelves along the left wall, each with three boxes
            float z = -3.0f + float(i) * 1.4f;
            t.box("Shelf", {-2.6f, 1.0f, z}, {0.5f, 0.05f, 1.2f}, "wood");
            for (int j = 0; j < 3; ++j)
                t.box("Box", {-2.6f, 1.15f, z - 0.4f + 0.4f * float(j)}, {0.3f, 0.25f, 0.3f},
                      textures[k++ % 6]);
        }
        for (int i = 0; i < 4; ++i) {  // chairs by the table
            float x = 0.5f + float(i % 2) * 1.4f, z = 0.9f + float(i / 2) * 1.2f;
            t.box("Seat", {x, 0.45f, z}, {0.45f, 0.05f, 0.45f}, "wood");
            t.box("Back", {x, 0.75f, z + 0.2f}, {0.45f, 0.6f, 0.05f}, "wood");
        }
        for (int i = 0; i < 3; ++i)  // pipes under the ceiling
            t.box("Pipe", {2.6f, 2.7f - 0.15f * float(i), 0}, {0.12f, 5.0f, 0.12f}, "metal", {1, 1, 1, 1},
                  "cylinder")
                .gameObject()
                .transform()
                .setLocalRotation(Quaternion::euler(90, 0, 0));
        for (int i = 0; i < 2; ++i) {
            auto& go = t.object("Bulb", {-1.0f + 2.0f * float(i), 2.6f, -1.5f + 3.5f * float(i)});
            auto& l = go.addComponent<Light>();
            l.intensity = 1.5f;
            l.range = 6;
            bulbs.push_back(&l);
        }
        bulbs.push_back(room.bulb);
        auto& pool = t.object("Puddle", {-0.5f, 0.01f, 2.5f});
        pool.addComponent<Water>().size = {2, 2};
        GameObject& cam = room.camera->gameObject();
        cam.addComponent<Antialiasing>();
        cam.addComponent<Bloom>();
        cam.addComponent<BloomAndFlares>();
        cam.addComponent<ColorCorrectionCurves>();
        cam.addComponent<ColorCorrectionLookup>();
        cam.addComponent<ColorCorrectionRamp>();
        cam.addComponent<GlobalFog>();
        cam.addComponent<CameraMotionBlur>();
        cam.addComponent<SunShafts>();
        cam.addComponent<Fisheye>();
        cam.addComponent<VignetteAndChromaticAberration>();
        cam.addComponent<NightVision>();
        t.introduce();
    }
};

void BM_LitRoomEveryEffect(benchmark::State& state) {
    if (!window().context) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    BenchRoom scene;
    Renderer renderer;
    std::string err;
    if (!renderer.init(err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    renderer.forceQualityLevel(int(state.range(0)));
    Transform& cam = scene.room.camera->transform();
    long long frame = 0;
    double own = 0, render = 0, wall = 0;
    long long calls = 0, tris = 0;
    // warm up: meshes, textures and targets are made on the first frames
    for (int i = 0; i < 3; ++i)
        renderer.render(scene.t.world, kW, kH);
    glFinish();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // what flicker scripts and the look do every frame
        for (size_t i = 0; i < scene.bulbs.size(); ++i)
            scene.bulbs[i]->intensity = 1.0f + 0.8f * float((frame * 7 + long(i) * 3) % 5) / 4.0f;
        cam.setLocalRotation(Quaternion::euler(0, float(frame % 40) - 20.0f, 0));
        scene.t.world.frame(1.0f / 60.0f);
        auto t1 = std::chrono::steady_clock::now();
        renderer.render(scene.t.world, kW, kH);
        auto t2 = std::chrono::steady_clock::now();
        SDL_GL_SwapWindow(window().window);
        glFinish();
        auto t3 = std::chrono::steady_clock::now();
        FrameStats s = renderer.stats();
        own += s.prepareMs;
        render += std::chrono::duration<double, std::milli>(t2 - t1).count();
        wall += std::chrono::duration<double, std::milli>(t3 - t0).count();
        calls += s.drawCalls;
        tris += s.triangles;
        ++frame;
    }
    double n = double(std::max<long long>(frame, 1));
    state.counters["fps"] = 1000.0 / (wall / n);
    state.counters["draw_calls"] = double(calls) / n;
    state.counters["triangles"] = double(tris) / n;
    state.counters["own_cpu_ms"] = own / n;
    state.counters["render_call_ms"] = render / n;
    const char* renderer_name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    state.SetLabel(renderer_name ? renderer_name : "?");
}
// at the best quality level (6) and at the menu's lowest (1)
BENCHMARK(BM_LitRoomEveryEffect)->Arg(6)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same room with no effect: what the chain costs by difference.
void BM_LitRoomNoEffect(benchmark::State& state) {
    if (!window().context) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    BenchRoom scene;
    for (auto* e : scene.room.camera->gameObject().getComponents<ImageEffect>())
        e->setEnabled(false);
    Renderer renderer;
    std::string err;
    if (!renderer.init(err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    renderer.forceQualityLevel(6);
    for (int i = 0; i < 3; ++i)
        renderer.render(scene.t.world, kW, kH);
    double own = 0;
    long long calls = 0, frames = 0;
    for (auto _ : state) {
        renderer.render(scene.t.world, kW, kH);
        SDL_GL_SwapWindow(window().window);
        glFinish();
        own += renderer.stats().prepareMs;
        calls += renderer.stats().drawCalls;
        ++frames;
    }
    state.counters["draw_calls"] = double(calls) / double(std::max<long long>(frames, 1));
    state.counters["own_cpu_ms"] = own / double(std::max<long long>(frames, 1));
}
BENCHMARK(BM_LitRoomNoEffect)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- the levels as shipped ----

struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gloam-render-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

enum class EffectSet { AsStarted, Every };

// A level opened from its file as the game opens it, with the player's renderer and UI.
struct LevelScene {
    Scratch dir;
    std::unique_ptr<World> world;
    PlayerRig player;
    LevelView spawn;
    std::string error;

    LevelScene(const std::string& name, int quality, EffectSet effects) {
        WorldSetup s;
        s.headless = true;
        s.dataDir = dir.path;
        s.assetsDir = std::string(GLOAM_SOURCE_DIR) + "/assets";
        s.seed = 1;
        s.scripts = {registerGameScripts};
        WiredWorld wired = makeWorld(s);
        world = std::move(wired.world);
        world->setScreenSize(kW, kH);
        auto problems = wired.scenes->openNow(name);
        if (!problems.empty()) {
            error = name + ": " + problems.front();
            return;
        }
        player = findPlayer(*world);
        if (!player.found()) {
            error = name + ": no player";
            return;
        }
        Transform& body = player.body->transform();
        spawn = {"spawn", body.position() - Vector3{0, 0.92f, 0}, body.eulerAngles().y,
                 player.camera->localEulerAngles().x};
        for (int i = 0; i < 10; ++i)
            world->frame(1.0f / 60.0f);
        // the quality control of the options, as a player presses it: the engine's level and the
        // distance culling
        if (!chooseQuality(*world, quality)) error = name + ": no quality control";
        if (effects == EffectSet::Every) everyEffectOn(player);
    }
};

// One view of a level, drawn frame after frame as the app draws it (the world's frame, the 3-D
// view, the HUD, the swap), at 1280 x 720.
void BM_LevelView(benchmark::State& state, std::string level, LevelView view, int quality,
                  EffectSet effects) {
    if (!window().context) return state.SkipWithError("no GL context (run under xvfb-run)");
    LevelScene scene(level, quality, effects);
    if (!scene.error.empty()) return state.SkipWithError(scene.error.c_str());
    World& world = *scene.world;
    Renderer renderer;
    UiRenderer ui;
    std::string err;
    if (!renderer.init(err) || !ui.init(err)) return state.SkipWithError(err.c_str());
    renderer.setAssetsDir(std::string(GLOAM_SOURCE_DIR) + "/assets");
    renderer.setSyncedTimings(true);
    if (view.name == "spawn") view = scene.spawn;
    auto frame = [&] {
        placePlayer(scene.player, view);
        world.tick(1.0f / 60.0f);
        placePlayer(scene.player, view);
        renderer.render(world, kW, kH);
        ui.render(world, kW, kH);
        renderer.noteUiTime(ui.stats().cpuMs);
        SDL_GL_SwapWindow(window().window);
        glFinish();
        world.endFrame();
    };
    for (int i = 0; i < 4; ++i)
        frame();
    double wall = 0, scene3d = 0, fx = 0, gpuScene = 0, gpuFx = 0;
    long long calls = 0, shadowCalls = 0, tris = 0, passes = 0, frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        frame();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(ms * 1e-3);
        FrameStats s = renderer.stats();
        wall += ms, scene3d += s.sceneMs, fx += s.effectsMs, gpuScene += s.gpuSceneMs,
            gpuFx += s.gpuEffectsMs;
        calls += s.drawCalls, shadowCalls += s.shadowDrawCalls, tris += s.triangles, passes += s.passes;
        ++frames;
    }
    double n = double(std::max<long long>(frames, 1));
    std::string on;
    for (auto* e : scene.player.camera->gameObject().getComponents<ImageEffect>())
        if (e->isActiveAndEnabled()) on += std::string(on.empty() ? "" : " ") + e->typeName();
    state.SetLabel(on.empty() ? "no effect" : on);
    state.counters["draw_calls"] = double(calls) / n;
    state.counters["shadow_calls"] = double(shadowCalls) / n;
    state.counters["triangles"] = double(tris) / n;
    state.counters["passes"] = double(passes) / n;
    state.counters["frame_ms"] = wall / n;
    state.counters["scene_ms"] = scene3d / n;
    state.counters["effects_ms"] = fx / n;
    state.counters["effects_share"] = fx / std::max(wall, 1e-9);
    state.counters["gpu_scene_ms"] = gpuScene / n;
    state.counters["gpu_effects_ms"] = gpuFx / n;
    state.counters["gpu_effects_share"] = gpuFx / std::max(gpuScene + gpuFx, 1e-9);
}

// A yard of 5,000 crates under four lamps and the camera's light, seen along its length.
void BM_FiveThousandCrates(benchmark::State& state) {
    if (!window().context) return state.SkipWithError("no GL context (run under xvfb-run)");
    TestWorld t;
    Room room = buildRoom(t);
    const char* textures[] = {"wood", "metal", "dirt"};
    for (int i = 0; i < 5000; ++i) {
        int row = i / 50, col = i % 50;
        t.box("Crate", {-37.0f + 1.5f * float(col), 0.4f, 6.0f + 1.5f * float(row)}, {0.8f, 0.8f, 0.8f},
              textures[(row * 7 + col) % 3]);
    }
    t.box("Yard", {0, -0.05f, 80}, {80, 0.1f, 160}, "concrete");
    for (int i = 0; i < 4; ++i) {
        auto& l =
            t.object("Lamp", {-20.0f + 13.0f * float(i), 3, 12.0f + 6.0f * float(i)}).addComponent<Light>();
        l.range = 12, l.intensity = 1.5f;
    }
    room.camera->gameObject().addComponent<Antialiasing>();
    room.camera->gameObject().addComponent<Bloom>();
    t.introduce();
    room.camera->transform().setLocalPosition({0, 1.7f, 3});
    Renderer renderer;
    std::string err;
    if (!renderer.init(err)) return state.SkipWithError(err.c_str());
    renderer.forceQualityLevel(int(state.range(0)));
    for (int i = 0; i < 3; ++i)
        renderer.render(t.world, kW, kH);
    long long calls = 0, frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        t.world.frame(1.0f / 60.0f);
        renderer.render(t.world, kW, kH);
        SDL_GL_SwapWindow(window().window);
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        calls += renderer.stats().drawCalls;
        ++frames;
    }
    state.counters["draw_calls"] = double(calls) / double(std::max<long long>(frames, 1));
}
BENCHMARK(BM_FiveThousandCrates)
    ->Arg(6)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

// Each level's heaviest views: where it spawns the player, and the corners from which a player
// sees the most of it (found by drawing every place a player can stand, in eight directions).
struct NamedView {
    const char* level;
    LevelView view;  // "spawn": where and how the level puts the player
};
const NamedView kViews[] = {
    {"House", {"spawn", {}, 0, 0}},
    {"House", {"cellar_corner", {-10.5f, 0, -16}, 315, 0}},
    {"House", {"stairwell_corner", {-10.5f, 0, 11}, 225, 0}},
    {"House", {"living_corner", {-43.5f, 0, -16}, 45, 0}},
    {"Sewer", {"spawn", {}, 0, 0}},
    {"Sewer", {"inlet_walkway", {-39.5f, -1.2f, 5}, 135, 0}},
    {"Sewer", {"inlet_south", {-38, 0, -11.5f}, 45, 0}},
    {"Sewer", {"inlet_west", {-44, 0, -2.5f}, 90, 0}},
};

}  // namespace
}  // namespace gloam::rtest

int main(int argc, char** argv) {
    using namespace gloam::rtest;
    for (const NamedView& v : kViews)
        for (int quality : {1, 6})
            for (EffectSet fx : {EffectSet::AsStarted, EffectSet::Every}) {
                // every effect on: at the spawn, the worst case of the options
                if (fx == EffectSet::Every && std::string(v.view.name) != "spawn") continue;
                std::string name = std::string(quality == 1 ? "BM_LevelViewLow/" : "BM_LevelViewHigh/") +
                                   v.level + "/" + v.view.name +
                                   (fx == EffectSet::Every ? "/every_effect" : "");
                benchmark::RegisterBenchmark(name.c_str(), BM_LevelView, std::string(v.level), v.view,
                                             quality, fx)
                    ->UseManualTime()
                    ->Iterations(16)
                    ->Unit(benchmark::kMillisecond);
            }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
