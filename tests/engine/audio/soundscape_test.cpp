// The sound of a place, seen through the recording backend: which room's reverb the listener is in,
// the layered ambience and its ducking under a stinger, the floor under a footstep, and a headless
// level that makes no sound it never plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "audio_objects.h"
#include "engine/audio/clips.h"
#include "engine/audio/soundscape.h"
#include "engine/scene/loader.h"
#include "support/harness.h"

namespace gloam {
namespace {

// A headless world with every service, and scenes built from JSON text.
class Soundscape : public ::testing::Test {
  protected:
    // The world is moved out of the local WiredWorld so that it lives as long as the fixture. The
    // recording backend is kept only as a raw pointer, to be read while that world exists.
    Soundscape() {
        WorldSetup setup;
        setup.headless = true;
        setup.dataDir = data.path();
        setup.assetsDir = test::assetsDir();
        WiredWorld wired = makeWorld(setup);
        world = std::move(wired.world);
        audio = wired.recording;
    }
    // Only a scene that built without problems is introduced to the world. The result is returned
    // either way, so a caller has to assert ok() before it looks up ids or runs frames.
    BuildResult load(const std::string& json) {
        SceneLoader loader(*world, test::assetsDir());
        auto built = loader.build("soundscape_test", nlohmann::json::parse(json));
        if (built.ok()) world->introduce(built.roots);
        return built;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world->frame(1.0f / 60.0f);
    }
    // Filters by the name of the object that played, where the backend's own playsOf takes a clip
    // name. The records are copies in play order, so they stay valid while further plays are
    // added.
    std::vector<PlayRecord> playsOf(const std::string& object) const {
        std::vector<PlayRecord> out;
        for (auto& p : audio->plays())
            if (p.object == object) out.push_back(p);
        return out;
    }

