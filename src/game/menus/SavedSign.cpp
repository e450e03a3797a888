/*
 * Polls the Save's event count every frame: a new event restarts the mark's countdown unless its
 * key is ignored, and the mark is hidden when the countdown ends.
 */
#include "game/menus/SavedSign.h"

#include <algorithm>

namespace gloam {

void SavedSign::start() {
    seen_ = SV->eventsStored();
    sign->setActive(false);
}

void SavedSign::update() {
    if (SV->eventsStored() != seen_) {
        seen_ = SV->eventsStored();
        // Of several events in one frame, only the last key is judged.
        if (std::find(ignore.begin(), ignore.end(), SV->lastEventKey()) == ignore.end()) {
            Left = showFor;
            sign->setActive(true);
            return;
        }
    }
    if (Left <= 0) return;
    Left -= time().unscaledDeltaTime();
    if (Left <= 0) sign->setActive(false);
}

void SavedSign::reflect(Fields<SavedSign>& f) {
    f.field("SV", &SavedSign::SV);
    f.field("sign", &SavedSign::sign);
    f.field("showFor", &SavedSign::showFor);
    f.field("ignore", &SavedSign::ignore);
    f.field("Left", &SavedSign::Left).runtime();
}

}  // namespace gloam
