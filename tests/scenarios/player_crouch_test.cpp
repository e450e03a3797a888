// Crouching by the HUD's crouch button, the duct that only a crouched player fits, the stored
// posture, and the control lock.
#include "scenarios/player_fixture.h"

namespace gloam::test {
namespace {

using PlayerCrouch = PlayerArena;

TEST_F(PlayerCrouch, CrouchingShrinksTheCapsuleSlowsThePlayerAndIsStored) {
    settle();
    play("tap CrouchButton\nwait 30");
    EXPECT_TRUE(crouch().Agachado);
    EXPECT_FLOAT_EQ(capsule().height, 0.25f);
    EXPECT_FLOAT_EQ(capsule().radius, 0.25f);
    EXPECT_TRUE(capsule().enabled());
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 2.5f);
    EXPECT_FALSE(h->active("RunButton"));
    EXPECT_FALSE(h->active("JumpButton"));
    EXPECT_TRUE(h->active("CrouchButton"));
    EXPECT_EQ(prefs().getInt("PlayerSettings_Crouched90"), 1);
    play("stick 0 1 30");
    EXPECT_NEAR(Vector2(capsule().velocity().x, capsule().velocity().z).magnitude(), 2.5f, 0.01f);

    // standing up: the capsule is off while the player is lifted, and back on in the next frame
    play("wait 10");
    float before = position().y;
    // The finger is put down and lifted by hand, one frame each, so that the checks below land on
    // the one frame in which the capsule is off.
    h->input().fingerDown(0, screenCentre(*h->find("CrouchButton")));
    h->frames(1);
    h->input().fingerUp(0);
    h->frames(1);
    EXPECT_FALSE(crouch().Agachado);
    EXPECT_FALSE(capsule().enabled());
    EXPECT_NEAR(position().y, before + 0.7f, 1e-4f);
    h->frames(1);
    EXPECT_TRUE(capsule().enabled());
    EXPECT_FLOAT_EQ(capsule().height, 1.8f);
    EXPECT_FLOAT_EQ(capsule().radius, 0.41f);
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 5.0f);
    EXPECT_TRUE(h->active("RunButton"));
    EXPECT_TRUE(h->active("JumpButton"));
    EXPECT_EQ(prefs().getInt("PlayerSettings_Crouched90"), 0);
}

TEST_F(PlayerCrouch, OnlyACrouchedPlayerFitsTheDuctAndTheCrouchButtonHidesInside) {
    settle();
    play("walkto -36 -7\nface -36 10\nwait 1");
    // standing, the player stops at the duct's mouth (z = -4)
    play("stick 0 1 90");
    // At speed 5, 90 frames would cover 7.5 units, from z = -7 to 0.5, so it is the mouth that
    // stops the player. The standing radius of 0.41 holds the centre near -4.41; a radius of 0.25
    // would let it come to -4.25 and fail here.
    EXPECT_LT(position().z, -4.3f);
    EXPECT_TRUE(h->active("CrouchButton"));

    play("tap CrouchButton\nwait 30");
    play("walkto -36 -2\nwait 1");
    EXPECT_FALSE(h->active("CrouchButton"));
    play("walkto -36 1.5\nwait 1");
    EXPECT_TRUE(h->active("CrouchButton"));
    // back in, and something that is not the player going through changes nothing
    play("walkto -36 -2\nwait 1");
    EXPECT_FALSE(h->active("CrouchButton"));
    // The crate goes into the duct and then to z = 3, past the 1.5 where the player got the button
    // back. If its leaving counted as the player's, the button would show while the player is
    // still inside at z = -2. Each place is held for 30 frames so that physics steps run with the
    // crate there.
    GameObject* crate = h->object("Crate");
    crate->transform().setPosition({-36, 0.4f, -0.5f});
    h->frames(30);
    crate->transform().setPosition({-36, 0.4f, 3.0f});
    h->frames(30);
    EXPECT_FALSE(h->active("CrouchButton"));
}

