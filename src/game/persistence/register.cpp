/*
 * Registers Save with the type registry that the caller passes in.
 */
#include "game/register.h"
#include "game/persistence/Save.h"

namespace gloam {

void registerPersistenceScripts(TypeRegistry& r) {
    r.add<Save>();
}

}  // namespace gloam
