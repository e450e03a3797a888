// The rules of the look and the head bob that a walk through a level cannot pin down exactly.
#include <gtest/gtest.h>

#include <cmath>

#include "game/player/CurveControlledBob.h"
#include "game/player/MouseLook.h"

namespace gloam {
namespace {

float pitchOf(Quaternion q) {
    return 2.0f * mathf::kRad2Deg * std::atan(q.x / q.w);
}

TEST(MouseLook, ThePitchIsClampedToItsLimits) {
    MouseLook look;
    struct Case {
        float pitch, expected;
    } cases[] = {{0, 0}, {45, 45}, {-89.5f, -89.5f}, {90, 90}, {120, 90}, {-135, -90}, {179, 90}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        Quaternion q = look.ClampRotationAroundXAxis(Quaternion::euler(c.pitch, 0, 0));
        EXPECT_NEAR(pitchOf(q), c.expected, 1e-3f);
        EXPECT_FLOAT_EQ(q.w, 1.0f);
    }
    look.MinimumX = -30;
    look.MaximumX = 10;
    EXPECT_NEAR(pitchOf(look.ClampRotationAroundXAxis(Quaternion::euler(-50, 0, 0))), -30, 1e-3f);
    EXPECT_NEAR(pitchOf(look.ClampRotationAroundXAxis(Quaternion::euler(25, 0, 0))), 10, 1e-3f);
    // the same rotation at any length clamps alike
    Quaternion q = Quaternion::euler(60, 0, 0);
    Quaternion scaled{q.x * 3, q.y * 3, q.z * 3, q.w * 3};
    EXPECT_NEAR(pitchOf(look.ClampRotationAroundXAxis(scaled)), 10, 1e-3f);
}

TEST(CurveControlledBob, TheDefaultCurveRisesFallsAndComesBack) {
    AnimationCurve c = CurveControlledBob::defaultCurve();
    struct Case {
        float t, value;
    } keys[] = {{0, 0}, {0.5f, 1}, {1, 0}, {1.5f, -1}, {2, 0}};
    for (auto& k : keys)
        EXPECT_NEAR(c.evaluate(k.t), k.value, 1e-6f) << k.t;
    // smooth between the keys: up in the first half of the cycle, down in the second
    EXPECT_GT(c.evaluate(0.25f), 0.3f);
    EXPECT_LT(c.evaluate(0.25f), 1.0f);
    EXPECT_LT(c.evaluate(1.25f), -0.3f);
    EXPECT_GT(c.evaluate(1.25f), -1.0f);
    EXPECT_LT(c.evaluate(0.75f), 1.0f);
    EXPECT_GT(c.evaluate(0.75f), 0.0f);
}

TEST(CurveControlledBob, DoHeadBobFollowsTheCurveAroundTheRestPositionAndWraps) {
    CurveControlledBob bob;
    bob.HorizontalBobRange = 0.1f;
    bob.VerticalBobRange = 0.2f;
    bob.VerticaltoHorizontalRatio = 2;
    bob.m_OriginalCameraPosition = {0.5f, 0.8f, 0.3f};
    bob.m_BobBaseInterval = 4;
    bob.m_Time = 2;
    // speed 2 for 0.5 s over an interval of 4: a quarter of a time unit a call, twice that vertically
    Vector3 first = bob.DoHeadBob(2, 0.5f);
    EXPECT_EQ(first, (Vector3{0.5f, 0.8f, 0.0f}));  // the camera's depth becomes 0
    EXPECT_FLOAT_EQ(bob.m_CyclePositionX, 0.25f);
    EXPECT_FLOAT_EQ(bob.m_CyclePositionY, 0.5f);
    Vector3 second = bob.DoHeadBob(2, 0.5f);
    EXPECT_NEAR(second.x, 0.5f + bob.Bobcurve.evaluate(0.25f) * 0.1f, 1e-6f);
    EXPECT_NEAR(second.y, 0.8f + 1.0f * 0.2f, 1e-6f);
    for (int i = 0; i < 3; ++i)
        bob.DoHeadBob(2, 0.5f);
    // vertical: 0.5 x 5 = 2.5, past the curve's end at 2, so back to 0.5
    EXPECT_FLOAT_EQ(bob.m_CyclePositionY, 0.5f);
    EXPECT_FLOAT_EQ(bob.m_CyclePositionX, 1.25f);
    // a cycle with no length stands still instead of running off
    bob.m_BobBaseInterval = 0;
    bob.DoHeadBob(2, 0.5f);
    EXPECT_FLOAT_EQ(bob.m_CyclePositionX, 1.25f);
}

}  // namespace
}  // namespace gloam
