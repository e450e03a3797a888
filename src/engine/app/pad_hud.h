// A game controller presses the same HUD controls a finger would, so the game's scripts play with
// it without knowing it is there:
//   left stick           a finger on the on-screen joystick ("Joystick"), pushed the stick's way
//   right stick          a finger dragged on the look area ("LookArea"), faster the further the
//                        stick is pushed (the look sensitivities apply as to a drag)
//   A                    holds the jump button ("JumpButton")
//   B                    presses the crouch button ("CrouchButton"); where there is none to press,
//                        or a dialog is on screen, it is the back key (Escape)
//   X                    presses the interaction prompt on screen (a UI object tagged "Prompt")
//   Y                    presses the camera button ("CameraButton"), right shoulder the night
//                        light's ("NightButton")
//   left shoulder, left trigger or a click of the left stick   hold the run button ("RunButton")
//   Start                presses the pause button ("PauseButton"); with a dialog on screen, back
//   Back (select)        the back key
// A button presses only a control a tap at its middle would reach (not one under a dialog's
// backdrop). The sticks have a dead zone. The d-pad, A and B also work the menus (engine/ui's
// focus, which reads the same controller state from the input).
//
// The controller's state is what an input script or recording holds ("pad" commands); the fingers
// it puts on the HUD follow from it frame by frame and are not recorded themselves.
#pragma once

#include <array>

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace gloam {

// Where a finger pushes the on-screen joystick from, and how far its push reaches.
struct JoystickReach {
    Vector2 centre;
    float radius = 100;
};
JoystickReach joystickReach(GameObject& area, const Joystick& js);

class PadHud {
  public:
    static constexpr int kStickFinger = 920;
    static constexpr int kLookFinger = 921;
    static constexpr int kFirstButtonFinger = 922;
    // Of the stick's travel: less than this is no push.
    static constexpr float kDeadZone = 0.2f;
    // Pixels a second the look finger moves with the right stick pushed all the way.
    static constexpr float kLookSpeed = 240.0f;

    // A stick's value past the dead zone, rescaled so that it starts from 0 at the zone's edge.
    static Vector2 shaped(Vector2 stick);

    // Once a frame, after the controller's state of the frame is in the input and before the
    // touches are.
    void update(World& world, TouchBoard& board);
    // Lifts every finger and lets go of the back key (the controller went away).
    void releaseAll(World& world, TouchBoard& board);

  private:
    enum Button { Jump, Crouch, Prompt, Camera, Night, Pause, Run, ButtonCount };
    struct Finger {
        bool down = false;
        Ref<GameObject> target;
        Vector2 at;
    };
    void lift(TouchBoard& board, int id, Finger& f);
    void stick(World& world, TouchBoard& board, Vector2 push);
    void look(World& world, TouchBoard& board, Vector2 push);
    void setBack(World& world, bool held);

    std::array<Finger, ButtonCount> buttons_;
    Finger stick_, look_;
    bool back_ = false;  // the controller holds the back key
};

}  // namespace gloam
