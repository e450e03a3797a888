// Whether the store holds a setting at all: the options that do not start from what an absent
// key reads (a volume at full, captions on) ask this first.
#pragma once

#include <string>

#include "game/persistence/Save.h"

namespace gloam {

// Whether `sv` holds `key`, composed as the Save composes it (the key text, then the scene number).
inline bool isStored(Save& sv, const std::string& key) {
    return sv.prefs().hasKey(key + std::to_string(sv.sceneID));
}

}  // namespace gloam
