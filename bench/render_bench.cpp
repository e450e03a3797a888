// The renderer on a lit room at 1280 x 720 with every image effect on, under whatever GL the
// display offers (Mesa's llvmpipe under Xvfb in CI): frames per second, draw calls, triangles, and
// the CPU time per frame that is our own (gathering, culling, sorting, lights: no GL calls), next
// to the whole render() call (ours plus the driver's). Targets: <= 150 draw calls, <= 2 ms own.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/render_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "engine/render/gl.h"
#include "engine/render/renderer.h"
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

}  // namespace
}  // namespace gloam::rtest

BENCHMARK_MAIN();
