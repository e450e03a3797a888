// The pause menu: one button toggles the pause. Pausing hides the HUD, shows the menu, stops game
// time and silences the sound; resuming undoes that. Both directions release every held touch
// control. InPause is the game's pause flag; only UsePause writes it.
#pragma once

#include "game/player/FixedButton.h"
#include "game/player/FixedTouchField.h"
#include "game/player/Run.h"
#include "game/settings/Zoom.h"
#include "platform/gloam.h"

namespace gloam {

class PauseMenuController : public Script {
    GLOAM_COMPONENT(PauseMenuController)
  public:
    Ref<GameObject> PlayerCanvas;
    Ref<GameObject> PauseCanvas;
    Ref<AudioListener> audio;
    Ref<Run> run;
    Ref<FixedButton> jumpButton;
    bool InPause = false;
    Ref<FixedTouchField> fixT;
    Ref<GameObject> StartMenu;
    Ref<GameObject> OptionsMenu;
    Ref<GameObject> AdvancedMenu;
    Ref<GameObject> off;
    Ref<Zoom> zoom;  // the zoom button on the HUD, released with the other controls; optional

    void start() override;
    void UsePause();
    void GoToOptions();
    void GoToAdvanced();

    bool inOptions() const { return InOptions; }
    bool inAdvanced() const { return inAd; }
    static void reflect(Fields<PauseMenuController>& f);

  private:
    void releaseZoom();
    bool InOptions = false;
    bool inAd = false;
};

}  // namespace gloam
