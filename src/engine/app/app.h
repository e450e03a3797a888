// The program: command line, wiring of the engine's services, and the front ends (the run itself
// is engine/app/session.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace gloam {

// Registers a game's scripts with a world's types. The engine knows no game: the program hands it
// its registrars (main.cpp, the tests' harness, the benchmarks).
using ScriptRegistrar = void (*)(TypeRegistry& types);

struct AppOptions {
    bool headless = false;
    std::string scene;        // --scene NAME (from the build list); empty: build index 0
    long long frames = -1;    // --frames N; -1: until quit
    float dt = 1.0f / 60.0f;  // --dt S (headless frame time)
    std::uint64_t seed = 0;   // --seed N
    bool seedGiven = false;
    std::string dataDir;             // --data-dir DIR; empty: $XDG_DATA_HOME/gloam or ~/.local/share/gloam
    std::string inputScript;         // --input FILE
    std::string recordFile;          // --record FILE
    std::string screenshot;          // --screenshot FILE
    long long monkey = -1;           // --monkey N: N frames of random touches on the HUD
    bool checkScenes = false;        // --check-scenes
    bool dumpPrefs = false;          // --dump-prefs
    bool stats = false;              // --stats
    int width = 1280, height = 720;  // --size WxH: the window, the screenshot, the headless screen
    Runtime::Insets safeArea;        // --safe-area L,T,R,B: pixels a notch or round corners take
    float dpi = 0;                   // --dpi N: the screen's pixels per inch; 0: as the display says
    std::string dumpUi;              // --dump-ui FILE: the UI's elements at the end of the run
    std::string assetsDir;           // where assets/ is; found next to the program or the source tree
    std::string testScenesDir;       // --test-scenes DIR: a build list of test scenes after the game's
    std::vector<ScriptRegistrar> scripts;  // the game's scripts, for every world of the run
    std::string consoleCommands;  // --console "CMD; CMD": run by the tools' console once the scene is open
};

// Parses the command line; on a usage error sets `error` and returns nullopt.
std::optional<AppOptions> parseArgs(const std::vector<std::string>& args, std::string& error);

// The folder the preference store lives in.
std::string defaultDataDir();
// The assets folder: $GLOAM_ASSETS, next to the program, or the source tree's.
std::string findAssetsDir();

class SceneManager;
class DesktopSystem;
class SqliteStore;
class RecordingAudio;
class LocalAdClient;

// Wires every service of a world for a run: the store in `dataDir`, physics, UI, scenes, audio
// (a recording backend when headless), ads and system services.
struct WorldSetup {
    bool headless = true;
    std::string dataDir;
    std::string assetsDir;
    std::uint64_t seed = 0;
    bool echoLog = false;                  // log lines to stdout and stderr
    std::string testScenesDir;             // another build list (DIR/index.json) after the game's, when set
    std::vector<ScriptRegistrar> scripts;  // registered after the engine's own types
};
// The wired world, and its services by their own types (the world owns them).
struct WiredWorld {
    std::unique_ptr<World> world;
    SceneManager* scenes = nullptr;
    DesktopSystem* system = nullptr;
    SqliteStore* store = nullptr;         // null in a build without the store
    RecordingAudio* recording = nullptr;  // the headless sound backend; null with a sound device
    LocalAdClient* ads = nullptr;
};
WiredWorld makeWorld(const WorldSetup& setup);
// The setup of a run of the program with these options (the store's and the assets' folders found).
WorldSetup setupFor(const AppOptions& opts);

int runApp(const AppOptions& opts);
// A run without window or sound device, on a fixed frame time.
int runHeadless(const AppOptions& opts);
// The window, the renderer and real input and sound (engine/app/desktop.cpp).
int runWindowed(const AppOptions& opts);

}  // namespace gloam
