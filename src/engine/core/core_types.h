// Registers the engine's data components (cameras, lights, renderers, effects, water, animation).
#pragma once

#include "engine/core/registry.h"

namespace gloam {

void registerCoreTypes(TypeRegistry& types);

}  // namespace gloam
