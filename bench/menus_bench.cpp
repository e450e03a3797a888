// The menus at frame rate: a headless frame of the main menu (its translated texts, the hint, the
// camera's drift, the banner), and one of a level paused on its options panel (every translated
// label of the panel, the settings scripts storing every frame).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/app/input_script.h"
#include "engine/scene/scene_manager.h"
#include "game/register.h"

using namespace gloam;

namespace {

// Holds one running world with its input driver and its own data folder. The folder name depends
// only on the process id, so two of these must not be alive at once.
struct Game {
    std::string dir;
    std::unique_ptr<World> world;
    std::unique_ptr<InputDriver> driver;

    explicit Game(const std::string& scene, const std::string& script) {
        dir = (std::filesystem::temp_directory_path() / ("gloam-menus-bench-" + std::to_string(::getpid())))
                  .string();
        // Clears whatever an earlier run with the same process id left, so stored settings cannot
        // carry over; a missing folder is no error.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        WorldSetup s;
        s.headless = true;
        s.dataDir = dir;
        s.assetsDir = std::string(GLOAM_SOURCE_DIR) + "/assets";
        s.testScenesDir = std::string(GLOAM_SOURCE_DIR) + "/tests/scenes";
        s.seed = 1;
        s.scripts = {registerGameScripts};
        WiredWorld wired = makeWorld(s);
        world = std::move(wired.world);
        auto problems = wired.scenes->openNow(scene);
        if (!problems.empty()) throw std::runtime_error(scene + " does not open: " + problems.front());
        driver = std::make_unique<InputDriver>(*world);
        std::vector<InputCommand> cmds;
        std::string err;
        if (!parseInputScript(script, "bench", cmds, err)) throw std::runtime_error(err);
        driver->setScript(std::move(cmds), "bench");
        // 200 frames at 1/60 s give the script about 3.3 s of game time before any timing starts;
        // a script failure in them throws below.
        for (int i = 0; i < 200; ++i)
            frame();
        if (driver->failed()) throw std::runtime_error(driver->error());
    }
    ~Game() {
        // The world has its data in this folder, so it goes first.
        world.reset();
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void frame() {
        world->input().beginFrame();
        // The scripted input goes in after the input frame opens and before the tick.
        driver->beforeFrame();
        world->tick(1.0f / 60.0f);
        world->endFrame();
    }
};

void BM_MainMenuFrame(benchmark::State& state) {
    // Built outside the timed loop, so loading and the scripted taps are not measured.
    Game g("MainMenu", "wait 5\ntap LoginButton\nwait 1");
    for (auto _ : state)
        g.frame();
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_OptionsPanelFrame(benchmark::State& state) {
    Game g("Arena", "wait 5\ntap PauseButton\nwait 1\ntap OptionsButton\nwait 1");
    for (auto _ : state)
        g.frame();
}
BENCHMARK(BM_OptionsPanelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
