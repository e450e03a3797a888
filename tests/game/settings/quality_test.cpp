// Quality levels chosen through their buttons, what the start-up applies from the store, and the
// distance culler's boundary and its list.
#include "game/settings/Otimizacao.h"
#include "game/settings/PlayerSettings_Quality.h"
#include "support/scene_fixture.h"

using namespace gloam;

namespace {

// The scene's distance of 33 is none of the distances that a level sets (35, 40, 45 or 50), so
// reading 33 shows that no level has touched the culler. The player is there because the culler
// reports an error at start-up without one.
std::string qualityScene() {
    std::string s = R"({"objects": [
      {"id": "settings", "name": "Settings", "components": [{"type": "Save", "sceneID": 0}]},
      {"id": "player", "name": "Player", "tag": "Player"},
      {"id": "culler", "name": "Culler", "components": [{"type": "Otimizacao", "tags": ["Far"],
          "DistanciaMaxima": 33}]},
      {"id": "quality", "name": "Quality", "components": [{"type": "PlayerSettings_Quality", "SV": "settings",
          "otm": "culler", "c1": "i1", "c2": "i2", "c3": "i3", "c4": "i4", "c5": "i5", "c6": "i6"}]},
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [)";
    // For n = 3 this gives Quality3Button at x 550, calling PlayerSettings_Quality.Set3, with
    // Icon3 as its child. The buttons are 100 wide and 150 apart, so they do not overlap.
    for (int n = 1; n <= 6; ++n) {
        std::string i = std::to_string(n);
        s += R"({"name": "Quality)" + i + R"(Button", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
               "anchoredPosition": [)" +
             std::to_string(100 + 150 * n) + R"(, 100], "sizeDelta": [100, 60]},
               "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "quality",
               "call": "PlayerSettings_Quality.Set)" +
             i + R"("}]}],
               "children": [{"id": "i)" +
             i + R"(", "name": "Icon)" + i + R"("}]})";
        // JSON allows no comma after the last element.
        if (n < 6) s += ",";
    }
    return s + "]}]}";
}

// Element 0 is Icon1, the same order as in only(), so the two can be compared directly.
std::vector<bool> icons(test::Harness& h) {
    std::vector<bool> v;
    for (int n = 1; n <= 6; ++n)
        v.push_back(h.active("Icon" + std::to_string(n)));
    return v;
}
// The icons expected for level n: only(5) sets element 4. n has to lie between 1 and 6, as the
// index is not checked.
std::vector<bool> only(int n) {
    std::vector<bool> v(6, false);
    v[size_t(n - 1)] = true;
    return v;
}
float cullingDistance(test::Harness& h) {
    return h.component<Otimizacao>("Culler")->DistanciaMaxima;
}

class Quality : public test::SceneFixture {};

