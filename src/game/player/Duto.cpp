/*
 * Switches CrouchButton off and on as the player enters and leaves the trigger; colliders without
 * the Player tag change nothing.
 */
#include "game/player/Duto.h"

namespace gloam {

void Duto::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) CrouchButton->setActive(false);
}

void Duto::onTriggerExit(Collider& other) {
    if (other.compareTag("Player")) CrouchButton->setActive(true);
}

void Duto::reflect(Fields<Duto>& f) {
    f.field("CrouchButton", &Duto::CrouchButton);
}

}  // namespace gloam
