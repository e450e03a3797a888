// The game's scripts linked with the platform library and nothing else: a script that calls into the
// engine leaves a symbol this program cannot find, and the build stops here. Run, it makes every
// script the game registers, with no engine behind it.
#include <cstdio>
#include <string>

#include "game/register.h"

int main() {
    gloam::TypeRegistry types;
    gloam::registerGameScripts(types);
    int made = 0;
    for (auto& [name, type] : types.all()) {
        auto c = type.make ? type.make() : nullptr;
        if (!c || name != c->typeName() || !type.table) {
            std::fprintf(stderr, "game_alone: \"%s\" cannot be made from its registration\n", name.c_str());
            return 1;
        }
        ++made;
    }
    std::printf("game_alone: %d scripts, made without the engine\n", made);
    return made > 0 ? 0 : 1;
}
