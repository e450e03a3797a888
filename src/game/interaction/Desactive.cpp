/*
 * Restarts an object's activation and times its hiding by the real-time clock.
 */
#include "game/interaction/Desactive.h"

namespace gloam {

void Desactive::Unable() {
    unabled->setActive(false);
    unabled->setActive(true);  // whatever it plays on activation starts again
    // Drops the pending hide; otherwise, after calls at 0 s and 2 s, the object would vanish at
    // 2.7 s instead of 4.7 s.
    stopSequences("setOff");
    startSequence(setOff(), "setOff");
}

Sequence Desactive::setOff() {
    co_await waitRealtime(2.7f);
    unabled->setActive(false);
}

void Desactive::reflect(Fields<Desactive>& f) {
    f.field("unabled", &Desactive::unabled);
    f.op("Unable", &Desactive::Unable);
}

}  // namespace gloam
