// Every screen of the game laid out on every shape from 4:3 tablets to 21:9 phones and in the ten
// languages: the shipped scenes opened headless, each panel brought up as a player brings it up
// (or shown as its script shows it), and the rules of support/layout_check.h checked on the UI as
// --dump-ui describes it.
#include <functional>
#include <map>
#include <set>

#include "support/layout_check.h"
#include "support/level_fixture.h"

namespace gloam::test {
namespace {

struct Panel {
    std::string name;
    std::function<void()> show, hide;
};

class Layout : public LevelTest {
  protected:
    void SetUp() override { boot(); }

    // Checks the UI on screen now on every shape and in every language. A panel shown by the
    // callers stays; each language gets a frame for its texts.
    void checkEveryShapeAndLanguage(const std::string& panel,
                                    const std::vector<ScreenShape>& shapes = screenShapes()) {
        for (int lang = 1; lang <= kLanguages; ++lang) {
            useLanguage(h->world(), lang);
            h->frames(1);
            for (const ScreenShape& s : shapes) {
                useScreen(h->world(), s);
                for (auto& p : layoutProblems(h->world(), measuringTexts()))
                    problems[panel + ": " + p].insert(std::string(s.name) + " " + languageName(lang));
                if (lang == 1)
                    for (auto& p : focusFrameProblems(h->world()))
                        problems[panel + ": " + p].insert(s.name);
            }
        }
        useScreen(h->world(), screenShapes().front());
    }
    void checkPanels(const std::vector<Panel>& panels) {
        for (auto& p : panels) {
            if (p.show) p.show();
            checkEveryShapeAndLanguage(p.name);
            if (p.hide) p.hide();
        }
    }
    // Shows an object (and what a script shows with it) for a panel that a walk would open.
    std::function<void()> activate(std::vector<std::string> names, bool on = true) {
        return [this, names, on] {
            for (auto& n : names)
                object(n).setActive(on);
        };
    }
    std::function<void()> tapping(std::string script) {
        return [this, script] { play(script); };
    }

    void TearDown() override {
        std::string all;
        size_t shown = 0;
        for (auto& [what, on] : problems) {
            if (++shown > 80) break;
            all += what + "   [" + *on.begin() +
                   (on.size() > 1 ? " and " + std::to_string(on.size() - 1) + " more" : "") + "]\n";
        }
        EXPECT_TRUE(problems.empty()) << problems.size() << " layout problems:\n" << all;
    }

    static std::string languageName(int n) {
        static const char* names[] = {"", "en", "pt", "es", "ru", "ja", "pl", "ko", "zh", "fr", "it"};
        return names[n];
    }

