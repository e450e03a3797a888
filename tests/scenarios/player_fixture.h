// The Arena played headless through the player's HUD, with the handles the player tests look at.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/recording_audio.h"
#include "game/menus/PauseMenuController.h"
#include "game/player/Agachar.h"
#include "game/player/Controller.h"
#include "game/player/FirstPersonController.h"
#include "game/player/FixedButton.h"
#include "game/player/FixedTouchField.h"
#include "game/player/PlayerSettings_JoystickStyle.h"
#include "game/player/Run.h"
#include "game/player/UnableAll.h"
#include "support/harness.h"

namespace gloam::test {

class PlayerArena : public ::testing::Test {
  protected:
    void SetUp() override { start(); }

    // A run of the game on this test's data folder: the Arena opened as a level start does it.
    void start() {
        h = std::make_unique<Harness>(dir.path());
        auto problems = h->open("Arena");
        std::string all;
        for (auto& p : problems)
            all += p + "\n";
        ASSERT_TRUE(problems.empty()) << all;
    }
    // Quits (the store reaches the disk) and starts again on the same data.
    void restart() {
        h.reset();
        start();
    }
    // The start drops the player (lifted by the crouch control) onto the floor.
    void settle(int frames = 60) { h->frames(frames); }
    void play(const std::string& script, int maxFrames = 20000) { ASSERT_EQ(h->play(script, maxFrames), ""); }

    GameObject& fpsObject() { return *h->object("_FPSPlayer"); }
    Vector3 position() { return fpsObject().transform().position(); }
    float yaw() { return fpsObject().transform().eulerAngles().y; }
    FirstPersonController& fpc() { return *h->component<FirstPersonController>("_FPSPlayer"); }
    CharacterController& capsule() { return *h->component<CharacterController>("_FPSPlayer"); }
    Agachar& crouch() { return *h->component<Agachar>("_FPSPlayer"); }
    UnableAll& lock() { return *h->component<UnableAll>("_FPSPlayer"); }
    gloam::Run& run() { return *h->component<gloam::Run>("RunButton"); }
    FixedButton& jumpButton() { return *h->component<FixedButton>("JumpButton"); }
    FixedTouchField& lookArea() { return *h->component<FixedTouchField>("LookArea"); }
    Joystick& joystick() { return *h->component<Joystick>("Joystick"); }
    PauseMenuController& pause() { return *h->component<PauseMenuController>("PauseMenu"); }
    PlayerSettings_JoystickStyle& style() {
        return *h->component<PlayerSettings_JoystickStyle>("JoystickStyle");
    }
    Transform& camera() { return h->object("PlayerCamera")->transform(); }
    RecordingAudio& audio() { return static_cast<RecordingAudio&>(*h->world().audioModule()); }
    Prefs& prefs() { return h->world().prefs(); }
    Clock& clock() { return h->world().clock(); }

    // Horizontal distance between two points.
    static float flat(Vector3 a, Vector3 b) { return Vector2::distance({a.x, a.z}, {b.x, b.z}); }

    TempDir dir;
    std::unique_ptr<Harness> h;
};

}  // namespace gloam::test