TEST_F(PlayerCrouch, CrouchingWhileRunningStopsTheRunAndLeavesTheJoystickHidden) {
    struct Case {
        bool fixedStyle;
        bool joystickAfterStandingUp;
    } cases[] = {{false, false}, {true, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.fixedStyle ? "fixed joystick" : "floating joystick");
        restart();
        settle();
        // The style button toggles and the style may carry over a restart, so the menu is used
        // only when the style differs from the wanted one.
        if (c.fixedStyle != style().Active)
            play(
                "tap PauseButton\nwait 1\ntap OptionsButton\nwait 1\ntap OptionsNextPageButton\nwait 1\ntap "
                "JoystickStyleButton\nwait 1\n"
                "tap OptionsBackButton\nwait 1\ntap ResumeButton\nwait 1");
        ASSERT_EQ(style().Active, c.fixedStyle);
        // Finger 1 stays on the run button until after the checks, so it is the crouch that ends
        // the run and not a release.
        play("down 1 RunButton\nwait 20\ntap CrouchButton\nwait 5");
        EXPECT_FALSE(run().Running);
        EXPECT_FALSE(run().Pressed);
        EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 2.5f);
        EXPECT_FALSE(h->active("Joystick"));
        // A held run pushes the joystick by (0, 0.01), and any push walks at full speed, so a push
        // left behind would keep the crouched player moving.
        EXPECT_EQ(joystick().input(), Vector2(0, 0));
        play("up 1\ntap CrouchButton\nwait 5");
        EXPECT_FALSE(crouch().Agachado);
        EXPECT_EQ(h->active("Joystick"), c.joystickAfterStandingUp);
    }
}

TEST_F(PlayerCrouch, TheStoredPostureComesBackWithTheLevel) {
    settle();
    play("tap CrouchButton\nwait 60");
    Vector3 crouched = position();
    restart();
    // crouched: the small capsule, the slow speed, no run or jump button, and no lift
    EXPECT_TRUE(crouch().Agachado);
    EXPECT_FLOAT_EQ(capsule().height, 0.25f);
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 2.5f);
    EXPECT_FALSE(h->active("RunButton"));
    EXPECT_FALSE(h->active("JumpButton"));
    EXPECT_NEAR(flat(position(), crouched), 0.0f, 1e-4f);
    // No settle() comes after the restart, so a lift such as the 0.7 of standing up would still
    // show in the height.
    EXPECT_NEAR(position().y, crouched.y, 1e-4f);
    EXPECT_TRUE(capsule().enabled());
}

TEST_F(PlayerCrouch, TheControlLockHidesEveryControlForOneSecondOfGameTime) {
    settle();
    // Crouching first hides the run and jump buttons, which lets the end of the lock show that it
    // brings them back whatever the posture.
    play("tap CrouchButton\nwait 5\ndown 1 Joystick\nwait 2");
    lock().UnableAllButtons();
    for (const char* name : {"Joystick", "RunButton", "JumpButton", "CrouchButton"})
        EXPECT_FALSE(h->active(name));
    EXPECT_EQ(joystick().input(), Vector2(0, 0));
    play("up 1\nwait 55");  // 0.93 s
    EXPECT_FALSE(h->active("CrouchButton"));
    // 0.93 s is 56 frames; five more make 61, about 1.02 s, just past the lock's second.
    play("wait 5");
    // back after a second, though the player is still crouched
    for (const char* name : {"Joystick", "RunButton", "JumpButton", "CrouchButton"})
        EXPECT_TRUE(h->active(name));
    EXPECT_TRUE(crouch().Agachado);
    play("down 1 RunButton\nwait 5");
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 7.5f);
    play("up 1\nwait 5");
    // Releasing run sets the walking speed of 5, not the crouched 2.5, while the capsule keeps its
    // crouched height.
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 5.0f);
    EXPECT_FLOAT_EQ(capsule().height, 0.25f);
}

}  // namespace
}  // namespace gloam::test
