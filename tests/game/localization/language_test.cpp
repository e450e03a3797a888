// Translated texts and the language dropdown: the device's language on a fresh store, a pick in
// the dropdown, and stored numbers outside the ten languages.
#include "game/localization/Translator.h"
#include "game/localization/UpdateLanguage.h"
#include "support/scene_fixture.h"

using namespace gloam;

namespace {

// Builds the JSON of one object with a Text and a Translator side by side. Each language's wording
// is the word plus a language code, such as "title pt", so an assertion shows which field was
// picked. id also serves as the name by which the tests look the object up. The arguments are
// pasted in unescaped, so a quote or backslash in them would change the JSON.
std::string translated(const std::string& id, const std::string& sceneText, const std::string& word, int x) {
    return R"({"id": ")" + id + R"(", "name": ")" + id +
           R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
        "anchoredPosition": [)" +
           std::to_string(x) + R"(, 650], "sizeDelta": [200, 40]},
      "components": [{"type": "Text", "text": ")" +
           sceneText + R"("}, {"type": "Translator", "SV": "settings",
        "ENGLISH_Text": ")" +
           word + R"( en", "PORTUGUES_Text": ")" + word + R"( pt", "ESPANOL_Text": ")" + word +
           R"( es", "RUSSO_Text": ")" + word + R"( ru", "JAPONES_Text": ")" + word +
           R"( ja", "POLONES_Text": ")" + word + R"( pl", "COREANO_Text": ")" + word +
           R"( ko", "CHINES_Text": ")" + word + R"( zh",
        "FRENCH_Text": ")" +
           word + R"( fr", "ITALIANO_Text": ")" + word + R"( it"}]})";
}

// Two translated texts and, when asked, the language dropdown (configured on entry `configured`).
std::string languageScene(bool withDropdown, int configured = 0, int sceneID = 0) {
    // The pieces have to be appended in this order. The dropdown goes in while the canvas's
    // children are still open, then "]}" closes the canvas, and the UpdateLanguage object follows
    // as its sibling before the last "]}" closes the scene.
    std::string s = R"({"objects": [
      {"id": "settings", "name": "Settings", "components": [{"type": "Save", "sceneID": )" +
                    std::to_string(sceneID) + R"(}]},
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
                    translated("Title", "Scene title", "title", 200) + "," +
                    translated("Play", "Scene play", "play", 500);
    // The options stand in the order of the language numbers, which start at 1 while entries start
    // at 0: "Русский" is entry 3 and language 4. Moving an option would make a pick store another
    // language's number.
    if (withDropdown)
        s +=
            R"(, {"id": "drop", "name": "LanguageDropdown", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
              "anchoredPosition": [640, 600], "sizeDelta": [240, 40]},
            "components": [{"type": "Image"}, {"type": "Dropdown", "value": )" +
            std::to_string(configured) + R"(,
              "options": ["English", "Português", "Español", "Русский", "日本語", "Polski", "한국어", "中文",
                          "Français", "Italiano"],
              "onValueChanged": [{"target": "lang", "call": "UpdateLanguage.UpdateUserLanguage"}]}]})";
    s += "]}";
    if (withDropdown)
        s +=
            R"(, {"id": "lang", "name": "Language", "components": [{"type": "UpdateLanguage", "SV": "settings",
              "drop": "drop"}]})";
    return s + "]}";
}

// The helpers look the component up again on each call, so they keep working after a test replaces
// h or restarts the scene.
class Languages : public test::SceneFixture {
  protected:
    std::string text(const char* name) { return h->component<Text>(name)->text; }
    int language(const char* name) { return h->component<Translator>(name)->Language; }
    Dropdown& drop() { return *h->component<Dropdown>("LanguageDropdown"); }
};

TEST_F(Languages, TheDeviceLanguageOnAFreshStore) {
    struct Case {
        SystemLanguage device;
        const char* shown;  // the language the texts show ("": their scene wording)
        int language;       // Translator.Language
        int dropdown;       // the dropdown's entry after start-up (configured: 0)
        int stored;         // what the dropdown's change stored (0: nothing)
    };
    // Portuguese is language 2 and so entry 1. Start-up moves the dropdown from its configured
    // entry 0 to 1, and that change stores 2. A device language with number 0 leaves the scene's
    // wording, the dropdown and the store as they were.
    const Case cases[] = {
        {SystemLanguage::Portuguese, "pt", 2, 1, 2},
        {SystemLanguage::English, "en", 1, 0, 0},  // the configured entry already: no change, no store
        {SystemLanguage::Italian, "it", 10, 9, 10},
        {SystemLanguage::Chinese, "zh", 8, 7, 8},
        {SystemLanguage::German, "", 0, 0, 0},
        {SystemLanguage::ChineseSimplified, "", 0, 0, 0},
        {SystemLanguage::ChineseTraditional, "", 0, 0, 0},
        {SystemLanguage::Unknown, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.device));
        // The texts alone: the language in force is not stored by them.
        device = c.device;
        // A new harness brings an empty store. Without it the number stored by the dropdown in one
        // case would override the device's language in the next.
        h = std::make_unique<test::Harness>();
        load(languageScene(false));
        h->frames(1);
        std::string lang = c.shown;
        EXPECT_EQ(text("Title"), lang.empty() ? "Scene title" : "title " + lang);
        EXPECT_EQ(language("Title"), c.language);
        EXPECT_FALSE(prefs().hasKey("PlayerSettings_Language0"));

        // With the options menu's dropdown.
        h = std::make_unique<test::Harness>();
        load(languageScene(true));
        // No frame has run yet: the dropdown is already set, and its change stored, when load
        // returns.
        EXPECT_EQ(drop().value(), c.dropdown);
        EXPECT_EQ(prefs().hasKey("PlayerSettings_Language0"), c.stored != 0);
        // For the cases that store nothing this reads a missing key, which gives 0.
        EXPECT_EQ(prefs().getInt("PlayerSettings_Language0"), c.stored);
        h->frames(1);
        EXPECT_EQ(text("Play"), lang.empty() ? "Scene play" : "play " + lang);
    }
}

