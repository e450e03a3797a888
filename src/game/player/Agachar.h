// The crouch button: toggles the player between standing and crouched. Crouching shrinks the
// capsule so that it fits through ducts, slows the player to 2.5 and hides the run and jump buttons;
// standing up restores the capsule, lifts the player 0.7 units and restores speed and buttons. The
// posture is stored, so a level is entered again in the posture it was left in.
#pragma once

#include "game/persistence/Save.h"
#include "game/player/FirstPersonController.h"
#include "game/player/FixedButton.h"
#include "game/player/PlayerSettings_JoystickStyle.h"
#include "game/player/Run.h"
#include "game/player/UnableAll.h"
#include "platform/gloam.h"

namespace gloam {

class Agachar : public Script {
    GLOAM_COMPONENT(Agachar)
  public:
    bool Agachado = false;
    Ref<gloam::CharacterController> CharacterController;
    Ref<GameObject> RunButton;
    Ref<GameObject> JumpButton;
    Ref<Transform> player;
    Ref<FirstPersonController> fp;
    Ref<gloam::Joystick> joy;
    Ref<Run> run;
    Ref<GameObject> Joystick;
    Ref<UnableAll> ua;
    Ref<Save> SV;
    Ref<FixedButton> fixB;
    Ref<PlayerSettings_JoystickStyle> joystickstyle;

    void start() override;
    // The crouch button.
    void UseButton();

    static constexpr float kStandingHeight = 1.8f, kStandingRadius = 0.41f, kStandingSpeed = 5.0f;
    static constexpr float kCrouchedHeight = 0.25f, kCrouchedRadius = 0.25f, kCrouchedSpeed = 2.5f;
    static constexpr float kStandUpLift = 0.7f;
    static void reflect(Fields<Agachar>& f);

  private:
    void StandUp();
    void Crouch();
    Sequence GiveFPSback();
    bool PreSave = false;
};

}  // namespace gloam
