// A platform header that brings in more than the platform, for the include check's test.
#pragma once

#include <cmath>

#include "engine/core/images.h"
#include "game/register.h"
#include "platform/math.h"
