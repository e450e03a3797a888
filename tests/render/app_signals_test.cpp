// The program in a window stopped by SIGTERM, SIGINT and SIGHUP while the player walks: the run
// ends at the next frame with the store written and closed, and exits 0.
#include <gtest/gtest.h>

#include <cstdlib>

#include "scenarios/gloam_process.h"

namespace gloam::test {
namespace {

TEST(WindowSignals, AStopSignalEndsTheRunWithTheStoreWrittenAndClosed) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        for (auto& problem : stopAWalk(sig, true))
            ADD_FAILURE() << strsignal(sig) << ": " << problem;
}

}  // namespace
}  // namespace gloam::test
