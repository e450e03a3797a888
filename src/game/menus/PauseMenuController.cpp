/*
 * Switches between play and pause, and between the pages of the pause menu. UsePause is one toggle
 * steered by InPause: each way it swaps the two canvases, sets time scale and audio, and lets go
 * of the touch controls. GoToOptions and GoToAdvanced are toggles too, each with its own flag.
 * UsePause leaves those flags and pages alone, so the menu comes back on the page where it was
 * left.
 */
#include "game/menus/PauseMenuController.h"

namespace gloam {

namespace {
// A panel that was destroyed is left alone.
void show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->setActive(on);
}
}  // namespace

void PauseMenuController::start() {
    // Undoes a time scale of 0 that an earlier pause may have left behind.
    time().setTimeScale(1.0f);
    audio->setEnabled(true);
}

void PauseMenuController::UsePause() {
    if (!InPause) {
        // Controls held at the moment of pausing are let go, so that a run or a jump does not
        // carry on by itself afterwards.
        fixT->Pressed = false;
        InPause = true;
        run->Pressed = false;
        run->Running = false;
        jumpButton->Pressed = false;
        releaseZoom();
        show(PlayerCanvas, false);
        show(PauseCanvas, true);
        time().setTimeScale(0.0f);
        audio->setEnabled(false);
        show(run->JoystickObject, true);
        // Centred, so that an earlier push of the stick does not stay in force.
        run->joystick->setInput({0.0f, 0.0f});
    } else {
        fixT->Pressed = false;
        show(PlayerCanvas, true);
        show(PauseCanvas, false);
        InPause = false;
        audio->setEnabled(true);
        time().setTimeScale(1.0f);
        // Cleared again on the way out, so that play resumes with these controls released,
        // whatever was set during the pause.
        run->Pressed = false;
        run->Running = false;
        run->joystick->setInput({0.0f, 0.0f});
        show(run->JoystickObject, true);
        jumpButton->Pressed = false;
        releaseZoom();
    }
}

void PauseMenuController::releaseZoom() {
    // The zoom is optional; without one there is nothing to let go.
    if (Zoom* z = zoom.get()) z->Release();
}

void PauseMenuController::GoToOptions() {
    if (InOptions) {
        // Without an options panel the call changes nothing, and InOptions stays true.
        if (!OptionsMenu) return;
        show(OptionsMenu, false);
        show(off, false);
        show(StartMenu, true);
        InOptions = false;
    } else {
        show(StartMenu, false);
        show(OptionsMenu, true);
        show(off, false);
        InOptions = true;
    }
}

void PauseMenuController::GoToAdvanced() {
    // The way back leads to the options page, not the start page, which is why InOptions is not
    // touched in either branch.
    if (inAd) {
        show(AdvancedMenu, false);
        show(off, false);
        show(OptionsMenu, true);
        inAd = false;
    } else {
        show(off, false);
        show(AdvancedMenu, true);
        show(OptionsMenu, false);
        inAd = true;
    }
}

void PauseMenuController::reflect(Fields<PauseMenuController>& f) {
    f.field("PlayerCanvas", &PauseMenuController::PlayerCanvas);
    f.field("PauseCanvas", &PauseMenuController::PauseCanvas);
    f.field("audio", &PauseMenuController::audio);
    f.field("run", &PauseMenuController::run);
    f.field("jumpButton", &PauseMenuController::jumpButton);
    f.field("InPause", &PauseMenuController::InPause).runtime();
    f.field("fixT", &PauseMenuController::fixT);
    f.field("InOptions", &PauseMenuController::InOptions).runtime();
    f.field("StartMenu", &PauseMenuController::StartMenu);
    f.field("OptionsMenu", &PauseMenuController::OptionsMenu);
    f.field("AdvancedMenu", &PauseMenuController::AdvancedMenu);
    f.field("inAd", &PauseMenuController::inAd).runtime();
    f.field("off", &PauseMenuController::off);
    f.field("zoom", &PauseMenuController::zoom).optional();
    f.op("UsePause", &PauseMenuController::UsePause);
    f.op("GoToOptions", &PauseMenuController::GoToOptions);
    f.op("GoToAdvanced", &PauseMenuController::GoToAdvanced);
}

}  // namespace gloam
