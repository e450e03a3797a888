/*
 * Turns the held state of keys into finger presses, moves and lifts on the InputDriver. setKey()
 * only stores state; update() compares it with the state of the previous call, so buttons react to
 * a key going down, while the joystick reacts to keys being held. Each Finger remembers whether it
 * is down and on which object, and every lift goes through lift(), which keeps that record in step
 * with the driver.
 */
#include "engine/app/keyboard_hud.h"

#include "engine/ui/ui_system.h"

namespace gloam {

namespace {

struct ButtonBinding {
    const char* object;  // null: the prompt on screen
    KeyCode keys[2];
};
// Indexed by KeyboardHud::Button, so the rows must keep that enum's order. The index also picks
// the finger id: PauseButton is row 3, finger 901 + 3 = 904.
constexpr ButtonBinding kButtons[] = {
    {"RunButton", {KeyCode::LeftShift, KeyCode::RightShift}},
    {"JumpButton", {KeyCode::Space, KeyCode::None}},
    {"CrouchButton", {KeyCode::C, KeyCode::None}},
    {"PauseButton", {KeyCode::Escape, KeyCode::None}},
    {nullptr, {KeyCode::E, KeyCode::None}},
};

}  // namespace

InputField* focusedInputField(World& world) {
    for (auto* f : world.componentsOf<InputField>())
        if (f->isFocused() && f->isActiveAndEnabled()) return f;
    return nullptr;
}

void KeyboardHud::setKey(KeyCode k, bool held) {
    // None and Count are no slots for a key; larger values would write past the array.
    if (k == KeyCode::None || k >= KeyCode::Count) return;
    held_[size_t(k)] = held;
}

GameObject* KeyboardHud::buttonTarget(World& world, Button b) {
    if (const char* name = kButtons[b].object) return findActiveUiObject(world, name);
    for (GameObject* go : world.findAllWithTag("Prompt"))
        if (go->transform().isRect()) return go;
    return nullptr;
}

// Harmless on a finger that is not down: no fingerUp is sent, so releaseAll() can call it for each
// one.
void KeyboardHud::lift(InputDriver& driver, int id, Finger& f) {
    if (f.down) driver.fingerUp(id);
    f.down = false;
    f.target.reset();
}

void KeyboardHud::releaseAll(InputDriver& driver) {
    lift(driver, kJoystickFinger, joystick_);
    for (int b = 0; b < ButtonCount; ++b)
        lift(driver, kFirstButtonFinger + b, buttons_[size_t(b)]);
    held_.fill(false);
    // With the previous state cleared too, the next setKey(k, true) counts as a fresh press.
    was_.fill(false);
}

void KeyboardHud::update(World& world, InputDriver& driver) {
    bool suspended = focusedInputField(world) != nullptr;
    auto held = [&](KeyCode k) { return k != KeyCode::None && held_[size_t(k)]; };
    auto wentDown = [&](KeyCode k) { return held(k) && !was_[size_t(k)]; };

    // buttons: down with the key, held while it is, up with it or when the button goes away
    for (int b = 0; b < ButtonCount; ++b) {
        Finger& f = buttons_[size_t(b)];
        int id = kFirstButtonFinger + b;
        const ButtonBinding& bind = kButtons[b];
        bool keyHeld = held(bind.keys[0]) || held(bind.keys[1]);
        // Only a key going down presses: one already held when its button appears, or when typing
        // ends, does nothing until pressed again.
        bool pressed = wentDown(bind.keys[0]) || wentDown(bind.keys[1]);
        if (f.down) {
            GameObject* now = f.target.get();
            if (suspended || !keyHeld || !now || !now->activeInHierarchy()) lift(driver, id, f);
        } else if (!suspended && pressed) {
            // the back key closes a dialog on screen rather than pausing under it
            if (b == Pause && UiSystem::topDialog(world)) continue;
            if (GameObject* go = buttonTarget(world, Button(b))) {
                driver.fingerDown(id, screenCentre(*go));
                f.down = true;
                f.target = Ref<GameObject>(go);
            }
        }
    }

    // the joystick: down at its centre, then pushed by the ring's radius toward the keys
    Vector2 dir{0, 0};
    if (held(KeyCode::W) || held(KeyCode::UpArrow)) dir.y += 1;
    if (held(KeyCode::S) || held(KeyCode::DownArrow)) dir.y -= 1;
    if (held(KeyCode::D) || held(KeyCode::RightArrow)) dir.x += 1;
    if (held(KeyCode::A) || held(KeyCode::LeftArrow)) dir.x -= 1;
    // Keeps diagonals at the same reach: W and D give about (0.71, 0.71). Opposite keys cancel to
    // zero, which lifts the finger below.
    dir = dir.normalized();
    GameObject* area = findActiveUiObject(world, "Joystick");
    Joystick* js = area ? area->getComponent<Joystick>() : nullptr;
    if (js && !js->isActiveAndEnabled()) js = nullptr;
    // Past this test a finger still down has a joystick and the same area, so the last branch can
    // dereference both.
    if (joystick_.down && (suspended || dir.sqrMagnitude() == 0 || !js || joystick_.target.get() != area)) {
        lift(driver, kJoystickFinger, joystick_);
    } else if (!joystick_.down && !suspended && dir.sqrMagnitude() > 0 && js) {
        joystick_.centre = joystickReach(*area, *js).centre;
        driver.fingerDown(kJoystickFinger, joystick_.centre);
        joystick_.down = true;
        joystick_.target = Ref<GameObject>(area);
    } else if (joystick_.down) {
        // one frame after the finger went down, so that a floating ring first comes to it
        driver.fingerMove(kJoystickFinger, joystick_.centre + dir * joystickReach(*area, *js).radius);
    }
    // Runs even while typing or under a dialog, so a key press ignored there is not taken up
    // later.
    was_ = held_;
}

}  // namespace gloam
