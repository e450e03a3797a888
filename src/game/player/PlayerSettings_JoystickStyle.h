// The joystick style option: fixed (the ring always at its home place) or floating (the ring shows
// under the finger). A button with a check mark toggles it; the choice is stored and applied at
// every level start.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_JoystickStyle : public Script {
    GLOAM_COMPONENT(PlayerSettings_JoystickStyle)
  public:
    Ref<Save> SV;
    bool Active = false;  // true: fixed mode
    Ref<Joystick> joystick;
    Ref<GameObject> mark;
    Ref<Transform> joyOb;

    void start() override;
    // The option's button.
    void Set();

    static constexpr Vector3 kJoystickPlace{391.0f, 297.0f, 0.0f};
    static void reflect(Fields<PlayerSettings_JoystickStyle>& f);
};

}  // namespace gloam
