// An engine file that knows a script of the game, for the include check's test.
#include <SDL2/SDL.h>

#include "engine/core/world.h"
#include "game/interaction/Key.h"
#include "platform/gloam.h"
