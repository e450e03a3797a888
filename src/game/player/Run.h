// The run button: while it is held the player runs straight ahead at 7.5 with the joystick hidden,
// steering only by looking; on release the player stops and walks at 5 again.
#pragma once

#include "game/player/FirstPersonController.h"
#include "game/player/PlayerSettings_JoystickStyle.h"
#include "platform/gloam.h"

namespace gloam {

class Run : public Script, public PointerHandler {
    GLOAM_COMPONENT(Run)
  public:
    bool Pressed = false;
    Ref<Joystick> joystick;
    Ref<FirstPersonController> fps;
    bool Running = false;
    Ref<GameObject> JoystickObject;
    Ref<CharacterController> player;
    Ref<PlayerSettings_JoystickStyle> joystickstyle;

    void update() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    static constexpr float kRunSpeed = 7.5f;
    static constexpr float kWalkSpeed = 5.0f;
    static void reflect(Fields<Run>& f);
};

}  // namespace gloam
