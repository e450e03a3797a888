// The control lock: StopAll releases every held control at once; UnableAllButtons hides the whole
// touch control set for one second of game time. Every frame it also clears the jump values once
// the player is back on the ground after a jump.
#pragma once

#include "game/player/FirstPersonController.h"
#include "game/player/FixedButton.h"
#include "game/player/Run.h"
#include "platform/gloam.h"

namespace gloam {

class Agachar;

class UnableAll : public Script {
    GLOAM_COMPONENT(UnableAll)
  public:
    Ref<Joystick> joystick;
    Ref<GameObject> JumpButton;
    Ref<Run> run;
    Ref<GameObject> CrouchButton;
    Ref<Agachar> crouch;
    Ref<FixedButton> JumpBtn;
    Ref<FirstPersonController> fps;

    void update() override;
    void StopAll();
    void UnableAllButtons();

    static void reflect(Fields<UnableAll>& f);

  private:
    Sequence EnableAllButons();
};

}  // namespace gloam
