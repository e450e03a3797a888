// The pause menu: pausing and resuming through its buttons, what the held controls do across a
// pause, and the menu's panels.
#include "scenarios/player_fixture.h"

namespace gloam::test {
namespace {

using PlayerPause = PlayerArena;

TEST_F(PlayerPause, PausingWhileRunningReleasesEveryControlAndKeepsTheRunSpeed) {
    settle();
    // run (finger 1) while looking (finger 2), then pause with a third finger
    play("down 1 RunButton\nwait 20\ndown 2 LookArea\nwait 1\ndrag 2 30 0 3");
    ASSERT_TRUE(run().Running);
    ASSERT_TRUE(lookArea().Pressed);
    play("tap PauseButton\nwait 1");
    EXPECT_TRUE(pause().InPause);
    EXPECT_FALSE(h->active("PlayerCanvas"));
    EXPECT_TRUE(h->active("PauseCanvas"));
    EXPECT_FLOAT_EQ(clock().timeScale(), 0.0f);
    EXPECT_FALSE(h->object("PlayerCamera")->getComponent<AudioListener>()->enabled());
    EXPECT_FALSE(run().Pressed);
    EXPECT_FALSE(run().Running);
    EXPECT_FALSE(jumpButton().Pressed);
    EXPECT_FALSE(lookArea().Pressed);
    EXPECT_EQ(joystick().input(), Vector2(0, 0));
    EXPECT_TRUE(h->object("Joystick")->activeSelf());
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 7.5f);

    // nothing moves or turns while paused, though the fingers stay where they were
    Vector3 here = position();
    float facing = yaw();
    play("drag 2 40 0 4\nwait 60");
    EXPECT_EQ(position(), here);
    EXPECT_FLOAT_EQ(yaw(), facing);

    // resumed: the held run and look do nothing until they are pressed again
    play("tap ResumeButton\nwait 30");
    EXPECT_FALSE(pause().InPause);
    EXPECT_TRUE(h->active("PlayerCanvas"));
    EXPECT_FALSE(h->active("PauseCanvas"));
    EXPECT_FLOAT_EQ(clock().timeScale(), 1.0f);
    EXPECT_TRUE(h->object("PlayerCamera")->getComponent<AudioListener>()->enabled());
    EXPECT_TRUE(h->active("Joystick"));
    EXPECT_FALSE(run().Running);
    play("drag 2 40 0 4\nwait 5");
    EXPECT_FLOAT_EQ(yaw(), facing);
    EXPECT_LT(flat(position(), here), 1e-3f);
    play("up 1\nup 2\nwait 2");

