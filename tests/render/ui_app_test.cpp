// The program in a window: screenshots of frame N, the frame statistics, and its errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/images.h"
#include "support/harness.h"

namespace gloam {
namespace {

// Runs the built program as a child process and judges it from outside, by its exit code, its
// printed text and the image files it writes. SetUp gives each test a temporary directory and the
// options common to its runs, and skips the test when there is no display. The tests append their
// own options and pass the whole line to gloam(), which waits for the program to end before
// returning.
struct Outcome {
    int rc = -1;
    std::string out;  // stdout and stderr
};

// The output is read to its end before pclose, so the program cannot stall on a full pipe. An rc
// of -1 means that it could not be started or did not exit normally, for example when killed by a
// signal.
Outcome gloam(const std::string& args) {
    Outcome r;
    std::string cmd = std::string(GLOAM_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class UiApp : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        // The trailing space lets the tests append their options directly.
        base = "--data-dir " + dir.path() + "/data --width 320 --height 180 ";
    }
    test::TempDir dir;
    std::string base;
};

TEST_F(UiApp, ScreenshotWritesThePictureOfFrameN) {
    std::string shot = dir.path() + "/frame.png", scripted = dir.path() + "/scripted.png";
    // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
    // closed before the program reads it. Waiting 2 frames puts its screenshot in frame 3.
    std::ofstream(dir.path() + "/input.txt") << "wait 2\nscreenshot " << scripted << "\n";
    Outcome r = gloam(base + "--screenshot " + shot + " --frames 4 --input " + dir.path() + "/input.txt");
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("wrote " + shot + " (frame 4)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wrote " + scripted + " (frame 3)"), std::string::npos) << r.out;
    for (auto& f : {shot, scripted}) {
        Bitmap img;
        std::string err;
        ASSERT_TRUE(loadImageFile(f, img, err)) << err;
        EXPECT_EQ(img.width, 320);
        EXPECT_EQ(img.height, 180);
    }
}

TEST_F(UiApp, StatsSplitTheFrameTimeEverySecond) {
    Outcome r = gloam(base + "--frames 80 --stats");
    ASSERT_EQ(r.rc, 0) << r.out;
    auto at = r.out.find("stats: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // Cuts out just the first statistics line, so the parts below cannot be matched in other
    // output.
    std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    for (const char* part : {" fps, frame ", "scene ", "ui ", "effects ", " draw calls, ", " triangles"})
        EXPECT_NE(line.find(part), std::string::npos) << line;
    // paced at the target frame rate of 60: 80 frames take more than a second
    float fps = std::stof(line.substr(7));
    // The 7 skipped characters are "stats: ", and stof stops at the text after the number.
    EXPECT_GT(fps, 0.0f) << line;
    EXPECT_LT(fps, 64.0f) << line;
}

TEST_F(UiApp, ProblemsEndTheRunWithTheirCode) {
    Outcome unknown = gloam(base + "--scene Nowhere --frames 1");
    EXPECT_EQ(unknown.rc, 2);
    EXPECT_NE(unknown.out.find("scene \"Nowhere\" is not in the build list"), std::string::npos)
        << unknown.out;
    // The folders in this path are not created, so the image cannot be written; that ends with
    // code 1, unlike the 2 for an unknown scene.
    Outcome unwritable = gloam(base + "--frames 1 --screenshot " + dir.path() + "/no/such/folder/x.png");
    EXPECT_EQ(unwritable.rc, 1) << unwritable.out;
    EXPECT_NE(unwritable.out.find("x.png"), std::string::npos) << unwritable.out;
}

}  // namespace
}  // namespace gloam
