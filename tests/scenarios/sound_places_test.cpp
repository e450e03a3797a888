// The player walking through rooms that sound like rooms: the floor under each footstep picks its
// clips, and the room the player stands in its reverb, as the recording sound backend hears it.
#include <set>

#include "game/player/FirstPersonController.h"
#include "support/scene_fixture.h"

namespace gloam::test {
namespace {

// Three floors in a row ahead of the player's spawn point (x -32.8, z -12): boards under a bedroom,
// a bare slab in no room at all, and a flooded stretch of tunnel.
constexpr const char* kWalk = R"({"objects": [
    {"id": "save", "name": "Save", "components": [{"type": "Save", "sceneID": 91}]},
    {"id": "settings", "name": "SettingsSave", "components": [{"type": "Save", "sceneID": 0}]},
    {"prefab": "player", "id": "player"},
    {"name": "Boards", "position": [-33, -0.5, -10.5], "scale": [6, 1, 9], "components": [{"type": "BoxCollider"},
        {"type": "Surface", "kind": "wood",
         "footsteps": ["footstep_wood_1", "footstep_wood_2", "footstep_wood_3", "footstep_wood_4"]}]},
    {"name": "Slab", "position": [-33, -0.5, -2], "scale": [6, 1, 8], "components": [{"type": "BoxCollider"},
        {"type": "Surface", "kind": "concrete",
         "footsteps": ["footstep_concrete_2", "footstep_concrete_3", "footstep_concrete_4"]}]},
    {"name": "Flooded", "position": [-33, -0.5, 6], "scale": [6, 1, 8], "components": [{"type": "BoxCollider"},
        {"type": "Surface", "kind": "water",
         "footsteps": ["footstep_water_1", "footstep_water_2", "footstep_water_3", "footstep_water_4"]}]},
    {"name": "BedroomZone", "position": [-33, 1.5, -10.5],
     "components": [{"type": "ReverbZone", "preset": "bedroom", "size": [6, 4, 9]}]},
    {"name": "TunnelZone", "position": [-33, 1.5, 6],
     "components": [{"type": "ReverbZone", "preset": "tunnel", "size": [6, 4, 8]}]}
]})";

using SoundPlaces = SceneFixture;

TEST_F(SoundPlaces, EachFootstepSoundsOfTheFloorUnderItInTheRoomAroundIt) {
    load(kWalk);
    h->frames(60);  // the player settles on the boards
    auto* fpc = h->component<FirstPersonController>("_FPSPlayer");
    ASSERT_TRUE(fpc);
    const auto ownSet = fpc->m_FootstepSounds;
    h->audio().clearPlays();
    ASSERT_EQ(play("stick 0 1 250"), "");

    struct Floor {
        std::string surface, reverb;
    };
    auto floorAt = [](float z) {
        return z < -6 ? Floor{"wood", "bedroom"} : z < 2 ? Floor{"concrete", ""} : Floor{"water", "tunnel"};
    };
    std::vector<PlayRecord> steps;
    for (auto& p : h->audio().plays())
        if (p.clip.rfind("footstep_", 0) == 0) steps.push_back(p);
    ASSERT_GE(steps.size(), 6u);
    std::set<std::string> floorsWalked;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].clip + " at z " + std::to_string(steps[i].position.z));
        const Floor f = floorAt(steps[i].position.z);
        floorsWalked.insert(f.surface);
        EXPECT_EQ(steps[i].surface, f.surface);
        EXPECT_EQ(steps[i].clip.rfind("footstep_" + f.surface + "_", 0), 0u);
        EXPECT_EQ(steps[i].reverb, f.reverb);
        if (i > 0 && floorAt(steps[i - 1].position.z).surface == f.surface)
            EXPECT_NE(steps[i].clip, steps[i - 1].clip);
    }
    EXPECT_EQ(floorsWalked, (std::set<std::string>{"wood", "concrete", "water"}));
    // the draw and swap went on in the floors' own sets; the player's set was not touched
    EXPECT_EQ(fpc->m_FootstepSounds, ownSet);
    auto* boards = h->component<Surface>("Boards");
    ASSERT_TRUE(boards);
    std::multiset<std::string> names;
    for (auto& c : boards->footsteps)
        names.insert(c->name());
    EXPECT_EQ(names, (std::multiset<std::string>{"footstep_wood_1", "footstep_wood_2", "footstep_wood_3",
                                                 "footstep_wood_4"}));
}

}  // namespace
}  // namespace gloam::test
