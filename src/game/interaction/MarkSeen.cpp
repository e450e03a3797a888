/*
 * Stores a seen flag each time the script is enabled, or does nothing without a Save.
 */
#include "game/interaction/MarkSeen.h"

namespace gloam {

void MarkSeen::onEnable() {
    // With the default key and id 3, the stored name is "PlayerSettings_Seen3".
    if (Save* sv = SV.get()) sv->SaveBool(key + std::to_string(id), true);
}

void MarkSeen::reflect(Fields<MarkSeen>& f) {
    f.field("SV", &MarkSeen::SV);
    f.field("key", &MarkSeen::key);
    f.field("id", &MarkSeen::id);
}

}  // namespace gloam
