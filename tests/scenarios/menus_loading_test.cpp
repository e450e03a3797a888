// The two shipped loading screens: the fixed wait counted from the start of the game, and the
// asynchronous load of the first level, with the label's own (translated) words kept in front of
// the percentage.
#include <regex>

#include "game/menus/Loading.h"
#include "scenarios/menus_fixture.h"

namespace gloam::test {
namespace {

using LoadingScreens = MenuScenes;

float bar(Harness& h) {
    return h.component<Image>("LoadingBar")->fillAmount;
}

TEST_F(LoadingScreens, AFixedWaitOpenedLateShowsFullYetWaitsItsWholeTime) {
    start("Sandbox");
    h->frames(300);  // five seconds into the game; the wait is three
    ASSERT_TRUE(h->open("LoadingMainMenu").empty());
    h->frames(1);
    EXPECT_EQ(text("LoadingLabel"), "LOADING 100%");
    EXPECT_FLOAT_EQ(bar(*h), 1.0f);
    EXPECT_EQ(h->component<Image>("LoadingBar")->type, Image::Type::Filled);
    EXPECT_EQ(h->component<Image>("LoadingBar")->fillMethod, Image::FillMethod::Horizontal);
    EXPECT_EQ(h->component<Image>("LoadingBar")->fillOrigin, 0);

    // Paused, the wait stands still.
    h->world().clock().setTimeScale(0);
    h->frames(400);
    EXPECT_EQ(sceneName(), "LoadingMainMenu");
    h->world().clock().setTimeScale(1);
    h->frames(170);
    EXPECT_EQ(sceneName(), "LoadingMainMenu");
    EXPECT_TRUE(runUntilScene("MainMenu", 15));
}

TEST_F(LoadingScreens, AFixedWaitFromTheStartFillsWithTheGamesTime) {
    start("LoadingMainMenu");
    h->frames(1);
    EXPECT_EQ(text("LoadingLabel"), "LOADING 0%");
    h->frames(89);  // 1.5 s of game time
    EXPECT_EQ(text("LoadingLabel"), "LOADING 50%");
    EXPECT_FLOAT_EQ(bar(*h), 0.5f);
    EXPECT_TRUE(runUntilScene("MainMenu", 100));
}

TEST_F(LoadingScreens, TheLevelsLoadShowsTheEnginesProgressBehindTheTranslatedLabel) {
    device = SystemLanguage::Portuguese;
    start("LoadingLevel1");
    const std::string level = h->component<Loading>("LoadingScreen")->cenaACarregar;
    EXPECT_EQ(text("LoadingLabel"), "CARREGANDO");
    const std::regex shape("CARREGANDO (\\d+)%");
    int last = -1, frames = 0;
    while (sceneName() == "LoadingLevel1" && frames < 500) {
        h->frames(1);
        ++frames;
        if (sceneName() != "LoadingLevel1") break;
        std::smatch m;
        std::string label = text("LoadingLabel");
        ASSERT_TRUE(std::regex_match(label, m, shape)) << label;
        int n = std::stoi(m[1]);
        EXPECT_GE(n, last);
        EXPECT_LE(n, 99);  // the screen is gone once the load is done
        EXPECT_FLOAT_EQ(bar(*h), float(n) / 100.0f);
        last = n;
    }
    EXPECT_EQ(sceneName(), level);
    EXPECT_GT(frames, 2);  // the load took frames, and the label followed it
    EXPECT_GT(last, 0);
    EXPECT_TRUE(h->errorLog().empty()) << h->errorLog().front();
}

}  // namespace
}  // namespace gloam::test
