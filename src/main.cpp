// Gloam: a first-person horror exploration game.
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "game/register.h"

int main(int argc, char** argv) {
    // Starts at argv + 1 to leave out the program's own name.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto opts = gloam::parseArgs(args, error);
    // Arguments that cannot be parsed end the program with status 2 before the app starts.
    if (!opts) {
        std::fprintf(stderr, "gloam: %s\n", error.c_str());
        return 2;
    }
    // Must come before runApp, which gets the game's scripts through the options.
    opts->scripts.push_back(gloam::registerGameScripts);
    return gloam::runApp(*opts);
}
