// The two levels frame by frame, headless: 3,000 frames of each (50 s of play) with a thumb on the
// joystick and another dragging the look area, so the player walks and turns through the rooms from
// the spawn point, meeting the triggers, prompts and lights on the way. Every frame is timed on its
// own; the figures are the median, the 99th percentile and the worst frame (a level's first frame,
// with its start-up hooks, is not among them: the level is opened and settled before timing).
//
//   build/release/bench/levels_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/input_script.h"
#include "engine/scene/scene_manager.h"

using namespace gloam;

namespace {

struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gloam-levels-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

void BM_LevelFrames(benchmark::State& state, const std::string& level) {
    Scratch dir;
    WorldSetup s;
    s.headless = true;
    s.dataDir = dir.path;
    s.assetsDir = std::string(GLOAM_SOURCE_DIR) + "/assets";
    s.seed = 1;
    auto world = makeWorld(s);
    auto problems = static_cast<SceneManager*>(world->sceneModule())->openNow(level);
    if (!problems.empty()) return state.SkipWithError((level + ": " + problems.front()).c_str());
    InputDriver driver(*world);
    TouchBoard& board = driver.board();
    // a thumb that lifts when its control hides (the vignette, a lock, the pause) and comes back with it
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
            return driver.fingerMove(id, {p.x + 2, p.y});
        }
        driver.fingerMove(id, c + push);
    };
    auto frame = [&] {
        world->input().beginFrame();
        thumb(0, "Joystick", {20, 70}, 0);
        thumb(1, "LookArea", {0, 0}, 150);
        driver.beforeFrame();
        world->tick(1.0f / 60.0f);
        world->endFrame();
    };
    for (int i = 0; i < 90; ++i)
        frame();
    std::vector<double> us;
    us.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        frame();
        auto t1 = std::chrono::steady_clock::now();
        double d = std::chrono::duration<double, std::micro>(t1 - t0).count();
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

BENCHMARK_CAPTURE(BM_LevelFrames, House, std::string("House"))
    ->Iterations(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LevelFrames, Sewer, std::string("Sewer"))
    ->Iterations(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
