#include "game/register.h"

namespace gloam {

void registerLocalizationScripts(TypeRegistry& r) { (void)r; }

}  // namespace gloam
