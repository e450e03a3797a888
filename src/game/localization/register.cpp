/*
 * Adds the two localization scripts, Translator and UpdateLanguage, to the type registry.
 */
#include "game/register.h"
#include "game/localization/Translator.h"
#include "game/localization/UpdateLanguage.h"

namespace gloam {

void registerLocalizationScripts(TypeRegistry& r) {
    r.add<Translator>();
    r.add<UpdateLanguage>();
}

}  // namespace gloam
