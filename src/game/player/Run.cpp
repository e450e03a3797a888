#include "game/player/Run.h"

namespace gloam {

void Run::update() {
    if (Pressed && !Running) {
        // a tiny push that the hidden joystick keeps and the controller takes at full speed
        joystick->setInput({0.0f, 0.01f});
        fps->m_RunSpeed = kRunSpeed;
        Running = true;
        JoystickObject->setActive(false);
    } else if (!Pressed && Running) {
        joystick->setInput({0.0f, 0.0f});
        fps->m_RunSpeed = kWalkSpeed;
        Running = false;
        // the joystick comes back in either style (joystickstyle is not consulted)
        JoystickObject->setActive(true);
    }
}

void Run::onPointerDown(const PointerEvent&) {
    Pressed = true;
}

void Run::onPointerUp(const PointerEvent&) {
    Pressed = false;
}

void Run::reflect(Fields<Run>& f) {
    f.field("Pressed", &Run::Pressed).runtime();
    f.field("joystick", &Run::joystick);
    f.field("fps", &Run::fps);
    f.field("Running", &Run::Running).runtime();
    f.field("JoystickObject", &Run::JoystickObject);
    f.field("player", &Run::player);
    f.field("joystickstyle", &Run::joystickstyle);
}

}  // namespace gloam
