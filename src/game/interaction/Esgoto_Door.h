// The sewer doors: blocking objects that stand until note 1 of the level has been read
// ("PlayerSettings_Readed1"). SetDoors removes them for this run; what it stores
// ("PlayerSettings_DoorsActive") is read by nothing, so they stand again at the next start unless
// the note has been read.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class Esgoto_Door : public Script {
    GLOAM_COMPONENT(Esgoto_Door)
  public:
    Ref<Save> SV;
    bool Active = false;  // the doors are gone
    Ref<GameObject> Doors;

    void start() override;
    void SetDoors();

    static void reflect(Fields<Esgoto_Door>& f);

  private:
    bool DoorsActive = false;
};

}  // namespace gloam
