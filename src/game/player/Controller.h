// On the player: copies the joystick, the jump button and the look area into the first-person
// controller every frame. While the game is paused the jump button is held released.
#pragma once

#include "game/menus/PauseMenuController.h"
#include "game/player/FixedButton.h"
#include "game/player/FixedTouchField.h"
#include "platform/gloam.h"

namespace gloam {

class Controller : public Script {
    GLOAM_COMPONENT(Controller)
  public:
    Ref<Joystick> MoveJoystick;
    Ref<FixedTouchField> touchField;
    Ref<FixedButton> jumpButton;
    Ref<PauseMenuController> pause;

    void update() override;

    static void reflect(Fields<Controller>& f);
};

}  // namespace gloam
