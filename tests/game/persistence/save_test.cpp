// The Save script: the stored keys it composes, the encodings, the double's text, the gate on
// single-value saves, and everything read back after a restart.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <numbers>

#include "engine/scene/loader.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/store_support.h"
#include "game/persistence/Save.h"
#include "game/register.h"
#include "support/save_level.h"

using namespace gloam;

namespace {

// A level's world with a real store in a fresh folder and a Save with `sceneID`.
struct Level : test::SaveLevel {
    // The raw pointer is taken before the world gets the store and stays usable while the world
    // holds it, so tests can read entries directly instead of through the Save.
    explicit Level(const std::string& dir, int sceneID = 2) {
        auto s = std::make_unique<SqliteStore>(dir, w.log());
        store = s.get();
        w.setStore(std::move(s));
        sv = &addSave(sceneID);
    }
    // Every stored entry as "key type value", sorted by key.
    std::vector<std::string> stored() const {
        std::vector<std::string> out;
        for (auto& e : store->entries())
            out.push_back(e.key + " " + e.type + " " + e.value);
        return out;
    }
    SqliteStore* store = nullptr;
};

// Members are built in this order and destroyed in reverse: the folder must be there before the
// level opens its store in it and must outlast it, and the two references need the finished level.
class SaveTest : public ::testing::Test {
  protected:
    test::StoreDir dir;
    Level level{dir.path()};
    Save& sv = *level.sv;
    SqliteStore& store = *level.store;
};

using Strings = std::vector<std::string>;

// In a single-value key the component letter follows the scene number, as in V2x, whereas an array
// element puts it before, as in V1x2. Flags are stored as the integers 1 and 0, and doubles as
// text. The expected lists are sorted by key, so w comes before x.
TEST_F(SaveTest, EverySingleValueIsStoredUnderItsComposedKeyInItsEncoding) {
    struct Case {
        int sceneID;
        std::function<void(Save&)> save;
        Strings expected;
    };
    const Case cases[] = {
        {2, [](Save& s) { s.SaveBool("PlayerSettings_Key_3", true); }, {"PlayerSettings_Key_32 int 1"}},
        {2, [](Save& s) { s.SaveBool("PlayerSettings_Teto", false); }, {"PlayerSettings_Teto2 int 0"}},
        {-3, [](Save& s) { s.SaveInt("PlayerSettings_Batterys", 4); }, {"PlayerSettings_Batterys-3 int 4"}},
        {0, [](Save& s) { s.SaveInt("PlayerSettings_Qualidade", -7); }, {"PlayerSettings_Qualidade0 int -7"}},
        {0,
         [](Save& s) { s.SaveFloat("PlayerSettings_Render", 150.0f); },
         {"PlayerSettings_Render0 float 150"}},
        {2,
         [](Save& s) { s.SaveString("PlayerSettings_PlayTime", "01:02"); },
         {"PlayerSettings_PlayTime2 text 01:02"}},
        {2, [](Save& s) { s.SaveDouble("D", 2.5); }, {"D2 text 2.5"}},
        {2,
         [](Save& s) {
             s.SaveVector2("V", {1.5f, -2.0f});
         },
         {"V2x float 1.5", "V2y float -2"}},
        {2,
         [](Save& s) {
             s.SaveVector3("PlayerSettings_XYZ", {1.0f, 2.5f, -3.0f});
         },
         {"PlayerSettings_XYZ2x float 1", "PlayerSettings_XYZ2y float 2.5", "PlayerSettings_XYZ2z float -3"}},
        {14,
         [](Save& s) {
             s.SaveQuaternion("Q", {0.0f, 0.5f, -0.5f, 1.0f});
         },
         {"Q14w float 1", "Q14x float 0", "Q14y float 0.5", "Q14z float -0.5"}},
    };
    for (const auto& c : cases) {
        // Emptying the store first lets the comparison cover its whole content, so a stray extra
        // entry fails too.
        store.deleteAll();
        sv.sceneID = c.sceneID;
        c.save(sv);
        EXPECT_EQ(level.stored(), c.expected);
    }
}

TEST_F(SaveTest, KeysAreScopedToTheSceneAndMeetWhereTheDigitsRunTogether) {
    Save& other = level.addSave(3);
    sv.SaveBool("PlayerSettings_Door_5", true);
    EXPECT_TRUE(sv.LoadBool("PlayerSettings_Door_5"));
    EXPECT_FALSE(other.LoadBool("PlayerSettings_Door_5"));

    // KeyID 1 in scene 12 and KeyID 11 in scene 2 both compose PlayerSettings_Key_112.
    Save& twelve = level.addSave(12);
    twelve.SaveBool("PlayerSettings_Key_1", true);
    EXPECT_TRUE(sv.LoadBool("PlayerSettings_Key_11"));
    EXPECT_TRUE(store.hasKey("PlayerSettings_Key_112"));

    // A Save whose sceneID changes composes its keys with the new number at once.
    sv.SaveVector2("V", {1, 2});
    sv.sceneID = 4;
    sv.SaveVector2("V", {3, 4});
    // Changing the scene number moves nothing: the entries V2x and V2y keep their old values, and
    // the load below reads V4x and V4y.
    EXPECT_EQ(store.getFloat("V2y"), 2.0f);
    EXPECT_EQ(store.getFloat("V4y"), 4.0f);
    EXPECT_EQ(sv.LoadVector2("V"), Vector2(3, 4));
}

TEST_F(SaveTest, LoadsDecodeWhatIsStoredAndReadAbsentEntriesAsZero) {
    // Flags: any nonzero integer is true; an entry of another type reads as absent.
    const std::pair<std::function<void()>, bool> flags[] = {
        {[&] { store.setInt("F2", 2); }, true},       {[&] { store.setInt("F2", -1); }, true},
        {[&] { store.setInt("F2", 0); }, false},      {[&] { store.setFloat("F2", 1.0f); }, false},
        {[&] { store.setString("F2", "1"); }, false},
    };
    // Each writer replaces the same entry F2, type included, so the float 1 and the text "1" are
    // read as absent rather than converted.
    for (auto& [write, expected] : flags) {
        write();
        EXPECT_EQ(sv.LoadBool("F"), expected);
    }

    EXPECT_FALSE(sv.LoadBool("never"));
    EXPECT_EQ(sv.LoadInt("never"), 0);
    EXPECT_EQ(sv.LoadFloat("never"), 0.0f);
    EXPECT_EQ(sv.LoadString("PlayerSettings_PlayTime"), "") << "no script ever writes the play time";
    EXPECT_EQ(sv.LoadDouble("never"), 0.0);
    EXPECT_EQ(sv.LoadVector2("never"), Vector2(0, 0));
    EXPECT_EQ(sv.LoadVector3("never"), Vector3(0, 0, 0));
    Quaternion q = sv.LoadQuaternion("never");
    EXPECT_EQ(q, Quaternion(0, 0, 0, 0)) << "four zeros, not the identity";

    // A vector with one component stored reads the rest as 0.
    store.setFloat("PlayerSettings_XYZ2y", 4.0f);
    EXPECT_EQ(sv.LoadVector3("PlayerSettings_XYZ"), Vector3(0, 4, 0));
    // Values of every type come back as written.
    sv.SaveInt("I", INT32_MIN);
    sv.SaveFloat("F", -0.0f);
    // The text holds a two-byte UTF-8 character and a line break, so a store that altered bytes or
    // cut at a newline would show here.
    sv.SaveString("S", "caf\xC3\xA9\n2");
    sv.SaveQuaternion("R", {0.1f, 0.2f, 0.3f, 0.9f});
    EXPECT_EQ(sv.LoadInt("I"), INT32_MIN);
    // -0 compares equal to 0, so only the sign bit tells whether it survived.
    EXPECT_TRUE(std::signbit(sv.LoadFloat("F")));
    EXPECT_EQ(sv.LoadString("S"), "caf\xC3\xA9\n2");
    EXPECT_EQ(sv.LoadQuaternion("R"), Quaternion(0.1f, 0.2f, 0.3f, 0.9f));
}

TEST_F(SaveTest, AnotherExtensionTypeStopsSingleSavesButNotLoadsOrArrays) {
    sv.SaveInt("PlayerSettings_Batterys", 3);
    sv.SaveVector3("PlayerSettings_XYZ", {1, 2, 3});
    // Several numbers are tried, a negative one among them, because single saves should pass for
    // PreferenceStore alone rather than stop for one particular other value.
    for (int ext : {1, 7, -1}) {
        sv.extensionType = static_cast<Save::ExtensionType>(ext);
        Strings before = level.stored();
        sv.SaveBool("B", true);
        // PlayerSettings_Batterys and PlayerSettings_XYZ already have entries and the other keys
        // do not, so the comparison below catches both an overwrite and a new entry.
        sv.SaveInt("PlayerSettings_Batterys", 9);
        sv.SaveFloat("F", 1.0f);
        sv.SaveString("S", "x");
        sv.SaveDouble("D", 1.0);
        sv.SaveVector2("V", {1, 1});
        sv.SaveVector3("PlayerSettings_XYZ", {9, 9, 9});
        sv.SaveQuaternion("Q", {1, 1, 1, 1});
        EXPECT_EQ(level.stored(), before) << "extensionType " << ext;
        EXPECT_EQ(sv.LoadInt("PlayerSettings_Batterys"), 3);
        EXPECT_EQ(sv.LoadVector3("PlayerSettings_XYZ"), Vector3(1, 2, 3));
    }
    // The last turn of the loop left extensionType at -1, so this array is saved while single
    // values are still blocked.
    sv.SaveFloatArray("A", {4.0f}, 1);
    EXPECT_EQ(sv.LoadFloatArray("A"), std::vector<float>{4.0f});
}

TEST_F(SaveTest, DoublesAreStoredInTheInvariantFormatWithFifteenDigits) {
    // The value is rounded to 15 significant digits first and the notation is chosen afterwards:
    // 999999999999999.4 rounds to fifteen nines and stays plain, while 999999999999999.9 rounds up
    // to 1E+15. Nonzero finite values are plain from 0.0001 up to below 1E+15; outside that range
    // they get an exponent with a sign and at least two digits. Trailing zeros are dropped.
    const std::pair<double, const char*> cases[] = {
        {2.5, "2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {-1234.5678, "-1234.5678"},
        {100.0, "100"},
        {0.0, "0"},
        {-0.0, "-0"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1E-05"},
        {-0.000015, "-1.5E-05"},
        {1e14, "100000000000000"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.4, "999999999999999"},
        {999999999999999.9, "1E+15"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1.23456789012346E+15"},
        {1e100, "1E+100"},
        {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::nan(""), "NaN"},
        {HUGE_VAL, "Infinity"},
        {-HUGE_VAL, "-Infinity"},
    };
    for (auto& [value, text] : cases) {
        sv.SaveDouble("D", value);
        EXPECT_EQ(store.getString("D2"), text) << value;
    }
}

// A numeric format with a decimal comma, as in many of the players' regions.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: under this locale 1234567.25 would print as 1.234.567,25, which
    // differs from the expected text in both separators.
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(SaveTest, TheDoubleFormatDoesNotFollowTheDevicesRegion) {
    // The locale made here has no name, so installing it leaves the C locale alone. Number
    // conversions may follow either one, so the test changes both. The locale object owns the new
    // facet and deletes it.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    // Copied into a string because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    std::string previousC = std::setlocale(LC_ALL, nullptr);
    // Which regions are installed depends on the machine, so the first one accepted is used. If
    // none is, the C locale stays as it was and the comma comes from the C++ locale alone.
    for (const char* name : {"de_DE.UTF-8", "pt_BR.UTF-8", "fr_FR.UTF-8", "de_DE", "pt_BR"})
        if (std::setlocale(LC_ALL, name)) break;
    sv.SaveDouble("D", 2.5);
    sv.SaveDouble("E", 1234567.25);
    // Everything is saved and loaded while the changed locales are active, and both are put back
    // before the first check, so a failure cannot carry them into other tests.
    std::string stored = store.getString("D2"), storedE = store.getString("E2");
    double loaded = sv.LoadDouble("D");
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previous);
    EXPECT_EQ(stored, "2.5");
    EXPECT_EQ(storedE, "1234567.25");
    EXPECT_EQ(loaded, 2.5);
}

TEST_F(SaveTest, LoadDoubleReadsTheInvariantFormatTolerantly) {
    // Commas are skipped in the whole-number part once a digit has come, so "1,2,3" is 123, while
    // ",5" and "1.5,0" are no numbers and give 0. Blanks around the number are ignored, blanks
    // inside it are not. The largest double is stored rounded up to 1.79769313486232E+308, which
    // lies above the true maximum; it has to load as the maximum and not as infinity, while the
    // text ending in 233E+308 is infinity.
    const std::pair<const char*, double> cases[] = {
        {"2.5", 2.5},
        {"  2.5\t\n", 2.5},
        {"+2.5", 2.5},
        {"-2.5", -2.5},
        {"1,000.5", 1000.5},
        {"1,2,3", 123.0},
        {"1,5", 15.0},  // the comma groups digits; it is never a decimal point
        {"1e3", 1000.0},
        {"1E+03", 1000.0},
        {"2.5e-3", 0.0025},
        {".5", 0.5},
        {"5.", 5.0},
        {"007", 7.0},
        {"1E-05", 0.00001},
        {"1.79769313486232E+308", std::numeric_limits<double>::max()},  // rounded up when stored
        {"-1.79769313486232E+308", -std::numeric_limits<double>::max()},
        {"1.79769313486233E+308", HUGE_VAL},
        {"1e400", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
        {"1e-400", 0.0},
        {"Infinity", HUGE_VAL},
        {"-Infinity", -HUGE_VAL},
        {"infinity", HUGE_VAL},
        // Not numbers: read as 0.
        {"", 0.0},
        {"   ", 0.0},
        {"abc", 0.0},
        {"2.5abc", 0.0},
        {"1.2.3", 0.0},
        {",5", 0.0},
        {"1.5,0", 0.0},
        {"1e", 0.0},
        {"e5", 0.0},
        {"--1", 0.0},
        {"2 5", 0.0},
        {"0x10", 0.0},
        {"1,5e", 0.0},
    };
    for (auto& [text, expected] : cases) {
        store.setString("D2", text);
        EXPECT_EQ(sv.LoadDouble("D"), expected) << '"' << text << '"';
    }
    // NaN is unequal to everything, itself included, so it cannot sit in the table above and needs
    // its own check.
    store.setString("D2", "NaN");
    EXPECT_TRUE(std::isnan(sv.LoadDouble("D")));
    store.setInt("D2", 5);
    EXPECT_EQ(sv.LoadDouble("D"), 0.0) << "an integer entry is no text";
}

TEST_F(SaveTest, ADoubleComesBackWithItsFifteenSignificantDigits) {
    // The second value of each pair is compared exactly. 0.1 + 0.2 is 0.30000000000000004 as a
    // double, is stored as "0.3" and comes back as 0.3. Values that need no more than fifteen
    // digits return unchanged, and so do the largest and the smallest positive double.
    const std::pair<double, double> cases[] = {
        {2.5, 2.5},
        {0.1 + 0.2, 0.3},
        {std::numbers::pi, 3.14159265358979},
        {-1.0 / 3.0, -0.333333333333333},
        {6.02214076e23, 6.02214076e23},
        {1e-300, 1e-300},
        {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
        {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()},
        {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::denorm_min()},
    };
    for (auto& [value, expected] : cases) {
        sv.SaveDouble("D", value);
        EXPECT_EQ(sv.LoadDouble("D"), expected) << value;
    }
    sv.SaveDouble("D", -0.0);
    EXPECT_TRUE(std::signbit(sv.LoadDouble("D")));
}

TEST_F(SaveTest, DeletingEveryKeyLeavesEveryKeyAbsentSettingsIncluded) {
    // Scene 0 holds the settings in this test. deleteAll makes no difference between scenes, so
    // these entries go with the rest.
    Save& settings = level.addSave(0);
    sv.SaveBool("PlayerSettings_Key_1", true);
    sv.SaveVector3("PlayerSettings_XYZ", {1, 2, 3});
    settings.SaveBool("PlayerSettings_Bloom", true);
    settings.SaveFloat("PlayerSettings_FOV", 70.0f);
    sv.SaveFloatArray("A", {1.0f}, 1);
    store.deleteAll();
    EXPECT_TRUE(level.stored().empty());
    EXPECT_FALSE(sv.LoadBool("PlayerSettings_Key_1"));
    EXPECT_EQ(sv.LoadVector3("PlayerSettings_XYZ"), Vector3(0, 0, 0));
    EXPECT_FALSE(settings.LoadBool("PlayerSettings_Bloom"));
    EXPECT_EQ(settings.LoadFloat("PlayerSettings_FOV"), 0.0f);
    // The array reads as empty because its length entry is gone too, and the length decides how
    // many elements are looked up.
    EXPECT_TRUE(sv.LoadFloatArray("A").empty());
}

TEST(SaveRestart, WhatASceneSavedIsThereWhenTheGameStartsAgain) {
    test::StoreDir dir;
    {
        // The block ends the first level before the second one opens the same folder, so what is
        // loaded later can only come from the disk.
        Level level(dir.path(), 1);
        level.sv->SaveBool("PlayerSettings_HaveCamera", true);
        level.sv->SaveVector3("PlayerSettings_XYZ", {12.5f, 1.0f, -3.25f});
        level.sv->SaveDouble("D", 0.1 + 0.2);
        level.sv->SaveQuaternionArray("R", {{0, 0.5f, 0, 0.5f}, {1, 0, 0, 0}}, 2);
        level.w.frame(1.0f / 60.0f);                               // the end of the frame commits
        level.sv->SaveString("PlayerSettings_PlayTime", "03:15");  // the quit flushes
    }
    Level level(dir.path(), 1);
    EXPECT_TRUE(level.w.memoryLog().errorLines().empty());
    EXPECT_TRUE(level.sv->LoadBool("PlayerSettings_HaveCamera"));
    EXPECT_EQ(level.sv->LoadVector3("PlayerSettings_XYZ"), Vector3(12.5f, 1.0f, -3.25f));
    EXPECT_EQ(level.sv->LoadDouble("D"), 0.3);
    EXPECT_EQ(level.sv->LoadString("PlayerSettings_PlayTime"), "03:15");
    auto r = level.sv->LoadQuaternionArray("R");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1], Quaternion(1, 0, 0, 0));
}

TEST(SaveScene, TheSceneConfiguresSceneIDAndExtensionType) {
    test::StoreDir dir;
    Level level(dir.path());
    registerPersistenceScripts(level.w.types());
    SceneLoader loader(level.w, dir.path());
    std::string error;
    auto doc = parseJson(R"({"objects": [
        {"id": "save", "name": "Save", "components": [{"type": "Save", "sceneID": 93}]},
        {"id": "off", "name": "Off", "components": [{"type": "Save", "sceneID": 94, "extensionType": 1}]}
    ]})",
                         "test scene", error);
    ASSERT_TRUE(doc) << error;
    auto built = loader.build("test", *doc);
    ASSERT_TRUE(built.ok()) << built.problems.front();
    level.w.introduce(built.roots);
    Save* on = built.ids["save"]->getComponent<Save>();
    Save* off = built.ids["off"]->getComponent<Save>();
    ASSERT_TRUE(on && off);
    EXPECT_EQ(on->extensionType, Save::ExtensionType::PreferenceStore)
        << "the store when the scene says nothing";
    on->SaveBool("PlayerSettings_Key_1", true);
    off->SaveBool("PlayerSettings_Key_1", true);
    // Key 1 in scene 93 composes PlayerSettings_Key_193. The same call in scene 94 would compose
    // PlayerSettings_Key_194, but its extensionType of 1 stops the save, so that entry must be
    // missing.
    EXPECT_TRUE(level.store->hasKey("PlayerSettings_Key_193"));
    EXPECT_FALSE(level.store->hasKey("PlayerSettings_Key_194"));
}

}  // namespace

