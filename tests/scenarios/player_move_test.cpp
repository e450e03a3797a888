// Walking, turning and running through the Arena by touches on the HUD.
#include <cmath>

#include "scenarios/player_fixture.h"

namespace gloam::test {
namespace {

using PlayerMove = PlayerArena;

Vector3 flatVelocity(const CharacterController& cc) {
    return {cc.velocity().x, 0, cc.velocity().z};
}

TEST_F(PlayerMove, AnyPushOfTheJoystickWalksAtFullSpeedAndReleaseStopsAtOnce) {
    settle();
    struct Case {
        float x, y;
        Vector3 direction;
    } cases[] = {
        {0, 1, {0, 0, 1}}, {0, 0.15f, {0, 0, 1}}, {1, 0, {1, 0, 0}}, {-0.2f, -0.2f, {-0.7071f, 0, -0.7071f}}};
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stick " << c.x << " " << c.y);
        play("stick " + std::to_string(c.x) + " " + std::to_string(c.y) + " 40");
        Vector3 v = flatVelocity(capsule());
        EXPECT_NEAR(v.magnitude(), 5.0f, 0.01f);
        EXPECT_NEAR(v.x / 5.0f, c.direction.x, 0.01f);
        EXPECT_NEAR(v.z / 5.0f, c.direction.z, 0.01f);
        // the joystick's direction is the movement input, unshaped
        EXPECT_EQ(fpc().RunAxis, Vector2(0, 0));  // released at the end of the push
        Vector3 stopped = position();
        h->frames(10);
        EXPECT_LT(flat(position(), stopped), 1e-3f);
        EXPECT_NEAR(flatVelocity(capsule()).magnitude(), 0.0f, 1e-4f);
    }
}

TEST_F(PlayerMove, WalkingCoversTheDistanceOfItsPhysicsSteps) {
    settle();
    Vector3 start = position();
    play("stick 0 1 61");
    Vector3 end = position();
    // 60 frames of 1/60 s hold 50 physics steps of 0.02 s, give or take the one in progress
    EXPECT_NEAR(end.z - start.z, 5.0f, 0.21f);
    EXPECT_NEAR(end.x, start.x, 1e-3f);
}

TEST_F(PlayerMove, DraggingTheLookAreaTurnsAndTiltsByTheSensitivities) {
    settle();
    float sx = fpc().m_MouseLook.XSensitivity, sy = fpc().m_MouseLook.YSensitivity;
    play("down 0 LookArea\nwait 1\ndrag 0 100 0 10\nwait 1\nup 0\nwait 2");
    EXPECT_NEAR(yaw(), 100 * sx, 0.05f);
    EXPECT_FALSE(lookArea().Pressed);
    EXPECT_EQ(lookArea().TouchDist, Vector2(0, 0));  // released: no look input from the next frame on

    // dragging up looks up: a negative pitch
    play("down 0 LookArea\nwait 1\ndrag 0 0 60 6\nwait 1\nup 0\nwait 2");
    EXPECT_NEAR(camera().localEulerAngles().x, 360.0f - 60 * sy, 0.05f);

    // the pitch stops at the limits, the yaw never does (drags of 60 degrees a frame)
    play("down 0 LookArea\nwait 1\ndrag 0 0 2000 30\nwait 1\nup 0\nwait 2");
    EXPECT_NEAR(camera().localEulerAngles().x, 270.0f, 0.1f);
    play("down 0 LookArea\nwait 1\ndrag 0 0 -4000 60\nwait 1\nup 0\nwait 2");
    EXPECT_NEAR(camera().localEulerAngles().x, 90.0f, 0.1f);
    for (int i = 0; i < 3; ++i)
        play("down 0 LookArea\nwait 1\ndrag 0 400 0 20\nwait 1\nup 0\nwait 2");
    EXPECT_NEAR(yaw(), std::fmod(100 * sx + 1200 * sx, 360.0f), 0.1f);
}

TEST_F(PlayerMove, TheLookFollowsItsOwnFingerWhateverTheOtherThumbDoes) {
    settle();
    float sx = fpc().m_MouseLook.XSensitivity;
    // left thumb on the joystick (finger 0), right thumb on the look area (finger 1); the left thumb
    // lifts, so the look finger moves up to the first place in the list of touches
    play("down 0 Joystick\ndown 1 LookArea\nwait 2\nup 0\nwait 2\ndrag 1 100 0 10\nwait 1");
    EXPECT_NEAR(yaw(), 100 * sx, 0.05f);
    // the left thumb comes back (finger 0 again, now listed after the look finger)
    play("down 0 Joystick\nwait 2\ndrag 0 0 40 4\ndrag 1 -50 0 5\nwait 1\nup 1\nwait 1\nup 0\nwait 2");
    EXPECT_NEAR(yaw(), 50 * sx, 0.05f);
}

TEST_F(PlayerMove, ASecondFingerOnTheLookAreaTakesItOver) {
    settle();
    float sx = fpc().m_MouseLook.XSensitivity;
    // finger 1 rests on the look area, finger 2 comes down beside it and drags; finger 1 lifting
    // leaves the look with finger 2
    play("down 1 900 400\nwait 2\ndown 2 1000 300\nwait 2\nup 1\nwait 1\ndrag 2 100 0 10\nwait 1");
    EXPECT_TRUE(lookArea().Pressed);
    EXPECT_NEAR(yaw(), 100 * sx, 0.05f);
    play("up 2\nwait 2");
    EXPECT_FALSE(lookArea().Pressed);
}

TEST_F(PlayerMove, AMouseDragOnTheLookAreaTurnsToo) {
    settle();
    // the mouse is a pointer with a negative id: the look follows the mouse position
    play("down -1 960 360\nwait 1\ndrag -1 50 0 5\nwait 1\nup -1\nwait 2");
    EXPECT_NEAR(yaw(), 50 * fpc().m_MouseLook.XSensitivity, 0.05f);
}

TEST_F(PlayerMove, HoldingRunRunsStraightAheadWithTheJoystickHidden) {
    settle();
    Vector3 start = position();
    play("down 2 RunButton\nwait 60");
    EXPECT_TRUE(run().Running);
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 7.5f);
    EXPECT_FALSE(h->active("Joystick"));
    EXPECT_EQ(joystick().input(), Vector2(0, 0.01f));
    Vector3 v = flatVelocity(capsule());
    EXPECT_NEAR(v.z, 7.5f, 0.01f);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);

    // turning with the look area turns the run: a quarter turn right runs along +x
    float quarter = 90.0f / fpc().m_MouseLook.XSensitivity;
    play("down 1 LookArea\nwait 1\ndrag 1 " + std::to_string(quarter) + " 0 10\nwait 1\nup 1\nwait 20");
    v = flatVelocity(capsule());
    EXPECT_NEAR(v.x, 7.5f, 0.02f);
    EXPECT_NEAR(v.z, 0.0f, 0.02f);

    // letting go stops the player, restores the walking speed and shows the joystick again
    play("up 2\nwait 2");
    EXPECT_FALSE(run().Running);
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 5.0f);
    EXPECT_TRUE(h->active("Joystick"));
    EXPECT_EQ(joystick().input(), Vector2(0, 0));
    Vector3 stopped = position();
    h->frames(10);
    EXPECT_LT(flat(position(), stopped), 1e-3f);
    EXPECT_GT(position().z - start.z, 7.0f);
}

