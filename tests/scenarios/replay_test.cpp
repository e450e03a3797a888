// A run's recorded input, played back with the same frame time and seed, gives the same world and
// the same stored keys; and random touches on the HUD for a long while break nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/harness.h"

using gloam::test::TempDir;

namespace {

// Arena stands in the test build list
const std::string kTestScenes = " --test-scenes " + gloam::test::testScenesDir();

// Runs the game through the shell and waits for it to end. Gives back its exit code, or -1 if the
// shell could not be started or did not exit normally. The shell splits args at spaces, so a path
// inside it must hold none.
int run(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
    TempDir tmp;
    std::string cmd = std::string(GLOAM_BINARY) + " " + args + " 2>" + tmp.path() + "/err";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    size_t n;
    std::string o;
    // Stdout is drained to its end before pclose, since a child facing a full pipe would block.
    // Stderr goes to a file, so there is no second pipe to empty.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        o.append(buf.data(), n);
    int status = pclose(p);
    if (out) *out = o;
    if (err) {
        // Read only after pclose, when the child has finished writing, and before tmp goes out of
        // scope.
        std::ifstream e(tmp.path() + "/err");
        std::stringstream ss;
        ss << e.rdbuf();
        *err = ss.str();
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string dump(const std::string& dir) {
    std::string out;
    run("--dump-prefs --data-dir " + dir, &out);
    return out;
}

}  // namespace

TEST(Replay, ARecordingPlaysBackToTheSameStoredKeys) {
    TempDir a, b, files;
    std::string rec = files.path() + "/rec.txt";
    std::string err;
    ASSERT_EQ(run("--headless --scene Arena" + kTestScenes + " --frames 900 --monkey 900 --seed 7 --record " +
                      rec + " --data-dir " + a.path(),
                  nullptr, &err),
              0)
        << err;
    // The second run has no --monkey and starts on a fresh data folder, so the recording is its
    // only source of touches.
    ASSERT_EQ(run("--headless --scene Arena" + kTestScenes + " --frames 900 --seed 7 --input " + rec +
                      " --data-dir " + b.path(),
                  nullptr, &err),
              0)
        << err;
    std::string da = dump(a.path()), db = dump(b.path());
    // Two empty dumps would compare equal; this makes sure there are stored keys to compare.
    EXPECT_NE(da.find("PlayerSettings_XYZ"), std::string::npos);
    EXPECT_EQ(da, db);
}

TEST(Replay, AControllersRecordingPlaysBackToTheSameStoredKeys) {
    TempDir a, b, files;
    std::string script = files.path() + "/pad.txt", rec = files.path() + "/rec.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game opens it.
    std::ofstream(script) << "wait 60\npad stick left 0.3 1\npad stick right 0.7 0.2\nwait 40\n"
                             "pad press a\nwait 30\npad stick right 0 0\npad stick left -1 0\nwait 30\n"
                             "pad button leftshoulder down\nwait 20\npad disconnect\nwait 20\n";
    std::string err;
    ASSERT_EQ(run("--headless --scene Arena" + kTestScenes + " --frames 300 --seed 3 --input " + script +
                      " --record " + rec + " --data-dir " + a.path(),
                  nullptr, &err),
              0)
        << err;
    std::ifstream f(rec);
    std::stringstream recorded;
    recorded << f.rdbuf();
    // 0.3 has no exact float. Nine significant digits, 0.300000012, are enough to read the same
    // float back, so playback gets the identical stick position.
    EXPECT_NE(recorded.str().find("pad stick left 0.300000012 1"), std::string::npos) << recorded.str();
    EXPECT_NE(recorded.str().find("pad button a down"), std::string::npos);
    // Touches recorded beside the pad events that cause them would reach the playback twice.
    EXPECT_EQ(recorded.str().find("down 920"), std::string::npos)
        << "the controller's fingers follow from it";
    ASSERT_EQ(run("--headless --scene Arena" + kTestScenes + " --frames 300 --seed 3 --input " + rec +
                      " --data-dir " + b.path(),
                  nullptr, &err),
              0)
        << err;
    std::string da = dump(a.path()), db = dump(b.path());
    EXPECT_NE(da.find("PlayerSettings_XYZ"), std::string::npos);
    EXPECT_EQ(da, db);
}

TEST(Replay, RandomTouchesOnTheHudBreakNothing) {
    TempDir data;
    std::string err;
    EXPECT_EQ(
        run("--headless --scene Arena" + kTestScenes + " --monkey 3000 --seed 3 --data-dir " + data.path(),
            nullptr, &err),
        0);
    // Exit code 0 alone is not enough: a single line on stderr fails the test too.
    EXPECT_EQ(err, "");  // no error line
}