    // Declared before the world, so it is destroyed after it: the data folder outlives the world
    // that was given its path.
    test::TempDir data;
    std::unique_ptr<World> world;
    RecordingAudio* audio = nullptr;
};

TEST_F(Soundscape, TheListenerHearsTheRoomOfTheZoneItStandsIn) {
    auto built = load(R"({"objects": [
        {"id": "cam", "name": "Camera", "components": [{"type": "AudioListener"}]},
        {"id": "house", "name": "HouseZone", "position": [0, 0, 0],
         "components": [{"type": "ReverbZone", "preset": "default", "size": [60, 10, 60]}]},
        {"id": "bed", "name": "BedroomZone", "position": [5, 1, 5],
         "components": [{"type": "ReverbZone", "preset": "bedroom", "size": [4, 3, 4]}]},
        {"id": "stairs", "name": "StairwellZone", "position": [8, 1, 5],
         "components": [{"type": "ReverbZone", "preset": "stairwell", "priority": 1, "size": [6, 3, 6]}]},
        {"id": "tunnel", "name": "TunnelZone", "position": [-10, 0, 0], "rotation": [0, 45, 0], "scale": [2, 1, 1],
         "components": [{"type": "ReverbZone", "preset": "tunnel", "center": [0, 1, 0], "size": [5, 3, 1]}]},
        {"id": "typo", "name": "TypoZone", "position": [20, 0, 20],
         "components": [{"type": "ReverbZone", "preset": "cathedral", "priority": 5, "size": [2, 4, 2]}]}
    ]})");
    ASSERT_TRUE(built.ok()) << built.problems[0];
    GameObject& cam = *built.ids.at("cam");
    // A point 4 along the tunnel's own axis. The zone is 5 long and stretched by 2, so it reaches
    // 5 either way from its middle; without the scale it would end at 2.5 and miss this point. The
    // same 4 taken along the world's x axis lies about 2.8 to the side of the turned axis, far
    // beyond the half width of 0.5, and so only the house is left there.
    const Vector3 alongTunnel = Quaternion::euler(0, 45, 0) * Vector3{4, 1, 0};
    struct Case {
        const char* where;
        Vector3 position;
        std::string preset;
    };
    // The house spans 30 either way in x and z, so all the positions but the last lie in it and a
    // smaller or higher zone has to win over it. At {6, 1, 5} the stairwell is the larger of the
    // two overlapping rooms, so size alone would choose the bedroom; its priority of 1 decides. At
    // {4, 1, 4} the stairwell, which begins at x 5, is not yet reached.
    const Case cases[] = {
        {"in the house", {-5, 1, -5}, "default"},
        {"in the bedroom inside it: the smaller zone", {4, 1, 4}, "bedroom"},
        {"where bedroom and stairwell overlap: the higher priority", {6, 1, 5}, "stairwell"},
        {"along the turned, stretched tunnel", Vector3{-10, 0, 0} + alongTunnel, "tunnel"},
        {"as far off the tunnel's axis", {-6, 1, 0}, "default"},
        {"a zone with an unknown preset sounds as the default", {20, 1, 20}, "default"},
        {"outside every zone: dry", {100, 1, 100}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        cam.transform().setPosition(c.position);
        frames(1);
        EXPECT_EQ(audio->reverb(), c.preset);
        // The clip sounds at the origin, inside the house, in every case. The record must still
        // carry the preset of the zone the listener stands in, not that of the sound's own point.
        world->audio().playClipAtPoint(world->assets().get<AudioClip>("camera_beep"), {0, 0, 0});
        EXPECT_EQ(audio->plays().back().reverb, c.preset);
    }
    // the unknown preset was named once, with the object that has it
    const auto& errors = world->memoryLog().errorLines();
    // The scene has run a frame for each case by now, so a message repeated per frame would show
    // up as more than one line.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("TypoZone"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"cathedral\""), std::string::npos) << errors[0];

    // zones come and go with their objects; a listener switched off hears no room
    cam.transform().setPosition({4, 1, 4});
    // With the bedroom gone the house is the only zone left around {4, 1, 4}, so the answer falls
    // back to its preset.
    built.ids.at("bed")->setActive(false);
    frames(1);
    EXPECT_EQ(audio->reverb(), "default");
    built.ids.at("bed")->setActive(true);
    frames(1);
    EXPECT_EQ(audio->reverb(), "bedroom");
    // A destroyed object goes at the end of the frame, so the first frame may still hear the
    // bedroom and the second runs without it.
    world->destroy(*built.ids.at("bed"));
    frames(2);
    EXPECT_EQ(audio->reverb(), "default");
    // The camera still stands in the house, so the empty preset can only come from the listener
    // being off.
    cam.getComponent<AudioListener>()->setEnabled(false);
    frames(1);
    EXPECT_EQ(audio->reverb(), "");
}

// SEED stands unquoted and is not valid JSON until ambienceScene puts a number there. The volumes
// and times here are the source of the expected values below: a ducked bed, for instance, is 0.4 *
// 0.25 = 0.1.
constexpr const char* kAmbience = R"({"objects": [
    {"id": "cam", "name": "Camera", "position": [3, 1.6, -2], "components": [{"type": "AudioListener"}]},
    {"id": "amb", "name": "Ambience", "components": [{"type": "AmbienceLayers",
        "bed": "ambience_loop", "bedVolume": 0.4, "seed": SEED,
        "layers": [
            {"clips": ["creak_1", "creak_2", "creak_3"], "minInterval": 2, "maxInterval": 4, "volume": 0.3,
             "minDistance": 4, "maxDistance": 8, "minHeight": 0, "maxHeight": 2},
            {"clips": ["knock_distant_1"], "minInterval": 5, "maxInterval": 9, "volume": 0.2}
        ],
        "duckFor": ["scare_stinger"], "duckVolume": 0.25, "duckAttack": 0.1, "duckRelease": 1.0}]}
]})";

std::string ambienceScene(int seed) {
    // The search is case sensitive, so it passes over the "seed" key and finds the placeholder,
    // whose 4 characters are replaced.
    std::string s = kAmbience;
    s.replace(s.find("SEED"), 4, std::to_string(seed));
    return s;
}

