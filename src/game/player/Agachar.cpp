/*
 * Switches between two postures by writing the same set of values each time: capsule size, run
 * speed and button visibility. UseButton picks the opposite of Agachado, and start picks the
 * stored PreSave; both then run StandUp or Crouch and clear the run, joystick and fixB input.
 * Standing up also starts GiveFPSback, which ends the short time the capsule spends switched off.
 */
#include "game/player/Agachar.h"

namespace gloam {

void Agachar::StandUp() {
    // The capsule on this object is off while its size and the position change; GiveFPSback
    // switches it on again 0.01 seconds later.
    if (auto* own = getComponent<gloam::CharacterController>()) own->setEnabled(false);
    Agachado = false;
    CharacterController->height = kStandingHeight;
    CharacterController->radius = kStandingRadius;
    player->setPosition(player->position() + Vector3{0.0f, kStandUpLift, 0.0f});
    startSequence(GiveFPSback(), "GiveFPSback");
    fp->m_RunSpeed = kStandingSpeed;
    RunButton->setActive(true);
    JumpButton->setActive(true);
}

void Agachar::Crouch() {
    CharacterController->height = kCrouchedHeight;
    CharacterController->radius = kCrouchedRadius;
    Agachado = true;
    fp->m_RunSpeed = kCrouchedSpeed;
    RunButton->setActive(false);
    JumpButton->setActive(false);
}

void Agachar::start() {
    PreSave = SV->LoadBool("PlayerSettings_Crouched");
    if (PreSave)
        Crouch();
    else
        StandUp();
    run->Running = false;
    run->Pressed = false;
    joy->setInput({0.0f, 0.0f});
    fixB->Pressed = false;
}

void Agachar::UseButton() {
    ua->StopAll();
    if (Agachado) {
        // PreSave takes the posture being entered, because SaveBool below writes it out and start
        // reads it back.
        PreSave = false;
        StandUp();
        run->Running = false;
        run->Pressed = false;
        if (joystickstyle->Active) Joystick->setActive(true);
    } else {
        PreSave = true;
        Crouch();
        run->Running = false;
        run->Pressed = false;
    }
    joy->setInput({0.0f, 0.0f});
    fixB->Pressed = false;
    SV->SaveBool("PlayerSettings_Crouched", PreSave);
}

Sequence Agachar::GiveFPSback() {
    // The Ref is tested again after the wait, since the component may have gone by then.
    Ref<gloam::CharacterController> capsule(getComponent<gloam::CharacterController>());
    co_await waitSeconds(0.01f);
    if (auto* c = capsule.get()) c->setEnabled(true);
    run->Running = false;
}

void Agachar::reflect(Fields<Agachar>& f) {
    f.field("Agachado", &Agachar::Agachado).runtime();
    f.field("CharacterController", &Agachar::CharacterController);
    f.field("RunButton", &Agachar::RunButton);
    f.field("JumpButton", &Agachar::JumpButton);
    f.field("player", &Agachar::player);
    f.field("fp", &Agachar::fp);
    f.field("joy", &Agachar::joy);
    f.field("run", &Agachar::run);
    f.field("Joystick", &Agachar::Joystick);
    f.field("ua", &Agachar::ua);
    f.field("SV", &Agachar::SV);
    f.field("PreSave", &Agachar::PreSave).runtime();
    f.field("fixB", &Agachar::fixB);
    f.field("joystickstyle", &Agachar::joystickstyle);
    f.op("UseButton", &Agachar::UseButton);
}

}  // namespace gloam
