// A level played headless by random touches on its HUD for 200,000 frames (about 55 minutes of play
// at 60 frames a second), the store committing every frame as in play: no crash, no error line, and
// the memory in use at the end within 5% of what it was after the first 10,000 frames. The touches
// reach the pause menu too, so the run wanders through the main menu, the loading screens and the
// other levels, loading scenes over a hundred times.
//
//   GLOAM_SOAK_FRAMES   frames in all (200000)
//   GLOAM_SOAK_SCENE    the level (Rooms, the one with every kind of interactable)
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "support/harness.h"

namespace {

long envLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atol(v) : fallback;
}

// The resident memory of this process in kB (VmRSS of /proc/self/status).
long residentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

TEST(Soak, RandomTouchesForHoursLeakNothingAndLogNoError) {
    const long frames = envLong("GLOAM_SOAK_FRAMES", 200000);
    const char* scene = std::getenv("GLOAM_SOAK_SCENE");
    const std::string level = scene && *scene ? scene : "Rooms";
    const long warmup = std::min(frames, 10000L);

    gloam::test::Harness h("", 20240611u);
    auto problems = h.open(level);
    ASSERT_TRUE(problems.empty()) << problems.front();
    h.input().setMonkey(20240611u);
    // Where the touches took the player: frames in each scene, and scene changes.
    std::map<std::string, long> framesIn;
    std::string last = level;
    int changes = 0;
    long levelFrames = 0;  // frames with the player in the scene
    h.world().afterTick = [&](gloam::World&) {
        const std::string now = h.scenes().activeSceneName();
        ++framesIn[now];
        if (now != last) ++changes;
        last = now;
        if (h.world().find("_FPSPlayer")) ++levelFrames;
    };

    // The run goes in pieces; each piece's error lines are looked at and the kept lines dropped, so
    // that the memory measured is the game's and not this test's record of it.
    std::vector<std::string> errors;
    std::size_t infoLines = 0;
    long baseline = -1, done = 0;
    auto piece = [&](long n) {
        h.frames(static_cast<int>(n));
        done += n;
        for (auto& e : h.errorLog())
            if (errors.size() < 20) errors.push_back("frame " + std::to_string(done) + ": " + e);
        infoLines += h.infoLog().size();
        h.clearLogs();
    };
    while (done < warmup)
        piece(std::min(1000L, warmup - done));
    baseline = residentKb();
    ASSERT_GT(baseline, 0) << "VmRSS cannot be read";
    while (done < frames)
        piece(std::min(5000L, frames - done));
    const long end = residentKb();

    RecordProperty("scene", h.scenes().activeSceneName());
    RecordProperty("rss_after_warmup_kb", std::to_string(baseline));
    RecordProperty("rss_at_end_kb", std::to_string(end));
    RecordProperty("info_lines", std::to_string(infoLines));
    std::printf("soak: %ld frames, ended in %s; VmRSS %ld kB after %ld frames, %ld kB at the end (%+.2f%%)\n",
                frames, h.scenes().activeSceneName().c_str(), baseline, warmup, end,
                100.0 * double(end - baseline) / double(baseline));
    std::string where;
    for (auto& [name, n] : framesIn)
        where += " " + name + " " + std::to_string(n);
    std::printf("soak: %d scene changes; frames in each scene:%s\n", changes, where.c_str());
    EXPECT_GT(levelFrames, frames / 2) << "most of the run was play in a level, not in the menus";
    EXPECT_TRUE(errors.empty()) << errors.size() << " error lines, the first: " << errors.front();
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed memory in quarantine (a quarter of a gigabyte) and its shadow
    // grows with it: the resident size says nothing of the game's here, its leak check at exit does.
    (void)end;
#else
    EXPECT_LE(double(end), double(baseline) * 1.05) << "the memory in use grew by more than 5%";
#endif
}
