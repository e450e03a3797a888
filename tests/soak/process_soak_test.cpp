// The real program over long runs: 200,000 frames of random touches on a level play to their end
// (no button of theirs erases the progress or quits), and a hundred kills at random moments of a
// walk each leave a store that opens and holds a whole position.
//
//   GLOAM_SOAK_MONKEY_FRAMES   frames of random touches (200000)
//   GLOAM_PROCESS_KILL_TRIALS  kills (100)
#include <gtest/gtest.h>

#include <cstdlib>

#include "scenarios/gloam_process.h"

namespace gloam::test {
namespace {

long envLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atol(v) : fallback;
}

TEST(ProcessSoak, AMonkeyRunOfTwoHundredThousandFramesPlaysThemAll) {
    const long frames = envLong("GLOAM_SOAK_MONKEY_FRAMES", 200000);
    TempDir dir;
    GloamProcess p(
        {"--headless", "--stats", "--test-scenes", gloam::test::testScenesDir(), "--scene", "Rooms", "--seed",
         "7", "--monkey", std::to_string(frames), "--data-dir", dir.path() + "/data"},
        dir.path());
    ASSERT_TRUE(p.started());
    EXPECT_TRUE(p.wait(3000)) << "still running after 50 minutes";
    EXPECT_TRUE(p.exitedWith(0)) << p.how() << "\n" << p.err().substr(0, 2000);
    std::string out = p.out();
    auto at = out.rfind("stats:");
    ASSERT_NE(at, std::string::npos) << "no closing line";
    std::printf("process soak: %s", out.substr(at).c_str());
    EXPECT_EQ(out.find("stats: " + std::to_string(frames) + " frames played"), at) << out.substr(at);
}

TEST(ProcessSoak, AHundredKillsInAWalkEachLeaveAWholePosition) {
    const long trials = envLong("GLOAM_PROCESS_KILL_TRIALS", 100);
    WalkKills r = killWalks(int(trials), 7919u, 500000);
    std::printf("process soak: %d kills while walking\n", r.trials);
    EXPECT_TRUE(r.problems.empty()) << r.problems.size() << " problems, the first: " << r.problems.front();
}

}  // namespace
}  // namespace gloam::test