TEST_F(Languages, PickingTheFourthEntryStoresRussianAndEveryTextFollowsInTheNextFrame) {
    // German has no language number, so the test begins with the scene's wording and nothing
    // chosen.
    device = SystemLanguage::German;
    load(languageScene(true));
    EXPECT_EQ(text("Title"), "Scene title");
    // Open the list, then touch its fourth entry.
    ASSERT_EQ(play("tap LanguageDropdown\nwait 1"), "");
    ASSERT_TRUE(drop().isExpanded());
    // Entries count from 0, so 3 is the fourth. The touch goes to the middle of its rectangle,
    // found as the corner plus half the size.
    Rect entry = drop().optionRect(3);
    ASSERT_EQ(play("down 0 " + std::to_string(entry.x + entry.width / 2) + " " +
                   std::to_string(entry.y + entry.height / 2) + "\nup 0\nwait 1"),
              "");
    EXPECT_EQ(drop().value(), 3);
    EXPECT_EQ(prefs().getInt("PlayerSettings_Language0"), 4);
    EXPECT_EQ(text("Title"), "title ru");
    EXPECT_EQ(text("Play"), "play ru");
    EXPECT_EQ(language("Play"), 4);

    // From now on the device's language no longer matters, also after a restart.
    device = SystemLanguage::Portuguese;
    // The running system is switched as well, so the next frame would show "title pt" if the
    // device still counted.
    h->system().setLanguage(*device);
    h->frames(1);
    EXPECT_EQ(text("Title"), "title ru");
    // The dropdown is configured on entry 0 again, so finding it on 3 proves that it was set from
    // the stored 4. The store outlives the restart.
    restart(languageScene(true, 0));
    h->frames(1);
    EXPECT_EQ(text("Title"), "title ru");
    EXPECT_EQ(drop().value(), 3);

    // Another sceneID keeps its own language: here the device's again.
    restart(languageScene(false, 0, 5));
    h->frames(1);
    EXPECT_EQ(text("Title"), "title pt");
}

TEST_F(Languages, StoredNumbersOutsideTheTenLeaveTextsAndDropdownAlone) {
    // 11 is the first number above the ten. -1 lies below 0, the number that stands for no
    // language.
    for (int stored : {11, -1}) {
        SCOPED_TRACE(stored);
        device = SystemLanguage::Portuguese;
        h = std::make_unique<test::Harness>();
        // The number has to be stored after the new harness is made, because that starts with an
        // empty store, and before load, which already reads it.
        prefs().setInt("PlayerSettings_Language0", stored);
        // Entry 2 is neither the first entry nor the one for Portuguese, so a reset or a fall back
        // to the device's language would show. Language still holds the stored number as it is,
        // not clamped.
        load(languageScene(true, 2));
        h->frames(2);
        EXPECT_EQ(text("Title"), "Scene title");
        EXPECT_EQ(language("Title"), stored);
        EXPECT_EQ(drop().value(), 2);
        EXPECT_EQ(prefs().getInt("PlayerSettings_Language0"), stored);
    }
}

TEST_F(Languages, ATranslatorWithoutATextSaysSoOnce) {
    load(R"({"objects": [
      {"id": "settings", "name": "Settings", "components": [{"type": "Save", "sceneID": 0}]},
      {"name": "Lonely", "components": [{"type": "Translator", "SV": "settings", "ENGLISH_Text": "x"}]}
    ]})");
    // Three frames, so a message written in each of them would be counted more than once.
    h->frames(3);
    ASSERT_EQ(h->errorLog().size(), 1u);
    EXPECT_EQ(h->errorLog()[0], "Translator: Lonely: the object has no Text to translate");
}

TEST(LanguageNumbers, OnlyGenericChineseSelectsChinese) {
    EXPECT_EQ(languageNumberOf(SystemLanguage::Chinese), 8);
    EXPECT_EQ(languageNumberOf(SystemLanguage::ChineseSimplified), 0);
    EXPECT_EQ(languageNumberOf(SystemLanguage::ChineseTraditional), 0);
    EXPECT_EQ(languageNumberOf(SystemLanguage::German), 0);
    // The ten in the dropdown's order.
    const SystemLanguage order[] = {SystemLanguage::English,  SystemLanguage::Portuguese,
                                    SystemLanguage::Spanish,  SystemLanguage::Russian,
                                    SystemLanguage::Japanese, SystemLanguage::Polish,
                                    SystemLanguage::Korean,   SystemLanguage::Chinese,
                                    SystemLanguage::French,   SystemLanguage::Italian};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(languageNumberOf(order[i]), i + 1);
}

}  // namespace
