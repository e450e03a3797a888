// The preference store under the game's per-frame load: Save calls on unchanged and changed values,
// the end of a frame (median, p99 and worst, as the frame sees it) with a moved player and with a
// hundred changed keys in a small and in a large store, and a long paced run with each frame's whole
// time in the store.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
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

// Times of the frames, real and of the thread's own CPU: a real time far above the CPU time is a
// frame that waited (for the disk, or for a CPU of the busy machine).
class FrameTimes {
  public:
    explicit FrameTimes(size_t frames = 0) {
        wall_.reserve(frames);
        cpu_.reserve(frames);
    }
    // Runs `work` and keeps its times; returns its real time in seconds.
    template <class Work>
    double time(Work&& work) {
        rusage r0{}, r1{};
        getrusage(RUSAGE_THREAD, &r0);
        double c0 = threadCpuUs();
        auto t0 = Steady::now();
        work();
        auto t1 = Steady::now();
        double c1 = threadCpuUs();
        getrusage(RUSAGE_THREAD, &r1);
        double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        wall_.push_back(us);
        cpu_.push_back(c1 - c0);
        if (us > 1000.0) {
            // Why a slow frame was slow: the kernel gave its CPU to another thread, or it waited.
            slowPreempted_ += r1.ru_nivcsw > r0.ru_nivcsw;
            slowWaited_ += r1.ru_nvcsw > r0.ru_nvcsw;
        }
        return us * 1e-6;
    }
    size_t over(double us) const {
        return static_cast<size_t>(
            std::count_if(wall_.begin(), wall_.end(), [&](double w) { return w > us; }));
    }
    double total() const {
        double t = 0;
        for (double w : wall_)
            t += w;
        return t * 1e-6;
    }
    void report(benchmark::State& state) {
        if (wall_.empty()) return;
        std::vector<double> w = wall_;
        std::sort(w.begin(), w.end());
        state.counters["median_us"] = w[w.size() / 2];
        state.counters["p99_us"] = w[std::min(w.size() - 1, w.size() * 99 / 100)];
        state.counters["worst_us"] = w.back();
        state.counters["worst_cpu_us"] = *std::max_element(cpu_.begin(), cpu_.end());
        state.counters["frames_over_1ms"] = static_cast<double>(over(1000.0));
        state.counters["over_1ms_preempted"] = static_cast<double>(slowPreempted_);
        state.counters["over_1ms_waited"] = static_cast<double>(slowWaited_);
    }

  private:
    static double threadCpuUs() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
    }
    std::vector<double> wall_, cpu_;
    size_t slowPreempted_ = 0, slowWaited_ = 0;
};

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

// The end of a frame in which the player moved: three floats handed to the writer.
void BM_CommitPosition(benchmark::State& state) {
    Level level;
    const std::string key = "PlayerSettings_XYZ";
    FrameTimes times(20000);
    float f = 0;
    for (auto _ : state) {
        f += 1.0f;
        level.sv->SaveVector3(key, {f, 1.0f, -f});
        state.SetIterationTime(times.time([&] { level.store->commitFrame(); }));
    }
    times.report(state);
    state.counters["own_checkpoints"] = level.store->ownCheckpoints();
}
BENCHMARK(BM_CommitPosition)->UseManualTime()->Iterations(20000);

// The same at a frame's pace (here 250 frames a second), as in play.
void BM_CommitPositionPaced(benchmark::State& state) {
    Level level;
    const std::string key = "PlayerSettings_XYZ";
    FrameTimes times(1500);
    float f = 0;
    for (auto _ : state) {
        f += 1.0f;
        level.sv->SaveVector3(key, {f, 1.0f, -f});
        state.SetIterationTime(times.time([&] { level.store->commitFrame(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    times.report(state);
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
    FrameTimes times(5000);
    long frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int j = 0; j < 100; ++j)
            level.sv->SaveInt(keys.changed(frame, j), static_cast<int>(frame));
        state.SetIterationTime(times.time([&] { level.store->commitFrame(); }));
    }
    times.report(state);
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
    FrameTimes times(static_cast<size_t>(frames));
    int sum = 0;
    // Frames not on disk yet when a frame has handed its changes over, at most: 1 is that frame
    // alone, so the writer was done with the frame before it (what a kill would lose).
    std::uint64_t behind = 0;
    for (auto _ : state) {
        auto next = Steady::now();
        for (long f = 1; f <= frames; ++f) {
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
            times.time([&] {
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
            });
            behind = std::max(behind, level.store->framesNotOnDisk());
        }
        state.SetIterationTime(times.total());
    }
    benchmark::DoNotOptimize(sum);
    times.report(state);
    state.counters["frames_not_on_disk"] = static_cast<double>(behind);
    state.counters["own_checkpoints"] = level.store->ownCheckpoints();
}
// Two runs of 100,000 frames (about 100 s each): the table shows the median of the two.
BENCHMARK(BM_PacedRun)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(2)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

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
