// The player's capsule in the Arena test level, steered by touches on the HUD as a player would:
// stairs and a ramp up to a platform, a duct that only a crouched player gets through, a pit
// whose respawn volume puts the player back, and a loose crate.
#include <gtest/gtest.h>

#include "support/harness.h"

using gloam::test::Harness;

namespace {

class ArenaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto problems = h.open("Arena");
        ASSERT_TRUE(problems.empty()) << problems.front();
        h.frames(60);  // settles on the floor at the spawn point
    }
    // Plays a script to its end (a closing wait, so that a last walkto runs out before it returns).
    std::string play(const std::string& script) { return h.play(script + "wait 1\n"); }
    gloam::Vector3 player() { return h.find("_FPSPlayer")->transform().position(); }
    gloam::CharacterController* capsule() { return h.component<gloam::CharacterController>("_FPSPlayer"); }

    Harness h;
};

TEST_F(ArenaTest, StairsAndTheRampLeadUpToThePlatform) {
    EXPECT_TRUE(capsule()->isGrounded());
    const float standing = player().y;  // on the floor, whose top is at 0
    // round the platform to the foot of the stairs, then up them
    ASSERT_EQ(play("walkto -20 16\nwalkto 1 16\nwalkto 1 9.5\nwalkto -6 9.5\n"), "");
    EXPECT_NEAR(player().y, standing + 2, 0.05f) << "on the platform, 2 up";
    EXPECT_TRUE(capsule()->isGrounded());
    // off the south edge, then up the ramp
    ASSERT_EQ(play("walkto -8 -4\nwalkto -8 8\n"), "");
    EXPECT_NEAR(player().y, standing + 2, 0.05f);
    EXPECT_TRUE(h.errorLog().empty()) << h.errorLog().front();
}

TEST_F(ArenaTest, OnlyACrouchedPlayerGetsThroughTheDuct) {
    ASSERT_EQ(play("walkto -36 -7\nface -36 1\n"), "");
    // standing, the duct's roof stops the player short of the partition
    ASSERT_EQ(play("stick 0 1 120\n"), "");
    EXPECT_LT(player().z, -4);
    EXPECT_GT(player().z, -4.6f) << "walked up to it";
    ASSERT_TRUE(h.active("CrouchButton"));
    ASSERT_EQ(play("tap CrouchButton\nwait 30\n"), "");
    EXPECT_EQ(capsule()->height, 0.25f);
    // inside the duct the crouch button is hidden; beyond it, it is back
    ASSERT_EQ(play("walkto -36 -2\n"), "");
    EXPECT_FALSE(h.active("CrouchButton"));
    ASSERT_EQ(play("walkto -36 2\nwait 10\n"), "");
    EXPECT_TRUE(h.active("CrouchButton"));
    EXPECT_TRUE(capsule()->isGrounded());
}

TEST_F(ArenaTest, FallingIntoThePitPutsThePlayerBackAtTheRespawnPoint) {
    ASSERT_EQ(play("walkto -1 -18\nface 4 -18\nstick 0 1 90\nwait 120\n"), "");
    EXPECT_EQ(h.countLogged("PLAYER: Resetando..."), 1u);
    EXPECT_NEAR(player().x, -20, 0.5f);
    EXPECT_NEAR(player().z, 0, 0.5f);
    EXPECT_TRUE(capsule()->isGrounded()) << "and stands on the floor there";
    EXPECT_LT(player().y, 1.2f);
}

TEST_F(ArenaTest, WalkingIntoTheCrateNudgesIt) {
    gloam::GameObject* crate = h.find("Crate");
    ASSERT_NE(crate, nullptr);
    const gloam::Vector3 before = crate->transform().position();
    ASSERT_EQ(play("face -28.5 -12.02\nstick 0 1 90\nwait 30\n"), "");
    const gloam::Vector3 after = crate->transform().position();
    EXPECT_GT(after.x - before.x, 0.02f) << "pushed away from the player";
    EXPECT_LT(player().x + 0.41f, after.x - 0.4f + 0.01f) << "and the player never went into it";
}

}  // namespace