TEST_F(PlayerMove, TheJoystickThumbLiftedWhileRunningLeavesTheRunsPush) {
    settle();
    // walking sideways, run is held with the other thumb: the run's push replaces the thumb's
    Vector2 c = screenCentre(*h->object("Joystick"));
    std::string x = std::to_string(c.x), y = std::to_string(c.y);
    play("down 0 " + x + " " + y + "\nwait 1\nmove 0 " + std::to_string(c.x + 70) + " " + y +
         "\nwait 10\ndown 2 RunButton\nwait 10");
    ASSERT_TRUE(run().Running);
    play("up 0\nwait 30");
    EXPECT_EQ(joystick().input(), Vector2(0, 0.01f));
    Vector3 v = flatVelocity(capsule());
    EXPECT_NEAR(v.z, 7.5f, 0.01f);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    play("up 2\nwait 2");
    EXPECT_EQ(joystick().input(), Vector2(0, 0));
    EXPECT_LT(flatVelocity(capsule()).magnitude(), 1e-3f);
}

TEST_F(PlayerMove, ReleasingRunShowsTheJoystickInTheFixedStyleToo) {
    settle();
    play(
        "tap PauseButton\nwait 1\ntap OptionsButton\nwait 1\ntap OptionsNextPageButton\nwait 1\ntap "
        "JoystickStyleButton\nwait 1\ntap "
        "ResumeButton\nwait 1");
    ASSERT_EQ(joystick().mode(), Joystick::Mode::Fixed);
    play("hold RunButton 20\nwait 2");
    EXPECT_TRUE(h->active("Joystick"));
    EXPECT_FLOAT_EQ(fpc().m_RunSpeed, 5.0f);
}

}  // namespace
}  // namespace gloam::test
