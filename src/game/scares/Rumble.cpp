/*
 * Gives a short vibration, started by its object being enabled or by a call to Shake; both ways
 * pass the same option check.
 */
#include "game/scares/Rumble.h"

#include "game/settings/SharedSettings.h"

namespace gloam {

void Rumble::onEnable() {
    if (onShow) Shake();
}

void Rumble::Shake() {
    // Asked at each shake, so a changed option holds from the next one.
    if (!hapticsOn(prefs())) return;
    system().vibrate(strength, milliseconds);
}

void Rumble::reflect(Fields<Rumble>& f) {
    f.field("strength", &Rumble::strength);
    f.field("milliseconds", &Rumble::milliseconds);
    f.field("onShow", &Rumble::onShow);
    f.op("Shake", &Rumble::Shake);
}

}  // namespace gloam
