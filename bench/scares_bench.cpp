// The scare events' costs: painting the scare art and the notes' paper (once per run of the game,
// when the first scene that names it loads) and a whole headless frame of the Scares with the camera up under
// the night light, every light flickering and the apparition looking after the player.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/app/app.h"
#include "engine/app/system_services.h"
#include "engine/art/paper_art.h"
#include "engine/art/scare_art.h"
#include "engine/scene/scene_manager.h"
#include "game/camera/CamController.h"
#include "game/register.h"

using namespace gloam;

namespace {

// Every pass paints the named picture from the start and frees its Bitmap before the next, so the
// time covers the pixels' allocation and release too.
void BM_PaintScareArt(benchmark::State& state, const std::string& name) {
    for (auto _ : state) {
        Bitmap b = paintScareArt(name);
        // Nothing else reads the pixels; without this the compiler could drop work whose result
        // goes unused.
        benchmark::DoNotOptimize(b.rgba.data());
    }
}

void BM_PaintNotePaper(benchmark::State& state) {
    for (auto _ : state) {
        Bitmap b = paintNotePaper();
        benchmark::DoNotOptimize(b.rgba.data());
    }
}

// The process id in the folder's name keeps two runs at once apart, but two Scratch objects alive
// in one process would share a folder, and the first to go would delete it for both.
struct Scratch {
    std::string path;
    Scratch() {
        path = (std::filesystem::temp_directory_path() / ("gloam-scares-bench-" + std::to_string(::getpid())))
                   .string();
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        // The error_code overload reports a failure through ec, so that a failed removal does not
        // throw out of the destructor.
        std::filesystem::remove_all(path, ec);
    }
};

void BM_ScaresFrame(benchmark::State& state) {
    // Declared before the world so that it is destroyed after it: the data folder outlasts
    // everything that was given its path.
    Scratch dir;
    WorldSetup s;
    s.headless = true;
    s.dataDir = dir.path;
    s.assetsDir = std::string(GLOAM_SOURCE_DIR) + "/assets";
    s.testScenesDir = std::string(GLOAM_SOURCE_DIR) + "/tests/scenes";
    s.scripts = {registerGameScripts};
    WiredWorld wired = makeWorld(s);
    auto& world = wired.world;
    SceneManager& scenes = *wired.scenes;
    auto problems = scenes.openNow("Scares");
    if (!problems.empty()) return state.SkipWithError(problems.front().c_str());
    wired.system->setClockText("03:33");
    for (int i = 0; i < 90; ++i)
        world->frame(1.0f / 60.0f);  // past the opening vignette
    // Stays null when the scene has no CamController; with several, the last one listed is used.
    CamController* cam = nullptr;
    for (auto* c : world->componentsOf<CamController>())
        cam = c;
    if (!cam) return state.SkipWithError("no camera rig");
    cam->UseCam();
    // 70 frames of 1/60 s put about 1.17 s of game time between UseCam and UseLight.
    for (int i = 0; i < 70; ++i)
        world->frame(1.0f / 60.0f);
    cam->UseLight();
    // The world is not reset between passes, so 600 iterations play 10 s of the scene and a longer
    // run times later moments of it.
    for (auto _ : state) {
        world->input().beginFrame();
        world->frame(1.0f / 60.0f);
    }
}

}  // namespace

// The second argument only ends the benchmark's name (BM_PaintScareArt/scare_1); the string is
// what gets painted, so change both together.
BENCHMARK_CAPTURE(BM_PaintScareArt, scare_1, std::string("scare_1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScareArt, scare_2, std::string("scare_2"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScareArt, scare_3, std::string("scare_3"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScareArt, scare_4, std::string("scare_4"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScareArt, scare_5, std::string("scare_5"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScareArt, scare_6, std::string("scare_6"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScareArt, scare_7, std::string("scare_7"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScareArt, samara_skin, std::string("samara_skin"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintScareArt, hatman_cloth, std::string("hatman_cloth"))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintNotePaper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaresFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
