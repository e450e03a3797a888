#include "engine/app/pad_hud.h"

#include <algorithm>
#include <cmath>

#include "engine/app/input_script.h"

namespace gloam {

namespace {

struct ButtonBinding {
    const char* object;  // null: the prompt on screen
    PadButton buttons[3];
};
constexpr PadButton kNone = PadButton::Count;
constexpr ButtonBinding kButtons[] = {
    {"JumpButton", {PadButton::A, kNone, kNone}},
    {"CrouchButton", {PadButton::B, kNone, kNone}},
    {nullptr, {PadButton::X, kNone, kNone}},
    {"CameraButton", {PadButton::Y, kNone, kNone}},
    {"NightButton", {PadButton::RightShoulder, kNone, kNone}},
    {"PauseButton", {PadButton::Start, kNone, kNone}},
    {"RunButton", {PadButton::LeftShoulder, PadButton::LeftStick, kNone}},
};
// The left trigger pulled this far holds run too.
constexpr float kTriggerPull = 0.5f;

GameObject* target(World& world, const ButtonBinding& b) {
    if (b.object) return findActiveUiObject(world, b.object);
    for (GameObject* go : world.findAllWithTag("Prompt"))
        if (go->transform().isRect()) return go;
    return nullptr;
}

// A control a tap at its middle would press now.
bool pressable(World& world, GameObject* go) {
    return go && go->activeInHierarchy() && UiSystem::pressTargetAt(world, screenCentre(*go)) == go;
}

}  // namespace

JoystickReach joystickReach(GameObject& area, const Joystick& js) {
    JoystickReach r;
    GameObject* ring = js.background.get();
    r.centre = ring && js.mode() == Joystick::Mode::Fixed ? Vector2(ring->transform().position())
                                                          : screenCentre(area);
    if (ring) r.radius = ring->transform().screenRect().width * 0.5f * js.handleRange;
    return r;
}

Vector2 PadHud::shaped(Vector2 s) {
    float m = std::min(1.0f, s.magnitude());
    if (m < kDeadZone) return {0, 0};
    return s * ((m - kDeadZone) / (1.0f - kDeadZone) / m);
}

void PadHud::lift(TouchBoard& board, int id, Finger& f) {
    if (f.down) board.up(id);
    f.down = false;
    f.target.reset();
}

void PadHud::setBack(World& world, bool held) {
    if (held == back_) return;
    back_ = held;
    world.input().setKey(KeyCode::Escape, held);
}

void PadHud::releaseAll(World& world, TouchBoard& board) {
    lift(board, kStickFinger, stick_);
    lift(board, kLookFinger, look_);
    for (int b = 0; b < ButtonCount; ++b)
        lift(board, kFirstButtonFinger + b, buttons_[size_t(b)]);
    setBack(world, false);
}

void PadHud::update(World& world, TouchBoard& board) {
    const Input& in = world.input();
    if (!in.padConnected()) {
        releaseAll(world, board);
        return;
    }
    bool dialog = UiSystem::topDialog(world) != nullptr;

    // the back key: Back always; B where it crouches nothing; Start over a dialog
    bool crouchable = !dialog && pressable(world, target(world, kButtons[Crouch]));
    bool back = in.padButton(PadButton::Back) || (in.padButton(PadButton::B) && (back_ || !crouchable)) ||
                (in.padButton(PadButton::Start) && (back_ || dialog));
    // a press of the back key that went down and up since the last frame still reaches the game
    bool tapped = !back && !back_ &&
                  (in.padButtonDown(PadButton::Back) || (in.padButtonDown(PadButton::B) && !crouchable) ||
                   (in.padButtonDown(PadButton::Start) && dialog));
    if (tapped) {
        world.input().setKey(KeyCode::Escape, true);
        world.input().setKey(KeyCode::Escape, false);
    }
    setBack(world, back);

    for (int b = 0; b < ButtonCount; ++b) {
        Finger& f = buttons_[size_t(b)];
        int id = kFirstButtonFinger + b;
        const ButtonBinding& bind = kButtons[b];
        bool held = false, pressed = false;
        for (PadButton p : bind.buttons) {
            if (p == kNone) continue;
            held = held || in.padButton(p);
            pressed = pressed || in.padButtonDown(p);
        }
        if (b == Run) {
            held = held || in.padAxis(PadAxis::LeftTrigger) >= kTriggerPull;
            pressed = pressed || (held && !f.down);
        }
        if (f.down) {
            GameObject* now = f.target.get();
            if (!held || !now || !now->activeInHierarchy()) lift(board, id, f);
            continue;
        }
        if (!pressed) continue;
        if ((b == Crouch && !crouchable) || (b == Pause && dialog)) continue;  // the back key's
        GameObject* go = target(world, bind);
        if (!pressable(world, go)) continue;
        board.down(id, screenCentre(*go));
        f.down = true;
        f.target = Ref<GameObject>(go);
        if (!held) lift(board, id, f);  // down and up since the last frame: a quick tap
    }

    stick(world, board, shaped({in.padAxis(PadAxis::LeftX), in.padAxis(PadAxis::LeftY)}));
    look(world, board, shaped({in.padAxis(PadAxis::RightX), in.padAxis(PadAxis::RightY)}));
}

void PadHud::stick(World& world, TouchBoard& board, Vector2 push) {
    GameObject* area = findActiveUiObject(world, "Joystick");
    Joystick* js = area ? area->getComponent<Joystick>() : nullptr;
    if (js && !js->isActiveAndEnabled()) js = nullptr;
    bool pushed = push.sqrMagnitude() > 0;
    if (stick_.down && (!pushed || !js || stick_.target.get() != area)) {
        lift(board, kStickFinger, stick_);
    } else if (!stick_.down && pushed && js && pressable(world, area)) {
        stick_.at = joystickReach(*area, *js).centre;
        board.down(kStickFinger, stick_.at);
        stick_.down = true;
        stick_.target = Ref<GameObject>(area);
    } else if (stick_.down) {
        // from the frame after the finger went down, so that a floating ring first comes to it;
        // the joystick's own dead zone is left behind by a push of at least a fifth
        JoystickReach reach = joystickReach(*area, *js);
        float m = std::min(1.0f, push.magnitude());
        board.move(kStickFinger, stick_.at + push.normalized() * (reach.radius * (0.2f + 0.8f * m)));
    }
}

void PadHud::look(World& world, TouchBoard& board, Vector2 push) {
    GameObject* area = findActiveUiObject(world, "LookArea");
    bool pushed = push.sqrMagnitude() > 0;
    if (look_.down && (!pushed || look_.target.get() != area)) {
        lift(board, kLookFinger, look_);
        return;
    }
    if (!pushed || !area) return;
    if (!look_.down) {
        Vector2 spot = openSpot(world, *area);
        if (UiSystem::pressTargetAt(world, spot) != area) return;
        look_.at = spot;
        board.down(kLookFinger, spot);
        look_.down = true;
        look_.target = Ref<GameObject>(area);
        return;
    }
    // the drag of this frame, by the time the last frame took (the look is a distance a frame)
    float dt = world.clock().unscaledDeltaTime();
    if (dt <= 0) dt = 1.0f / 60.0f;
    dt = std::min(dt, 0.1f);
    // a gentle push aims finely: the speed grows with the square of the push
    float m = std::min(1.0f, push.magnitude());
    Vector2 next = look_.at + push.normalized() * (kLookSpeed * m * m * dt);
    Rect r = area->transform().screenRect();
    if (next.x < r.x + 2 || next.x > r.x + r.width - 2 || next.y < r.y + 2 || next.y > r.y + r.height - 2) {
        lift(board, kLookFinger, look_);  // a new drag from the middle in the next frame
        return;
    }
    look_.at = next;
    board.move(kLookFinger, next);
}

}  // namespace gloam
