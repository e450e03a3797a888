#include "game/register.h"

namespace gloam {

void registerPersistenceScripts(TypeRegistry& r) { (void)r; }

}  // namespace gloam
