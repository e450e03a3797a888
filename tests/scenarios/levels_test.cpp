// The game's levels as data: every scene checks clean, every script of the game stands somewhere in
// the game, every text a player reads has its ten languages, the spawn and respawn points stand on
// floor in each level, the sewer's far decor is culled by distance, and each level survives 10,000
// frames of random touches on its HUD without an error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/loader.h"
#include "game/localization/Translator.h"
#include "game/persistence/Save.h"
#include "game/register.h"
#include "support/harness.h"

namespace gloam::test {
namespace {

// The scenes a player goes through: the menu, the loading screens, the levels and the ending.
const char* const kGameScenes[] = {"MainMenu", "LoadingLevel1", "LoadingMainMenu", "LoadingLevel2",
                                   "House",    "Sewer",         "Ending"};

// Builds a scene's objects without starting it (no hook runs) and visits every one of them.
void forEachObjectOf(Harness& h, const std::string& scene, const std::function<void(GameObject&)>& visit) {
    SceneLoader loader(h.world(), assetsDir());
    BuildResult r = loader.buildFile(scene, h.scenes().sceneFile(scene));
    ASSERT_TRUE(r.ok()) << scene << ": " << r.problems.front();
    std::function<void(GameObject&)> walk = [&](GameObject& go) {
        visit(go);
        for (auto* ch : go.transform().children())
            walk(ch->gameObject());
    };
    for (auto* root : r.roots)
        walk(*root);
    h.world().discard(r.roots);
}

TEST(Levels, EveryScenePassesTheSceneCheckWithNoSharedStoredKey) {
    std::string cmd = std::string(GLOAM_BINARY) + " --check-scenes 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    for (const char* scene : kGameScenes)
        EXPECT_NE(out.find(std::string(scene) + ": ok"), std::string::npos) << scene << "\n" << out;
    // no item of a level meets another in one stored key
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("warning") != std::string::npos)
            EXPECT_TRUE(line.find("(House)") == std::string::npos &&
                        line.find("(Sewer)") == std::string::npos)
                << line;
}

TEST(Levels, ThePlayersBuildListHoldsTheGameAndTheTestScenesStandInTheTestList) {
    TempDir data;
    WorldSetup s;
    s.dataDir = data.path();
    s.assetsDir = assetsDir();
    s.scripts = {registerGameScripts};
    WiredWorld world = makeWorld(s);
    SceneManager& players = *world.scenes;
    EXPECT_EQ(players.buildList(), std::vector<std::string>(std::begin(kGameScenes), std::end(kGameScenes)));
    Harness h;
    EXPECT_GT(h.scenes().buildList().size(), players.buildList().size());
    // a level's own store is numbered from 90 up in a test scene, below 90 in the game
    for (const std::string& scene : h.scenes().buildList()) {
        bool test = players.indexOf(scene) < 0;
        forEachObjectOf(h, scene, [&](GameObject& go) {
            if (Save* save = go.getComponent<Save>(); save && save->sceneID != 0)
                EXPECT_EQ(save->sceneID >= 90, test) << scene << ": sceneID " << save->sceneID;
        });
    }
}

TEST(Levels, EveryScriptOfTheGameStandsInTheGame) {
    TypeRegistry game;
    registerGameScripts(game);
    std::set<std::string> unused;
    for (auto& [name, type] : game.all())
        unused.insert(name);
    Harness h;
    for (const char* scene : kGameScenes)
        forEachObjectOf(h, scene, [&](GameObject& go) {
            for (auto& c : go.components())
                unused.erase(c->typeName());
        });
    std::string list;
    for (auto& name : unused)
        list += " " + name;
    EXPECT_TRUE(unused.empty()) << "scripts no scene of the game uses:" << list;
}

// A text a player reads: it holds a letter (numbers, counters and empty texts are not read as words).
bool readable(const std::string& s) {
    for (unsigned char c : s)
        if (std::isalpha(c) || c >= 0x80) return true;
    return false;
}

TEST(Levels, EveryTextAPlayerReadsInTheLevelsAndTheEndingHasItsTenLanguages) {
    Harness h;
    for (const char* scene : {"House", "Sewer", "Ending", "LoadingLevel2"}) {
        int texts = 0;
        forEachObjectOf(h, scene, [&](GameObject& go) {
            Text* text = go.getComponent<Text>();
            if (!text || !readable(text->text)) return;
            ++texts;
            Translator* tr = go.getComponent<Translator>();
            ASSERT_NE(tr, nullptr) << scene << ": " << go.name() << " (\"" << text->text
                                   << "\") has no Translator";
            EXPECT_EQ(tr->SV ? tr->SV->sceneID : -1, 0)
                << scene << ": " << go.name() << " reads the shared settings";
            const std::string* all[] = {&tr->ENGLISH_Text, &tr->PORTUGUES_Text, &tr->ESPANOL_Text,
                                        &tr->RUSSO_Text,   &tr->JAPONES_Text,   &tr->POLONES_Text,
                                        &tr->COREANO_Text, &tr->CHINES_Text,    &tr->FRENCH_Text,
                                        &tr->ITALIANO_Text};
            std::set<std::string> distinct;
            for (const std::string* t : all) {
                EXPECT_FALSE(t->empty()) << scene << ": " << go.name() << " misses a language";
                distinct.insert(*t);
            }
            // translated for real: only a name (the title, the REC mark) reads the same in every language
            bool name = text->text.find(' ') == std::string::npos && text->text.size() <= 6;
            if (!name)
                EXPECT_GE(distinct.size(), 8u) << scene << ": " << go.name() << " (\"" << text->text << "\")";
        });
        EXPECT_GT(texts, 5) << scene;
    }
}

struct Point {
    const char* level;
    int sceneID;
    bool respawn;  // the respawn point (stored as where the player stood), else the spawn point
};
std::string pointName(const Point& p) {
    return std::string(p.level) + (p.respawn ? "Respawn" : "Spawn");
}
void PrintTo(const Point& p, std::ostream* os) {
    *os << pointName(p);
}

class LevelPoints : public ::testing::TestWithParam<Point> {};

TEST_P(LevelPoints, StandOnFloorInsideTheLevel) {
    const Point& pt = GetParam();
    const Vector3 want = pt.respawn ? Vector3(-20, 1, 0) : Vector3(-32.822f, 1, -12.02f);
    TempDir dir;
    {
        Harness h(dir.path());
        if (pt.respawn) {
            std::string k = "PlayerSettings_XYZ" + std::to_string(pt.sceneID);
            h.world().prefs().setFloat(k + "x", want.x);
            h.world().prefs().setFloat(k + "y", want.y);
            h.world().prefs().setFloat(k + "z", want.z);
        }
        auto problems = h.open(pt.level);
        ASSERT_TRUE(problems.empty()) << problems.front();
        h.frames(120);
        GameObject* player = h.object("_FPSPlayer");
        ASSERT_NE(player, nullptr);
        Vector3 p = player->transform().position();
        EXPECT_NEAR(p.x, want.x, 0.02f);
        EXPECT_NEAR(p.z, want.z, 0.02f);
        EXPECT_NEAR(p.y, 0.98f, 0.05f) << "standing on a floor whose top is at 0";
        EXPECT_TRUE(player->getComponent<CharacterController>()->isGrounded());
        // open floor ahead: the player walks away from the point
        ASSERT_EQ(h.play("stick 0 1 10\nwait 10"), "");
        EXPECT_GT(Vector3::distance(player->transform().position(), p), 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(BothLevels, LevelPoints,
                         ::testing::Values(Point{"House", 1, false}, Point{"House", 1, true},
                                           Point{"Sewer", 2, false}, Point{"Sewer", 2, true}),
                         [](const auto& info) { return pointName(info.param); });

TEST(Levels, TheSewersFarDecorIsCulledByTheDistanceOfTheQualityLevel) {
    Harness h;
    ASSERT_TRUE(h.open("Sewer").empty());
    h.frames(75);
    // the outfall's decor stands 39 m from the spawn point: within the 40 m the culler starts with
    EXPECT_TRUE(h.active("OutfallDetails"));
    ASSERT_EQ(h.play("tap PauseButton\nwait 1\ntap OptionsButton\nwait 1\ntap Quality1Button\nwait 1\n"
                     "tap OptionsBackButton\nwait 1\ntap ResumeButton\nwait 2"),
              "");
    EXPECT_FALSE(h.active("OutfallDetails")) << "beyond the 35 m of quality level 1";
    EXPECT_TRUE(h.active("MainTunnelDetails"));
    EXPECT_TRUE(h.active("PumpRoomDetails"));
    EXPECT_TRUE(h.active("InletDetails")) << "what the player stands in is not culled";
}

class LevelMonkey : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelMonkey, TenThousandFramesOfRandomTouchesOnTheHudLogNoError) {
    Harness h("", 7);
    auto problems = h.open(GetParam());
    ASSERT_TRUE(problems.empty()) << problems.front();
    h.input().setMonkey(7);
    h.frames(10000);
    auto errors = h.errorLog();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(EachLevel, LevelMonkey, ::testing::Values("House", "Sewer"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace gloam::test
