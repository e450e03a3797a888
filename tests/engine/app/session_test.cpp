// A run session driven headless by a test standing in for a front end's pump: the store's flushes,
// what ends a run and with which exit code, letting go of what was held, and the frame budget.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/app/session.h"
#include "engine/store/sqlite_store.h"
#include "game/player/FixedButton.h"
#include "game/register.h"
#include "support/harness.h"

namespace gloam {
namespace {

using namespace std::chrono_literals;

class Session : public ::testing::Test {
  protected:
    Session() {
        opts.headless = true;
        opts.scene = "Sandbox";
        opts.dataDir = dir.path() + "/data";
        opts.assetsDir = test::assetsDir();
        opts.testScenesDir = test::testScenesDir();
    }
    std::unique_ptr<RunSession> start() {
        WorldSetup setup = setupFor(opts);
        setup.echoLog = false;
        auto s = std::make_unique<RunSession>(opts, setup);
        EXPECT_EQ(s->start(), 0);
        return s;
    }
    std::string script(const std::string& text) {
        std::string path = dir.path() + "/input.txt";
        std::ofstream(path) << text;
        return path;
    }
    // The pump's body, `n` times while the run goes on.
    static void pump(RunSession& s, int n) {
        for (int i = 0; i < n && s.running(); ++i) {
            s.beginFrame();
            s.frame();
        }
    }
    // What a second program would read from the store's file now.
    int onDisk(const std::string& key) {
        MemoryLog log;
        SqliteStore reader(opts.dataDir, log, SqliteStore::Access::ReadOnly);
        return reader.getInt(key, -1);
    }

