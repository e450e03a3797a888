// The menu scripts on small scenes: the loading screen against an engine load whose progress the
// test sets, the scene-change buttons and the time scale, the info pages, and the play-time text.
#include "game/menus/Info_Controller.h"
#include "game/menus/Load.h"
#include "game/menus/Loading.h"
#include "game/menus/Warn.h"
#include "game/menus/playTime.h"
#include "support/scene_fixture.h"

using namespace gloam;

namespace {

// Scene flow whose asynchronous load reports what the test says.
class ScriptedScenes final : public SceneModule {
  public:
    // Inside ScriptedScenes the name Load means this struct. In the tests further down,
    // component<Load> is the menu script. The tests write p and done directly, and the load never
    // fails.
    struct Load final : AsyncLoad {
        float p = 0;
        bool done = false;
        float progress() const override { return p; }
        bool isDone() const override { return done; }
        bool failed() const override { return false; }
    };
    void loadScene(const std::string& name) override { loads.push_back(name); }
    // Loads by index go into the same list as loads by name, marked with "#", so one comparison
    // covers both.
    void loadScene(int index) override { loads.push_back("#" + std::to_string(index)); }
    // Each caller gets the same op, which exists from the start, so a test can steer the load
    // through it whenever it likes.
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name) override {
        asyncs.push_back(name);
        return op;
    }
    std::string activeSceneName() const override { return "Test"; }
    int activeSceneBuildIndex() const override { return 0; }
    int sceneCountInBuild() const override { return 1; }
    // Nothing here replaces the scene, so the objects of a loading screen stay in place to be
    // examined after it has asked for the next one.
    void tick(World&) override {}
    void endOfFrame(World&) override {}

    std::vector<std::string> loads, asyncs;
    std::shared_ptr<Load> op = std::make_shared<Load>();
};

// kind 0 loads asynchronously, 1 waits for the given seconds, and other values do neither. The
// Label and Bar objects are always in the scene; withBar and withLabel only decide whether the
// script gets a reference to them.
std::string loadingScene(int kind, bool withBar = true, bool withLabel = true, float seconds = 5) {
    std::string s = R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "label", "name": "Label", "components": [{"type": "Text", "text": "Loading"}]},
        {"id": "bar", "name": "Bar", "components": [{"type": "Image"}]}]},
      {"name": "Screen", "components": [{"type": "Loading", "cenaACarregar": "Level7", "TipoDeCarregamento": )" +
                    std::to_string(kind) + R"(, "TempoFixoSeg": )" + std::to_string(seconds);
    if (withBar) s += R"(, "barraDeCarregamento": "bar")";
    if (withLabel) s += R"(, "TextoProgresso": "label")";
    return s + "}]}]}";
}

class Menus : public test::SceneFixture {
  protected:
    // Call this before load, so that the scripts already meet the scripted module. The world owns
    // the module and the fixture keeps a plain pointer, which is good only as long as that world
    // keeps it.
    ScriptedScenes& scenes() {
        if (!scripted) {
            auto s = std::make_unique<ScriptedScenes>();
            scripted = s.get();
            h->world().setScenes(std::move(s));
        }
        return *scripted;
    }
    std::string label() { return h->component<Text>("Label")->text; }
    float bar() { return h->component<Image>("Bar")->fillAmount; }
    ScriptedScenes* scripted = nullptr;
};

TEST_F(Menus, AnAsynchronousLoadShowsItsProgressTruncated) {
    auto& s = scenes();
    load(loadingScene(0));
    EXPECT_EQ(s.asyncs, std::vector<std::string>{"Level7"});
    struct Step {
        float progress;
        const char* label;
    };
    // Truncation shows at 0.899 and 0.999, which rounding would turn into 90 and 100. The step
    // back to 0.5 shows that the label also follows a falling value. 0.29f lies slightly below
    // 0.29: multiplied by 100 in float it rounds to 29, while in double it would stay at 28.999999
    // and be cut to 28.
    for (Step st : {Step{0, "Loading 0%"}, Step{0.899f, "Loading 89%"}, Step{0.5f, "Loading 50%"},
                    Step{0.999f, "Loading 99%"}, Step{0.29f, "Loading 29%"}}) {
        s.op->p = st.progress;
        h->frames(1);  // the load sequence reads the progress after the label was written
        h->frames(1);
        EXPECT_EQ(label(), st.label) << st.progress;
        // Skipping the 8 characters of "Loading " leaves "89%", which stoi reads as 89. The bar is
        // thus expected at 0.89, the truncated percentage, and not at the raw progress of 0.899.
        EXPECT_FLOAT_EQ(bar(), std::stoi(st.label + 8) / 100.0f);
    }
    EXPECT_TRUE(s.loads.empty());
    // Once done, the screen stops following (the new scene replaces it).
    s.op->done = true;
    // The progress changes together with done, so a screen that still followed would show 10%.
    s.op->p = 0.1f;
    h->frames(3);
    EXPECT_EQ(label(), "Loading 29%");
}

TEST_F(Menus, ALoadingScreenOfNeitherKindLoadsNothingAndStaysAtZero) {
    auto& s = scenes();
    for (int kind : {2, -1}) {
        SCOPED_TRACE(kind);
        h->clearLogs();
        load(loadingScene(kind));
        // 400 frames are more than 6 seconds of game time, longer than the scene's fixed wait of
        // 5, so a screen that wrongly took the timed way would have loaded by now.
        h->frames(400);
        EXPECT_TRUE(s.loads.empty());
        EXPECT_TRUE(s.asyncs.empty());
        EXPECT_EQ(label(), "Loading 0%");
        EXPECT_FLOAT_EQ(bar(), 0);
        // The scene gives the image no type, so the script has set it; fillAmount has an effect
        // only on a filled image.
        EXPECT_EQ(h->component<Image>("Bar")->type, Image::Type::Filled);
        // Clears the scene so that the next kind finds just one Label and one Bar.
        h->world().unloadAll();
    }
}

TEST_F(Menus, AFixedWaitLoadsAfterItsTimeAndTheBarAndLabelMayBeAbsent) {
    auto& s = scenes();
    load(loadingScene(1, false, false, 2));
    // At 60 frames a second, 119 frames are about 1.98 s, just short of the 2 s wait, and the two
    // that follow bring it to about 2.02 s.
    h->frames(119);
    EXPECT_TRUE(s.loads.empty());
    h->frames(2);
    EXPECT_EQ(s.loads, std::vector<std::string>{"Level7"});
    EXPECT_EQ(label(), "Loading");  // not its label: untouched
    EXPECT_FLOAT_EQ(bar(), 1);
    EXPECT_TRUE(h->errorLog().empty());

    // A wait of no length: full at once, loading in the first frame's sequences.
    h->world().unloadAll();
    // The module stays when the scene is unloaded, so the first load has to be removed from its
    // list by hand.
    s.loads.clear();
    load(loadingScene(1, true, true, 0));
    h->frames(1);
    EXPECT_EQ(label(), "Loading 100%");
    EXPECT_EQ(s.loads, std::vector<std::string>{"Level7"});
}

TEST_F(Menus, OnlyLoadRestartsTimeAcrossASceneChange) {
    auto& s = scenes();
    load(R"({"objects": [
      {"name": "Buttons", "components": [{"type": "Load"}, {"type": "Warn", "WarnCanvas": "warn"}]},
      {"id": "warn", "name": "WarnPanel"}
    ]})");
    // Time stands still, as in a pause. Warn has to go first, because once Load has set the scale
    // to 1, nothing would show that Warn leaves it alone.
    h->world().clock().setTimeScale(0);
    h->component<Warn>("Buttons")->LoadScene("Level2");
    EXPECT_FLOAT_EQ(h->world().clock().timeScale(), 0);
    h->component<Load>("Buttons")->LoadScene("Level3");
    EXPECT_FLOAT_EQ(h->world().clock().timeScale(), 1);
    EXPECT_EQ(s.loads, (std::vector<std::string>{"Level2", "Level3"}));
    h->component<Warn>("Buttons")->CloseWarn();
    EXPECT_FALSE(h->active("WarnPanel"));
}

