/*
 * Plays a one-time flashback when the player enters the volume. onTriggerEnter() checks the tag
 * and the seen flag, StartFlashback() takes the controls away and slows the player, and
 * EndFlashback() gives them back after the wait and destroys the object. The seen flag is loaded
 * in start() and saved under a key built from FlashbackID.
 */
#include "game/scares/Flashback.h"

#include "platform/physics.h"

namespace gloam {

// An ID of 3 gives "PlayerSettings_HaveThisFlashback_3"; volumes with equal IDs share one flag.
std::string Flashback::storedKey() const {
    return "PlayerSettings_HaveThisFlashback_" + std::to_string(FlashbackID);
}

void Flashback::start() {
    // A seen flashback's volume stays in the level and ignores the player.
    HaveThisFlashback = SV->LoadBool(storedKey());
}

void Flashback::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player") || HaveThisFlashback) return;
    StartFlashback();
    anim->play("load");
}

void Flashback::StartFlashback() {
    WhiteLight->setActive(true);
    ua->run->Running = false;
    ua->run->Pressed = false;
    ua->StopAll();
    // Run::update() writes this speed too, on a press or release; with both run flags cleared
    // above, it leaves the held speed alone.
    fps->m_RunSpeed = kHeldSpeed;
    startSequence(EndFlashback(), "EndFlashback");
    runButton->setActive(false);
    crouchButton->setActive(false);
    jumpButton->setActive(false);
    // Set before the wait ends, so a second entry during the flashback is ignored.
    HaveThisFlashback = true;
    ua->StopAll();
    SV->SaveBool(storedKey(), true);
}

Sequence Flashback::EndFlashback() {
    co_await waitSeconds(TimeToStop);
    WhiteLight->setActive(false);
    runButton->setActive(true);
    crouchButton->setActive(true);
    jumpButton->setActive(true);
    HaveThisFlashback = true;
    // the run control hides the joystick while it runs; the player gets it back either way
    ua->joystick->gameObject().setActive(true);
    ua->run->Running = false;
    ua->run->Pressed = false;
    ua->joystick->setInput({0.0f, 0.0f});
    // This is a fixed value equal to Run::kWalkSpeed, not the speed the player had on entry.
    fps->m_RunSpeed = kStandingSpeed;
    SV->SaveBool(storedKey(), true);
    destroy(gameObject());
}

void Flashback::reflect(Fields<Flashback>& f) {
    f.field("WhiteLight", &Flashback::WhiteLight);
    f.field("fps", &Flashback::fps);
    f.field("SV", &Flashback::SV);
    f.field("HaveThisFlashback", &Flashback::HaveThisFlashback).runtime();
    f.field("FlashbackID", &Flashback::FlashbackID);
    f.field("anim", &Flashback::anim);
    f.field("ua", &Flashback::ua);
    f.field("runButton", &Flashback::runButton);
    f.field("crouchButton", &Flashback::crouchButton);
    f.field("jumpButton", &Flashback::jumpButton);
    f.field("TimeToStop", &Flashback::TimeToStop);
}

}  // namespace gloam
