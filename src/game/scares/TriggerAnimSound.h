// A sound trigger that also plays the default clip of its object's Animation (a door that swings
// open by itself, a lamp that sways). A trigger without a sound says so in the error log.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class TriggerAnimSound : public Script {
    GLOAM_COMPONENT(TriggerAnimSound)
  public:
    AudioClipRef m_Sound;

    void onTriggerEnter(Collider& other) override;

    static void reflect(Fields<TriggerAnimSound>& f);
};

}  // namespace gloam