TEST_F(Menus, TheInfoPagesSwapFromTheFirstCallAndAllGoTogether) {
    load(R"({"objects": [
      {"id": "m1", "name": "M1"}, {"id": "m2", "name": "M2"}, {"id": "m3", "name": "M3", "active": false},
      {"id": "m4", "name": "M4"},
      {"name": "Info", "components": [{"type": "Info_Controller", "menu1": "m1", "menu2": "m2", "menu3": "m3",
          "menu4": "m4"}]}
    ]})");
    auto& info = *h->component<Info_Controller>("Info");
    auto shown = [&] {
        return std::vector{h->active("M1"), h->active("M2"), h->active("M3"), h->active("M4")};
    };
    info.GoToInfoMenu();
    // The first call already swaps M1 for M3, and the second swaps them back. M2 and M4 are shown
    // after both.
    EXPECT_EQ(shown(), (std::vector{false, true, true, true}));
    info.GoToInfoMenu();
    EXPECT_EQ(shown(), (std::vector{true, true, false, true}));
    info.GoToInfoMenu();
    info.RemoveAllSets();
    EXPECT_EQ(shown(), (std::vector{false, false, false, false}));
    EXPECT_TRUE(info.showingSecondPage());  // the pages are hidden, the flag stays
}

TEST_F(Menus, ThePlayTimeShowsTheStoredTextOrNothing) {
    const char* scene = R"({"objects": [
      {"id": "save", "name": "Save", "components": [{"type": "Save", "sceneID": 4}]},
      {"id": "t", "name": "PlayTimeText", "components": [{"type": "Text", "text": "00:00"}]},
      {"name": "PlayTime", "components": [{"type": "playTime", "SV": "save", "textPlayTime": "t"}]}
    ]})";
    load(scene);
    h->frames(1);
    // The scene's "00:00" is overwritten even though nothing is stored, so the wording set in the
    // scene does not remain on screen.
    EXPECT_EQ(h->component<Text>("PlayTimeText")->text, "");
    EXPECT_FALSE(prefs().hasKey("PlayerSettings_PlayTime4"));  // never written by the game

    // The key ends in 4, the sceneID of the Save that the script refers to.
    prefs().setString("PlayerSettings_PlayTime4", "1h 12m");
    restart(scene);
    h->frames(1);
    EXPECT_EQ(h->component<Text>("PlayTimeText")->text, "1h 12m");
}

}  // namespace
