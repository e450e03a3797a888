// Sound costs: making the built-in clips (once each, at first use, then read back from the clip
// cache), the per-frame work of the sound backend with every voice busy in a large scene, and the
// whole headless start of the House, a process from launch to exit after its first frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/clip_cache.h"
#include "engine/audio/clips.h"
#include "engine/audio/recording_audio.h"
#include "engine/core/world.h"

using namespace gloam;

namespace {

void BM_SynthesizeClip(benchmark::State& state) {
    const auto& clip = builtinClips()[size_t(state.range(0))];
    state.SetLabel(clip.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(synthesizeClip(clip.name));
}
BENCHMARK(BM_SynthesizeClip)->DenseRange(0, int(builtinClips().size()) - 1)->Unit(benchmark::kMillisecond);

void BM_SynthesizeEveryClip(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& c : builtinClips())
            benchmark::DoNotOptimize(synthesizeClip(c.name));
}
BENCHMARK(BM_SynthesizeEveryClip)->Unit(benchmark::kMillisecond);

// A clip read back from the cache, as every run after the first gets it.
void BM_ReadCachedClip(benchmark::State& state) {
    const auto& clip = builtinClips()[size_t(state.range(0))];
    state.SetLabel(clip.name);
    const auto root =
        std::filesystem::temp_directory_path() / ("gloam-bench-cache-" + std::to_string(getpid()));
    ClipCache cache(root.string());
    cache.builtin(clip.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.read(clip.name));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_ReadCachedClip)->Arg(0)->Arg(17)->Unit(benchmark::kMillisecond);

// A scene of 2000 objects with a listener on a moving camera and every voice sounding: 64 looping
// sources that move each frame. Measures the backend's frame (listener, voices following sources).
void BM_AudioFrameWithEveryVoiceBusy(benchmark::State& state) {
    World w;
    auto a = std::make_unique<RecordingAudio>(w);
    RecordingAudio& audio = *a;
    w.setAudio(std::move(a));
    std::vector<GameObject*> roots;
    for (int i = 0; i < 2000; ++i)
        roots.push_back(&w.createObject("thing"));
    auto& cam = w.createObject("Camera");
    cam.attach(w.types().find("AudioListener")->make());
    roots.push_back(&cam);
    auto loop = w.assets().get<AudioClip>("ambience_loop");
    std::vector<GameObject*> speakers;
    for (size_t i = 0; i < AudioBackend::kMaxVoices; ++i) {
        auto& go = w.createObject("speaker");
        auto c = w.types().find("AudioSource")->make();
        auto* s = static_cast<AudioSource*>(c.get());
        s->clip = loop;
        s->loop = true;
        go.attach(std::move(c));
        roots.push_back(&go);
        speakers.push_back(&go);
    }
    w.introduce(roots);
    float t = 0;
    for (auto _ : state) {
        t += 0.016f;
        cam.transform().setPosition({std::sin(t), 1.6f, std::cos(t)});
        for (size_t i = 0; i < speakers.size(); ++i)
            speakers[i]->transform().setPosition({float(i), 0, t});
        audio.update(w);
    }
    if (audio.voiceCount() != AudioBackend::kMaxVoices) state.SkipWithError("voices were lost");
}
BENCHMARK(BM_AudioFrameWithEveryVoiceBusy)->Unit(benchmark::kMicrosecond);

// A footstep: one one-shot on a source, recorded.
void BM_FootstepOneShot(benchmark::State& state) {
    World w;
    auto a = std::make_unique<RecordingAudio>(w);
    RecordingAudio& audio = *a;
    w.setAudio(std::move(a));
    auto& player = w.createObject("_FPSPlayer");
    player.attach(w.types().find("AudioListener")->make());
    auto c = w.types().find("AudioSource")->make();
    auto* s = static_cast<AudioSource*>(c.get());
    s->playOnAwake = false;
    player.attach(std::move(c));
    w.introduce({&player});
    auto step = w.assets().get<AudioClip>("footstep_wood_1");
    for (auto _ : state) {
        s->playOneShot(step);
        if (audio.plays().size() > 4096) {
            state.PauseTiming();
            audio.clearPlays();
            s->stop();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FootstepOneShot)->Unit(benchmark::kMicrosecond);

// `gloam --headless --scene House --frames 1`, launched, run and ended: the whole process, on a fresh
// data folder each time. The program is the one built beside this benchmark.
void BM_HouseHeadlessStart(benchmark::State& state) {
    std::error_code ec;
    const auto exe =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "gloam";
    if (ec || !std::filesystem::exists(exe)) {
        state.SkipWithError("the gloam program is not built beside the benchmark");
        return;
    }
    const auto data =
        std::filesystem::temp_directory_path() / ("gloam-bench-start-" + std::to_string(getpid()));
    std::vector<double> ms;
    for (auto _ : state) {
        std::filesystem::remove_all(data, ec);
        const std::string program = exe.string(), dir = data.string();
        const char* argv[] = {program.c_str(), "--headless", "--scene", "House", "--frames", "1",
                              "--data-dir",    dir.c_str(),  nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        const bool ran =
            posix_spawn(&pid, program.c_str(), &quiet, nullptr, const_cast<char**>(argv), environ) == 0 &&
            waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        posix_spawn_file_actions_destroy(&quiet);
        if (!ran) {
            state.SkipWithError("the headless House did not run to its end");
            break;
        }
        state.SetIterationTime(took);
        ms.push_back(took * 1000);
    }
    std::filesystem::remove_all(data, ec);
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["min_ms"] = ms.front();
}
BENCHMARK(BM_HouseHeadlessStart)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