    // the walk goes on at 7.5 until the run button is pressed and released again
    play("stick 0 1 30");
    EXPECT_NEAR(Vector2(capsule().velocity().x, capsule().velocity().z).magnitude(), 7.5f, 0.01f);
    play("tap RunButton\nwait 2\nstick 0 1 30");
    EXPECT_NEAR(Vector2(capsule().velocity().x, capsule().velocity().z).magnitude(), 5.0f, 0.01f);
}

TEST_F(PlayerPause, AJumpHeldThroughThePauseDoesNotJumpAfterIt) {
    settle();
    audio().clearPlays();
    play("down 1 JumpButton\nwait 5\ntap PauseButton\nwait 30\ntap ResumeButton\nwait 3");
    size_t jumps = audio().countOf("jump");
    play("wait 90");
    EXPECT_EQ(audio().countOf("jump"), jumps);
    EXPECT_FALSE(jumpButton().Pressed);
    play("up 1\nwait 2\nhold JumpButton 3\nwait 10");
    EXPECT_EQ(audio().countOf("jump"), jumps + 1);
}

TEST_F(PlayerPause, TheListenerIsOffExactlyWhilePaused) {
    settle();
    std::vector<std::pair<bool, bool>> frames;  // paused, listener heard
    h->world().afterTick = [&](World&) { frames.push_back({pause().InPause, audio().listenerWasOn()}); };
    play(
        "wait 5\ntap PauseButton\nwait 20\ntap ResumeButton\nwait 5\ntap PauseButton\nwait 3\ntap "
        "ResumeButton\nwait 3");
    h->world().afterTick = nullptr;
    int paused = 0;
    for (auto& [inPause, heard] : frames) {
        EXPECT_NE(inPause, heard);
        paused += inPause;
    }
    EXPECT_GT(paused, 20);
}

TEST_F(PlayerPause, ScaledTimedSequencesStandStillWhilePaused) {
    settle();
    lock().UnableAllButtons();
    play("wait 30\ntap PauseButton\nwait 240\ntap ResumeButton\nwait 20");
    // 0.5 s before the pause and 0.35 s after it: the lock still holds
    EXPECT_FALSE(h->object("RunButton")->activeSelf());
    play("wait 12");
    EXPECT_TRUE(h->object("RunButton")->activeSelf());
}

TEST_F(PlayerPause, ThePanelsToggleAndTheMenuReopensOnTheLastOne) {
    settle();
    play("tap PauseButton\nwait 1");
    EXPECT_TRUE(h->active("StartMenu"));
    EXPECT_FALSE(h->active("OptionsMenu"));
    EXPECT_TRUE(h->active("PauseHint"));
    play("tap OptionsButton\nwait 1");
    EXPECT_FALSE(h->active("StartMenu"));
    EXPECT_TRUE(h->active("OptionsMenu"));
    EXPECT_FALSE(h->active("PauseHint"));  // every switch hides it
    play("tap AdvancedButton\nwait 1");
    EXPECT_TRUE(h->active("AdvancedMenu"));
    EXPECT_FALSE(h->active("OptionsMenu"));
    play("tap AdvancedBackButton\nwait 1");
    EXPECT_FALSE(h->active("AdvancedMenu"));
    EXPECT_TRUE(h->active("OptionsMenu"));
    EXPECT_TRUE(pause().inOptions());
    EXPECT_FALSE(pause().inAdvanced());

    // resumed from the options panel, the next pause opens on it, and the next switch goes back
    play("tap ResumeButton\nwait 1\ntap PauseButton\nwait 1");
    EXPECT_TRUE(h->active("OptionsMenu"));
    EXPECT_FALSE(h->active("StartMenu"));
    play("tap OptionsBackButton\nwait 1");
    EXPECT_TRUE(h->active("StartMenu"));
    EXPECT_FALSE(h->active("OptionsMenu"));
    EXPECT_FALSE(pause().inOptions());
}

// Back steps out of the pause menu a panel at a time, the way its own back buttons go, and
// resumes from the first panel; one press takes one step.
TEST_F(PlayerPause, BackStepsOutOfThePauseMenuOnePanelAtATime) {
    settle();
    const char* back = "key down escape\nwait 1\nkey up escape\nwait 1";
    play(
        "tap PauseButton\nwait 1\ntap OptionsButton\nwait 1\ntap AdvancedButton\nwait 1\ntap "
        "ResetButton\nwait 1");
    ASSERT_TRUE(h->active("ResetConfirm"));
    play(back);
    EXPECT_FALSE(h->active("ResetConfirm"));
    EXPECT_TRUE(h->active("AdvancedMenu"));
    play(back);
    EXPECT_FALSE(h->active("AdvancedMenu"));
    EXPECT_TRUE(h->active("OptionsMenu"));
    play("tap OptionsNextPageButton\nwait 1");
    play(back);
    EXPECT_FALSE(h->active("OptionsMenu"));
    EXPECT_TRUE(h->active("StartMenu"));
    EXPECT_TRUE(pause().InPause);
    play(back);
    EXPECT_FALSE(pause().InPause);
    EXPECT_TRUE(h->active("PlayerCanvas"));
    // the options open again on their first page
    play("tap PauseButton\nwait 1\ntap OptionsButton\nwait 1");
    EXPECT_TRUE(h->active("PicturePage"));
    EXPECT_FALSE(h->active("ControlsPage"));
}

TEST_F(PlayerPause, GoingBackFromAnOptionsPanelThatIsGoneChangesNothing) {
    settle();
    play("tap PauseButton\nwait 1\ntap OptionsButton\nwait 1");
    h->world().destroy(*h->object("OptionsMenu"));
    h->frames(1);
    pause().GoToOptions();
    EXPECT_TRUE(pause().inOptions());
    EXPECT_FALSE(h->active("StartMenu"));
    EXPECT_TRUE(h->errorLog().empty());
}

}  // namespace
}  // namespace gloam::test
