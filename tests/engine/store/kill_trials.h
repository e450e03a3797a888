// Kill trials: a child process plays frames that each move the player (three floats) and count the
// frame, handing them to the store's writer at the end of every frame, and is killed (SIGKILL) at a
// random moment. After every frame the child reports the frame and the last one its store said was
// on disk. After every kill the store must open without complaint, pass its integrity check and hold
// one whole frame (all three components from that same frame): one that the child handed over, and
// none older than the last frame on disk. What a kill loses is only what the writer had not yet
// written.
//
// The unit tests run a few dozen trials; a soak run can include this header and ask for hundreds.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/sqlite_store.h"
#include "store_support.h"

namespace gloam::test {

struct KillTrials {
    int trials = 0;
    int framesSeen = 0;          // the highest frame stored at the end
    int killedBeforeAFrame = 0;  // trials killed before their first frame completed
    int mostFramesLost = 0;      // frames handed over but not found after a kill, at most
    std::vector<std::string> problems;
};

// The position stored with frame f.
inline float killX(int f) {
    return static_cast<float>(f) * 0.25f;
}
inline float killY(int f) {
    return static_cast<float>(f) * -1.5f;
}
inline float killZ(int f) {
    return static_cast<float>(f) + 0.125f;
}

// The child: plays frames from the stored one on, reporting each completed frame on `out`.
[[noreturn]] inline void killChild(const std::string& dir, int out) {
    MemoryLog log;
    SqliteStore store(dir, log);
    if (!log.errorLines().empty()) _exit(3);
    for (int f = store.getInt("frame") + 1;; ++f) {
        store.setFloat("PlayerSettings_XYZ1x", killX(f));
        store.setFloat("PlayerSettings_XYZ1y", killY(f));
        store.setFloat("PlayerSettings_XYZ1z", killZ(f));
        store.setInt("frame", f);
        if (f % 50 == 0) store.setString("PlayerSettings_PlayTime1", "frame " + std::to_string(f));
        store.commitFrame();
        int report[2] = {f, f - static_cast<int>(store.framesNotOnDisk())};
        if (write(out, report, sizeof report) != sizeof report) _exit(4);
    }
}

// Number of trials: GLOAM_STORE_KILL_TRIALS when set, else `fallback`.
inline int killTrialCount(int fallback) {
    if (const char* v = std::getenv("GLOAM_STORE_KILL_TRIALS"); v && *v) return std::max(1, std::atoi(v));
    return fallback;
}

inline KillTrials runKillTrials(const std::string& dir, int trials, unsigned seed, int maxDelayUs = 25000) {
    KillTrials r;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay(0, maxDelayUs);
    int stored = 0;  // the frame the store held after the previous trial
    for (int t = 0; t < trials; ++t) {
        ++r.trials;
        int fds[2];
        if (pipe(fds) != 0) {
            r.problems.push_back("pipe failed");
            break;
        }
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            killChild(dir, fds[1]);
        }
        close(fds[1]);
        int last = stored, onDisk = stored, report[2] = {};
        bool any = false;
        // Every other trial waits for the child's first frame before its delay runs, so that on a
        // machine too busy to open a store within the delay the kills still land in the middle of
        // a run; the others may kill it at any moment from its start, the opening of the store too.
        if (t % 2 == 1 && read(fds[0], report, sizeof report) == sizeof report) {
            last = report[0];
            onDisk = report[1];
            any = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (read(fds[0], report, sizeof report) == sizeof report) {
            last = report[0];
            onDisk = report[1];
            any = true;
        }
        close(fds[0]);
        if (!any) ++r.killedBeforeAFrame;
        std::string where = "trial " + std::to_string(t) + ": ";
        if (WIFEXITED(status)) {
            r.problems.push_back(where + "the child stopped on its own with " +
                                 std::to_string(WEXITSTATUS(status)));
            continue;
        }

        std::string check = integrity(dir + "/" + SqliteStore::kFileName);
        if (check != "ok" && !(check.rfind("cannot open", 0) == 0 && stored == 0 && !any)) {
            r.problems.push_back(where + "integrity: " + check);
        }
        MemoryLog log;
        SqliteStore store(dir, log);
        for (auto& line : log.errorLines())
            r.problems.push_back(where + line);
        int frame = store.getInt("frame");
        if (frame < onDisk || frame > last + 1)
            r.problems.push_back(where + "holds frame " + std::to_string(frame) +
                                 ", the last completed was " + std::to_string(last) + " and frame " +
                                 std::to_string(onDisk) + " was on disk");
        r.mostFramesLost = std::max(r.mostFramesLost, last - frame);
        if (frame > 0) {
            float x = store.getFloat("PlayerSettings_XYZ1x"), y = store.getFloat("PlayerSettings_XYZ1y"),
                  z = store.getFloat("PlayerSettings_XYZ1z");
            if (x != killX(frame) || y != killY(frame) || z != killZ(frame))
                r.problems.push_back(where + "torn position at frame " + std::to_string(frame) + ": " +
                                     std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z));
        } else if (store.hasKey("PlayerSettings_XYZ1x")) {
            r.problems.push_back(where + "a position without a frame");
        }
        stored = frame;
        r.framesSeen = frame;
    }
    return r;
}

}  // namespace gloam::test
