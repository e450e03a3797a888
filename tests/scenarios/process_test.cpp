// The program stopped from outside while the player walks: SIGKILL at random moments leaves a store
// that opens and holds a whole position; SIGTERM, SIGINT and SIGHUP end the run at the next frame
// with the store written and closed, and exit 0, even in the middle of a frame of many touches.
#include <gtest/gtest.h>

#include "scenarios/gloam_process.h"

namespace gloam::test {
namespace {

TEST(Process, AStopSignalEndsTheRunWithTheStoreWrittenAndClosed) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        for (auto& problem : stopAWalk(sig, false))
            ADD_FAILURE() << strsignal(sig) << ": " << problem;
}

TEST(Process, AKillAtARandomMomentOfAWalkLeavesAWholePosition) {
    WalkKills r = killWalks(5, 20240611u, 300000);
    for (auto& p : r.problems)
        ADD_FAILURE() << p;
}

TEST(Process, AStopSignalInAFrameOfManyTouchesDoesNotWaitForTheRestOfTheScript) {
    // one frame of a quarter of a million touches, each a finger down and up again
    TempDir dir;
    const int kPairs = 250000;
    {
        std::ofstream s(dir.path() + "/touches.txt");
        for (int i = 0; i < kPairs; ++i)
            s << "down 0 100 100\nup 0\n";
    }
    std::string record = dir.path() + "/record.txt";
    GloamProcess p(
        {"--headless", "--test-scenes", gloam::test::testScenesDir(), "--scene", "Sandbox", "--frames", "10",
         "--data-dir", dir.path() + "/data", "--input", dir.path() + "/touches.txt", "--record", record},
        dir.path());
    ASSERT_TRUE(p.started());
    // the recording shows the frame's touches arriving
    ASSERT_TRUE(GloamProcess::waitUntil(
        [&] {
            std::error_code ec;
            auto size = std::filesystem::file_size(record, ec);
            return !p.running() || (!ec && size > 20 * 2000);
        },
        120));
    p.signal(SIGTERM);
    EXPECT_TRUE(p.wait(60)) << "still running a minute after the signal";
    EXPECT_TRUE(p.exitedWith(0)) << p.how() << "\n" << p.err();
    std::string recorded = GloamProcess::read(record);
    size_t downs = 0;
    for (size_t at = recorded.find("down 0"); at != std::string::npos; at = recorded.find("down 0", at + 1))
        ++downs;
    EXPECT_LT(downs, size_t(kPairs) / 2) << "the script was read on after the signal";
}

}  // namespace
}  // namespace gloam::test
