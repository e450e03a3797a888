/*
 * Clears the state that the run button, jump button, joystick and controller hold between frames.
 * update() ends a jump on landing, StopAll() drops the held input, and UnableAllButtons() hides
 * the controls and starts the sequence that shows them again.
 */
#include "game/player/UnableAll.h"

#include "game/player/Agachar.h"

namespace gloam {

void UnableAll::update() {
    CharacterController* cc = fps->m_CharacterController.get();
    // m_Jumping is tested too, so a jump asked for on the ground but not yet begun keeps its
    // m_Jump.
    if (cc && cc->isGrounded() && fps->m_Jumping) {
        fps->m_Jump = false;
        fps->m_Jumping = false;
        fps->JumpAxis = false;
    }
}

void UnableAll::StopAll() {
    // With both flags false, Run::update() takes neither branch, so it does not reset the speed or
    // show the joystick; Flashback does both itself.
    run->Running = false;
    run->Pressed = false;
    joystick->setInput({0.0f, 0.0f});
    fps->m_Jump = false;
    fps->m_Jumping = false;
    fps->JumpAxis = false;
    JumpBtn->Pressed = false;
}

void UnableAll::UnableAllButtons() {
    joystick->gameObject().setActive(false);
    run->gameObject().setActive(false);
    JumpButton->setActive(false);
    CrouchButton->setActive(false);
    run->Running = false;
    joystick->setInput({0.0f, 0.0f});
    run->Pressed = false;
    JumpBtn->Pressed = false;
    startSequence(EnableAllButons(), "EnableAllButons");
}

Sequence UnableAll::EnableAllButons() {
    co_await waitSeconds(1.0f);
    joystick->gameObject().setActive(true);
    run->gameObject().setActive(true);
    JumpButton->setActive(true);
    CrouchButton->setActive(true);
}

void UnableAll::reflect(Fields<UnableAll>& f) {
    f.field("joystick", &UnableAll::joystick);
    f.field("JumpButton", &UnableAll::JumpButton);
    f.field("run", &UnableAll::run);
    f.field("CrouchButton", &UnableAll::CrouchButton);
    f.field("crouch", &UnableAll::crouch);
    f.field("JumpBtn", &UnableAll::JumpBtn);
    f.field("fps", &UnableAll::fps);
    f.op("StopAll", &UnableAll::StopAll);
    f.op("UnableAllButtons", &UnableAll::UnableAllButtons);
}

}  // namespace gloam
