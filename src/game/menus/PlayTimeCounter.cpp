/*
 * Starts from the stored total, gathers each frame's game time and moves whole seconds into the
 * stored count.
 */
#include "game/menus/PlayTimeCounter.h"

#include <algorithm>
#include <limits>

namespace gloam {

void PlayTimeCounter::start() {
    Seconds = std::max(SV->LoadInt(kKey), 0);
}

void PlayTimeCounter::update() {
    part_ += time().deltaTime();
    if (part_ < 1.0f) return;
    const int whole = int(part_);
    part_ -= float(whole);
    constexpr int kMost = std::numeric_limits<int>::max();
    // Comparing with kMost - whole avoids a signed overflow; the count stays at the largest int.
    Seconds = Seconds > kMost - whole ? kMost : Seconds + whole;
    SV->SaveInt(kKey, Seconds);
}

void PlayTimeCounter::reflect(Fields<PlayTimeCounter>& f) {
    f.field("SV", &PlayTimeCounter::SV);
    f.field("Seconds", &PlayTimeCounter::Seconds).runtime();
}

}  // namespace gloam
