// A volume inside a duct: while the player is inside it the crouch button is hidden, so that the
// player cannot stand up in the duct.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class Duto : public Script {
    GLOAM_COMPONENT(Duto)
  public:
    Ref<GameObject> CrouchButton;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    static void reflect(Fields<Duto>& f);
};

}  // namespace gloam
