// Any bytes as a scene file: the loader reports problems or builds the scene, and never crashes.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/app/app.h"
#include "engine/scene/loader.h"
#include "engine/scene/scene_manager.h"
#include "game/register.h"

using namespace gloam;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // The world is built by the first input and kept for the rest of the process, so whatever one
    // input leaves in it is met by the next.
    static WiredWorld wired = [] {
        WorldSetup s;
        s.headless = true;
        s.assetsDir = std::string(GLOAM_SOURCE_DIR) + "/assets";
        s.dataDir = (std::filesystem::temp_directory_path() / "gloam-fuzz-scene").string();
        s.scripts = {registerGameScripts};
        return makeWorld(s);
    }();
    World* world = wired.world.get();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string err;
    auto doc = parseJson(text, "fuzz.json", err);
    // Text that does not parse as JSON ends here, before a loader is made.
    if (!doc) return 0;
    SceneLoader loader(*world, world->assets().root());
    loader.setTexts(wired.scenes->texts());  // read once, not per input
    BuildResult r = loader.build("Fuzz", *doc);
    if (r.ok()) {
        world->introduce(r.roots);
        for (int i = 0; i < 3; ++i)
            world->frame(1.0f / 60.0f);
        // Takes the scene down again, so that the next input does not build on top of it.
        world->unloadAll();
    }
    // The log lives as long as the world and would otherwise grow from input to input.
    world->memoryLog().clear();
    return 0;
}
