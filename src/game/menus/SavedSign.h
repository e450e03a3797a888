// The small "saved" mark in a corner: it shows for a moment whenever the level stores progress by an
// event (an item taken, a door opened, a note read), not for the position kept every frame, so a
// player knows they can stop.
#pragma once

#include <string>
#include <vector>

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class SavedSign : public Script {
    GLOAM_COMPONENT(SavedSign)
  public:
    Ref<Save> SV;                     // the level's Save
    Ref<GameObject> sign;             // the mark
    float showFor = 2.0f;             // seconds of real time (it runs out in the pause too)
    std::vector<std::string> ignore;  // key texts whose changes are no progress (the posture)
    float Left = 0;                   // seconds the mark has yet to show

    void start() override;
    void update() override;
    static void reflect(Fields<SavedSign>& f);

  private:
    int seen_ = 0;  // the Save's events seen so far
};

}  // namespace gloam
