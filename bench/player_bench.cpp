// The player in the Arena: one physics step of the first-person controller walking a circle on the
// open floor (its sphere cast, the capsule's move, the step cycle and the head bob), and a whole
// headless frame of the Arena with the HUD, a thumb on the joystick and one dragging the look area.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/app/input_script.h"
#include "engine/scene/scene_manager.h"
#include "game/player/FirstPersonController.h"
#include "game/register.h"

using namespace gloam;

namespace {

struct Arena {
    std::string dir;
    std::unique_ptr<World> world;
    std::unique_ptr<InputDriver> driver;
    FirstPersonController* fps = nullptr;

    Arena() {
        dir = (std::filesystem::temp_directory_path() / ("gloam-player-bench-" + std::to_string(::getpid())))
                  .string();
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
        // start on the open floor at the respawn point, away from the walls
        world->prefs().setFloat("PlayerSettings_XYZ90x", -20);
        world->prefs().setFloat("PlayerSettings_XYZ90y", 1);
        world->prefs().setFloat("PlayerSettings_XYZ90z", 0);
        auto problems = wired.scenes->openNow("Arena");
        if (!problems.empty()) throw std::runtime_error("the Arena does not open: " + problems.front());
        driver = std::make_unique<InputDriver>(*world);
        for (int i = 0; i < 60; ++i)
            frame();
        for (auto* go : world->objects())
            if (go->name() == "_FPSPlayer") fps = go->getComponent<FirstPersonController>();
    }
    ~Arena() {
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void frame() {
        world->input().beginFrame();
        driver->beforeFrame();
        world->tick(1.0f / 60.0f);
        world->endFrame();
    }
};

// The controller's own physics step, walking and turning one degree a step (a circle of about 6 units).
void BM_PlayerPhysicsStep(benchmark::State& state) {
    Arena a;
    Clock& clock = a.world->clock();
    Transform& t = a.fps->transform();
    a.fps->RunAxis = {0, 1};
    for (auto _ : state) {
        clock.setInFixedStep(true);
        a.fps->fixedUpdate();
        clock.setInFixedStep(false);
        t.setLocalRotation(t.localRotation() * Quaternion::euler(0, 1, 0));
        a.fps->m_MouseLook.m_CharacterTargetRot = t.localRotation();
    }
    benchmark::DoNotOptimize(t.position());
}
BENCHMARK(BM_PlayerPhysicsStep)->Unit(benchmark::kMicrosecond);

// The same with the simulation and the trigger overlaps of the whole Arena after it.
void BM_PlayerPhysicsStepAndSimulation(benchmark::State& state) {
    Arena a;
    Clock& clock = a.world->clock();
    Transform& t = a.fps->transform();
    a.fps->RunAxis = {0, 1};
    for (auto _ : state) {
        clock.setInFixedStep(true);
        a.fps->fixedUpdate();
        a.world->physicsModule()->step(Clock::kFixedStep);
        clock.setInFixedStep(false);
        t.setLocalRotation(t.localRotation() * Quaternion::euler(0, 1, 0));
        a.fps->m_MouseLook.m_CharacterTargetRot = t.localRotation();
    }
    benchmark::DoNotOptimize(t.position());
}
BENCHMARK(BM_PlayerPhysicsStepAndSimulation)->Unit(benchmark::kMicrosecond);

// A whole headless frame: input, physics steps, UI events, every script, sequences, audio, and the
// store's commit of the position written in the frame.
void BM_ArenaFrameWithHud(benchmark::State& state) {
    Arena a;
    std::vector<InputCommand> script;
    std::string error;
    parseInputScript(
        "down 0 Joystick\nwait 1\nmove 0 195 238\ndown 1 LookArea\nwait 1\ndrag 1 3000000 0 1000000\n",
        "bench", script, error);
    a.driver->setScript(std::move(script), "bench");
    for (int i = 0; i < 10; ++i)
        a.frame();
    Vector3 from = a.fps->transform().position();
    float yaw = a.fps->transform().eulerAngles().y;
    for (auto _ : state)
        a.frame();
    if (a.driver->failed()) state.SkipWithError(a.driver->error().c_str());
    // the thumbs did walk and turn the player (a run of a second or more shows it)
    else if (state.iterations() >= 60 && (Vector3::distance(a.fps->transform().position(), from) < 0.5f ||
                                          a.fps->transform().eulerAngles().y == yaw))
        state.SkipWithError("the player stood still");
}
BENCHMARK(BM_ArenaFrameWithHud)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
