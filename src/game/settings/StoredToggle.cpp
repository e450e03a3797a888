/*
 * Runs the on and off cycle for its subclasses: start takes the state from the store, Set flips
 * it, and both hand it to apply.
 */
#include "game/settings/StoredToggle.h"

#include "game/settings/StoredKey.h"

namespace gloam {

void StoredToggle::start() {
    // A stored off wins over firstRunOn_; only a missing key gives true.
    Active = firstRunOn_ && !isStored(*SV, key_) ? true : SV->LoadBool(key_);
    MarkObject->setActive(Active);
    apply(Active);
}

void StoredToggle::Set() {
    bool on = !Active;
    MarkObject->setActive(on);
    apply(on);
    Active = on;
    log().info(Active ? onLine_ : offLine_);
    SV->SaveBool(key_, Active);
}

}  // namespace gloam
