// The flashback of the Scares, walked into through the HUD: it plays once, locks running, crouching
// and jumping for its length and gives them back, stretches by a pause, and is remembered across a
// reload (even when the player left while it played).
#include "game/player/FirstPersonController.h"
#include "game/player/Run.h"
#include "scenarios/scares_fixture.h"

namespace gloam::test {
namespace {

class ScaresFlashback : public Scares {
  protected:
    static constexpr float kLength = 4.0f;  // the scene's TimeToStop
    const std::string kKey = "PlayerSettings_HaveThisFlashback_1";

    // From the start, a straight walk north to just inside the volume (z -4 to -2); the last steps
    // are slow. Returns the game time at which the flashback began.
    float walkIn() {
        float began = -1;
        h->world().afterTick = [&](World& w) {
            if (began < 0 && active("WhiteLight")) began = w.clock().time();
        };
        walkTo(-32.8f, -3.5f);
        h->world().afterTick = nullptr;
        return began;
    }
    FirstPersonController& fpc() { return component<FirstPersonController>("_FPSPlayer"); }
    gloam::Run& run() { return component<gloam::Run>("RunButton"); }
    bool locked() { return !active("RunButton") && !active("CrouchButton") && !active("JumpButton"); }
    bool controlsBack() { return active("RunButton") && active("CrouchButton") && active("JumpButton"); }
};

TEST_F(ScaresFlashback, PlaysOnceLocksTheControlsForItsLengthAndPutsThemBack) {
    settle();
    EXPECT_FALSE(active("WhiteLight"));
    float began = walkIn();
    ASSERT_GT(began, 0) << "walking into the volume starts the flashback";
    EXPECT_TRUE(active("WhiteLight"));
    EXPECT_TRUE(locked());
    EXPECT_TRUE(active("Joystick"));  // the player can still walk
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 0.4f);
    EXPECT_EQ(component<Animation>("Flashback").playingClip(), "load");
    EXPECT_EQ(storedInt(kKey), 1);  // stored the moment it starts

    // the lock holds until TimeToStop of game time has passed since the start
    wait(began + kLength - clock().time() - 0.05f);
    EXPECT_TRUE(active("WhiteLight"));
    EXPECT_TRUE(locked());
    wait(0.1f);
    EXPECT_FALSE(active("WhiteLight"));
    EXPECT_TRUE(controlsBack());
    EXPECT_TRUE(active("Joystick"));
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 5.0f);
    EXPECT_EQ(h->object("Flashback"), nullptr) << "the volume destroys itself";

    // back through the place: nothing more happens
    walkTo(-32.8f, -8.0f);
    walkTo(-32.8f, -1.0f);
    EXPECT_FALSE(active("WhiteLight"));
    EXPECT_TRUE(controlsBack());
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 5.0f);
}

TEST_F(ScaresFlashback, RunningIntoItReleasesTheRunAndGivesTheJoystickBackAtTheEnd) {
    settle();
    // hold the run button (the joystick hides while running) and let the run carry the player in
    play("down 1 RunButton\nwait 10");
    ASSERT_TRUE(run().Running);
    ASSERT_FALSE(active("Joystick"));
    float began = -1;
    h->world().afterTick = [&](World& w) {
        if (began < 0 && active("WhiteLight")) began = w.clock().time();
    };
    for (int i = 0; i < 200 && began < 0; ++i)
        h->frames(1);
    h->world().afterTick = nullptr;
    ASSERT_GT(began, 0);
    EXPECT_FALSE(run().Running);
    EXPECT_FALSE(run().Pressed);
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 0.4f);
    play("up 1");
    wait(kLength + 0.1f);
    EXPECT_TRUE(active("Joystick"));
    EXPECT_FALSE(run().Running);
    EXPECT_EQ(component<Joystick>("Joystick").input(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 5.0f);
}

TEST_F(ScaresFlashback, APauseLengthensItByThePausedTime) {
    settle();
    float began = walkIn();
    ASSERT_GT(began, 0);
    tap("PauseButton");
    ASSERT_TRUE(pause().InPause);
    wait(3.0f);  // frames go on, game time stands still
    EXPECT_TRUE(active("WhiteLight"));
    tap("ResumeButton");
    ASSERT_FALSE(pause().InPause);
    // game time ran only while the game was not paused: the end comes TimeToStop of it after the start
    float left = began + kLength - clock().time();
    EXPECT_GT(left, 0.5f);
    wait(left - 0.05f);
    EXPECT_TRUE(active("WhiteLight"));
    wait(0.1f);
    EXPECT_FALSE(active("WhiteLight"));
    EXPECT_TRUE(controlsBack());
}

TEST_F(ScaresFlashback, ASeenFlashbackIgnoresThePlayerAfterAReloadEvenIfLeftWhilePlaying) {
    settle();
    ASSERT_GT(walkIn(), 0);
    wait(1.0f);
    restart();  // left in the middle: it still counts as seen
    settle();
    EXPECT_TRUE(controlsBack());
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 5.0f);
    // the restart puts the player back where they were, inside the volume: walk out and in again
    walkTo(-32.8f, -8.0f);
    walkTo(-32.8f, -1.0f);
    EXPECT_FALSE(active("WhiteLight"));
    EXPECT_TRUE(controlsBack());
    EXPECT_NE(h->object("Flashback"), nullptr) << "a seen flashback's volume stays in the level";
    EXPECT_EQ(storedInt(kKey), 1);
}

TEST_F(ScaresFlashback, SomethingElseThanThePlayerStartsNothing) {
    settle();
    auto& volume = component<BoxCollider>("Flashback");
    auto& crate = component<BoxCollider>("CrateA");  // tagged Untagged
    h->world().dispatchTrigger(volume, crate, true);
    wait(0.1f);
    EXPECT_FALSE(active("WhiteLight"));
    EXPECT_TRUE(controlsBack());
    EXPECT_FALSE(h->world().prefs().hasKey(stored(kKey)));
}

}  // namespace
}  // namespace gloam::test