TEST_F(Quality, WhatTheStartUpAppliesFromTheStore) {
    struct Case {
        const char* name;
        int stored;  // 0: nothing stored
        std::vector<std::string> log;
        int engineLevel;
        std::vector<bool> icons;
    };
    // With nothing stored, level 1 is applied and the log has two lines, the notice and then the
    // number. For 7 and -2 the engine's level stays at 0 and the six icons remain as the scene has
    // them, all showing.
    const Case cases[] = {
        {"nothing stored", 0, {"UNABLE TO ACESS THE PLAYER LEVEL QUALITY, SETTING 1", "1"}, 1, only(1)},
        {"level 5", 5, {"5"}, 5, only(5)},
        // Outside 1 to 6: the number is written, the engine's level and the icons stay as they were.
        {"level 7", 7, {"7"}, 0, std::vector<bool>(6, true)},
        {"level -2", -2, {"-2"}, 0, std::vector<bool>(6, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness per case brings an empty store, so a level set for one case cannot leak
        // into the next.
        h = std::make_unique<test::Harness>();
        // Has to come before load, since the start-up is what reads the store. A 0 leaves the key
        // absent instead of storing a 0.
        if (c.stored) prefs().setInt("PlayerSettings_Qualidade0", c.stored);
        load(qualityScene());
        EXPECT_EQ(h->infoLog(), c.log);
        EXPECT_EQ(system().qualityLevel(), c.engineLevel);
        EXPECT_EQ(icons(*h), c.icons);
        // In the first case this stays 0: level 1 is applied as a fallback without being written.
        EXPECT_EQ(prefs().getInt("PlayerSettings_Qualidade0"), c.stored);  // start-up stores nothing
        EXPECT_FLOAT_EQ(cullingDistance(*h), 33);  // the scene's distance until a level is chosen
    }
}

TEST_F(Quality, EachLevelButtonSetsTheEngineLevelTheCullingDistanceAndTheStore) {
    load(qualityScene());
    // Indexed by level less one: levels 1 to 3 go up by 5 from 35 to 45, and levels 4 to 6 share
    // 50.
    const float distance[] = {35, 40, 45, 50, 50, 50};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        // Also drops the lines that the start-up wrote, which would otherwise be in the log at the
        // first press.
        h->clearLogs();
        ASSERT_EQ(play("tap Quality" + std::to_string(n) + "Button\nwait 1"), "");
        EXPECT_EQ(system().qualityLevel(), n);
        EXPECT_FLOAT_EQ(cullingDistance(*h), distance[n - 1]);
        EXPECT_EQ(prefs().getInt("PlayerSettings_Qualidade0"), n);
        EXPECT_EQ(icons(*h), only(n));
        EXPECT_EQ(h->infoLog(), std::vector<std::string>{std::to_string(n)});
    }
    // After a restart the stored level is applied; the distance is the scene's again.
    restart(qualityScene());
    // The last button pressed in the loop was level 6.
    EXPECT_EQ(system().qualityLevel(), 6);
    EXPECT_EQ(icons(*h), only(6));
    EXPECT_FLOAT_EQ(cullingDistance(*h), 33);
}

class Culler : public test::SceneFixture {};

TEST_F(Culler, TheBoundaryIsCulledAndAnObjectWithTwoListedTagsOrATagListedTwiceIsListedTwice) {
    // The player differs from the objects in z alone, so distances are plain subtractions:
    // AtTheDistance is 12 - 2 = 10 away, exactly the maximum, and AHairCloser 9.999. Untouched is
    // 98 away but has no tag.
    load(R"({"objects": [
      {"id": "player", "name": "Player", "tag": "Player", "position": [1, 0, 2]},
      {"name": "AtTheDistance", "tag": "Far", "position": [1, 0, 12]},
      {"name": "AHairCloser", "tag": "Far", "position": [1, 0, 11.999]},
      {"name": "Other", "tag": "Near", "position": [1, 0, 3]},
      {"name": "Asleep", "tag": "Far", "active": false, "position": [1, 0, 100]},
      {"name": "Untouched", "position": [1, 0, 100]},
      {"id": "culler", "name": "Culler", "components": [{"type": "Otimizacao", "tags": ["Far", "Near", "Far"],
          "DistanciaMaxima": 10}]}
    ]})");
    auto* culler = h->component<Otimizacao>("Culler");
    // Read before any further frame is run, so the list was already made while the scene loaded.
    std::vector<std::string> names;
    for (auto& r : culler->culled())
        names.push_back(r->name());
    // In the order of the tags, each tag's objects in scene order; "Far" listed twice lists its objects
    // twice.
    EXPECT_EQ(names, (std::vector<std::string>{"AtTheDistance", "AHairCloser", "Other", "AtTheDistance",
                                               "AHairCloser"}));
    h->frames(1);
    // At exactly 10 the object is switched off, so only a distance below the maximum keeps it
    // showing.
    EXPECT_FALSE(h->active("AtTheDistance"));
    EXPECT_TRUE(h->active("AHairCloser"));
    EXPECT_TRUE(h->active("Other"));
    EXPECT_FALSE(h->active("Asleep"));  // inactive at start-up: never listed, never woken
    EXPECT_TRUE(h->active("Untouched"));
    EXPECT_FLOAT_EQ(culler->lastDistance(), 9.999f);  // the last listed object's distance

    // Another script's switch holds only until the next frame; walking up brings culled objects back.
    h->object("AHairCloser")->setActive(false);
    // From z 5 the two objects are 7 and 6.999 away, both under 10, so the culler must switch both
    // on.
    h->object("Player")->transform().setPosition({1, 0, 5});
    h->frames(1);
    EXPECT_TRUE(h->active("AHairCloser"));
    EXPECT_TRUE(h->active("AtTheDistance"));
    EXPECT_TRUE(h->errorLog().empty());
}

TEST_F(Culler, NoPlayerOrAListedObjectDestroyedIsReportedOrSkipped) {
    load(R"({"objects": [
      {"name": "Thing", "tag": "Far", "position": [0, 0, 100]},
      {"id": "culler", "name": "Culler", "components": [{"type": "Otimizacao", "tags": ["Far"]}]}
    ]})");
    // ASSERT, because the next line reads element 0.
    ASSERT_EQ(h->errorLog().size(), 1u);
    EXPECT_NE(h->errorLog()[0].find("no active object tagged \"Player\""), std::string::npos);
    h->frames(2);
    EXPECT_TRUE(h->active("Thing"));  // nothing to measure from: left alone
    // Still one error after two more frames: a missing player is reported at start-up and not once
    // a frame.
    EXPECT_EQ(h->errorLog().size(), 1u);

    // A fresh harness also brings an empty error log for the check at the end.
    h = std::make_unique<test::Harness>();
    load(R"({"objects": [
      {"name": "P", "tag": "Player"},
      {"name": "Gone", "tag": "Far", "position": [0, 0, 100]},
      {"name": "Kept", "tag": "Far", "position": [0, 0, 100]},
      {"id": "culler", "name": "Culler", "components": [{"type": "Otimizacao", "tags": ["Far"]}]}
    ]})");
    // Destroyed after loading, so the culler already has it on its list. Kept comes after Gone in
    // that list, and its being switched off shows that the culler steps over the missing object
    // and carries on.
    h->world().destroy(*h->object("Gone"));
    h->frames(2);
    EXPECT_FALSE(h->active("Kept"));
    EXPECT_TRUE(h->errorLog().empty());
}

}  // namespace
