// The menus without a finger: the controller's d-pad (or the keyboard's arrows) moves a visible
// focus to the nearest control that way, A (or Enter) presses it as a tap would, and B (or Escape)
// goes back as the back key does.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "game/menus/PauseMenuController.h"
#include "scenarios/gloam_process.h"
#include "support/level_fixture.h"

namespace gloam::test {
namespace {

enum class Menu { Main, Pause, Options, Brightness };

class PadMenus : public LevelTest {
  protected:
    void SetUp() override { boot(); }
    void open(Menu m) {
        if (m == Menu::Main || m == Menu::Brightness) {
            openScene("MainMenu");  // the brightness screen of the first start, then the title
            if (m == Menu::Main) play("tap CalibrationDoneButton\nwait 2\ntap LoginButton\nwait 2");
            return;
        }
        openScene("House");
        h->frames(75);
        play("tap PauseButton\nwait 2");
        if (m == Menu::Options) play("tap OptionsButton\nwait 2");
    }
    // Presses of the controller's buttons (or of keys, "key:NAME"), one every other frame.
    void press(const std::string& buttons) {
        std::stringstream words(buttons);
        std::string s;
        for (std::string w; words >> w;) {
            if (w.rfind("key:", 0) == 0)
                s += "key down " + w.substr(4) + "\nwait 1\nkey up " + w.substr(4) + "\nwait 1\n";
            else
                s += "pad press " + w + "\nwait 2\n";
        }
        play(s);
    }
    // The control the frame is drawn around, or "" when none is.
    std::string focused() {
        GameObject* frame = h->object("FocusFrame");
        if (!frame || !frame->activeInHierarchy()) return "";
        return frame->transform().parent()->gameObject().name();
    }
    bool paused() { return component<PauseMenuController>("PauseMenu").InPause; }
};

struct Walk {
    Menu menu;
    const char* presses;
    const char* focused;
};

void PrintTo(const Walk& w, std::ostream* os) {
    static const char* kMenus[] = {"main menu", "pause page", "options", "brightness"};
    *os << kMenus[int(w.menu)] << ": " << w.presses << " -> " << w.focused;
}

class PadMenuWalk : public PadMenus, public ::testing::WithParamInterface<Walk> {};

TEST_P(PadMenuWalk, TheDpadMovesTheFocusToTheNearestControlThatWay) {
    open(GetParam().menu);
    EXPECT_EQ(focused(), "") << "no frame until the d-pad is used";
    press(GetParam().presses);
    EXPECT_EQ(focused(), GetParam().focused) << GetParam().presses;
}

INSTANTIATE_TEST_SUITE_P(
    Menus, PadMenuWalk,
    ::testing::Values(
        // the main page: a column of buttons; the first press shows the focus on the topmost
        Walk{Menu::Main, "dpdown", "PlayButton"}, Walk{Menu::Main, "dpdown dpdown", "InfoButton"},
        Walk{Menu::Main, "dpdown dpdown dpdown dpup", "InfoButton"},
        Walk{Menu::Main, "dpdown dpdown dpdown dpdown dpdown dpdown dpdown", "PrivacyButton"},
        Walk{Menu::Main, "dpdown dpright dpleft", "PlayButton"},
        Walk{Menu::Main, "key:down key:down key:down", "CreditsButton"},
        // the brightness screen of the first start: its slider over its button
        Walk{Menu::Brightness, "dpup", "CalibrationSlider"},
        Walk{Menu::Brightness, "dpup dpdown", "CalibrationDoneButton"},
        // the pause page: Resume at the top right, Options in the middle
        Walk{Menu::Pause, "dpup", "ResumeButton"}, Walk{Menu::Pause, "dpup dpdown", "OptionsButton"},
        Walk{Menu::Pause, "dpup dpleft", "OptionsButton"},
        Walk{Menu::Pause, "dpup dpleft dpright", "ResumeButton"},
        // the options: two columns of switches, the language and the quality levels on the right
        Walk{Menu::Options, "dpdown", "OptionsBackButton"},
        Walk{Menu::Options, "dpdown dpdown", "AntiAliasingButton"},
        Walk{Menu::Options, "dpdown dpright", "ResumeButton"},
        Walk{Menu::Options, "dpdown dpdown dpdown dpright", "SunShaftsButton"},
        Walk{Menu::Options, "dpdown dpdown dpdown dpright dpright", "Quality1Button"},
        Walk{Menu::Options, "dpdown dpdown dpdown dpright dpright dpright dpdown", "Quality5Button"},
        Walk{Menu::Options, "dpdown dpright dpdown", "LanguageDropdown"},
        Walk{Menu::Options, "key:up key:right key:down", "LanguageDropdown"}));

TEST_F(PadMenus, APressesTheFocusedControlAndBClosesTheDialogOnTop) {
    open(Menu::Main);
    press("dpdown dpdown a");
    EXPECT_TRUE(active("InfoPanel")) << "A pressed INFO";
    EXPECT_NE(focused(), "InfoButton");
    EXPECT_NE(focused(), "") << "the focus went into the panel that opened";
    press("b");
    EXPECT_FALSE(active("InfoPanel")) << "B closed the panel";
    EXPECT_TRUE(active("MainPage"));
    EXPECT_FALSE(active("ExitPage")) << "and asked nothing under it";
    EXPECT_EQ(focused(), "PlayButton") << "the focus came back to the page";

    // the keyboard's Enter and Escape do the same
    press("key:down key:return");
    EXPECT_TRUE(active("InfoPanel"));
    press("key:escape");
    EXPECT_FALSE(active("InfoPanel"));

    // a finger takes the frame away; the next press brings it back where it was, moving nothing
    play("tap InfoButton\nwait 2\ntap InfoCloseButton\nwait 2");
    EXPECT_EQ(focused(), "");
    press("dpdown");
    EXPECT_NE(focused(), "");
}

TEST_F(PadMenus, TheOptionsSwitchesSlidersAndListsWorkFromTheController) {
    open(Menu::Options);
    int before = prefs().getInt("PlayerSettings_AntiAliasing0");
    press("dpdown dpdown a");
    EXPECT_NE(prefs().getInt("PlayerSettings_AntiAliasing0"), before) << "A switched anti-aliasing";
    EXPECT_EQ(focused(), "AntiAliasingButton");

    // the language list: A opens it, down goes to the next language, A picks it
    press("dpup dpright dpdown");
    ASSERT_EQ(focused(), "LanguageDropdown");
    auto& list = component<Dropdown>("LanguageDropdown");
    int language = list.value();
    press("a");
    ASSERT_TRUE(list.isExpanded());
    press("dpdown");
    EXPECT_EQ(list.value(), language) << "nothing is picked before A";
    press("a");
    EXPECT_FALSE(list.isExpanded());
    EXPECT_EQ(list.value(), language + 1);
    press("a b");
    EXPECT_FALSE(list.isExpanded()) << "B closes an open list";
    EXPECT_TRUE(active("OptionsMenu")) << "and only the list";
    EXPECT_EQ(list.value(), language + 1);
    // the options stand in columns: right goes to the nearest in the next one
    press("a dpright a");
    EXPECT_GT(list.optionRect(size_t(list.value())).x, list.optionRect(size_t(language + 1)).x + 10);
    EXPECT_NEAR(list.optionRect(size_t(list.value())).y, list.optionRect(size_t(language + 1)).y, 1.0f);

    // the second page's sliders take left and right as a step of their value
    play("tap OptionsNextPageButton\nwait 2");
    press("dpdown dpdown dpdown");
    ASSERT_EQ(focused(), "FieldOfViewSlider");
    auto& fov = component<Slider>("FieldOfViewSlider");
    float value = fov.value();
    press("dpright dpright");
    float raised = fov.value();
    EXPECT_GT(raised, value);
    EXPECT_EQ(focused(), "FieldOfViewSlider") << "right on a slider moves its value, not the focus";
    press("dpleft");
    EXPECT_LT(fov.value(), raised);
    press("dpup");
    EXPECT_EQ(focused(), "RenderDistanceSlider") << "up and down leave it";

    // B closes the options, then the pause page: the game goes on
    press("b");
    EXPECT_FALSE(active("OptionsMenu"));
    EXPECT_TRUE(paused());
    press("b");
    EXPECT_FALSE(paused());
}

// What --dump-ui shows of the frame: four edges just outside the focused control.
TEST(PadFocusFrame, TheFrameIsDrawnAroundTheFocusedControl) {
    TempDir dir;
    std::string script = dir.path() + "/pad.txt", dump = dir.path() + "/ui.tsv";
    std::ofstream(script) << "tap CalibrationDoneButton\nwait 2\ntap LoginButton\nwait 2\npad press "
                             "dpdown\nwait 2\npad press dpdown\nwait 2\n";
    GloamProcess run({"--headless", "--scene", "MainMenu", "--frames", "20", "--input", script, "--dump-ui",
                      dump, "--data-dir", dir.path() + "/data"},
                     dir.path());
    ASSERT_TRUE(run.wait(60));
    ASSERT_TRUE(run.exitedWith(0)) << run.how() << run.err();
    std::ifstream f(dump);
    std::map<std::string, Rect> rects;
    std::vector<std::string> order;
    for (std::string line; std::getline(f, line);) {
        std::stringstream cells(line);
        std::string path, kind, x, y, w, hh;
        std::getline(cells, path, '\t');
        std::getline(cells, kind, '\t');
        std::getline(cells, x, '\t');
        std::getline(cells, y, '\t');
        std::getline(cells, w, '\t');
        std::getline(cells, hh, '\t');
        rects[path] = Rect{std::stof(x), std::stof(y), std::stof(w), std::stof(hh)};
        order.push_back(path);
    }
    const std::string button = "MenuCanvas/MainPage/InfoButton";
    ASSERT_TRUE(rects.count(button + "/FocusFrame")) << "the frame stands on INFO";
    Rect b = rects[button], top = rects[button + "/FocusFrame/FocusTop"],
         bottom = rects[button + "/FocusFrame/FocusBottom"], left = rects[button + "/FocusFrame/FocusLeft"],
         right = rects[button + "/FocusFrame/FocusRight"];
    EXPECT_GT(top.y, b.y + b.height - 1);
    EXPECT_LT(bottom.y + bottom.height, b.y + 1);
    EXPECT_LT(left.x + left.width, b.x + 1);
    EXPECT_GT(right.x, b.x + b.width - 1);
    EXPECT_GE(top.width, b.width);
    EXPECT_GE(left.height, b.height);
    // drawn after the button's label, so over it
    auto at = [&](const std::string& p) { return std::find(order.begin(), order.end(), p) - order.begin(); };
    EXPECT_GT(at(button + "/FocusFrame/FocusTop"), at(button + "/InfoButtonLabel"));
    EXPECT_FALSE(rects.count("MenuCanvas/MainPage/PlayButton/FocusFrame")) << "one frame only";
}

}  // namespace
}  // namespace gloam::test
