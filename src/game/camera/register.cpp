#include "game/register.h"

namespace gloam {

void registerCameraScripts(TypeRegistry& r) { (void)r; }

}  // namespace gloam
