// The menus without a finger: a focus that the game controller's d-pad and the keyboard's arrows
// move between the controls on screen, that its A button and Enter press as a tap would, drawn as
// a pale frame around the focused control.
//
//   up, down, left, right   the nearest control that way among those a tap could press now (the
//                           active, interactable controls of the menus, the views and the dialogs,
//                           not the HUD that the controller plays directly); a focused slider takes
//                           left and right as a step of its value, an open list takes up and down
//   A, Enter                presses the focused control: down in this frame, up in the next (a
//                           slider's value stays; an open list picks the option)
//   back (B, Escape)        as the back key does; an open list closes first
// The frame shows from the first of these keys on, and a finger or the mouse takes it away again.
// When the focused control leaves the screen (a panel closed, another opened), the focus goes to
// the first control of what is shown: the topmost, then the leftmost.
#pragma once

#include <vector>

#include "engine/core/world.h"

namespace gloam {

class UiFocus {
  public:
    // The pointer id of the focus's presses (the mouse is -1, fingers 0 and up).
    static constexpr int kPointer = -2;
    // Finger ids from here on are the keyboard's and the controller's fingers on the HUD: they do
    // not take the focus away.
    static constexpr int kDeviceFingers = 900;

    // The frame: edges this thick (in the canvas's units), standing just outside the control, so
    // that the frame reaches this far out from it.
    static constexpr float kEdge = 2.5f;
    static constexpr float kReach = 3.0f;

    enum class Direction { Up, Down, Left, Right };

    // Once a frame, before the touches reach the UI. `press` and `release` put the focus's pointer
    // down and up at a point, as a finger would.
    template <class Press, class Release>
    void update(World& world, bool typing, Press press, Release release);

    // The controls the focus can go to now, in drawing order.
    static std::vector<GameObject*> candidates(World& world);
    // The nearest of `among` from `from` in that direction, or null.
    static GameObject* nearest(const Rect& from, Direction d, const std::vector<GameObject*>& among,
                               const GameObject* self);
    // The same among rectangles: the index of the nearest, or -1.
    static int nearestRect(const Rect& from, Direction d, const std::vector<Rect>& among, int self);
    // The first control of a screen: the topmost, then the leftmost.
    static GameObject* first(const std::vector<GameObject*>& among);

    // Where the frame around a control's rectangle stands on the screen (pixels), in a canvas of
    // that scale.
    static Rect frameRect(World& world, const Rect& control, float canvasScale);

    GameObject* focused() const { return shown_ ? focus_.get() : nullptr; }
    // The frame drawn around the focus, or null.
    GameObject* frame() const { return frame_.get(); }

  private:
    void step(World& world, bool typing, Vector2& pressAt, bool& pressNow);
    void place(World& world, GameObject* around, const Rect* screen);
    GameObject* overlay(World& world);

    Ref<GameObject> focus_;
    Ref<GameObject> frame_;
    Ref<GameObject> overlay_;  // the canvas over open lists
    bool shown_ = false;
    bool pressHeld_ = false;
    Vector2 pressedAt_;
    int listIndex_ = -1;
    Ref<GameObject> list_;  // the open dropdown the list index belongs to
};

template <class Press, class Release>
void UiFocus::update(World& world, bool typing, Press press, Release release) {
    if (pressHeld_) {
        pressHeld_ = false;
        release(pressedAt_);
    }
    Vector2 at;
    bool now = false;
    step(world, typing, at, now);
    if (now) {
        pressHeld_ = true;
        pressedAt_ = at;
        press(at);
    }
}

}  // namespace gloam
