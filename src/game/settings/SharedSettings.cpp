/*
 * Keeps no copy of the options: each call asks the store again.
 */
#include "game/settings/SharedSettings.h"

#include <string>

namespace gloam {

namespace {
// The haptics flag is read from "PlayerSettings_Haptics0"; any number but 0 counts as on, and
// absent decides for a missing key.
bool flag(const Prefs& prefs, const char* key, bool absent) {
    return prefs.getInt(std::string(key) + "0", absent ? 1 : 0) != 0;
}
}  // namespace

bool hapticsOn(const Prefs& prefs) {
    return flag(prefs, kHapticsKey, true);
}

CaptionLook captionLook(const Prefs& prefs) {
    return {flag(prefs, kCaptionsKey, true), flag(prefs, kCaptionsLargeKey, false),
            flag(prefs, kCaptionsPlateKey, false)};
}

}  // namespace gloam
