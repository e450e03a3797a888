#include "game/settings/Haptics.h"

#include <string>

namespace gloam {

bool hapticsOn(Save& settings) {
    // the key as the Save composes it: the key text followed by the scene number
    if (!settings.prefs().hasKey(kHapticsKey + std::to_string(settings.sceneID))) return kHapticsDefault != 0;
    return settings.LoadInt(kHapticsKey) != 0;
}

}  // namespace gloam
