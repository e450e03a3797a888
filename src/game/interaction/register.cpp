#include "game/register.h"

namespace gloam {

void registerInteractionScripts(TypeRegistry& r) { (void)r; }

}  // namespace gloam
