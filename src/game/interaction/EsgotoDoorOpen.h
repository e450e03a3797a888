// A sewer door that follows, every frame, whether key 1 of the level has been taken
// ("PlayerSettings_Key_1"): it stands until then.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class EsgotoDoorOpen : public Script {
    GLOAM_COMPONENT(EsgotoDoorOpen)
  public:
    Ref<Save> SV;
    Ref<GameObject> Door;

    void update() override;
    void OpenDoor();

    static void reflect(Fields<EsgotoDoorOpen>& f);

  private:
    bool Active = false;  // the door is gone
};

}  // namespace gloam
