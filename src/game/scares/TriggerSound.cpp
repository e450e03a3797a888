/*
 * Plays one sound where the volume stands when the player enters, and ignores every other object
 * by its name.
 */
#include "game/scares/TriggerSound.h"

#include "game/scares/trigger_volume.h"

namespace gloam {

void TriggerSound::onTriggerEnter(Collider& other) {
    if (other.gameObject().name() != "_FPSPlayer") return;
    // Switched off before the sound check, so an empty trigger is used up too, without a log
    // entry.
    scares::disableTriggerCollider(gameObject());
    if (!m_Sound) return;
    audio().playClipAtPoint(m_Sound, transform().position(), 1.0f);
}

void TriggerSound::reflect(Fields<TriggerSound>& f) {
    f.field("m_Sound", &TriggerSound::m_Sound).optional();
}

}  // namespace gloam
