// The desktop keyboard presses the same HUD controls a finger would, so that nothing reaches the
// game that a touch could not do:
//   W A S D or the arrows  a finger on the on-screen joystick ("Joystick"), pushed toward the keys'
//                          direction by the ring's radius
//   Shift                  holds the run button ("RunButton")
//   Space                  holds the jump button ("JumpButton")
//   C                      presses the crouch button ("CrouchButton")
//   E                      presses the interaction prompt on screen (an active UI object tagged
//                          "Prompt")
//   Escape                 presses the pause button ("PauseButton"), unless a dialog is on
//                          screen: the UI closes that one (platform/ui.h's Dialog)
// A finger goes down on a button when its key goes down, stays while the key is held and lifts
// with it, or when the button leaves the screen. The joystick finger follows the movement keys for
// as long as any is held and the joystick is shown. While an input field has the focus the keys
// type and press nothing.
//
// The fingers go through the InputDriver, like every other touch, so a recording holds them.
#pragma once

#include <array>

#include "engine/app/input_script.h"
#include "engine/core/world.h"

namespace gloam {

// The input field that has the focus (keys type into it), or null.
InputField* focusedInputField(World& world);

class KeyboardHud {
  public:
    // Finger ids of the keyboard's fingers, well above those of real fingers.
    static constexpr int kJoystickFinger = 900;
    static constexpr int kFirstButtonFinger = 901;

    // The state of a key of the real keyboard (not of an input script's "key" commands, whose
    // effect on the HUD a recording already holds as touches).
    void setKey(KeyCode k, bool held);
    bool key(KeyCode k) const { return held_[size_t(k)]; }
    // Once a frame, before InputDriver::beforeFrame(): puts fingers down, moves and lifts them.
    void update(World& world, InputDriver& driver);
    // Lifts every finger and forgets the keys (the window lost the focus).
    void releaseAll(InputDriver& driver);

  private:
    enum Button { Run, Jump, Crouch, Pause, Prompt, ButtonCount };
    struct Finger {
        bool down = false;
        Ref<GameObject> target;
        Vector2 centre;  // the joystick's: where it went down
    };
    void lift(InputDriver& driver, int id, Finger& f);
    static GameObject* buttonTarget(World& world, Button b);

    std::array<bool, size_t(KeyCode::Count)> held_{};
    std::array<bool, size_t(KeyCode::Count)> was_{};
    Finger joystick_;
    std::array<Finger, ButtonCount> buttons_;
};

}  // namespace gloam
