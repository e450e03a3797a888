// The conventions the player's turning relies on.
#include <gtest/gtest.h>

#include "platform/math.h"

using namespace gloam;

namespace {
void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, PositiveYawTurnsRight) {
    // left-handed, y up, z forward: a positive rotation about up turns forward toward right
    expectNear(Quaternion::angleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
    expectNear(Quaternion::euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    // a negative pitch about the sideways axis looks up
    expectNear(Quaternion::angleAxis(-90, Vector3::right()) * Vector3::forward(), Vector3::up());
}

TEST(Math, CompositionAppliesTheRightOperandFirst) {
    Quaternion yaw = Quaternion::angleAxis(90, Vector3::up());
    Quaternion pitch = Quaternion::angleAxis(-45, Vector3::right());
    // pitch in the yawed frame: the view looks up-right
    Vector3 v = (yaw * pitch) * Vector3::forward();
    expectNear(v, Vector3{0.70710677f, 0.70710677f, 0});
    // composing yaws adds them
    Quaternion twice = yaw * yaw;
    expectNear(twice * Vector3::forward(), Vector3::back());
    // the inverse undoes
    expectNear(Quaternion::inverse(yaw) * (yaw * Vector3{1, 2, 3}), Vector3{1, 2, 3});
}

TEST(Math, LookRotationPointsForwardAtTheTarget) {
    struct Case {
        Vector3 dir;
    } cases[] = {{{1, 0, 0}}, {{0, 0, -1}}, {{1, 1, 1}}, {{0, 1, 0}}, {{-3, -2, 0.5f}}};
    for (auto& c : cases) {
        Quaternion q = Quaternion::lookRotation(c.dir);
        expectNear(q * Vector3::forward(), c.dir.normalized());
    }
    // level look-at keeps up up
    expectNear(Quaternion::lookRotation({1, 0, 0}) * Vector3::up(), Vector3::up());
}

TEST(Math, SlerpFollowsTheShorterArcAndClamps) {
    Quaternion a = Quaternion::identity();
    Quaternion b = Quaternion::angleAxis(90, Vector3::up());
    expectNear(Quaternion::slerp(a, b, 0.5f) * Vector3::forward(),
               Quaternion::angleAxis(45, Vector3::up()) * Vector3::forward());
    EXPECT_NEAR(Quaternion::angle(Quaternion::slerp(a, b, 2.0f), b), 0, 1e-3);  // clamped to 1
    // the negated quaternion is the same rotation: no long way round
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_NEAR(Quaternion::angle(Quaternion::slerp(a, negB, 0.5f), Quaternion::angleAxis(45, Vector3::up())),
                0, 1e-2);
}

TEST(Math, EulerRoundTrips) {
    Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 0}, {45, 90, 0}};
    for (auto e : cases) {
        Quaternion q = Quaternion::euler(e);
        Quaternion back = Quaternion::euler(q.eulerAngles());
        EXPECT_LT(Quaternion::angle(q, back), 0.05f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(Math, ClampingByComponents) {
    Vector3 v = Vector3::clamp({-5, 0.5f, 9}, {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(v, (Vector3{0, 0.5f, 1}));
    Vector2 w = Vector2::clamp({2, -2}, {-1, -1}, {1, 1});
    EXPECT_EQ(w, (Vector2{1, -1}));
    EXPECT_NEAR(Vector2::clampMagnitude({3, 4}, 1).magnitude(), 1, 1e-6);
    EXPECT_EQ(Vector2::clampMagnitude({0.3f, 0.4f}, 1), (Vector2{0.3f, 0.4f}));
}

TEST(Math, RoundingHalvesToEven) {
    struct Case {
        float in, out;
    } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {87.5f, 88}, {86.5f, 86}, {-0.5f, 0}, {1.4f, 1}};
    for (auto c : cases)
        EXPECT_EQ(mathf::roundHalfEven(c.in), c.out) << c.in;
}

TEST(Math, ProjectOnPlaneRemovesTheNormalPart) {
    expectNear(Vector3::projectOnPlane({1, 1, 0}, {0, 1, 0}), {1, 0, 0});
    // a zero normal leaves the vector alone
    expectNear(Vector3::projectOnPlane({1, 2, 3}, {}), {1, 2, 3});
    EXPECT_EQ(Vector3{}.normalized(), Vector3{});
}
