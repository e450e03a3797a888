// Sound costs: making the built-in clips (once each, at first use, then read back from the clip
// cache) and the per-frame work of the sound backend with every voice busy in a large scene.
#include <benchmark/benchmark.h>
#include <unistd.h>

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
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    ClipCache cache(root.string());
    cache.builtin(clip.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.read(clip.name));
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

}  // namespace

BENCHMARK_MAIN();
