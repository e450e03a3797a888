#include "game/player/Controller.h"

#include "game/player/FirstPersonController.h"

namespace gloam {

void Controller::update() {
    FirstPersonController* fps = getComponent<FirstPersonController>();
    if (!fps) return;
    fps->RunAxis = MoveJoystick->direction();
    if (!pause->InPause)
        fps->JumpAxis = jumpButton->Pressed;
    else
        jumpButton->Pressed = false;  // no physics step runs while paused: the jump input keeps its value
    fps->m_MouseLook.LookAxis = touchField->TouchDist;
}

void Controller::reflect(Fields<Controller>& f) {
    f.field("MoveJoystick", &Controller::MoveJoystick);
    f.field("touchField", &Controller::touchField);
    f.field("jumpButton", &Controller::jumpButton);
    f.field("pause", &Controller::pause);
}

}  // namespace gloam
