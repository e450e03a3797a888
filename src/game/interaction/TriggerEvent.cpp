/*
 * Filters trigger entries by tag and passes them on as an event, once or at each entry.
 */
#include "game/interaction/TriggerEvent.h"

#include "platform/physics.h"

namespace gloam {

void TriggerEvent::onTriggerEnter(Collider& other) {
    if (!other.compareTag(playerTag)) return;
    if (once && fired_) return;
    // Set before the event is raised, so with once on, an entry caused by a handler is ignored.
    // Colliders with another tag never reach this and don't use up the single firing.
    fired_ = true;
    onPlayerEnter.invoke();
}

void TriggerEvent::reflect(Fields<TriggerEvent>& f) {
    f.field("playerTag", &TriggerEvent::playerTag);
    f.field("once", &TriggerEvent::once);
    f.field("onPlayerEnter", &TriggerEvent::onPlayerEnter);
}

}  // namespace gloam
