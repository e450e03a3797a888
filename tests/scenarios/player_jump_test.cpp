// Jumping by the HUD's jump button and walking off the platform's ledge.
#include <vector>

#include "scenarios/player_fixture.h"

namespace gloam::test {
namespace {

using PlayerJump = PlayerArena;

TEST_F(PlayerJump, AHeldJumpButtonJumpsAgainAtEveryLanding) {
    settle();
    audio().clearPlays();
    float ground = position().y;
    float highest = ground;
    h->world().afterTick = [&](World&) { highest = std::max(highest, position().y); };
    play("down 0 JumpButton\nwait 180");
    auto jumps = audio().playsOf("jump");
    auto landings = audio().playsOf("landing");
    // a jump at 5 with twice the gravity stays up for about half a second
    ASSERT_GE(jumps.size(), 5u);
    EXPECT_LE(jumps.size(), 6u);
    EXPECT_GE(landings.size(), jumps.size() - 1);
    for (size_t i = 1; i < jumps.size(); ++i) {
        EXPECT_NEAR(jumps[i].time - jumps[i - 1].time, 0.54f, 0.05f);
        // each jump comes right after the landing before it
        EXPECT_NEAR(jumps[i].time - landings[i - 1].time, 0.02f, 0.021f);
    }
    EXPECT_GT(highest - ground, 0.5f);
    // letting go: the jump in progress lands and no other follows
    play("up 0\nwait 90");
    EXPECT_LE(audio().playsOf("jump").size(), jumps.size() + 1);
    size_t after = audio().playsOf("jump").size();
    h->frames(60);
    EXPECT_EQ(audio().playsOf("jump").size(), after);
    EXPECT_TRUE(capsule().isGrounded());
    EXPECT_FALSE(fpc().m_Jumping);
}

TEST_F(PlayerJump, StopAllReleasesAHeldJumpUntilItIsPressedAgain) {
    settle();
    audio().clearPlays();
    play("down 0 JumpButton\nwait 10");
    ASSERT_EQ(audio().countOf("jump"), 1u);
    lock().StopAll();
    EXPECT_FALSE(jumpButton().Pressed);
    EXPECT_FALSE(fpc().JumpAxis);
    EXPECT_FALSE(fpc().m_Jumping);
    play("wait 120");
    EXPECT_EQ(audio().countOf("jump"), 1u);
    play("up 0\nwait 2\nhold JumpButton 3\nwait 30");
    EXPECT_EQ(audio().countOf("jump"), 2u);
}

TEST_F(PlayerJump, WalkingOffTheLedgeStopsTheFallOnceThenGravityTakesOver) {
    settle();
    // up the ramp onto the platform, then north over its edge at z = 14
    play("walkto -8 -4\nwalkto -8 9\nface -8 20\nwait 1");
    ASSERT_NEAR(position().y, 2.98f, 0.05f);
    struct Sample {
        bool grounded;
        float vy;
    };
    std::vector<Sample> samples;
    h->world().afterTick = [&](World&) { samples.push_back({capsule().isGrounded(), fpc().m_MoveDir.y}); };
    audio().clearPlays();
    play("stick 0 1 90\nwait 30");
    h->world().afterTick = nullptr;
    // the first frame in the air after walking off sets the vertical speed to 0
    size_t off = 0;
    while (off < samples.size() && samples[off].grounded)
        ++off;
    ASSERT_LT(off + 3, samples.size());
    EXPECT_FLOAT_EQ(samples[off].vy, 0.0f);
    EXPECT_FLOAT_EQ(samples[off - 1].vy, -fpc().m_StickToGroundForce);
    // from there on gravity x 2 adds up, one physics step at a time
    const float perStep = 9.81f * fpc().m_GravityMultiplier * 0.02f;
    float previous = 0.0f;
    for (size_t i = off + 1; i < samples.size() && !samples[i].grounded; ++i) {
        float gained = previous - samples[i].vy;
        EXPECT_TRUE(std::fabs(gained) < 1e-4f || std::fabs(gained - perStep) < 1e-4f) << "frame " << i;
        previous = samples[i].vy;
    }
    EXPECT_LT(previous, -perStep * 5);
    // down on the floor: one landing, the fall stopped
    EXPECT_EQ(audio().countOf("landing"), 1u);
    EXPECT_NEAR(position().y, 0.98f, 0.05f);
    EXPECT_GT(position().z, 14.0f);
    EXPECT_TRUE(capsule().isGrounded());
}

}  // namespace
}  // namespace gloam::test