TEST_F(Soundscape, AnAmbienceLoopsItsBedAndSoundsItsLayersAtRandomAroundTheListener) {
    auto built = load(ambienceScene(7));
    ASSERT_TRUE(built.ok()) << built.problems[0];
    frames(60 * 60);  // a minute of game time

    const auto bed = audio->playsOf("ambience_loop");
    // One record for the whole minute: a looping voice goes round without being recorded as a new
    // play.
    ASSERT_EQ(bed.size(), 1u);
    EXPECT_EQ(bed[0].kind, PlayRecord::Kind::Play);
    EXPECT_EQ(bed[0].object, "Ambience");
    EXPECT_FLOAT_EQ(bed[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(audio->gainOf("ambience_loop"), 0.4f);

    const Vector3 ears{3, 1.6f, -2};
    std::vector<PlayRecord> creaks, knocks;
    // The layers' sounds are played at a point yet carry the ambience's object name, which is how
    // they are found here. The bed has that name too and is skipped by both branches.
    for (auto& p : playsOf("Ambience"))
        if (p.clip.rfind("creak_", 0) == 0)
            creaks.push_back(p);
        else if (p.clip == "knock_distant_1")
            knocks.push_back(p);
    // one every 2 to 4 s of the minute, and one every 5 to 9 s
    ASSERT_GE(creaks.size(), 14u);
    // At most 60 / 2 = 30 creaks fit, plus one of slack. An event waits for the next frame, so a
    // gap can reach 4 s and a frame, and 60 / 4.017 rounds down to the 14 above. The knocks'
    // bounds come the same way from 5 and 9 s.
    ASSERT_LE(creaks.size(), 31u);
    EXPECT_GE(knocks.size(), 6u);
    EXPECT_LE(knocks.size(), 13u);
    for (size_t i = 0; i < creaks.size(); ++i) {
        SCOPED_TRACE(i);
        const PlayRecord& c = creaks[i];
        EXPECT_EQ(c.kind, PlayRecord::Kind::AtPoint);
        EXPECT_FLOAT_EQ(c.volume, 0.3f);
        EXPECT_TRUE(c.heard);
        const Vector3 d = c.position - ears;
        // Distance is measured on the level and height apart from it, counted up from the ears: a
        // creak may be 8 away and 2 higher at once.
        const float flat = std::sqrt(d.x * d.x + d.z * d.z);
        EXPECT_GE(flat, 4.0f - 1e-3f);
        EXPECT_LE(flat, 8.0f + 1e-3f);
        EXPECT_GE(d.y, -1e-3f);
        EXPECT_LE(d.y, 2.0f + 1e-3f);
        if (i == 0) continue;
        EXPECT_NE(c.clip, creaks[i - 1].clip);  // never the same creak twice running
        const float gap = c.time - creaks[i - 1].time;
        EXPECT_GE(gap, 2.0f - 1e-3f);
        // A sound falls due between frames and starts on the next one, hence the extra 1/60 s.
        EXPECT_LE(gap, 4.0f + 1.0f / 60 + 1e-3f);
    }
    // around the listener: from every side, not from one place
    float minX = 1e9f, maxX = -1e9f;
    for (auto& c : creaks)
        minX = std::min(minX, c.position.x), maxX = std::max(maxX, c.position.x);
    // The ears are at x 3, so there must be creaks both below x 1 and above x 5. The fixed seed
    // makes this the same on each run.
    EXPECT_LT(minX, ears.x - 2);
    EXPECT_GT(maxX, ears.x + 2);

    // paused, nothing happens; switched off, all of it stops
    const size_t before = audio->plays().size();
    // Twenty seconds of frames is more than twice the longest interval of either layer, so an
    // unchanged count shows that the layers wait on scaled game time.
    world->clock().setTimeScale(0);
    frames(60 * 20);
    EXPECT_EQ(audio->plays().size(), before);
    world->clock().setTimeScale(1);
    built.ids.at("amb")->getComponent<AmbienceLayers>()->setEnabled(false);
    frames(1);
    EXPECT_TRUE(audio->sounding().empty());
    frames(60 * 20);
    EXPECT_EQ(audio->plays().size(), before);
}

// An ambience is heard at the ambience's volume: its bed and its layers' sounds, not the effects'.
TEST_F(Soundscape, AnAmbienceFollowsTheAmbienceVolume) {
    world->audio().setVolume(AudioGroup::Ambience, 0.5f);
    world->audio().setVolume(AudioGroup::Effects, 0.1f);
    auto built = load(ambienceScene(7));
    ASSERT_TRUE(built.ok()) << built.problems[0];
    frames(60 * 10);
    // The volume was set before the scene was loaded, so the play record already holds 0.4 * 0.5 =
    // 0.2. The effects volume would have given 0.04.
    EXPECT_FLOAT_EQ(audio->playsOf("ambience_loop").at(0).volume, 0.2f);
    for (auto& p : playsOf("Ambience"))
        if (p.clip.rfind("creak_", 0) == 0) EXPECT_FLOAT_EQ(p.volume, 0.15f) << p.clip;
    // A record keeps the volume its play began with; gainOf gives what the voice has now, so the
    // running bed is read through it.
    world->audio().setVolume(AudioGroup::Ambience, 1);
    frames(1);
    EXPECT_FLOAT_EQ(audio->gainOf("ambience_loop"), 0.4f);
}

TEST_F(Soundscape, TheSameSeedGivesTheSameEventsAndAnotherSeedOthers) {
    // Each call builds a world and data folder of its own, so two runs share no state through the
    // fixture. Clip names and start times are compared exactly, which works because both runs take
    // the same fixed steps.
    auto events = [](int seed) {
        test::TempDir d;
        WorldSetup setup;
        setup.dataDir = d.path();
        setup.assetsDir = test::assetsDir();
        WiredWorld wired = makeWorld(setup);
        World* w = wired.world.get();
        SceneLoader loader(*w, setup.assetsDir);
        auto built = loader.build("seed", nlohmann::json::parse(ambienceScene(seed)));
        w->introduce(built.roots);
        for (int i = 0; i < 60 * 30; ++i)
            w->frame(1.0f / 60.0f);
        std::vector<std::pair<std::string, float>> out;
        for (auto& p : wired.recording->plays())
            out.emplace_back(p.clip, p.time);
        return out;
    };
    EXPECT_EQ(events(3), events(3));
    EXPECT_NE(events(3), events(4));
}

TEST_F(Soundscape, AStingerDucksTheAmbienceUnderItAndItComesBackAfter) {
    auto built = load(ambienceScene(1));
    ASSERT_TRUE(built.ok()) << built.problems[0];
    frames(30);
    ASSERT_FLOAT_EQ(audio->gainOf("ambience_loop"), 0.4f);
    // the scare: a stinger at full volume over a bed at 0.4
    world->audio().playClipAtPoint(world->assets().get<AudioClip>("scare_stinger"), {0, 0, 1});
    frames(3);
    // Three frames are 0.05 s, half of the attack, so the gain must lie strictly between 0.4 and
    // the ducked 0.1.
    const float mid = audio->gainOf("ambience_loop");
    EXPECT_LT(mid, 0.4f);
    EXPECT_GT(mid, 0.1f);  // on its way down, not cut
    frames(6);             // past the attack of 0.1 s
    EXPECT_FLOAT_EQ(audio->gainOf("ambience_loop"), 0.1f);
    // the layers sink with the bed
    const size_t seen = audio->plays().size();
    // This ends 129 frames, or 2.15 s, after the stinger began. It is still sounding, so each
    // creak in the loop below was started fully ducked, at 0.3 * 0.25 = 0.075.
    frames(60 * 2);
    for (size_t i = seen; i < audio->plays().size(); ++i)
        if (audio->plays()[i].clip.rfind("creak_", 0) == 0)
            EXPECT_FLOAT_EQ(audio->plays()[i].volume, 0.3f * 0.25f);
    // the stinger lasts 2.8 s; the bed comes back over the second after it
    frames(60);
    // Now 3.15 s after the start: the stinger ended about 0.35 s ago and the release of 1 s is
    // under way. The 45 frames further down bring it to 3.9 s, past the end of the release at 3.8
    // s.
    const auto sounding = audio->sounding();
    EXPECT_EQ(std::count(sounding.begin(), sounding.end(), "scare_stinger"), 0);
    EXPECT_GT(audio->gainOf("ambience_loop"), 0.1f);
    EXPECT_LT(audio->gainOf("ambience_loop"), 0.4f);
    frames(45);
    EXPECT_FLOAT_EQ(audio->gainOf("ambience_loop"), 0.4f);
}

TEST_F(Soundscape, APlayRecordsTheKindOfFloorUnderItsSource) {
    auto built = load(R"({"objects": [
        {"id": "cam", "name": "Camera", "components": [{"type": "AudioListener"}]},
        {"name": "Boards", "position": [0, -0.5, 0], "scale": [4, 1, 4],
         "components": [{"type": "BoxCollider"}, {"type": "Surface", "kind": "wood",
                         "footsteps": ["footstep_wood_1", "footstep_wood_2"]}]},
        {"name": "Puddle", "position": [10, -0.5, 0], "scale": [4, 1, 4],
         "components": [{"type": "BoxCollider"}, {"type": "Surface", "kind": "water"}]},
        {"name": "Bare", "position": [20, -0.5, 0], "scale": [4, 1, 4], "components": [{"type": "BoxCollider"}]},
        {"id": "walker", "name": "Walker", "position": [0, 1, 0], "components": [
            {"type": "CapsuleCollider"}, {"type": "AudioSource", "playOnAwake": false, "spatialBlend": 0}]}
    ]})");
    ASSERT_TRUE(built.ok()) << built.problems[0];
    GameObject& walker = *built.ids.at("walker");
    auto* source = walker.getComponent<AudioSource>();
    auto step = world->assets().get<AudioClip>("footstep_concrete_1");
    struct Case {
        Vector3 at;
        std::string surface;
    };
    // The last three cases expect an empty kind for different reasons: a collider without a
    // Surface, no floor at all, and a puddle that lies too far below a walker at height 4. The
    // walker's own capsule must not hide the floor in the first two.
    for (const Case& c : {Case{{0, 1, 0}, "wood"}, Case{{10, 1, 0}, "water"}, Case{{20, 1, 0}, ""},
                          Case{{40, 1, 0}, ""}, Case{{10, 4, 0}, ""}}) {
        walker.transform().setPosition(c.at);
        frames(1);
        // The same concrete footstep is played on each floor, so the recorded surface has to come
        // from what is underfoot and not from the clip.
        source->playOneShot(step);
        EXPECT_EQ(audio->plays().back().surface, c.surface) << c.at.x << ", " << c.at.y;
    }
}

