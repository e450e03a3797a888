// The real program run in the background and stopped from outside: by SIGKILL at a random moment
// while the player walks, and by the signals that ask it to stop. The tests here and the soak suite
// share these pieces.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/sqlite_store.h"
#include "engine/store/store_support.h"
#include "support/harness.h"

extern char** environ;

namespace gloam::test {

// One run of the program, its standard output and error in files of `dir`.
class GloamProcess {
  public:
    GloamProcess(const std::vector<std::string>& args, const std::string& dir)
        : out_(dir + "/stdout"), err_(dir + "/stderr") {
        std::vector<std::string> all{GLOAM_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~GloamProcess() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
    }
    GloamProcess(const GloamProcess&) = delete;
    GloamProcess& operator=(const GloamProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() {
        if (pid_ <= 0 || done_) return false;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
        return !done_;
    }
    void signal(int sig) {
        if (running()) ::kill(pid_, sig);
    }
    // Waits at most `seconds` for the program to end (then kills it); true when it ended by itself.
    bool wait(double seconds) {
        bool ended = waitUntil([&] { return !running(); }, seconds);
        if (!ended && running()) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            done_ = true;
        }
        return ended;
    }
    bool exitedWith(int code) const { return done_ && WIFEXITED(status_) && WEXITSTATUS(status_) == code; }
    bool killedBy(int sig) const { return done_ && WIFSIGNALED(status_) && WTERMSIG(status_) == sig; }
    std::string out() const { return read(out_); }
    std::string err() const { return read(err_); }
    std::string how() const {
        if (!done_) return "still running";
        if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
        if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
        return "status " + std::to_string(status_);
    }

    // Polls `done` every millisecond for at most `seconds`.
    static bool waitUntil(const std::function<bool()>& done, double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static std::string read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

  private:
    std::string out_, err_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool done_ = false;
};

// The walk the signal and kill runs play in the Arena: back and forth between two lamps for as long
// as the run lasts, so that every frame stores a new position.
inline std::string arenaWalk() {
    std::string s;
    for (int i = 0; i < 200; ++i)
        s += "walkto BulbSpawn\nwalkto BulbCrate\n";
    return s;
}
constexpr int kWalkFrames = 30000;

using Position = std::array<float, 3>;

// Every position the walk stores, frame by frame: the same world played in this process (the
// headless run is the same from the same seed and frame time). Worked out once.
inline const std::set<Position>& arenaWalkPositions() {
    static const std::set<Position> seen = [] {
        std::set<Position> seen;
        Harness h("", 1);
        h.open("Arena");
        std::vector<InputCommand> cmds;
        std::string error;
        parseInputScript(arenaWalk(), "walk", cmds, error);
        h.input().setScript(std::move(cmds), "walk");
        auto& p = h.world().prefs();
        for (int f = 0; f < kWalkFrames; ++f) {
            h.frames(1);
            seen.insert(Position{p.getFloat("PlayerSettings_XYZ90x"), p.getFloat("PlayerSettings_XYZ90y"),
                                 p.getFloat("PlayerSettings_XYZ90z")});
        }
        return seen;
    }();
    return seen;
}

// The walk in the Arena run by the program on a fresh data folder `dir`/data.
inline std::vector<std::string> arenaWalkRun(const std::string& dir) {
    std::ofstream(dir + "/walk.txt") << arenaWalk();
    return {"--headless",
            "--test-scenes",
            gloam::test::testScenesDir(),
            "--scene",
            "Arena",
            "--frames",
            std::to_string(kWalkFrames),
            "--seed",
            "1",
            "--data-dir",
            dir + "/data",
            "--input",
            dir + "/walk.txt"};
}

// Waits until the walk is on: a frame of the level has stored the player's position.
inline bool walking(GloamProcess& p, const std::string& dataDir) {
    const std::string db = dataDir + "/" + SqliteStore::kFileName;
    return GloamProcess::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return !p.running() ||
                   (std::filesystem::exists(db) && readRows(db).count("PlayerSettings_XYZ90x") > 0);
        },
        60);
}

// The store a stopped run left: it opens without complaint, and holds no position or one of
// `walked`, its three components from one frame. "" when so, else what is wrong.
inline std::string checkStoredPosition(const std::string& dataDir, const std::set<Position>& walked,
                                       bool* holdsOne = nullptr) {
    MemoryLog log;
    SqliteStore store(dataDir, log);
    for (auto& e : log.errorLines())
        return "the store complains: " + e;
    const char* keys[] = {"PlayerSettings_XYZ90x", "PlayerSettings_XYZ90y", "PlayerSettings_XYZ90z"};
    int present = 0;
    for (auto* k : keys)
        present += store.hasKey(k) ? 1 : 0;
    if (holdsOne) *holdsOne = present == 3;
    if (present == 0) return "";
    if (present != 3) return std::to_string(present) + " of the three components of a position are stored";
    Position at{store.getFloat(keys[0]), store.getFloat(keys[1]), store.getFloat(keys[2])};
    if (walked.count(at)) return "";
    std::ostringstream s;
    s << "the stored position (" << at[0] << ", " << at[1] << ", " << at[2] << ") is no frame's position";
    return s.str();
}

struct WalkKills {
    int trials = 0;
    std::vector<std::string> problems;
};

// Walks killed by SIGKILL at a random moment up to `maxDelayUs` after the first position was
// stored; after each, the store must hold a whole position of the walk.
inline WalkKills killWalks(int trials, unsigned seed, int maxDelayUs) {
    const std::set<Position>& walked = arenaWalkPositions();
    std::mt19937 rng(seed);
    WalkKills r;
    for (int t = 0; t < trials; ++t) {
        ++r.trials;
        TempDir dir;
        GloamProcess p(arenaWalkRun(dir.path()), dir.path());
        std::string where = "trial " + std::to_string(t) + ": ";
        if (!p.started() || !walking(p, dir.path() + "/data") || !p.running()) {
            r.problems.push_back(where + "the walk did not start: " + p.err());
            continue;
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxDelayUs)(rng)));
        p.signal(SIGKILL);
        p.wait(60);
        if (!p.killedBy(SIGKILL)) r.problems.push_back(where + "the walk ended before the kill: " + p.how());
        bool holds = false;
        std::string problem = checkStoredPosition(dir.path() + "/data", walked, &holds);
        if (!problem.empty()) r.problems.push_back(where + problem);
        if (problem.empty() && !holds)
            r.problems.push_back(where + "the position stored before the kill is gone");
    }
    return r;
}