    std::map<std::string, std::set<std::string>> problems;
};

TEST_F(Layout, MainMenuAndItsPages) {
    openScene("MainMenu");
    wait(0.1f);
    checkPanels({
        {"brightness screen", nullptr, tapping("tap CalibrationDoneButton\nwait 2")},
        {"login", nullptr, nullptr},
        {"main menu", tapping("tap LoginButton\nwait 2"), nullptr},
        {"how to play", tapping("tap InfoButton\nwait 2"), nullptr},
        {"how to play, page 2", tapping("tap InfoNextButton\nwait 2"),
         tapping("tap InfoCloseButton\nwait 2")},
        {"credits", tapping("tap CreditsButton\nwait 2"), tapping("tap CreditsBackButton\nwait 2")},
        {"exit question", tapping("tap ExitButton\nwait 2"), tapping("tap StayButton\nwait 2")},
        {"warning", tapping("tap PlayButton\nwait 2"), tapping("tap WarnBackButton\nwait 2")},
    });
}

// With a game saved: Continue and New game in PLAY's place, and the question before a new game.
TEST_F(Layout, MainMenuWithAGameSaved) {
    prefs().setInt("PlayerSettings_PlayedSeconds0", 90);
    openScene("MainMenu");
    wait(0.1f);
    checkPanels({
        {"main menu with a game saved", tapping("tap CalibrationDoneButton\nwait 2\ntap LoginButton\nwait 2"),
         nullptr},
        {"new game question", tapping("tap NewGameButton\nwait 2"), tapping("tap NewGameNoButton\nwait 2")},
    });
}

// A loading screen goes on to its scene within frames: each language opens it anew, and its texts
// are checked before a frame passes.
TEST_F(Layout, LoadingScreensWithEachHint) {
    for (const char* scene : {"LoadingLevel1", "LoadingLevel2", "LoadingMainMenu"})
        for (int lang = 1; lang <= kLanguages; ++lang) {
            useLanguage(h->world(), lang);
            openScene(scene);
            for (int i = 1; i <= 7; ++i) {
                for (int k = 1; k <= 7; ++k)
                    object("Hint" + std::to_string(k)).setActive(k == i);
                for (const ScreenShape& s : screenShapes()) {
                    useScreen(h->world(), s);
                    for (auto& p : layoutProblems(h->world(), measuringTexts()))
                        problems[std::string(scene) + " with Hint" + std::to_string(i) + ": " + p].insert(
                            std::string(s.name) + " " + languageName(lang));
                }
            }
        }
}

TEST_F(Layout, Ending) {
    prefs().setInt("PlayerSettings_PlayedSeconds0", 3 * 3600 + 59 * 60 + 59);
    openScene("Ending");
    wait(0.1f);
    checkPanels({{"ending", nullptr, nullptr}});
}

// A level's HUD, with the camera up and its night light, every view a walk opens, the prompts,
// and the pause menu's panels.
TEST_F(Layout, TheHouse) {
    prefs().setInt("PlayerSettings_HaveCamera1", 1);
    prefs().setInt("PlayerSettings_Batterys1", 10);
    openScene("House");
    wait(1.5f);
    std::vector<Panel> panels = {
        {"HUD", nullptr, nullptr},
        {"HUD with the camera up", tapping("tap CameraButton\nwait 70"), nullptr},
        {"HUD with the night light", tapping("tap NightButton\nwait 2"),
         tapping("tap NightButton\nwait 2\ntap CameraButton\nwait 2")},
    };
    for (GameObject* go : h->world().objects()) {
        const std::string& n = go->name();
        if (n == "NoteView" || n == "PictureView" || n == "CameraPaper" || n == "KeypadPanel" ||
            n.starts_with("JournalNoteView") || n.starts_with("JournalPictureView"))
            panels.push_back({n + " of " + go->transform().parent()->gameObject().name(),
                              [go] { go->setActive(true); }, [go] { go->setActive(false); }});
        bool onHud =
            go->transform().parent() && go->transform().parent()->gameObject().name() == "PlayerCanvas";
        bool caption = onHud && !go->activeSelf() && go->getComponent<Text>();
        if ((go->compareTag("Prompt") && go->transform().isRect()) || caption)
            panels.push_back({(caption ? "caption " : "prompt ") + n, [go] { go->setActive(true); },
                              [go] { go->setActive(false); }});
    }
    panels.push_back({"saved sign", activate({"SavedSign"}), activate({"SavedSign"}, false)});
    // the captions again as the options can draw them: larger, on their dark plate
    std::vector<GameObject*> captions;
    for (GameObject* go : h->world().objects())
        if (go->getComponent<Text>() && !go->activeSelf() && go->transform().parent() &&
            go->transform().parent()->gameObject().name() == "PlayerCanvas")
            captions.push_back(go);
    panels.push_back({"larger captions on a plate",
                      [this] {
                          prefs().setInt("PlayerSettings_CaptionsLarge0", 1);
                          prefs().setInt("PlayerSettings_CaptionsPlate0", 1);
                      },
                      nullptr});
    for (GameObject* go : captions)
        panels.push_back({"larger caption " + go->name(),
                          [this, go] {
                              go->setActive(true);
                              h->frames(1);
                          },
                          [go] { go->setActive(false); }});
    panels.push_back({"pause",
                      [this] {
                          prefs().setInt("PlayerSettings_CaptionsLarge0", 0);
                          prefs().setInt("PlayerSettings_CaptionsPlate0", 0);
                          play("tap PauseButton\nwait 2");
                      },
                      nullptr});
    panels.push_back({"journal, nothing read", tapping("tap JournalButton\nwait 2"),
                      tapping("tap JournalBackButton\nwait 2")});
    panels.push_back({"options", tapping("tap OptionsButton\nwait 2"), nullptr});
    panels.push_back({"options with the language list open", tapping("tap LanguageDropdown\nwait 2"),
                      [this] { component<Dropdown>("LanguageDropdown").hide(); }});
    panels.push_back({"options, the controls page", tapping("tap OptionsNextPageButton\nwait 2"), nullptr});
    panels.push_back({"options, the sound page", tapping("tap OptionsSoundPageButton\nwait 2"), nullptr});
    panels.push_back({"options, the captions page", tapping("tap OptionsCaptionsPageButton\nwait 2"),
                      tapping("tap OptionsFirstPageButton\nwait 2")});
    panels.push_back({"advanced", tapping("tap AdvancedButton\nwait 2"), nullptr});
    panels.push_back(
        {"reset question", tapping("tap ResetButton\nwait 2"), tapping("tap CancelResetButton\nwait 2")});
    checkPanels(panels);
}

// Everything read: the journal's list full, the objective of the last note on the pause page.
TEST_F(Layout, TheJournalWithEverythingRead) {
    for (int id = 1; id <= 4; ++id)
        prefs().setInt("PlayerSettings_Readed" + std::to_string(id) + "1", 1);
    prefs().setInt("PlayerSettings_Seen11", 1);
    prefs().setInt("PlayerSettings_Readed12", 1);
    prefs().setInt("PlayerSettings_Readed22", 1);
    for (const char* scene : {"House", "Sewer"}) {
        SCOPED_TRACE(scene);
        // the longest hints of each level
        prefs().setString("PlayerSettings_LastRead0", std::string(scene) == "House"
                                                          ? "PlayerSettings_Readed21"
                                                          : "PlayerSettings_Readed12");
        openScene(scene);
        wait(1.5f);
        checkPanels({
            {std::string(scene) + " pause with the objective", tapping("tap PauseButton\nwait 2"), nullptr},
            {std::string(scene) + " journal, everything read", tapping("tap JournalButton\nwait 2"), nullptr},
        });
    }
}

TEST_F(Layout, TheSewersNotes) {
    openScene("Sewer");
    wait(1.5f);
    std::vector<Panel> panels = {{"HUD", nullptr, nullptr}};
    for (GameObject* go : h->world().objects())
        if (go->name() == "NoteView" || go->name().starts_with("JournalNoteView") ||
            go->name().starts_with("JournalPictureView"))
            panels.push_back({"NoteView of " + go->transform().parent()->gameObject().name(),
                              [go] { go->setActive(true); }, [go] { go->setActive(false); }});
    checkPanels(panels);
}

// On a phone smaller than most the HUD grows to keep its controls a thumb's size, and still fits.
TEST_F(Layout, TheHudOfASmallPhone) {
    const std::vector<ScreenShape> small = {{"1334x750 (4.7-inch phone)", 1334, 750, 326, true},
                                            {"2340x1080 (5.4-inch phone)", 2340, 1080, 476, true}};
    prefs().setInt("PlayerSettings_HaveCamera1", 1);
    openScene("House");
    wait(1.5f);
    checkEveryShapeAndLanguage("HUD", small);
    play("tap CameraButton\nwait 70");
    checkEveryShapeAndLanguage("HUD with the camera up", small);
    for (GameObject* go : h->world().objects())
        if (go->compareTag("Prompt") && go->transform().isRect()) {
            go->setActive(true);
            checkEveryShapeAndLanguage("prompt " + go->name(), small);
            go->setActive(false);
            break;
        }
}

// A notch and rounded corners: every control inside what they leave, in the menus and a level.
TEST_F(Layout, ControlsKeepClearOfANotch) {
    openScene("MainMenu");
    checkEveryShapeAndLanguage("brightness screen", {notchedPhone()});
    play("tap CalibrationDoneButton\nwait 2\ntap LoginButton\nwait 2");
    checkEveryShapeAndLanguage("main menu", {notchedPhone()});
    prefs().setInt("PlayerSettings_HaveCamera1", 1);
    openScene("House");
    wait(1.5f);
    checkEveryShapeAndLanguage("HUD", {notchedPhone()});
    play("tap CameraButton\nwait 70");
    checkEveryShapeAndLanguage("HUD with the camera up", {notchedPhone()});
    play("tap CameraButton\nwait 2\ntap PauseButton\nwait 2\ntap OptionsButton\nwait 2");
    checkEveryShapeAndLanguage("options", {notchedPhone()});
}

}  // namespace
}  // namespace gloam::test
