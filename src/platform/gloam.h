// Everything a game script may include.
#pragma once

#include "platform/animation.h"
#include "platform/asset.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/sequence.h"
#include "platform/services.h"
#include "platform/ui.h"
