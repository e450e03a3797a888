/*
 * Loads the stored text once at start and copies it into the shown text component every frame.
 */
#include "game/menus/playTime.h"

namespace gloam {

void playTime::start() {
    Time = SV->LoadString("PlayerSettings_PlayTime");
}

void playTime::update() {
    textPlayTime->text = Time;
}

void playTime::reflect(Fields<playTime>& f) {
    f.field("Time", &playTime::Time).runtime();
    f.field("SV", &playTime::SV);
    f.field("textPlayTime", &playTime::textPlayTime);
}

}  // namespace gloam
