// Whether the player wants the phone (or the controller) to rumble: the "Vibration" option, kept in
// the shared settings under "PlayerSettings_Haptics" as an integer, 1 on and 0 off; on while nothing
// is stored.
#pragma once

#include "game/persistence/Save.h"

namespace gloam {

inline constexpr const char* kHapticsKey = "PlayerSettings_Haptics";
inline constexpr int kHapticsDefault = 1;

bool hapticsOn(Save& settings);

}  // namespace gloam
