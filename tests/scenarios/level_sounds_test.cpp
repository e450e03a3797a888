// The levels as they sound, walked by touches from room to room: every footstep heard well inside a
// room has that room's reverb and the clips of the floor under it; and the ambience of each level
// is in layers over its bed, and sinks under the stinger of the level's scares.
#include <algorithm>
#include <map>
#include <set>

#include "support/level_fixture.h"

namespace gloam::test {
namespace {

struct Room {
    std::string name;
    float x0, x1, z0, z1;  // the floor's extent, walls included
    std::string reverb, floor;
    bool holds(Vector3 p) const {
        constexpr float kInset = 0.6f;  // clear of the doorways, where two rooms meet
        return p.x > x0 + kInset && p.x < x1 - kInset && p.z > z0 + kInset && p.z < z1 - kInset;
    }
};

class LevelSounds : public LevelTest {
  protected:
    void SetUp() override { boot(); }

    // Opens a level with `keys` stored before (the way open), lets the opening vignette pass, plays
    // the walk and gives the footsteps heard on it.
    std::vector<PlayRecord> walk(const std::string& scene, const std::map<std::string, int>& keys,
                                 const std::string& script) {
        for (auto& [k, v] : keys)
            prefs().setInt(k, v);
        openScene(scene);
        wait(1.4f);
        audio().clearPlays();
        play(script);
        std::vector<PlayRecord> steps;
        for (auto& p : audio().plays())
            if (p.clip.rfind("footstep_", 0) == 0) steps.push_back(p);
        return steps;
    }

    // Every footstep inside one of `rooms` sounds as that room; each room is walked.
    void expectRooms(const std::vector<PlayRecord>& steps, const std::vector<Room>& rooms) {
        std::set<std::string> walked;
        for (auto& s : steps)
            for (auto& r : rooms) {
                if (!r.holds(s.position)) continue;
                SCOPED_TRACE(s.clip + " in " + r.name + " at x " + num(s.position.x) + ", z " +
                             num(s.position.z));
                walked.insert(r.name);
                EXPECT_EQ(s.reverb, r.reverb);
                EXPECT_EQ(s.surface, r.floor);
                EXPECT_EQ(s.clip.rfind("footstep_" + r.floor + "_", 0), 0u);
            }
        for (auto& r : rooms)
            EXPECT_TRUE(walked.count(r.name)) << "no footstep heard in " << r.name;
    }
};

TEST_F(LevelSounds, TheHouseSoundsRoomByRoom) {
    // the camera taken (it opens the way north) and the stairwell's door opened
    auto steps = walk("House", {{"PlayerSettings_HaveCamera1", 1}, {"PlayerSettings_Door_21", 1}},
                      "walkto -32 -12\nwalkto -23 -12\nwalkto -20 -10\n"  // the hall, the kitchen's tiles
                      "face -32 -12\nwalkto -32 -12\nwalkto -32 0\n"      // back through the hall
                      "walkto -14 0\nwalkto -13 0\nwalkto -13 3.3\n"      // the corridor, into the stairwell
                      "walkto -12.96 3.6\nwalkto -13 4.6\n"               // the first steps up
                      "face -13 0\nwalkto -13 3.3\nwalkto -13 0\n"        // and down again
                      "walkto -29 0\nwalkto -29 4.3\nwalkto -29 8\nwalkto -31 9\n");  // Lia's room
    expectRooms(steps, {{"Hall", -36, -28, -16, -2, "default", "wood"},
                        {"Kitchen", -28, -18, -16, -2, "default", "concrete"},
                        {"Corridor", -44, -10, -2, 2, "corridor", "wood"},
                        {"Stairwell", -16, -10, 2, 12, "stairwell", "wood"},
                        {"LiasRoom", -34, -24, 2, 12, "bedroom", "wood"}});
    // and crouched in the duct out of her room, the sheet metal all round
    play("walkto -26.2 9\nface -22 9\ntap CrouchButton\nwait 10\nwalkto -24.2 9\nwait 30");
    EXPECT_EQ(audio().reverb(), "duct");
}

TEST_F(LevelSounds, TheSewerSoundsTunnelByTunnel) {
    // the father's note read: the inlet's grate is open
    auto steps = walk("Sewer", {{"PlayerSettings_Readed12", 1}},
                      "walkto -33 -9\nwalkto -33 -5.5\nwalkto -33 -3.6\n"         // the inlet, up the link
                      "face -33 -12\nwalkto -33 -7\nface -33 0\nwalkto -33 -2\n"  // down it and up again
                      "walkto -40 -2\n");                                         // the main tunnel's walkway
    expectRooms(steps, {{"Inlet", -38, -28, -16, -8, "basement", "concrete"},
                        {"Link", -35, -31, -8, -3, "tunnel", "water"},
                        {"Walkway", -44, -10, -3, 1.5f, "tunnel", "concrete"}});
}

TEST_F(LevelSounds, EachLevelsAmbienceIsInLayersOverItsBedAndSinksForAStinger) {
    struct Level {
        std::string scene;
        std::set<std::string> layers;  // a clip of each layer
    };
    for (const Level& l : {Level{"House", {"creak_", "wind_gust_", "knock_distant_"}},
                           Level{"Sewer", {"drip_", "wind_gust_2", "knock_distant_1"}}}) {
        SCOPED_TRACE(l.scene);
        boot();
        openScene(l.scene);
        wait(1);
        auto& ambience = component<AmbienceLayers>("Ambience");
        EXPECT_EQ(ambience.layers.size(), 3u);
        auto sounding = audio().sounding();
        EXPECT_NE(std::find(sounding.begin(), sounding.end(), "ambience_loop"), sounding.end());
        wait(100);  // longer than the longest interval of any layer
        std::set<std::string> heard;
        for (auto& p : audio().plays())
            for (auto& prefix : l.layers)
                if (p.clip.rfind(prefix, 0) == 0) heard.insert(prefix);
        EXPECT_EQ(heard, l.layers);
        EXPECT_NEAR(ambience.level, 1.0f, 1e-3f);
        object("JumpScare").setActive(true);  // the level's scare image, with its stinger
        wait(0.3f);
        EXPECT_LT(ambience.level, 0.5f) << "the stinger is heard over the ambience";
    }
}

}  // namespace
}  // namespace gloam::test
