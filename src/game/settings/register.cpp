#include "game/register.h"

namespace gloam {

void registerSettingsScripts(TypeRegistry& r) { (void)r; }

}  // namespace gloam
