// Any bytes as an input script: parsed or refused with a line number, and played without a crash.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/input_script.h"
#include "engine/scene/scene_manager.h"
#include "game/register.h"

using namespace gloam;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<InputCommand> cmds;
    std::string err;
    if (!parseInputScript(text, "fuzz.txt", cmds, err)) return 0;
    static WiredWorld wired = [] {
        WorldSetup s;
        s.headless = true;
        s.assetsDir = std::string(GLOAM_SOURCE_DIR) + "/assets";
        s.testScenesDir = std::string(GLOAM_SOURCE_DIR) + "/tests/scenes";
        s.dataDir = (std::filesystem::temp_directory_path() / "gloam-fuzz-input").string();
        s.scripts = {registerGameScripts};
        return makeWorld(s);
    }();
    World* world = wired.world.get();
    // Each input plays on a freshly opened Arena (the level with every HUD control) over an empty
    // store, so that a fault found replays from its input alone.
    world->prefs().deleteAll();
    SceneManager* sm = wired.scenes;
    const std::string level = sm->indexOf("Arena") >= 0 ? "Arena"
                              : sm->buildList().empty() ? ""
                                                        : sm->buildList().back();
    if (!level.empty()) sm->openNow(level);
    InputDriver driver(*world);
    driver.setScript(std::move(cmds), "fuzz.txt");
    for (int f = 0; f < 120; ++f) {
        world->input().beginFrame();
        if (!driver.beforeFrame()) break;
        world->frame(1.0f / 60.0f);
    }
    world->memoryLog().clear();
    return 0;
}
