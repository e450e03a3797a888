#include "game/settings/StoredToggle.h"

namespace gloam {

void StoredToggle::start() {
    Active = SV->LoadBool(key_);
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
