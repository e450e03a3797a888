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

// The keys of a store that holds `n` entries, as the game composes them (sceneID 1), and those the
// frame changes: the same 100 keys every frame when the store holds only them, else 100 keys spread
// over the whole table, others each frame.
struct ManyKeys {
    explicit ManyKeys(int n) : count(n) {
        names.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            names.push_back("PlayerSettings_Key_" + std::to_string(i));
    }
    // Every entry on disk before the frames start (as a long-played game's store).
    void fill(Level& level) {
        for (auto& k : names)
            level.sv->SaveInt(k, 0);
        level.store->flush();
    }
    const std::string& changed(long frame, int j) const {
        if (count <= 100) return names[static_cast<size_t>(j)];
        return names[static_cast<size_t>((frame * 100 + j) * 7919 % count)];
    }
    int count;
    std::vector<std::string> names;
};

// A frame in which 100 keys changed, in a store of range(0) entries: the end of the frame as the
// frame sees it.
void BM_Commit100Keys(benchmark::State& state) {
    Level level;
    ManyKeys keys(static_cast<int>(state.range(0)));
    keys.fill(level);
    std::vector<double> us;
    long frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int j = 0; j < 100; ++j)
            level.sv->SaveInt(keys.changed(frame, j), static_cast<int>(frame));
        auto t0 = Steady::now();
        level.store->commitFrame();
        auto t1 = Steady::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    reportTimes(state, us);
    state.counters["own_checkpoints"] = level.store->ownCheckpoints();
}
BENCHMARK(BM_Commit100Keys)->UseManualTime()->Iterations(5000)->Arg(100)->Arg(100000);

// A long run at a frame's pace (a frame every millisecond, faster than any phone draws) over a
// store of 100,000 entries: every frame moves the player and writes its settings sliders unchanged,
// every 250th frame 100 keys change as well. The figure is each frame's whole time in the store
// (its Save calls and the end of the frame); the worst of the 100,000 frames is what counts.
void BM_PacedRun(benchmark::State& state) {
    const long frames = state.range(0);
    Level level;
    ManyKeys keys(100000);
    keys.fill(level);
    const std::string position = "PlayerSettings_XYZ", render = "PlayerSettings_Render",
                      sensiX = "PlayerSettings_SensiX", sensiY = "PlayerSettings_SensiY",
                      language = "PlayerSettings_Language";
    std::vector<double> us;
    us.reserve(static_cast<size_t>(frames));
    int sum = 0;
    for (auto _ : state) {
        auto next = Steady::now();
        for (long f = 1; f <= frames; ++f) {
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
            auto t0 = Steady::now();
            float x = static_cast<float>(f) * 0.01f;
            level.sv->SaveVector3(position, {x, 1.0f, -x});
            level.sv->SaveFloat(render, 150.0f);
            level.sv->SaveFloat(sensiX, 2.0f);
            level.sv->SaveFloat(sensiY, 2.0f);
            sum += level.sv->LoadInt(language);
            if (f % 250 == 0)
                for (int j = 0; j < 100; ++j)
                    level.sv->SaveInt(keys.changed(f, j), static_cast<int>(f));
            level.store->commitFrame();
            auto t1 = Steady::now();
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        double total = 0;
        for (double u : us)
            total += u;
        state.SetIterationTime(total * 1e-6);
    }
    benchmark::DoNotOptimize(sum);
    size_t over = 0;
    for (double u : us)
        over += u > 1000.0;
    reportTimes(state, us);
    state.counters["frames_over_1ms"] = static_cast<double>(over);
    state.counters["own_checkpoints"] = level.store->ownCheckpoints();
}
// Two runs of 100,000 frames (about 100 s each): the table shows the median of the two.
BENCHMARK(BM_PacedRun)->UseManualTime()->Iterations(1)->Repetitions(2)->Arg(100000)->Unit(benchmark::kMillisecond);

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
