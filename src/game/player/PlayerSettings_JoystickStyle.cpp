/*
 * Keeps the joystick mode, the check mark and the stored choice in step with the Active flag.
 * start() loads the flag and applies its style; Set() switches to the other style, flips the flag
 * and saves it.
 */
#include "game/player/PlayerSettings_JoystickStyle.h"

namespace gloam {

void PlayerSettings_JoystickStyle::start() {
    Active = SV->LoadBool("PlayerSettings_JoystickStyle");
    if (Active) {
        joystick->setMode(Joystick::Mode::Fixed);
        mark->setActive(true);
        joyOb->setPosition(kJoystickPlace);
    } else {
        joystick->setMode(Joystick::Mode::Floating);
        mark->setActive(false);
        joyOb->setPosition(kJoystickPlace);
    }
}

void PlayerSettings_JoystickStyle::Set() {
    // Active still holds the old style here, so true means a change to floating.
    if (Active) {
        joystick->setMode(Joystick::Mode::Floating);
        joyOb->setPosition(kJoystickPlace);
        mark->setActive(false);
        Active = false;
    } else {
        joystick->setMode(Joystick::Mode::Fixed);
        mark->setActive(true);
        joyOb->setPosition(kJoystickPlace);
        Active = true;
    }
    // Saved after the flip and under the key start() reads, so the next level start applies the
    // new style.
    SV->SaveBool("PlayerSettings_JoystickStyle", Active);
}

void PlayerSettings_JoystickStyle::reflect(Fields<PlayerSettings_JoystickStyle>& f) {
    f.field("SV", &PlayerSettings_JoystickStyle::SV);
    f.field("Active", &PlayerSettings_JoystickStyle::Active).runtime();
    f.field("joystick", &PlayerSettings_JoystickStyle::joystick);
    f.field("mark", &PlayerSettings_JoystickStyle::mark);
    f.field("joyOb", &PlayerSettings_JoystickStyle::joyOb);
    f.op("Set", &PlayerSettings_JoystickStyle::Set);
}

}  // namespace gloam
