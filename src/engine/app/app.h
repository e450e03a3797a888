// The program: command line, wiring of the engine's services, and the run loops.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace gloam {

struct AppOptions {
    bool headless = false;
    std::string scene;         // --scene NAME (from the build list); empty: build index 0
    long long frames = -1;     // --frames N; -1: until quit
    float dt = 1.0f / 60.0f;   // --dt S (headless frame time)
    std::uint64_t seed = 0;    // --seed N
    bool seedGiven = false;
    std::string dataDir;       // --data-dir DIR; empty: $XDG_DATA_HOME/gloam or ~/.local/share/gloam
    std::string inputScript;   // --input FILE
    std::string recordFile;    // --record FILE
    std::string screenshot;    // --screenshot FILE
    long long monkey = -1;     // --monkey N: N frames of random touches on the HUD
    bool checkScenes = false;  // --check-scenes
    bool dumpPrefs = false;    // --dump-prefs
    bool stats = false;        // --stats
    int width = 1280, height = 720;
    std::string assetsDir;     // where assets/ is; found next to the program or the source tree
    std::string testScenesDir;  // --test-scenes DIR: a build list of test scenes after the game's
};

// Parses the command line; on a usage error sets `error` and returns nullopt.
std::optional<AppOptions> parseArgs(const std::vector<std::string>& args, std::string& error);

// The folder the preference store lives in.
std::string defaultDataDir();
// The assets folder: $GLOAM_ASSETS, next to the program, or the source tree's.
std::string findAssetsDir();

// Wires every service of a world for a run: the store in `dataDir`, physics, UI, scenes, audio
// (a recording backend when headless), ads and system services.
struct WorldSetup {
    bool headless = true;
    std::string dataDir;
    std::string assetsDir;
    std::uint64_t seed = 0;
    bool echoLog = false;  // log lines to stdout and stderr
    std::string testScenesDir;  // another build list (DIR/index.json) after the game's, when set
};
std::unique_ptr<World> makeWorld(const WorldSetup& setup);

// SIGINT, SIGTERM and SIGHUP from now on end the run at the next frame (and a frame's input in
// the middle): the loop stops, the store is flushed and the program exits 0.
void catchStopSignals();
// The stop signal that has arrived, or 0.
int stopSignal();

// Starts a run of either loop: the input driver gets the script of --input, the random touches of
// --monkey and the recording of --record, and the scene of --scene (else the first of the build
// list) opens. 0 when the run can begin, else the exit code, the problem printed.
class InputDriver;
int startRun(const AppOptions& opts, World& world, const std::string& assetsDir, InputDriver& driver);

int runApp(const AppOptions& opts);
int runHeadless(const AppOptions& opts);
// The window, the renderer and real input and sound (engine/app/desktop.cpp).
int runWindowed(const AppOptions& opts);

}  // namespace gloam
