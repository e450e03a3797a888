// The ceiling hatch and its crowbar in the Rooms: pressed without the tool, opened with it, and the
// tool's state read by the hatch after the tool has left the level, across restarts.
#include "scenarios/rooms_fixture.h"

namespace gloam::test {
namespace {

constexpr float kHatch[] = {-12, -4};
constexpr float kCrowbar[] = {-6, -4};

TEST_F(Rooms, TheHatchWithoutTheToolShowsItsTextAndRestsThreeSeconds) {
    walkTo(kHatch[0], kHatch[1]);
    ASSERT_TRUE(active("OpenHatch"));
    tap("OpenHatch");
    EXPECT_TRUE(active("HatchStuckText"));
    EXPECT_TRUE(active("Boards"));
    EXPECT_FALSE(active("OpenHatch"));
    EXPECT_TRUE(hasKey("PlayerSettings_Teto"));
    EXPECT_EQ(storedInt("PlayerSettings_Teto"), 0);
    // a pause during the rest lengthens it by the paused time
    wait(1.0f);
    tap("PauseButton");
    wait(2.5f);
    tap("ResumeButton");
    wait(1.8f);
    EXPECT_TRUE(active("HatchStuckText"));
    EXPECT_FALSE(active("OpenHatch"));
    wait(0.3f);
    EXPECT_FALSE(active("HatchStuckText"));
    EXPECT_TRUE(active("OpenHatch"));
    EXPECT_TRUE(active("Boards"));
}

TEST_F(Rooms, TheCrowbarOpensTheHatchForGood) {
    walkTo(kCrowbar[0], kCrowbar[1]);
    tap("TakeCrowbar");
    EXPECT_EQ(storedInt("PlayerSettings_ItemTweak_Teto"), 1);
    EXPECT_FALSE(active("TakeCrowbar"));
    EXPECT_EQ(h->object("Crowbar"), nullptr);  // gone at the end of the frame it was taken in

    walkTo(kHatch[0], kHatch[1]);
    tap("OpenHatch");
    EXPECT_FALSE(active("Boards"));
    EXPECT_FALSE(active("HatchStuckText"));
    EXPECT_EQ(storedInt("PlayerSettings_Teto"), 1);
    wait(3.2f);  // the rest ends; the open hatch never shows its prompt again
    EXPECT_FALSE(active("Boards"));
    EXPECT_FALSE(active("OpenHatch"));

    restart(1);
    EXPECT_EQ(h->object("HatchLock"), nullptr);  // an open hatch removes its lock at the start
    EXPECT_EQ(h->object("Crowbar"), nullptr);
    EXPECT_FALSE(active("Boards"));
    walkTo(kHatch[0], kHatch[1]);
    EXPECT_FALSE(active("OpenHatch"));
}

TEST_F(Rooms, ACrowbarTakenInAnEarlierRunOpensTheHatchAtTheFirstPress) {
    walkTo(kCrowbar[0], kCrowbar[1]);
    tap("TakeCrowbar");
    restart(1);
    EXPECT_EQ(h->object("Crowbar"), nullptr);  // removed at the start, its state still read below
    walkTo(kHatch[0], kHatch[1]);
    tap("OpenHatch");
    EXPECT_FALSE(active("Boards"));
    EXPECT_FALSE(active("HatchStuckText"));
    EXPECT_EQ(storedInt("PlayerSettings_Teto"), 1);
    EXPECT_TRUE(h->errorLog().empty()) << h->errorLog().front();
}

}  // namespace
}  // namespace gloam::test
