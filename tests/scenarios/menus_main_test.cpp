// The main menu: the title screen, the pages and the back key, the information sub-menu, the
// hint, the link, the warning before a level, quitting, and scene names that are not the game's.
#include <filesystem>
#include <fstream>
#include <set>

#include "game/menus/Loading.h"
#include "game/menus/MainMenuController.h"
#include "scenarios/menus_fixture.h"

namespace gloam::test {
namespace {

using MainMenu = MenuScenes;

struct Pages {
    bool menu, credits, exit;
    bool operator==(const Pages&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Pages& p) {
    return o << "{menu " << p.menu << ", credits " << p.credits << ", exit " << p.exit << "}";
}

class MainMenuPages : public MenuScenes {
  protected:
    void SetUp() override { start("MainMenu"); }
    Pages pages() { return {h->active("MainPage"), h->active("CreditsPage"), h->active("ExitPage")}; }
    Animator& camAnim() { return *h->component<Animator>("MenuCamera"); }
};

TEST_F(MainMenuPages, TheTitleScreenLeadsToTheMenuWhosePagesShowOneAtATime) {
    EXPECT_TRUE(h->active("LoginCanvas"));
    EXPECT_FALSE(h->active("MenuCanvas"));
    EXPECT_FALSE(camAnim().enabled());  // the camera waits on the title screen
    Quaternion still = h->object("MenuCamera")->transform().rotation();
    play("wait 30");
    EXPECT_EQ(h->object("MenuCamera")->transform().rotation(), still);

    play("tap LoginButton\nwait 1");
    EXPECT_FALSE(h->active("LoginCanvas"));
    EXPECT_TRUE(h->active("MenuCanvas"));
    EXPECT_EQ(pages(), (Pages{true, false, false}));
    EXPECT_TRUE(camAnim().enabled());
    play("wait 120");
    EXPECT_NE(h->object("MenuCamera")->transform().rotation(), still);  // the slow look around runs

    struct Step {
        const char* button;
        Pages after;
    };
    for (Step s :
         {Step{"CreditsButton", {false, true, false}}, Step{"CreditsBackButton", {true, false, false}},
          Step{"ExitButton", {false, false, true}}, Step{"StayButton", {true, false, false}}}) {
        SCOPED_TRACE(s.button);
        play(std::string("tap ") + s.button + "\nwait 1");
        EXPECT_EQ(pages(), s.after);
    }
    // There is no way back to the title screen.
    EXPECT_FALSE(h->active("LoginCanvas"));
}

TEST_F(MainMenuPages, TheHeldBackKeyKeepsTheExitQuestionUpEvenAgainstAPageButton) {
    play("tap LoginButton\nwait 1\nkey down escape\nwait 1");
    EXPECT_EQ(pages(), (Pages{false, false, true}));
    // "No" goes back to the menu for a moment, and the held key brings the question back in that frame.
    for (int i = 0; i < 3; ++i) {
        play("tap StayButton\nwait 1");
        EXPECT_EQ(pages(), (Pages{false, false, true}));
    }
    play("key up escape\nwait 1\ntap StayButton\nwait 1");
    EXPECT_EQ(pages(), (Pages{true, false, false}));
    play("wait 10");
    EXPECT_EQ(pages(), (Pages{true, false, false}));
}

// One dialog at a time: Back closes the one on top, and nothing opens under it; on the pages
// themselves Back asks whether to leave, as ever.
TEST_F(MainMenuPages, BackClosesTheDialogOnTopAndOpensNoneUnderIt) {
    const char* back = "key down escape\nwait 1\nkey up escape\nwait 1";
    play("tap LoginButton\nwait 1\ntap PlayButton\nwait 1");
    ASSERT_TRUE(h->active("WarnCanvas"));
    play(back);
    EXPECT_FALSE(h->active("WarnCanvas"));
    EXPECT_EQ(pages(), (Pages{true, false, false})) << "no exit question behind the warning";

    play("tap InfoButton\nwait 1");
    ASSERT_TRUE(h->active("InfoPanel"));
    play(back);
    EXPECT_FALSE(h->active("InfoPanel"));
    EXPECT_EQ(pages(), (Pages{true, false, false}));

    play(back);
    EXPECT_EQ(pages(), (Pages{false, false, true}));
}

TEST_F(MainMenuPages, TheInformationPagesSwapAndTheSubMenuClosesWhereItWas) {
    play("tap LoginButton\nwait 1\ntap InfoButton\nwait 1");
    EXPECT_TRUE(h->active("InfoPanel"));
    EXPECT_TRUE(h->active("InfoPage1"));
    EXPECT_FALSE(h->active("InfoPage2"));
    play("tap InfoNextButton\nwait 1");  // the first press shows the second page
    EXPECT_FALSE(h->active("InfoPage1"));
    EXPECT_TRUE(h->active("InfoPage2"));
    play("tap InfoNextButton\nwait 1");
    EXPECT_TRUE(h->active("InfoPage1"));
    EXPECT_FALSE(h->active("InfoPage2"));
    play("tap InfoNextButton\nwait 1\ntap InfoCloseButton\nwait 1");
    EXPECT_FALSE(h->active("InfoPanel"));
    play("tap InfoButton\nwait 1");
    EXPECT_TRUE(h->active("InfoPage2"));
}

TEST_F(MainMenuPages, ThePrivacyButtonOpensItsPageAndQuittingClearsTheDownloadCache) {
    play("tap LoginButton\nwait 1\ntap PrivacyButton\nwait 1");
    EXPECT_EQ(h->system().openedLinks(),
              std::vector<std::string>{"https://policies.google.com/technologies/ads"});

    std::string cache = h->system().cacheDir();
    std::filesystem::create_directories(cache + "/clips");
    std::ofstream(cache + "/clips/old.bin") << "stale";
    play("tap ExitButton\nwait 1");
    EXPECT_FALSE(h->system().quitRequested());
    play("tap QuitButton\nwait 1");
    EXPECT_TRUE(h->system().quitRequested());
    EXPECT_TRUE(std::filesystem::is_empty(cache));
}

TEST_F(MainMenu, ExactlyOneHintShowsAndEachOfTheSevenCanBeTheOne) {
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 60 && seen.size() < 7; ++seed) {
        start("MainMenu", seed);
        play("tap LoginButton\nwait 1");  // the hint stands on the main page, drawn when it first shows
        int shown = 0, which = 0;
        for (int i = 1; i <= 7; ++i)
            if (h->object("Hint" + std::to_string(i))->activeSelf()) {
                ++shown;
                which = i;
            }
        ASSERT_EQ(shown, 1) << "seed " << seed;
        seen.insert(which);
    }
    EXPECT_EQ(seen.size(), 7u);
}

TEST_F(MainMenu, TheWarningLeadsThroughTheLoadingScreenIntoTheLevel) {
    start("MainMenu");
    play("tap LoginButton\nwait 1\ntap PlayButton\nwait 1");
    EXPECT_TRUE(h->active("WarnCanvas"));
    play("tap WarnBackButton\nwait 1");
    EXPECT_FALSE(h->active("WarnCanvas"));
    EXPECT_EQ(sceneName(), "MainMenu");

    // A slowed game stays so through this scene change: only Load sets the time scale back to 1.
    h->world().clock().setTimeScale(0.5f);
    play("tap PlayButton\nwait 1\ntap WarnContinueButton\nwait 1");
    EXPECT_EQ(sceneName(), "LoadingLevel1");
    EXPECT_FLOAT_EQ(h->world().clock().timeScale(), 0.5f);
    const std::string level = h->component<Loading>("LoadingScreen")->cenaACarregar;  // the first level
    ASSERT_TRUE(runUntilScene(level));
    EXPECT_TRUE(h->errorLog().empty()) << h->errorLog().front();
}

TEST_F(MainMenu, ASceneNameThatIsNotTheGamesChangesNothing) {
    start("MainMenu");
    play("tap LoginButton\nwait 1");
    size_t objects = h->world().objectCount();
    auto* menu = h->component<MainMenuController>("MenuController");
    for (const char* name : {"NoSuchLevel", "", "../scenes/Arena", "mainmenu"}) {
        SCOPED_TRACE(name);
        h->clearLogs();
        menu->LoadScene(name);
        play("wait 3");
        EXPECT_EQ(sceneName(), "MainMenu");
        EXPECT_EQ(h->world().objectCount(), objects);
        EXPECT_TRUE(h->active("MainPage"));
        ASSERT_EQ(h->errorLog().size(), 1u);
        EXPECT_NE(h->errorLog()[0].find("is not in the build list"), std::string::npos);
    }
}

}  // namespace
}  // namespace gloam::test
