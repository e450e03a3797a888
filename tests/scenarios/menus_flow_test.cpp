// The way into and around a game: Continue and New game on the main menu, the main menu from the
// pause page, the journal of what was read with its objective, the saved sign, and the ending's
// time. Played from the title screen through the touches a player makes, on the real scenes and
// the real store.
#include <map>

#include "engine/store/sqlite_store.h"
#include "game/menus/Journal.h"
#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "scenarios/playthrough_fixture.h"

namespace gloam::test {
namespace {

class Flow : public Playthrough {
  protected:
    // What the store holds on disk (read as a later run reads it), key by key.
    std::map<std::string, std::string> onDisk() {
        h->shutdown();
        MemoryLog log;
        SqliteStore store(dir.path(), log, SqliteStore::Access::ReadOnly);
        std::map<std::string, std::string> all;
        for (auto& e : store.entries())
            all[e.key] = e.type + " " + e.value;
        return all;
    }
    // Whether a level's Save (sceneID 1 or 2) composes `key`.
    static bool levelKey(const std::string& key) {
        Save house, sewer;
        house.sceneID = kHouse;
        sewer.sceneID = kSewer;
        return house.composes(key) || sewer.composes(key);
    }
    void readTheFirstNote() {
        walk({{-34.65f, -13.1f}});
        tap("ReadNote1");
        tap("CloseNote");
    }
    void lookAtThePicture() {
        walk({{-34.5f, -10}, {-37.5f, -10}, {-39, -11}, {-40, -15.1f}});
        tap("LookPicture");
        tap("ClosePicture");
    }
    void pauseToTheMainMenu() {
        tap("PauseButton");
        tap("MainMenuButton");
        runUntilScene("MainMenu");
        tap("LoginButton");
    }
    std::string text(const std::string& name) { return component<Text>(name).text; }
};

TEST_F(Flow, NewGameClearsEveryLevelKeyAndTheTimePlayedAndKeepsEverySetting) {
    expectOpen("MainMenu");
    tap("CalibrationDoneButton");  // the brightness screen of the first start
    tap("LoginButton");
    EXPECT_TRUE(active("PlayButton")) << "nothing saved: PLAY alone";
    EXPECT_FALSE(active("ContinueButton"));
    EXPECT_FALSE(active("NewGameButton"));
    menuToHouse();
    readTheFirstNote();
    lookAtThePicture();
    walk({{-39.5f, -14.4f}, {-37.5f, -14.7f}});
    tap("TakeBattery1");
    // settings chosen on the way: an option of the pause menu, and the vibration switched off
    tap("PauseButton");
    tap("OptionsButton");
    tap("LanguageDropdown");
    Rect entry = component<Dropdown>("LanguageDropdown").optionRect(1);  // Portuguese
    play("down 0 " + num(entry.x + entry.width / 2) + " " + num(entry.y + entry.height / 2) +
         "\nup 0\nwait 1");
    tap("OptionsBackButton");
    tap("ResumeButton");
    prefs().setInt("PlayerSettings_Haptics0", 0);
    wait(2);
    pauseToTheMainMenu();
    ASSERT_GT(stored("PlayerSettings_PlayedSeconds", kSettings), 0);
    ASSERT_EQ(stored("PlayerSettings_Language", kSettings), 2);

    // a game is saved now: Continue and New game
    EXPECT_FALSE(active("PlayButton"));
    EXPECT_TRUE(active("ContinueButton"));
    EXPECT_TRUE(active("NewGameButton"));
    std::map<std::string, std::string> before = onDisk();
    size_t levelKeys = 0;
    for (auto& [key, value] : before)
        levelKeys += levelKey(key);
    ASSERT_GE(levelKeys, 6u) << "the stretch stored the level's progress";

    // New game asks first; No keeps everything
    boot();
    expectOpen("MainMenu");
    tap("LoginButton");
    tap("NewGameButton");
    EXPECT_TRUE(active("NewGameConfirm"));
    tap("NewGameNoButton");
    EXPECT_FALSE(active("NewGameConfirm"));
    EXPECT_TRUE(active("ContinueButton"));
    tap("NewGameButton");
    play("key down escape\nwait 1\nkey up escape\nwait 1");  // Back closes the question, and only it
    EXPECT_FALSE(active("NewGameConfirm"));
    EXPECT_TRUE(active("MainPage"));
    EXPECT_FALSE(active("ExitPage"));
    tap("NewGameButton");
    tap("NewGameYesButton");
    EXPECT_FALSE(active("NewGameConfirm"));
    EXPECT_TRUE(active("WarnCanvas")) << "then on as PLAY goes, through the warning";
    tap("WarnBackButton");
    EXPECT_TRUE(active("PlayButton")) << "nothing saved any more";
    EXPECT_FALSE(active("ContinueButton"));

    std::map<std::string, std::string> after = onDisk();
    std::map<std::string, std::string> settings;
    for (auto& [key, value] : before)
        if (!levelKey(key) && key != "PlayerSettings_PlayedSeconds0" && key != "PlayerSettings_LastRead0")
            settings[key] = value;
    EXPECT_EQ(after, settings) << "every setting kept as it was, and nothing else";
    EXPECT_EQ(after.count("PlayerSettings_Haptics0"), 1u);
    EXPECT_EQ(after.count("PlayerSettings_Language0"), 1u);

    // the next game starts afresh, in the language chosen
    boot();
    menuToHouse();
    EXPECT_TRUE(active("Note1")) << "the note lies in the level again";
    EXPECT_TRUE(active("Battery1"));
    tap("PauseButton");
    EXPECT_EQ(text("PauseTitle"), "PAUSADO");
}

TEST_F(Flow, ContinueGoesWherePlayWentAndTheLevelGoesOnWhereItWasLeft) {
    menuToHouse();
    readTheFirstNote();
    const Vector3 left = playerPosition();
    pauseToTheMainMenu();
    EXPECT_FLOAT_EQ(clock().timeScale(), 1) << "left from the pause, time runs again";
    tap("ContinueButton");
    EXPECT_TRUE(active("WarnCanvas"));
    tap("WarnContinueButton");
    EXPECT_EQ(sceneName(), "LoadingLevel1");
    runUntilScene("House");
    settle();
    EXPECT_NEAR(playerPosition().x, left.x, 0.05f);
    EXPECT_NEAR(playerPosition().z, left.z, 0.05f);
    EXPECT_FALSE(active("Note1"));
}

TEST_F(Flow, TheJournalListsExactlyWhatWasReadAndOpensItAsItShowedWhenFound) {
    menuToHouse();
    tap("PauseButton");
    EXPECT_FALSE(active("Objective")) << "no note read, no objective";
    tap("JournalButton");
    EXPECT_TRUE(active("JournalMenu"));
    EXPECT_FALSE(active("StartMenu"));
    EXPECT_TRUE(active("JournalEmpty"));
    EXPECT_FALSE(active("JournalEntry1"));
    tap("JournalBackButton");
    tap("ResumeButton");

    readTheFirstNote();
    lookAtThePicture();
    tap("PauseButton");
    EXPECT_TRUE(active("Objective"));
    EXPECT_EQ(text("Objective"), "Find the study's key by the kitchen sink.");
    tap("JournalButton");
    EXPECT_FALSE(active("JournalEmpty"));
    EXPECT_EQ(text("JournalEntry1Label"), "Mum's note");
    EXPECT_EQ(text("JournalEntry2Label"), "The girl on the stairs");
    EXPECT_FALSE(active("JournalEntry3")) << "nothing else was read";

    // an entry opens the note's own view over the pause, and closing it comes back to the list
    tap("JournalEntry1");
    EXPECT_TRUE(active("NoteView"));
    EXPECT_FALSE(active("PauseCanvas"));
    EXPECT_TRUE(component<PauseMenuController>("PauseMenu").InPause) << "still paused";
    tap("CloseNote");
    EXPECT_FALSE(active("NoteView"));
    EXPECT_TRUE(active("JournalMenu"));
    tap("JournalEntry2");
    EXPECT_TRUE(active("PictureView"));
    play("key down escape\nwait 1\nkey up escape\nwait 1");  // Back closes the view, and only it
    EXPECT_FALSE(active("PictureView"));
    EXPECT_TRUE(active("JournalMenu"));

    // the sewer's journal knows what was read in the house and shows it the same way
    h->open("Sewer");
    settle();
    tap("PauseButton");
    EXPECT_EQ(text("Objective"), "Find the study's key by the kitchen sink.");
    tap("JournalButton");
    EXPECT_EQ(text("JournalEntry1Label"), "Mum's note");
    EXPECT_EQ(text("JournalEntry2Label"), "The girl on the stairs");
    EXPECT_FALSE(active("JournalEntry3"));
    tap("JournalEntry1");
    GameObject& copy = object("JournalNoteView1House");
    ASSERT_TRUE(copy.activeInHierarchy());
    Transform* writing = copy.transform().find("Sheet/Writing");
    ASSERT_TRUE(writing);
    EXPECT_EQ(writing->gameObject().getComponent<Text>()->text.substr(0, 33),
              "Tom, if you came after all: Lia i");
    tap("CloseNote");
    EXPECT_TRUE(active("JournalMenu"));
}

TEST_F(Flow, TheSavedSignComesOnAnEventAndNotOnAWalk) {
    menuToHouse();
    bool shown = false;
    h->world().afterTick = [&](World&) { shown = shown || active("SavedSign"); };
    walk({{-32, -15}});
    tap("CrouchButton");
    wait(0.5f);
    tap("CrouchButton");
    wait(0.5f);
    EXPECT_FALSE(shown) << "the position of every frame and the posture are no news";

    walk({{-34.65f, -13.1f}});
    tap("ReadNote1");
    EXPECT_TRUE(active("SavedSign")) << "a note read";
    EXPECT_TRUE(h->object("SavedSign")->activeInHierarchy());
    tap("CloseNote");
    wait(2.1f);
    EXPECT_FALSE(active("SavedSign")) << "for a moment only";
    h->world().afterTick = nullptr;
}

TEST_F(Flow, TheEndingShowsTheTimePlayedInTheLevels) {
    menuToHouse();
    wait(65);
    const int seconds = stored("PlayerSettings_PlayedSeconds", kSettings);
    EXPECT_GE(seconds, 66);
    h->open("Ending");
    h->frames(2);
    EXPECT_EQ(text("PlayTimeLabel"), "Time played:");
    EXPECT_EQ(text("PlayTimeValue"),
              "1 min " + std::string(seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60) + " s");
    EXPECT_EQ(text("NotesFound"), "Notes read: 0 of 6");
    EXPECT_TRUE(active("BackToMenuButton"));
}

}  // namespace
}  // namespace gloam::test
