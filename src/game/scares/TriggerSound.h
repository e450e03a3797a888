// A sound trigger: the first time the player ("_FPSPlayer") walks in, its trigger collider goes off
// and m_Sound plays once at the volume's position. It fires once per level load; nothing is stored.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class TriggerSound : public Script {
    GLOAM_COMPONENT(TriggerSound)
  public:
    AudioClipRef m_Sound;  // may be empty: the trigger then plays nothing

    void onTriggerEnter(Collider& other) override;

    static void reflect(Fields<TriggerSound>& f);
};

}  // namespace gloam