TEST(HeadlessSound, ALevelRunHeadlessMakesNoSoundItNeverPlays) {
    test::Harness h;
    // Taken as a baseline before the level opens, since clips may have been made earlier in the
    // same process.
    const long made = synthesizedClipCount();
    ASSERT_TRUE(h.open("House").empty());
    h.frames(120);
    EXPECT_GT(h.audio().plays().size(), 0u);  // its sounds are played (recorded) ...
    EXPECT_EQ(synthesizedClipCount(), made);  // ... and none of them was made
    // a test that asks for a clip's samples gets them
    auto clip = h.world().assets().get<AudioClip>("ambience_loop");
    ASSERT_TRUE(clip);
    // Has to be checked before samples() is called, because that call is what makes them.
    EXPECT_FALSE(clip->samplesMade());
    EXPECT_EQ(clip->samples().size(), clip->frameCount());
    EXPECT_TRUE(clip->samplesMade());
}

TEST(HeadlessSound, ACacheThatCannotBeUsedIsSaidOnceInTheLog) {
    test::TempDir data, elsewhere;
    { test::Harness first(data.path()); }  // the data folder and the cache folder the game makes in it
    // The first harness has already closed, leaving the cache folder in place. The link then takes
    // the name gloam inside it and leads to a folder elsewhere, which the cache must refuse.
    const std::string cache = data.path() + "/cache";
    std::filesystem::create_directory_symlink(elsewhere.path(), cache + "/gloam");
    test::Harness h(data.path());
    // Two clips, so that a message for each would be counted twice. Their samples must equal
    // freshly synthesized ones: without a cache the sound is the same.
    for (const char* name : {"drip_1", "drip_2"})
        EXPECT_EQ(h.world().assets().get<AudioClip>(name)->samples(), synthesizeClip(name));
    h.frames(2);
    const auto lines = h.infoLog();
    const std::string said = "AUDIO: the clip cache " + cache + "/gloam/clips cannot be used";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.rfind(said, 0) == 0; }), 1);
    // Nothing may have been written through the link.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

}  // namespace
}  // namespace gloam
