// The proximity check every interactable shares: while the player stands closer than the thing's
// reach and the game is not paused, the thing's interaction prompt is shown.
//
// Each frame, in this order:
//   1. d = straight-line 3-D distance between the measured object and the player (world positions,
//      read whether or not either object is active);
//   2. the script's TmpDistancia = d;
//   3. the prompt is set active if d < Distancia, then not paused, then the script's own extra
//      conditions, tested in that order (each only when the ones before hold); inactive otherwise;
//   4. while paused, the prompt is set inactive.
// The prompt is written every frame whatever it was, so a change other code makes to it lasts only
// until its owner's next step. At exactly Distancia the prompt is hidden.
#pragma once

#include "game/menus/PauseMenuController.h"
#include "platform/gloam.h"

namespace gloam::proximity {

// Steps 1 and 2: the distance, also written into `last`.
inline float measure(const Ref<GameObject>& measured, const Ref<GameObject>& player, float& last) {
    last = Vector3::distance(measured->transform().position(), player->transform().position());
    return last;
}

// Step 3's decision: whether the prompt shows, given the measured distance.
template <class Extra>
bool shows(float d, float reach, const Ref<PauseMenuController>& pause, Extra&& extra) {
    return d < reach && !pause->InPause && extra();
}
inline bool shows(float d, float reach, const Ref<PauseMenuController>& pause) {
    return shows(d, reach, pause, [] { return true; });
}

// The whole check for a prompt object. `extra` is the script's own condition (a callable giving
// bool), tested only once the distance and the pause flag allow the prompt.
template <class Extra>
void check(const Ref<GameObject>& measured, const Ref<GameObject>& player, const Ref<GameObject>& prompt,
           float reach, float& last, const Ref<PauseMenuController>& pause, Extra&& extra) {
    float d = measure(measured, player, last);
    prompt->setActive(shows(d, reach, pause, extra));
    if (pause->InPause) prompt->setActive(false);
}
inline void check(const Ref<GameObject>& measured, const Ref<GameObject>& player,
                  const Ref<GameObject>& prompt, float reach, float& last,
                  const Ref<PauseMenuController>& pause) {
    check(measured, player, prompt, reach, last, pause, [] { return true; });
}

}  // namespace gloam::proximity