namespace {

// What a new game asks of a level's Save: which stored keys it could have composed.
TEST_F(SaveTest, ItKnowsTheKeysItComposesByTheirEnding) {
    // A key matches when it ends in the scene number, or in the number and a component letter such
    // as x or w, with some text before it. Pos1x1 passes by its last 1. Two scenes can both say
    // yes: PlayerSettings_Key_112 ends in 12 and in 2. So a yes means that the Save could have
    // composed the key, not that it did.
    struct Case {
        int sceneID;
        const char* key;
        bool composes;
    } cases[] = {
        {1, "PlayerSettings_Key_11", true},
        {1, "PlayerSettings_XYZ1x", true},
        {1, "PlayerSettings_XYZ1w", true},
        {1, "Pos1x1", true},  // an array's vector element
        {1, "LengthFloat1", true},
        {1, "PlayerSettings_Render0", false},
        {1, "PlayerSettings_XYZ0x", false},
        {1, "1", false},  // no key text at all
        {1, "PlayerSettings_XYZ1q", false},
        {12, "PlayerSettings_Key_112", true},
        {2, "PlayerSettings_Key_112", true},  // KeyID 11 in 2 as well as KeyID 1 in 12
        {-3, "PlayerSettings_Batterys-3", true},
        {0, "PlayerSettings_Qualidade0", true},
        {0, "PlayerSettings_Qualidade1", false},
    };
    for (const Case& c : cases) {
        sv.sceneID = c.sceneID;
        EXPECT_EQ(sv.composes(c.key), c.composes) << c.key << " in " << c.sceneID;
    }
}

// The events a "saved" sign shows: flags and integers stored with a new value, not the floats of
// every frame nor a value stored again.
TEST_F(SaveTest, FlagsAndIntegersThatChangeCountAsEventsAndNothingElseDoes) {
    sv.SaveVector3("PlayerSettings_XYZ", {1, 2, 3});
    sv.SaveFloat("PlayerSettings_Render", 98);
    sv.SaveString("PlayerSettings_PlayTime", "1:00");
    EXPECT_EQ(sv.eventsStored(), 0);
    sv.SaveBool("PlayerSettings_Key_3", true);
    EXPECT_EQ(sv.eventsStored(), 1);
    // The event keeps the key as the caller passed it, without the scene number:
    // PlayerSettings_Key_3, not PlayerSettings_Key_32.
    EXPECT_EQ(sv.lastEventKey(), "PlayerSettings_Key_3");
    sv.SaveBool("PlayerSettings_Key_3", true);  // again: nothing new
    EXPECT_EQ(sv.eventsStored(), 1);
    // An absent flag also loads as false, so comparing loaded values alone would miss this save;
    // it counts because no entry existed.
    sv.SaveBool("PlayerSettings_Teto", false);  // absent before: stored now
    sv.SaveInt("PlayerSettings_Batterys", 2);
    sv.SaveInt("PlayerSettings_Batterys", 2);
    // One for PlayerSettings_Key_3, one for the flag that was absent and one for
    // PlayerSettings_Batterys; saving 2 a second time adds nothing.
    EXPECT_EQ(sv.eventsStored(), 3);
    EXPECT_EQ(sv.lastEventKey(), "PlayerSettings_Batterys");
    sv.extensionType = static_cast<Save::ExtensionType>(1);  // stores nothing: no event
    sv.SaveBool("PlayerSettings_Key_4", true);
    // A blocked save must leave the count alone, or a sign would announce something that was never
    // stored.
    EXPECT_EQ(sv.eventsStored(), 3);
}

}  // namespace
