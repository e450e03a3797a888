// A door that opens when the text typed into its input field equals the room's access code exactly
// (case-sensitive, no trimming), for the rest of the run. The code is set by the level (the game's
// level hides it in a note); a room whose code is left empty has no code and never opens.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class Dev_Room : public Script {
    GLOAM_COMPONENT(Dev_Room)
  public:
    Ref<GameObject> DoorClose;
    Ref<GameObject> DoorOpen;
    std::string CodeToAcess;  // scene data; empty means the room has no code
    Ref<InputField> input;

    void ConstCode();

    static void reflect(Fields<Dev_Room>& f);
};

}  // namespace gloam
