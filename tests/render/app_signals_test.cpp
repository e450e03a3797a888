// The program in a window stopped by SIGTERM, SIGINT and SIGHUP while the player walks: the run
// ends at the next frame with the store written and closed, and exits 0.
#include <gtest/gtest.h>

#include <cstdlib>

#include "scenarios/gloam_process.h"

namespace gloam::test {
namespace {

TEST(WindowSignals, AStopSignalEndsTheRunWithTheStoreWrittenAndClosed) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    const std::set<Position>& walked = arenaWalkPositions();
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        std::string data = dir.path() + "/data";
        std::vector<std::string> args = arenaWalkRun(dir.path());
        args.erase(args.begin());  // "--headless"
        args.insert(args.end(), {"--width", "320", "--height", "180"});
        GloamProcess p(args, dir.path());
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(walking(p, data)) << p.err();
        ASSERT_TRUE(p.running()) << "the walk ended before the signal: " << p.how() << "\n" << p.err();
        p.signal(sig);
        EXPECT_TRUE(p.wait(60)) << "still running a minute after the signal";
        EXPECT_TRUE(p.exitedWith(0)) << p.how() << "\n" << p.err();
        EXPECT_FALSE(std::filesystem::exists(data + "/prefs.db-wal"));
        bool holds = false;
        EXPECT_EQ(checkStoredPosition(data, walked, &holds), "");
        EXPECT_TRUE(holds);
    }
}

}  // namespace
}  // namespace gloam::test
