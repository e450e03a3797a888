// The store killed at random moments while its writer writes the frames handed to it, 500 times over
// (the unit tests do a few dozen): every time it opens without complaint, passes its integrity check
// and holds one whole frame, never older than the last one on disk, never a torn position.
//
//   GLOAM_STORE_KILL_TRIALS   trials (500)
#include <gtest/gtest.h>

#include "engine/store/kill_trials.h"

TEST(StoreEndurance, FiveHundredKillsLeaveNoBrokenOrTornStore) {
    gloam::test::StoreDir dir;
    ASSERT_FALSE(dir.path().empty());
    const int trials = gloam::test::killTrialCount(500);
    auto r = gloam::test::runKillTrials(dir.path(), trials, 7919u);
    EXPECT_EQ(r.trials, trials);
    EXPECT_TRUE(r.problems.empty()) << r.problems.size() << " problems, the first: " << r.problems.front();
    EXPECT_GT(r.framesSeen, trials) << "the children got far enough to be killed in mid-run";
    RecordProperty("framesSeen", r.framesSeen);
    RecordProperty("killedBeforeAFrame", r.killedBeforeAFrame);
    RecordProperty("mostFramesLost", r.mostFramesLost);
    std::printf(
        "store endurance: %d kills, %d frames written in all, %d kills before a first frame, "
        "at most %d frames lost to a kill\n",
        r.trials, r.framesSeen, r.killedBeforeAFrame, r.mostFramesLost);
}
