// The Scares scene played headless through the HUD: the player walks to each scare with `walkto`,
// raises the handheld camera by its button, and the tests look at the world, the log and the
// stored keys.
#pragma once

#include <cstdint>
#include <string>

#include "game/camera/CamController.h"
#include "game/menus/PauseMenuController.h"
#include "support/level_fixture.h"

namespace gloam::test {

class Scares : public LevelTest {
  protected:
    static constexpr int kSceneID = 95;  // the Scares' Save

    void SetUp() override { start(); }

    // A run of the game on this test's data folder, the Scares opened as a level start does it.
    void start() {
        boot(seed);
        openScene("Scares");
    }
    // Quits (the store reaches the disk) and starts the game again on the same data.
    void restart() { start(); }
    // The opening vignette hides the HUD for 1.1 s; this waits it out and lets the player settle.
    void settle() { wait(1.3f); }
    void walkTo(float x, float z) { play("walkto " + num(x) + " " + num(z) + " 3000\nwait 1"); }
    // Raises the handheld camera and waits until it is up.
    void raiseCamera() {
        tap("CameraButton");
        wait(1.1f);
        ASSERT_TRUE(cam().CamActive);
    }

    std::string stored(const std::string& key) const { return key + std::to_string(kSceneID); }
    int storedInt(const std::string& key) { return h->world().prefs().getInt(stored(key)); }

    CamController& cam() { return component<CamController>("CameraRig"); }
    PauseMenuController& pause() { return component<PauseMenuController>("PauseMenu"); }
    Transform& player() { return object("_FPSPlayer").transform(); }

    std::uint64_t seed = 1;
};

}  // namespace gloam::test
