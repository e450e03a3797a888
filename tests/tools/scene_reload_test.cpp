// Scene files reloaded while the game runs: a saved file rebuilds the open scene with the player
// where they stood, looking where they looked; a broken file leaves the running scene as it was and
// puts the loader's lines on screen and in the log; another scene's file changes nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "tools_fixture.h"

namespace gloam {
namespace {

std::string level(const std::string& marker) {
    return test::playerLevel(R"({"id": "marker", "name": ")" + marker + R"("})");
}

class Reloading : public test::ToolsFixture {
  protected:
    // Frames until `done` holds (at most `limit`); false when it never did.
    template <class Done>
    bool pumpUntil(Done done, int limit = 120) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            pump(1);
        }
        return done();
    }
    GameObject& player() { return *findPlayer(session->world()); }
    float yaw() {
        Vector3 f = player().transform().forward();
        return std::atan2(f.x, f.z) * mathf::kRad2Deg;
    }
    float pitch() { return session->world().mainCamera()->transform().localEulerAngles().x; }
    std::vector<std::string> errors() { return session->world().memoryLog().errorLines(); }
    std::string lastLine() { return tools->console().lines().empty() ? "" : tools->console().lines().back(); }
};

TEST_F(Reloading, ASavedFileRebuildsTheSceneWithThePlayerWhereTheyStoodLookingWhereTheyLooked) {
    writeScene("Probe", level("Before"));
    start();
    ASSERT_TRUE(tools->reloader()) << tools->watchError();
    // walk somewhere, turn and look down, as a player does
    std::ofstream(dir.path() + "/walk.txt")
        << "walkto -28 -9\nface -20 -2\ndown 3 1000 360\ndrag 3 0 -60 10\nup 3\n";
    tools->queue("run " + dir.path() + "/walk.txt");
    ASSERT_TRUE(pumpUntil([&] { return lastLine().ends_with("played"); }, 2000)) << lastLine();
    pump(5);
    Vector3 stood = player().transform().position();
    float turned = yaw(), tilted = pitch();
    ASSERT_GT(std::fabs(tilted), 3.0f);

    writeScene("Probe", level("After"));
    ASSERT_TRUE(pumpUntil([&] { return object("After") != nullptr; }));
    EXPECT_EQ(object("Before"), nullptr);
    EXPECT_LT((player().transform().position() - stood).magnitude(), 0.05f);
    EXPECT_NEAR(yaw(), turned, 0.5f);
    EXPECT_NEAR(pitch(), tilted, 0.5f);
    // the look goes on from there, not from where the file starts it
    pump(30);
    EXPECT_NEAR(yaw(), turned, 0.5f);
    EXPECT_NEAR(pitch(), tilted, 0.5f);
    EXPECT_LT((player().transform().position() - stood).magnitude(), 0.05f);
    EXPECT_TRUE(tools->reloader()->problems().empty());
}

TEST_F(Reloading, AFileWithProblemsLeavesTheSceneRunningAndItsLinesOnScreen) {
    writeScene("Probe", level("Running"));
    start();
    ASSERT_TRUE(tools->reloader()) << tools->watchError();
    pump(2);
    const struct {
        const char* text;
        const char* line;  // in the first of the loader's lines
    } cases[] = {
        {R"({"objects": [ {"id": "a", )", "Probe.json:1:"},
        {R"({"objects": [{"id": "a", "name": "Thing", "components": [{"type": "Nonsense"}]}]})",
         "Probe: Thing: Nonsense: unknown component type"},
        {R"({"objects": [{"prefab": "player", "id": "player"}]})",
         "SavePosition.SV: no object with id \"save\""},
    };
    std::string marker = "Running";
    int mended = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        GameObject* running = object(marker);
        ASSERT_NE(running, nullptr);
        writeScene("Probe", c.text);
        ASSERT_TRUE(pumpUntil([&] { return !tools->reloader()->problems().empty(); }));
        EXPECT_NE(tools->reloader()->problems().front().find(c.line), std::string::npos)
            << tools->reloader()->problems().front();
        EXPECT_EQ(object(marker), running);
        auto log = errors();
        EXPECT_NE(
            std::find(log.begin(), log.end(), "SCENES: Probe was not reloaded; the scene runs on as it was:"),
            log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), tools->reloader()->problems().front()), log.end());
        // mended, the lines go and the scene is the file's
        marker = "Mended" + std::to_string(++mended);
        writeScene("Probe", level(marker));
        ASSERT_TRUE(pumpUntil([&] { return object(marker) != nullptr; }));
        EXPECT_TRUE(tools->reloader()->problems().empty());
    }
}

TEST_F(Reloading, AnotherScenesFileAndAnUnsettledSaveChangeNothingYet) {
    writeScene("Probe", level("Here"));
    start();
    ASSERT_TRUE(tools->reloader()) << tools->watchError();
    pump(2);
    GameObject* here = object("Here");
    writeScene("Other", R"({"objects": [{"id": "y", "name": "Changed"}]})");
    pump(30);
    EXPECT_EQ(object("Here"), here);
    // a save is taken once the file has been still for a moment
    writeScene("Probe", level("Saved"));
    now += std::chrono::milliseconds(1);
    tools->beforeFrame(now);
    EXPECT_EQ(object("Here"), here);
    now += SceneReloader::kSettle;
    tools->beforeFrame(now);
    EXPECT_NE(object("Saved"), nullptr);
}

}  // namespace
}  // namespace gloam
