// The player's options that scripts outside the options read where they act: whether the phone or
// controller may rumble, and how captions look. They live in the shared settings (sceneID 0), so a
// reader needs no Save of its own:
//
//   if (hapticsOn(prefs())) system().vibrate(0.8f, 250);
#pragma once

#include "platform/prefs.h"

namespace gloam {

// The stored keys (each followed by the shared settings' sceneID 0 in the store).
inline constexpr const char* kHapticsKey = "PlayerSettings_Haptics";              // int, 1 (on) unless set
inline constexpr const char* kCaptionsKey = "PlayerSettings_Captions";            // int, 1 (shown) unless set
inline constexpr const char* kCaptionsLargeKey = "PlayerSettings_CaptionsLarge";  // int, 0 unless set
inline constexpr const char* kCaptionsPlateKey = "PlayerSettings_CaptionsPlate";  // int, 0 unless set

// Whether rumbles are wanted (the "Vibration" option; on until the player turns it off).
bool hapticsOn(const Prefs& prefs);

struct CaptionLook {
    bool shown = true;   // captions are drawn at all
    bool large = false;  // drawn larger
    bool plate = false;  // on a dark plate
};
CaptionLook captionLook(const Prefs& prefs);

}  // namespace gloam
