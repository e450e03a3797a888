/*
 * Gives both bloom effects the option's state, and lists the inherited toggle members beside its
 * own two references.
 */
#include "game/settings/PlayerSettings_Bloom.h"

namespace gloam {

// Both effects get the same value, so the option never leaves one on without the other.
void PlayerSettings_Bloom::apply(bool on) {
    c1->setEnabled(on);
    c2->setEnabled(on);
}

void PlayerSettings_Bloom::reflect(Fields<PlayerSettings_Bloom>& f) {
    f.field("c1", &PlayerSettings_Bloom::c1);
    f.field("c2", &PlayerSettings_Bloom::c2);
    f.field("MarkObject", &PlayerSettings_Bloom::MarkObject);
    f.field("SV", &PlayerSettings_Bloom::SV);
    f.field("Active", &PlayerSettings_Bloom::Active).runtime();
    f.op("Set", &PlayerSettings_Bloom::Set);
}

}  // namespace gloam
