// The shipped scenes: loading each scene of the build list from its file (read, parse, build,
// validate, creation and start-up hooks), and a whole headless frame of each level (input, physics
// steps, UI events, every script, sequences, sound, the store's commit), with a thumb on the joystick
// and another dragging the look area as a player walking and looking around would.
//
//   build/release/bench/scenes_bench --benchmark_filter=Arena
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/app/input_script.h"
#include "engine/scene/scene_manager.h"
#include "game/register.h"

using namespace gloam;

namespace {

struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gloam-scenes-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

std::string assets() {
    return std::string(GLOAM_SOURCE_DIR) + "/assets";
}

WiredWorld headlessWorld(const std::string& dataDir) {
    WorldSetup s;
    s.headless = true;
    s.dataDir = dataDir;
    s.assetsDir = assets();
    s.testScenesDir = std::string(GLOAM_SOURCE_DIR) + "/tests/scenes";
    s.seed = 1;
    s.scripts = {registerGameScripts};
    return makeWorld(s);
}

// One scene opened from its file, replacing nothing (the previous copy is unloaded untimed).
void BM_LoadScene(benchmark::State& state, const std::string& name) {
    Scratch dir;
    WiredWorld wired = headlessWorld(dir.path);
    auto& world = wired.world;
    size_t objects = 0;
    for (auto _ : state) {
        auto problems = wired.scenes->openNow(name);
        if (!problems.empty()) return state.SkipWithError((name + ": " + problems.front()).c_str());
        objects = world->objectCount();
        state.PauseTiming();
        world->unloadAll();
        world->memoryLog().clear();
        state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
}

bool hasObject(World& w, const char* name) {
    for (auto* go : w.objects())
        if (go->name() == name) return true;
    return false;
}

// Frames of a level with a thumb on the joystick (pushed forward and a little right) and one
// dragging the look area slowly to the right, lifted and put down again at each end of its way, so
// the player walks circles through the level. A thumb whose control is hidden (a flashback, the
// pause) lifts and comes back when the control does.
void BM_LevelFrame(benchmark::State& state, const std::string& name) {
    Scratch dir;
    WiredWorld wired = headlessWorld(dir.path);
    auto& world = wired.world;
    auto problems = wired.scenes->openNow(name);
    if (!problems.empty()) return state.SkipWithError((name + ": " + problems.front()).c_str());
    InputDriver driver(*world);
    TouchBoard& board = driver.board();
    auto thumb = [&](int id, const char* control, Vector2 push, float dragTo) {
        GameObject* go = findActiveUiObject(*world, control);
        if (!go) {
            if (board.isDown(id)) driver.fingerUp(id);
            return;
        }
        Vector2 c = screenCentre(*go);
        if (!board.isDown(id)) return driver.fingerDown(id, c);
        Vector2 p = board.position(id);
        if (dragTo > 0) {
            if (p.x > c.x + dragTo) return driver.fingerUp(id);
            return driver.fingerMove(id, {p.x + 3, p.y});
        }
        driver.fingerMove(id, c + push);
    };
    auto frame = [&] {
        world->input().beginFrame();
        thumb(0, "Joystick", {35, 60}, 0);
        thumb(1, "LookArea", {0, 0}, 200);
        driver.beforeFrame();
        world->tick(1.0f / 60.0f);
        world->endFrame();
    };
    for (int i = 0; i < 60; ++i)
        frame();
    // every frame timed on its own: the median, the 99th percentile and the worst frame
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        frame();
        double d = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        us.push_back(d);
        state.SetIterationTime(d * 1e-6);
    }
    if (!world->memoryLog().errorLines().empty())
        return state.SkipWithError(world->memoryLog().errorLines().front().c_str());
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[std::min(us.size() - 1, size_t(q * double(us.size())))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["worst_us"] = us.back();
    state.counters["objects"] = double(world->objectCount());
}

}  // namespace

int main(int argc, char** argv) {
    // The scenes come from the build list; a level is a scene with the player in it.
    Scratch dir;
    std::vector<std::string> names, levels;
    {
        WiredWorld wired = headlessWorld(dir.path);
        auto& world = wired.world;
        names = wired.scenes->buildList();
        for (auto& n : names) {
            if (!wired.scenes->openNow(n).empty()) continue;  // the benchmark reports it
            if (hasObject(*world, "_FPSPlayer") && hasObject(*world, "Joystick")) levels.push_back(n);
        }
    }
    if (names.empty()) std::fprintf(stderr, "scenes_bench: no build list under %s\n", assets().c_str());
    for (auto& n : names)
        benchmark::RegisterBenchmark(("BM_LoadScene/" + n).c_str(), BM_LoadScene, n)
            ->Unit(benchmark::kMillisecond);
    for (auto& n : levels)
        benchmark::RegisterBenchmark(("BM_LevelFrame/" + n).c_str(), BM_LevelFrame, n)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
