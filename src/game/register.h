// Registers every script of the game with the engine's type registry.
#pragma once

#include "platform/registry.h"

namespace gloam {

// Declares one registration function for each group of scripts and one entry point that runs them
// all on the same registry.
void registerPersistenceScripts(TypeRegistry& r);
void registerPlayerScripts(TypeRegistry& r);
void registerInteractionScripts(TypeRegistry& r);
void registerCameraScripts(TypeRegistry& r);
void registerScareScripts(TypeRegistry& r);
void registerMenuScripts(TypeRegistry& r);
void registerSettingsScripts(TypeRegistry& r);
void registerLocalizationScripts(TypeRegistry& r);
void registerAdsScripts(TypeRegistry& r);

// A new group needs both a declaration above and a call here, or its types never reach the
// registry through this function.
inline void registerGameScripts(TypeRegistry& r) {
    registerPersistenceScripts(r);
    registerPlayerScripts(r);
    registerInteractionScripts(r);
    registerCameraScripts(r);
    registerScareScripts(r);
    registerMenuScripts(r);
    registerSettingsScripts(r);
    registerLocalizationScripts(r);
    registerAdsScripts(r);
}

}  // namespace gloam
