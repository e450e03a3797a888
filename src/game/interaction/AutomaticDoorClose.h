// A door that stands open until it is told to close, then stays closed in every later run of the
// level ("PlayerSettings_DoorStatus": one flag for every such door of a level).
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class AutomaticDoorClose : public Script {
    GLOAM_COMPONENT(AutomaticDoorClose)
  public:
    Ref<GameObject> doorClose;
    Ref<GameObject> doorOpen;
    Ref<Save> SV;

    void start() override;
    void CloseDoor();

    static void reflect(Fields<AutomaticDoorClose>& f);

  private:
    bool status = false;  // the door has been closed
};

}  // namespace gloam
