#include "game/register.h"

namespace gloam {

void registerPlayerScripts(TypeRegistry& r) { (void)r; }

}  // namespace gloam
