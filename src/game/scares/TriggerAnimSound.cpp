/*
 * Reacts to the player's first entry by using up its trigger volume, then playing an animation and
 * a sound. The two are independent: a missing Animation is logged and the sound still plays.
 */
#include "game/scares/TriggerAnimSound.h"

#include "game/scares/trigger_volume.h"

namespace gloam {

void TriggerAnimSound::onTriggerEnter(Collider& other) {
    if (other.gameObject().name() != "_FPSPlayer") return;
    // Comes before the checks below, so a volume lacking its animation or sound is used up as well
    // and logs its errors once.
    scares::disableTriggerCollider(gameObject());
    if (auto* a = getComponent<Animation>())
        a->play();
    else
        log().error("TriggerAnimSound: no Animation to play on - " + gameObject().name());
    if (!m_Sound) {
        log().error("TriggerAnimSound: Sound not specified for - " + gameObject().name());
        return;
    }
    audio().playClipAtPoint(m_Sound, transform().position(), 1.0f);
}

void TriggerAnimSound::reflect(Fields<TriggerAnimSound>& f) {
    f.field("m_Sound", &TriggerAnimSound::m_Sound).optional();
}

}  // namespace gloam
