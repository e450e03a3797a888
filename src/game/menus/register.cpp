#include "game/register.h"

namespace gloam {

void registerMenuScripts(TypeRegistry& r) { (void)r; }

}  // namespace gloam
