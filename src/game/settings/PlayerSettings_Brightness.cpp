/*
 * Hands the chosen level to the system, where BrightnessCalibration reads it back to draw its
 * marks.
 */
#include "game/settings/PlayerSettings_Brightness.h"

namespace gloam {

void PlayerSettings_Brightness::apply(float level) {
    system().setBrightness(level);
}

void PlayerSettings_Brightness::reflect(Fields<PlayerSettings_Brightness>& f) {
    reflectLevel(f);
    f.field("firstRun", &PlayerSettings_Brightness::firstRun);
}

}  // namespace gloam
