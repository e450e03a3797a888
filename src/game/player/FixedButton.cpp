/*
 * Keeps Pressed as a level, not an event: it stays true between the two pointer calls unless
 * another script clears it.
 */
#include "game/player/FixedButton.h"

namespace gloam {

void FixedButton::onPointerDown(const PointerEvent&) {
    Pressed = true;
}

void FixedButton::onPointerUp(const PointerEvent&) {
    Pressed = false;
}

void FixedButton::reflect(Fields<FixedButton>& f) {
    f.field("Pressed", &FixedButton::Pressed).runtime();
}

}  // namespace gloam