// The walk stopped by `sig` once it is on (in a window of 320 x 180 when `windowed`): the run must
// end within a minute with exit 0, the store written and closed (its journal folded in) and a whole
// position of the walk in it. What went wrong, empty when nothing did.
inline std::vector<std::string> stopAWalk(int sig, bool windowed) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    std::vector<std::string> args = arenaWalkRun(dir.path());
    if (windowed) {
        args.erase(args.begin());  // "--headless"
        args.insert(args.end(), {"--width", "320", "--height", "180"});
    }
    GloamProcess p(args, dir.path());
    if (!p.started() || !walking(p, data) || !p.running())
        return {"the walk did not go on: " + p.how() + "\n" + p.err()};
    p.signal(sig);
    std::vector<std::string> problems;
    if (!p.wait(60)) problems.push_back("still running a minute after the signal");
    if (!p.exitedWith(0)) problems.push_back("ended by " + p.how() + "\n" + p.err());
    if (std::filesystem::exists(data + "/prefs.db-wal")) problems.push_back("the store was not closed");
    bool holds = false;
    if (std::string bad = checkStoredPosition(data, arenaWalkPositions(), &holds); !bad.empty())
        problems.push_back(bad);
    else if (!holds)
        problems.push_back("the position stored before the signal is gone");
    return problems;
}

}  // namespace gloam::test
