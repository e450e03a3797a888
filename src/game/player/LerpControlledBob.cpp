/*
 * Runs the dip as two timed ramps that write m_Offset, which Offset() hands out.
 */
#include "game/player/LerpControlledBob.h"

namespace gloam {

Sequence LerpControlledBob::DoBobCycle(const Clock& clock) {
    // down
    float t = 0.0f;
    // A BobDuration of zero skips both loops, so the division never sees a zero.
    while (t < BobDuration) {
        m_Offset = mathf::lerp(0.0f, BobAmount, t / BobDuration);
        t += clock.deltaTime();
        co_await nextPhysicsStep();
    }
    // and back up
    t = 0.0f;
    while (t < BobDuration) {
        m_Offset = mathf::lerp(BobAmount, 0.0f, t / BobDuration);
        t += clock.deltaTime();
        co_await nextPhysicsStep();
    }
    // The ramp stops just short of zero, so the exact rest value is set here.
    m_Offset = 0.0f;
}

void LerpControlledBob::reflect(Fields<LerpControlledBob>& f) {
    f.field("BobDuration", &LerpControlledBob::BobDuration);
    f.field("BobAmount", &LerpControlledBob::BobAmount);
    f.field("m_Offset", &LerpControlledBob::m_Offset).runtime();
}

}  // namespace gloam
