// The store across processes: killed at any moment while it writes, and two copies of the game on
// one store at once.
#include <gtest/gtest.h>

#include "kill_trials.h"

using namespace gloam;

namespace {

TEST(StoreProcesses, AKillAtAnyMomentLosesOnlyWhatWasNotYetWrittenAndTearsNoFrame) {
    test::StoreDir dir;
    int trials = test::killTrialCount(60);
    auto r = test::runKillTrials(dir.path(), trials, 20240611u);
    for (auto& p : r.problems)
        ADD_FAILURE() << p;
    EXPECT_EQ(r.trials, trials);
    EXPECT_GT(r.framesSeen, trials) << "the children got far enough to be killed in mid-run";
    RecordProperty("framesStored", r.framesSeen);
    RecordProperty("killedBeforeAFrame", r.killedBeforeAFrame);
    RecordProperty("mostFramesLost", r.mostFramesLost);
}

// A copy of the game: `frames` frames, each moving its own player, counting its own frames and
// writing one key both copies share; exits 0 when its log has no error. When `reportFd` is open, it
// writes there how many of its info lines said the store was busy, and how many that it wrote again.
[[noreturn]] void copyOfTheGame(const std::string& dir, char who, int frames, int startFd,
                                int reportFd = -1) {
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
    if (reportFd >= 0) {
        int said[2] = {0, 0};
        for (auto& l : log.infoLines()) {
            said[0] += l.find(": busy") != std::string::npos;
            said[1] += l.find(": writing again") != std::string::npos;
        }
        if (write(reportFd, said, sizeof said) != sizeof said) _exit(6);
    }
    _exit(log.errorLines().empty() ? 0 : 1);
}

// Both copies, started at once; each writes its report to `reportFd` when that is open. Waits for
// them, expecting each to end without an error line.
void playTwoCopies(const std::string& dir, int frames, int reportFd = -1) {
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> pids;
    for (char who : {'A', 'B'}) {
        pid_t pid = fork();
        if (pid == 0) {
            close(start[1]);
            copyOfTheGame(dir, who, frames, start[0], reportFd);
        }
        pids.push_back(pid);
    }
    close(start[0]);
    if (reportFd >= 0) close(reportFd);
    ASSERT_EQ(write(start[1], "go", 2), 2);  // both start at once
    close(start[1]);
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy reported an error: " << status;
    }
}

TEST(StoreProcesses, TwoCopiesOfTheGameOnOneStoreNeverCorruptItOrLoseTheirValues) {
    test::StoreDir dir;
    constexpr int kFrames = 600;
    playTwoCopies(dir.path(), kFrames);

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

TEST(StoreProcesses, TwoCopiesOnOneStoreSayOnceThatItIsBusyAndOnceThatTheyWriteAgain) {
    test::StoreDir dir;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // The copies' reports are small: they wait in the pipe until both have ended.
    playTwoCopies(dir.path(), 3000, report[1]);
    int busy = 0;
    for (int copy = 0; copy < 2; ++copy) {
        int said[2] = {-1, -1};
        ASSERT_EQ(read(report[0], said, sizeof said), static_cast<ssize_t>(sizeof said));
        EXPECT_LE(said[0], 1) << "busy lines of one copy";
        EXPECT_EQ(said[1], said[0]) << "one line when writing resumes after each busy line";
        busy += said[0];
    }
    close(report[0]);
    RecordProperty("copiesThatSawTheStoreBusy", busy);
}

}  // namespace