    test::TempDir dir;
    AppOptions opts;
};

TEST_F(Session, TheStoreReachesTheDiskAtTheFramesEndAndWhenTheGameGoesToTheBackground) {
    auto s = start();
    pump(*s, 2);
    s->world().prefs().setInt("SessionTest", 7);
    EXPECT_EQ(onDisk("SessionTest"), -1);
    s->background();
    EXPECT_EQ(onDisk("SessionTest"), 7);

    // a page that mirrors the store's folder hears of every frame whose changes were committed
    // (the store's writer puts a frame's changes on the disk while the next frames play)
    s->world().prefs().setInt("SessionTest", 8);
    pump(*s, 1);
    bool heard = s->storeCommitted();
    for (int f = 0; f < 2000 && !heard; ++f) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pump(*s, 1);
        heard = s->storeCommitted();
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(onDisk("SessionTest"), 8);
    pump(*s, 1);
    EXPECT_FALSE(s->storeCommitted());
}

TEST_F(Session, WhatEndsTheRunAndItsExitCode) {
    struct Case {
        const char* name;
        const char* input;  // an input script, or none
        bool closeWindow;   // the pump asks to quit after the first frame
        long long frames;
        long long played;
        int rc;
    } cases[] = {
        {"the last of --frames", nullptr, false, 5, 5, 0},
        {"the script's quit", "wait 2\nquit\n", false, 100, 3, 0},
        {"a failing script", "wait 1\ntap NoSuchButton\n", false, 100, 1, 1},
        {"the window closed", nullptr, true, 100, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opts.frames = c.frames;
        opts.inputScript = c.input ? script(c.input) : "";
        auto s = start();
        pump(*s, 1);
        if (c.closeWindow) s->requestQuit();
        pump(*s, 1000);
        EXPECT_FALSE(s->running());
        EXPECT_EQ(s->framesPlayed(), c.played);
        EXPECT_EQ(s->finish(), c.rc);
    }
}

TEST_F(Session, LosingTheFocusLetsGoOfTheFingersAndKeysHeld) {
    auto s = start();
    pump(*s, 2);
    s->beginFrame();
    s->fingerDown(0, {900, 300});
    s->fingerDown(1, {700, 400});
    s->key(KeyCode::W, true);
    s->frame();
    Input& input = s->world().input();
    EXPECT_GE(input.touchCount(), 2);
    EXPECT_TRUE(input.key(KeyCode::W));

    s->beginFrame();
    s->focusLost();
    s->frame();
    pump(*s, 1);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.key(KeyCode::W));
}

// A window at a few frames a second gets a whole click, down and up, between two frames; a
// phone's quick taps are the same. Each press still reaches the control, one frame down and one up.
TEST_F(Session, PressesShorterThanAFrameReachTheirControls) {
    opts.scene = "Arena";
    opts.scripts = {registerGameScripts};
    auto s = start();
    pump(*s, 2);
    // a finger's tap on the jump's hold button: held for the frame after it came, then let go
    auto* jump = s->world().find("JumpButton")->getComponent<FixedButton>();
    std::vector<bool> held;
    s->world().afterTick = [&](World&) { held.push_back(jump->Pressed); };
    s->beginFrame();
    s->fingerDown(0, screenCentre(jump->gameObject()));
    s->fingerUp(0);
    s->frame();
    pump(*s, 2);
    s->world().afterTick = nullptr;
    EXPECT_EQ(held, (std::vector<bool>{true, false, false}));

    // three clicks of the mouse between two frames: three presses
    GameObject& crouch = *s->world().find("CrouchButton");
    int clicks = 0;
    crouch.getComponent<Button>()->onClick.addListener([&] { ++clicks; });
    const Vector2 at = screenCentre(crouch);
    s->beginFrame();
    for (int i = 0; i < 3; ++i) {
        s->fingerDown(-1, at);
        s->fingerUp(-1);
    }
    s->frame();
    pump(*s, 6);
    EXPECT_EQ(clicks, 3);
}

TEST(FrameBudget, ScriptedAndScreenshotRunsTakeFixedStepsAndOthersTheClampedClock) {
    struct Case {
        const char* name;
        bool headless;
        const char* input;
        const char* screenshot;
        long long monkey;
        bool fixed, paced;
    } cases[] = {
        {"headless", true, "", "", -1, true, false},
        {"a window", false, "", "", -1, false, true},
        {"a window played by a script", false, "in.txt", "", -1, true, true},
        {"a window played by the monkey", false, "", "", 100, true, true},
        {"a window's screenshot", false, "", "shot.png", -1, true, false},
    };
    const auto t0 = FrameBudget::Clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppOptions o;
        o.headless = c.headless;
        o.inputScript = c.input;
        o.screenshot = c.screenshot;
        o.monkey = c.monkey;
        o.dt = 0.025f;
        FrameBudget b = FrameBudget::forRun(o);
        EXPECT_EQ(b.fixed(), c.fixed);
        EXPECT_EQ(b.paced(), c.paced);
        b.start(t0);
        if (c.fixed) {
            EXPECT_FLOAT_EQ(b.step(t0 + 3s), 0.025f);
        } else {
            EXPECT_NEAR(b.step(t0 + 16ms), 0.016f, 1e-6f);
            EXPECT_FLOAT_EQ(b.step(t0 + 16ms), FrameBudget::kMinStep);  // no time passed
            EXPECT_FLOAT_EQ(b.step(t0 + 3s), FrameBudget::kMaxStep);    // a dragged window
        }
    }
}

TEST(FrameBudget, APacedFrameIsDueByTheTargetFrameRate) {
    const auto t0 = FrameBudget::Clock::now();
    FrameBudget paced(false, 0.02f, true), unpaced(true, 0.02f, false);
    auto due = paced.due(t0, 50);
    ASSERT_TRUE(due);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*due - t0).count(), 20);
    for (int asFastAsItGoes : {0, -1, 1000, 9999})
        EXPECT_FALSE(paced.due(t0, asFastAsItGoes)) << asFastAsItGoes;
    EXPECT_FALSE(unpaced.due(t0, 50));
}

}  // namespace
}  // namespace gloam
