// The store across processes: killed at any moment while it writes, and two copies of the game on
// one store at once.
#include <gtest/gtest.h>

#include "kill_trials.h"

using namespace gloam;

namespace {

TEST(StoreProcesses, AKillAtAnyMomentLeavesTheLastFrameOrTheNextWhole) {
    test::StoreDir dir;
    int trials = test::killTrialCount(60);
    auto r = test::runKillTrials(dir.path(), trials, 20240611u);
    for (auto& p : r.problems)
        ADD_FAILURE() << p;
    EXPECT_EQ(r.trials, trials);
    EXPECT_GT(r.framesSeen, trials) << "the children got far enough to be killed in mid-run";
    RecordProperty("framesStored", r.framesSeen);
    RecordProperty("killedBeforeAFrame", r.killedBeforeAFrame);
}

// A copy of the game: `frames` frames, each moving its own player, counting its own frames and
// writing one key both copies share; exits 0 when its log has no error.
[[noreturn]] void copyOfTheGame(const std::string& dir, char who, int frames, int startFd) {
    char go = 0;
    if (read(startFd, &go, 1) != 1) _exit(5);
    MemoryLog log;
    log.setEcho(true);  // what went wrong shows in the test's output
    {
        SqliteStore store(dir, log);
        std::string p(1, who);
        for (int f = 1; f <= frames; ++f) {
            store.setFloat(p + "_x", test::killX(f));
            store.setFloat(p + "_y", test::killY(f));
            store.setFloat(p + "_z", test::killZ(f));
            store.setInt(p + "_frame", f);
            store.setFloat("shared", static_cast<float>(f) + (who == 'A' ? 0.5f : 0.25f));
            store.commitFrame();
            if (f % 100 == 0) store.flush();
        }
    }
    _exit(log.errorLines().empty() ? 0 : 1);
}

TEST(StoreProcesses, TwoCopiesOfTheGameOnOneStoreNeverCorruptItOrLoseTheirValues) {
    test::StoreDir dir;
    constexpr int kFrames = 600;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> pids;
    for (char who : {'A', 'B'}) {
        pid_t pid = fork();
        if (pid == 0) {
            close(start[1]);
            copyOfTheGame(dir.path(), who, kFrames, start[0]);
        }
        pids.push_back(pid);
    }
    close(start[0]);
    ASSERT_EQ(write(start[1], "go", 2), 2);  // both start at once
    close(start[1]);
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy reported an error: " << status;
    }

    EXPECT_EQ(test::integrity(dir.path() + "/prefs.db"), "ok");
    MemoryLog log;
    SqliteStore store(dir.path(), log);
    EXPECT_TRUE(log.errorLines().empty());
    for (std::string p : {"A", "B"}) {
        EXPECT_EQ(store.getInt(p + "_frame"), kFrames) << p;
        EXPECT_EQ(store.getFloat(p + "_x"), test::killX(kFrames)) << p;
        EXPECT_EQ(store.getFloat(p + "_y"), test::killY(kFrames)) << p;
        EXPECT_EQ(store.getFloat(p + "_z"), test::killZ(kFrames)) << p;
    }
    float shared = store.getFloat("shared");
    EXPECT_TRUE(shared == kFrames + 0.5f || shared == kFrames + 0.25f) << shared;
}

}  // namespace
