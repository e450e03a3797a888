// The Arena played headless through the player's HUD, with the handles the player tests look at.
#pragma once

#include <string>

#include "game/menus/PauseMenuController.h"
#include "game/player/Agachar.h"
#include "game/player/Controller.h"
#include "game/player/FirstPersonController.h"
#include "game/player/FixedButton.h"
#include "game/player/FixedTouchField.h"
#include "game/player/PlayerSettings_JoystickStyle.h"
#include "game/player/Run.h"
#include "game/player/UnableAll.h"
#include "support/level_fixture.h"

namespace gloam::test {

class PlayerArena : public LevelTest {
  protected:
    void SetUp() override { start(); }

    // A run of the game on this test's data folder: the Arena opened as a level start does it.
    void start() {
        boot();
        openScene("Arena");
    }
    // Quits (the store reaches the disk) and starts again on the same data.
    void restart() { start(); }
    // The start drops the player (lifted by the crouch control) onto the floor.
    void settle(int frames = 60) { h->frames(frames); }

    GameObject& fpsObject() { return object("_FPSPlayer"); }
    Vector3 position() { return fpsObject().transform().position(); }
    float yaw() { return fpsObject().transform().eulerAngles().y; }
    FirstPersonController& fpc() { return component<FirstPersonController>("_FPSPlayer"); }
    CharacterController& capsule() { return component<CharacterController>("_FPSPlayer"); }
    Agachar& crouch() { return component<Agachar>("_FPSPlayer"); }
    UnableAll& lock() { return component<UnableAll>("_FPSPlayer"); }
    gloam::Run& run() { return component<gloam::Run>("RunButton"); }
    FixedButton& jumpButton() { return component<FixedButton>("JumpButton"); }
    FixedTouchField& lookArea() { return component<FixedTouchField>("LookArea"); }
    Joystick& joystick() { return component<Joystick>("Joystick"); }
    PauseMenuController& pause() { return component<PauseMenuController>("PauseMenu"); }
    PlayerSettings_JoystickStyle& style() { return component<PlayerSettings_JoystickStyle>("JoystickStyle"); }
    Transform& camera() { return object("PlayerCamera").transform(); }

    // Horizontal distance between two points.
    static float flat(Vector3 a, Vector3 b) { return Vector2::distance({a.x, a.z}, {b.x, b.z}); }
};

}  // namespace gloam::test
