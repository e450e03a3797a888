// The preference store under the game's per-frame load: Save calls on unchanged and changed values,
// and the end-of-frame commit (median and worst) of a moved player and of a hundred changed keys.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/store/sqlite_store.h"
#include "game/persistence/Save.h"

using namespace gloam;
using Steady = std::chrono::steady_clock;

namespace {

struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gloam-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// A level with its Save (sceneID 1) on a real store in a scratch folder.
struct Level {
    Level() {
        auto s = std::make_unique<SqliteStore>(dir.path, w.log());
        store = s.get();
        w.setStore(std::move(s));
        auto& go = w.createObject("save");
        sv = &go.addComponent<Save>();
        sv->sceneID = 1;
        w.introduce({&go});
    }
    Scratch dir;
    World w;
    SqliteStore* store = nullptr;
    Save* sv = nullptr;
};

void reportTimes(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.counters["worst_us"] = us.back();
}

void BM_SaveFloatUnchanged(benchmark::State& state) {
    Level level;
    const std::string key = "PlayerSettings_Render";
    level.sv->SaveFloat(key, 150.0f);
    level.store->commitFrame();
    for (auto _ : state)
        level.sv->SaveFloat(key, 150.0f);
}
BENCHMARK(BM_SaveFloatUnchanged);

void BM_SaveFloatChanged(benchmark::State& state) {
    Level level;
    const std::string key = "PlayerSettings_SensiX";
    float v = 0;
    for (auto _ : state) {
        v += 1.0f;
        level.sv->SaveFloat(key, v);
    }
    benchmark::DoNotOptimize(v);
}
BENCHMARK(BM_SaveFloatChanged);

void BM_LoadInt(benchmark::State& state) {
    Level level;
    const std::string key = "PlayerSettings_Language";
    level.sv->SaveInt(key, 3);
    int sum = 0;
    for (auto _ : state)
        sum += level.sv->LoadInt(key);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_LoadInt);

// The end of a frame in which the player moved: three floats in one transaction.
void BM_CommitPosition(benchmark::State& state) {
    Level level;
    const std::string key = "PlayerSettings_XYZ";
    std::vector<double> us;
    float f = 0;
    for (auto _ : state) {
        f += 1.0f;
        level.sv->SaveVector3(key, {f, 1.0f, -f});
        auto t0 = Steady::now();
        level.store->commitFrame();
        auto t1 = Steady::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    reportTimes(state, us);
    state.counters["own_checkpoints"] = level.store->ownCheckpoints();
}
BENCHMARK(BM_CommitPosition)->UseManualTime()->Iterations(20000);

// The same at a frame's pace (here 250 frames a second), as in play: checkpoints run between frames.
void BM_CommitPositionPaced(benchmark::State& state) {
    Level level;
    const std::string key = "PlayerSettings_XYZ";
    std::vector<double> us;
    float f = 0;
    for (auto _ : state) {
        f += 1.0f;
        level.sv->SaveVector3(key, {f, 1.0f, -f});
        auto t0 = Steady::now();
        level.store->commitFrame();
        auto t1 = Steady::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    reportTimes(state, us);
    state.counters["own_checkpoints"] = level.store->ownCheckpoints();
}
BENCHMARK(BM_CommitPositionPaced)->UseManualTime()->Iterations(1500);

void BM_Commit100Keys(benchmark::State& state) {
    Level level;
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i)
        keys.push_back("PlayerSettings_Key_" + std::to_string(i));
    std::vector<double> us;
    int v = 0;
    for (auto _ : state) {
        ++v;
        for (auto& k : keys)
            level.sv->SaveInt(k, v);
        auto t0 = Steady::now();
        level.store->commitFrame();
        auto t1 = Steady::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    reportTimes(state, us);
    state.counters["own_checkpoints"] = level.store->ownCheckpoints();
}
BENCHMARK(BM_Commit100Keys)->UseManualTime()->Iterations(5000);

// A frame with nothing changed: the commit is a check of an empty list.
void BM_CommitNothing(benchmark::State& state) {
    Level level;
    const std::string key = "PlayerSettings_Render";
    level.sv->SaveFloat(key, 150.0f);
    level.store->commitFrame();
    for (auto _ : state) {
        level.sv->SaveFloat(key, 150.0f);
        level.store->commitFrame();
    }
}
BENCHMARK(BM_CommitNothing);

}  // namespace

BENCHMARK_MAIN();
