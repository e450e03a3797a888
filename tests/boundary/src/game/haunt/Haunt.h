// A script that reaches past the platform, for the include check's test.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "game/haunt/Haunt.h"
#include "platform/gloam.h"
