/*
 * Consists only of includes, one of them named through a macro.
 */
#include "game/haunt/Haunt.h"

#include <AL/al.h>
#include <SDL2/SDL.h>
#include <btBulletDynamicsCommon.h>
#include <epoxy/gl.h>
#include <sqlite3.h>

#include <vector>

#include "../../engine/scene/loader.h"
#define HAUNT_HEADER "engine/app/app.h"
#include HAUNT_HEADER
