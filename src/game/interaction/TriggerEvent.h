// A trigger volume that raises an event when the player walks into it (a door that slams shut
// behind them, a grate that drops). The object needs a collider marked as a trigger.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class TriggerEvent : public Script {
    GLOAM_COMPONENT(TriggerEvent)
  public:
    std::string playerTag = "Player";  // what sets it off
    bool once = true;                  // fires at the first entry only (per run of the level)
    UIEvent onPlayerEnter;

    void onTriggerEnter(Collider& other) override;

    static void reflect(Fields<TriggerEvent>& f);

  private:
    bool fired_ = false;
};

}  // namespace gloam
