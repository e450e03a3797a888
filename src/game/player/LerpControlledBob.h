// The landing bob: after a landing the camera dips by BobAmount and comes back, each way over
// BobDuration seconds, one physics step at a time.
#pragma once

#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/time.h"

namespace gloam {

class LerpControlledBob {
  public:
    float BobDuration = 0.2f;
    float BobAmount = 0.1f;
    float m_Offset = 0.0f;

    float Offset() const { return m_Offset; }
    // The timed sequence of one dip; the owner starts it. Two landings close together run two of
    // them side by side, both writing the offset.
    Sequence DoBobCycle(const Clock& clock);

    static void reflect(Fields<LerpControlledBob>& f);
};

}  // namespace gloam
