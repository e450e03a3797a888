#include "game/register.h"

namespace gloam {

void registerScareScripts(TypeRegistry& r) { (void)r; }

}  // namespace gloam
