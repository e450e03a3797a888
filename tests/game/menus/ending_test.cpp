// What the ending tells the player: the time played, counted in the levels into the shared
// settings, in the forms a player reads; and what was found, counted from the levels' stored keys.
#include "game/menus/FoundCount.h"
#include "game/menus/PlayTimeCounter.h"
#include "game/menus/text_forms.h"
#include "support/scene_fixture.h"

using namespace gloam;

namespace {

TEST(PlayTimeForms, ReadAsMinutesAndSecondsUnderAnHourAndAsHoursAndMinutesFromThereOn) {
    const std::pair<int, const char*> cases[] = {
        {0, "0 min 00 s"},     {59, "0 min 59 s"},   {60, "1 min 00 s"},   {750, "12 min 30 s"},
        {3599, "59 min 59 s"}, {3600, "1 h 00 min"}, {3859, "1 h 04 min"}, {36000 + 59 * 60, "10 h 59 min"},
        {-40, "0 min 00 s"},
    };
    for (auto [seconds, want] : cases)
        EXPECT_EQ(formatPlayTime(seconds, "{m} min {ss} s", "{h} h {mm} min"), want) << seconds << " s";
    // the forms of other languages put the numbers where they stand
    EXPECT_EQ(formatPlayTime(3859, "{m}分{ss}秒", "{h}時間{mm}分"), "1時間04分");
    EXPECT_EQ(formatPlayTime(750, "{m}분 {ss}초", ""), "12분 30초");
    // braces that name nothing of the form stay as they are
    EXPECT_EQ(fillIn("{found} of {total} {other} {found", {{"found", "3"}, {"total", "6"}}),
              "3 of 6 {other} {found");
}

class Ending : public test::SceneFixture {};

constexpr const char* kLevel = R"({"objects": [
  {"id": "settings", "name": "Settings", "components": [{"type": "Save", "sceneID": 0}]},
  {"name": "Counter", "components": [{"type": "PlayTimeCounter", "SV": "settings"}]}
]})";

TEST_F(Ending, ThePlayTimeCountsGameTimeInWholeSecondsAcrossRunsAndNotWhilePaused) {
    load(kLevel);
    h->frames(150);  // 2.5 s
    EXPECT_EQ(prefs().getInt("PlayerSettings_PlayedSeconds0"), 2);
    h->world().clock().setTimeScale(0);  // paused
    h->frames(300);
    EXPECT_EQ(prefs().getInt("PlayerSettings_PlayedSeconds0"), 2);
    h->world().clock().setTimeScale(1);
    h->frames(60);
    EXPECT_EQ(prefs().getInt("PlayerSettings_PlayedSeconds0"), 3);

    // the next level (or the next run) goes on from there
    restart(kLevel);
    h->frames(61);
    EXPECT_EQ(prefs().getInt("PlayerSettings_PlayedSeconds0"), 4);
    EXPECT_EQ(h->component<PlayTimeCounter>("Counter")->Seconds, 4);
    EXPECT_FALSE(prefs().hasKey("PlayerSettings_PlayTime0")) << "the stored play-time text stays unwritten";
}

TEST_F(Ending, WhatWasFoundIsCountedFromEachLevelsKeys) {
    const char* scene = R"({"objects": [
      {"id": "one", "name": "One", "components": [{"type": "Save", "sceneID": 1}]},
      {"id": "two", "name": "Two", "components": [{"type": "Save", "sceneID": 2}]},
      {"id": "form", "name": "Form", "components": [{"type": "Text", "text": "{found} of {total}", "enabled": false}]},
      {"id": "notes", "name": "Notes", "components": [{"type": "Text"},
        {"type": "FoundCount", "form": "form", "textFound": "notes", "levels": [
          {"SV": "one", "key": "PlayerSettings_Readed", "ids": [1, 2, 3, 4]},
          {"SV": "two", "key": "PlayerSettings_Readed", "ids": [1, 2]}]}]},
      {"id": "batteries", "name": "Batteries", "components": [{"type": "Text"},
        {"type": "FoundCount", "form": "form", "textFound": "batteries", "levels": [
          {"SV": "one", "key": "PlayerSettings_Batterys", "total": 1},
          {"SV": "two", "key": "PlayerSettings_Batterys", "total": 3}]}]}
    ]})";
    load(scene);
    h->frames(1);
    EXPECT_EQ(h->component<Text>("Notes")->text, "0 of 6");
    EXPECT_EQ(h->component<Text>("Batteries")->text, "0 of 4");

    // notes 1 and 4 of the first level and 2 of the second read (a note 3 of a level that has none
    // does not count); a count beyond what the level holds reads as all of it
    for (const char* key : {"PlayerSettings_Readed11", "PlayerSettings_Readed41", "PlayerSettings_Readed22",
                            "PlayerSettings_Readed32"})
        prefs().setInt(key, 1);
    prefs().setInt("PlayerSettings_Batterys1", 7);
    prefs().setInt("PlayerSettings_Batterys2", 2);
    restart(scene);
    h->frames(1);
    EXPECT_EQ(h->component<Text>("Notes")->text, "3 of 6");
    EXPECT_EQ(h->component<Text>("Batteries")->text, "3 of 4");
}

}  // namespace
