// Registers the engine's data components (cameras, lights, renderers, effects, water, animation).
#pragma once

#include "platform/registry.h"

namespace gloam {

void registerCoreTypes(TypeRegistry& types);

}  // namespace gloam
