// The Rooms scene played headless through the HUD: the player walks to a thing with `walkto`, taps
// its prompt by name, and the tests look at the world and at the stored keys.
#pragma once

#include <string>

#include "game/menus/PauseMenuController.h"
#include "support/level_fixture.h"

namespace gloam::test {

class Rooms : public LevelTest {
  protected:
    static constexpr int kSceneID = 94;  // the Rooms' Save

    void SetUp() override { start(); }

    // A run of the game on this test's data folder, the Rooms opened as a level start does it.
    void start(int settleFrames = 30) {
        boot();
        openScene("Rooms");
        if (HasFatalFailure()) return;
        h->frames(settleFrames);  // the player settles on the floor
    }
    // Quits (the store reaches the disk) and starts the game again on the same data.
    void restart(int settleFrames = 30) { start(settleFrames); }
    // Walks up to a thing by the wall: first into the hall in front of it, then to it.
    void walkTo(float x, float z) {
        float front = z < -15 ? z + 2.5f : (z > 8 ? z - 2.5f : z);
        turnTowards(x, front);
        // (a script that ends in a walkto would end before the walk does)
        play("walkto " + num(x) + " " + num(front) + "\nwalkto " + num(x) + " " + num(z) + "\nwait 1");
    }
    // Steering by touches cannot settle on a point right behind the player (its turn flips sides
    // every frame): a point well behind is first faced by way of a quarter turn.
    void turnTowards(float x, float z) {
        Transform& t = object("_FPSPlayer").transform();
        Vector3 p = t.position(), f = t.forward();
        Vector2 to{x - p.x, z - p.z};
        if (to.magnitude() < 1 || Vector2::dot(to.normalized(), Vector2(f.x, f.z).normalized()) > -0.3f)
            return;
        play("face " + num(p.x + f.z * 5) + " " + num(p.z - f.x * 5) + "\nwait 1");
    }

    // A stored key as the level's Save composes it.
    std::string stored(const std::string& key) const { return key + std::to_string(kSceneID); }
    bool hasKey(const std::string& key) { return h->world().prefs().hasKey(stored(key)); }
    int storedInt(const std::string& key) { return h->world().prefs().getInt(stored(key)); }
    void store(const std::string& key, int v) { h->world().prefs().setInt(stored(key), v); }

    PauseMenuController& pause() { return component<PauseMenuController>("PauseMenu"); }
    Vector3 playerPosition() { return object("_FPSPlayer").transform().position(); }
};

}  // namespace gloam::test
