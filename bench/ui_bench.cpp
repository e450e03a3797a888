// The UI's text and drawing: laying out a note's paragraph once its glyphs are in the atlas, the
// first sight of a language's glyphs (rasterised into the atlas), and a whole HUD frame of a level
// drawn at 1280 x 720: our CPU time in UiRenderer::render(), its draw calls and triangles.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/ui_bench
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/app/app.h"
#include "engine/render/gl.h"
#include "engine/render/ui_renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"
#include "game/register.h"
#include "render/room_scene.h"

namespace gloam {
namespace {

// A note of the kind the levels leave lying around, in four scripts.
const char* const kNotes[] = {
    "I heard it again tonight, behind the wall of the second room. The key is where the water does not "
    "reach; the door at the end of the corridor stays shut for a reason. Do not go down after midnight.",
    "Я снова слышал это сегодня ночью, за стеной второй комнаты. Ключ там, куда не доходит вода; дверь в "
    "конце коридора заперта не просто так. Не спускайся после полуночи.",
    "今夜もまた聞こえた。二つ目の部屋の壁の向こうから。鍵は水の届かないところにある。廊下の突き当たりの"
    "扉が閉ざされているのには理由がある。真夜中を過ぎたら下りてはいけない。",
    "오늘 밤에도 또 들렸다. 두 번째 방의 벽 뒤에서. 열쇠는 물이 닿지 않는 곳에 있다. 복도 끝의 문이 "
    "닫혀 있는 데에는 이유가 있다. 자정이 지나면 내려가지 마라.",
};

Font& font() {
    static Font f;
    static bool ok = [] {
        std::string err;
        if (!f.init(err)) std::fprintf(stderr, "ui_bench: %s\n", err.c_str());
        return f.ready();
    }();
    (void)ok;
    return f;
}

void BM_LayoutNoteParagraph(benchmark::State& state) {
    Font& f = font();
    if (!f.ready()) return state.SkipWithError("no fonts");
    const char* text = kNotes[state.range(0)];
    f.layout(text, 28, false, 600);  // glyphs into the atlas first
    size_t glyphs = 0;
    for (auto _ : state) {
        TextLayout l = f.layout(text, 28, false, 600);
        glyphs = l.glyphs.size();
        benchmark::DoNotOptimize(l);
    }
    state.counters["glyphs"] = double(glyphs);
}
BENCHMARK(BM_LayoutNoteParagraph)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_FirstSightOfANote(benchmark::State& state) {
    Font& f = font();
    if (!f.ready()) return state.SkipWithError("no fonts");
    const char* text = kNotes[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        f.resetAtlas();
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.layout(text, 28, false, 600));
    }
}
BENCHMARK(BM_FirstSightOfANote)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A headless world with the game's scripts and the test scenes, its store in `data`.
WiredWorld gameWorld(const std::string& data) {
    WorldSetup s;
    s.headless = true;
    s.dataDir = data;
    s.assetsDir = std::string(GLOAM_SOURCE_DIR) + "/assets";
    s.testScenesDir = std::string(GLOAM_SOURCE_DIR) + "/tests/scenes";
    s.scripts = {registerGameScripts};
    return makeWorld(s);
}

// A level's HUD (the player prefab's canvases) over nothing, at 1280 x 720.
void BM_HudFrame(benchmark::State& state) {
    static rtest::GlWindow window = [] {
        rtest::GlWindow w;
        if (!w.open(1280, 720)) std::fprintf(stderr, "ui_bench: %s\n", w.error.c_str());
        return w;
    }();
    if (!window.context) return state.SkipWithError("no GL context (run under xvfb-run)");
    gl::detectDialect();
    std::string data =
        (std::filesystem::temp_directory_path() / ("gloam-ui-bench-" + std::to_string(getpid()))).string();
    WiredWorld wired = gameWorld(data);
    auto& world = wired.world;
    world->setScreenSize(1280, 720);
    SceneManager* sm = wired.scenes;
    auto problems = sm->openNow("Arena");
    if (!problems.empty()) return state.SkipWithError(("Arena: " + problems.front()).c_str());
    world->frame(1.0f / 60);
    UiRenderer ui;
    std::string err;
    if (!ui.init(err)) return state.SkipWithError(err.c_str());
    ui.render(*world, 1280, 720);
    glFinish();
    double cpu = 0;
    long long n = 0, calls = 0, tris = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        ui.render(*world, 1280, 720);
        glFinish();
        cpu += ui.stats().cpuMs;
        calls += ui.stats().drawCalls;
        tris += ui.stats().triangles;
        ++n;
    }
    state.counters["own_cpu_ms"] = cpu / double(n);
    state.counters["draw_calls"] = double(calls) / double(n);
    state.counters["triangles"] = double(tris) / double(n);
    ui.release();
    world.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A tap on the HUD (a finger down in one frame and up in the next) through the UI's input, in the
// Arena with the given number of plain objects added to the scene: what a touch costs follows the
// UI on screen, not the scene around it.
void BM_TapOnTheHud(benchmark::State& state) {
    std::string data =
        (std::filesystem::temp_directory_path() / ("gloam-ui-bench-tap-" + std::to_string(getpid())))
            .string();
    WiredWorld wired = gameWorld(data);
    World& world = *wired.world;
    auto problems = wired.scenes->openNow("Arena");
    if (!problems.empty()) return state.SkipWithError(("Arena: " + problems.front()).c_str());
    std::vector<GameObject*> extra;
    for (int64_t i = 0; i < state.range(0); ++i)
        extra.push_back(&world.createObject("Clutter" + std::to_string(i)));
    world.introduce(extra);
    world.frame(1.0f / 60);
    UiSystem ui;
    TouchBoard board;
    Vector2 at = screenCentre(*findActiveUiObject(world, "CrouchButton"));
    for (auto _ : state) {
        world.input().beginFrame();
        board.down(0, at);
        board.apply(world.input());
        ui.processInput(world);
        world.input().beginFrame();
        board.up(0);
        board.apply(world.input());
        ui.processInput(world);
    }
    state.counters["objects"] = double(world.objectCount());
    wired.world.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_TapOnTheHud)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gloam

BENCHMARK_MAIN();
