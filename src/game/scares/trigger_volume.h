// Shared by the sound triggers: switching off the volume that fired.
#pragma once

#include "platform/gloam.h"

namespace gloam::scares {

// Disables the trigger collider of `go` (the first collider marked as a trigger, else the first
// collider), so that the volume fires only once per level load.
inline void disableTriggerCollider(GameObject& go) {
    Collider* first = nullptr;
    for (Collider* c : go.getComponents<Collider>()) {
        if (c->isTrigger) {
            c->setEnabled(false);
            return;
        }
        if (!first) first = c;
    }
    if (first) first->setEnabled(false);
}

}  // namespace gloam::scares
