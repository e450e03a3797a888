#include "game/register.h"

namespace gloam {

void registerAdsScripts(TypeRegistry& r) { (void)r; }

}  // namespace gloam
