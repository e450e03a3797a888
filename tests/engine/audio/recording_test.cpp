// The recording backend: what sources, one-shots at a point and the listener do, seen through the
// records it keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio_objects.h"
#include "engine/audio/audio.h"
#include "engine/audio/clips.h"
#include "engine/scene/loader.h"
#include "game/register.h"
#include "support/harness.h"

namespace gloam {
namespace {

bool near(Vector3 a, Vector3 b) {
    return (a - b).magnitude() < 1e-4f;
}

class RecordingAudioTest : public ::testing::Test {
  protected:
    RecordingAudioTest() {
        world.assets().setRoot(temp.path());  // no clip files: every clip is a built-in one
        auto a = std::make_unique<RecordingAudio>(world);
        audio = a.get();
        world.setAudio(std::move(a));
    }

    GameObject& object(const std::string& name, Vector3 position = {}, bool active = true,
                       GameObject* parent = nullptr) {
        return audiotest::object(world, name, position, active, parent);
    }
    AudioSource& source(GameObject& go, const std::string& clip, bool playOnAwake, bool loop = false) {
        return audiotest::source(world, go, clip, playOnAwake, loop);
    }
    AudioListener& listener(GameObject& go) { return audiotest::listener(world, go); }
    void introduce(std::vector<GameObject*> roots) { world.introduce(roots); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.frame(1.0f / 60.0f);
    }
    AudioClipRef clip(const std::string& name) { return world.assets().get<AudioClip>(name); }

    test::TempDir temp;
    World world;
    RecordingAudio* audio = nullptr;
};

TEST_F(RecordingAudioTest, RecordsEachPlayWithItsClipPositionAndTime) {
    auto& cam = object("Camera", {0, 1.6f, 0});
    listener(cam);
    auto& player = object("_FPSPlayer", {1, 0, 2});
    auto& s = source(player, "jump", false);
    introduce({&cam, &player});
    EXPECT_TRUE(audio->plays().empty());

    frames(30);
    s.play();
    ASSERT_EQ(audio->plays().size(), 1u);
    const PlayRecord jump = audio->plays()[0];
    EXPECT_EQ(jump.clip, "jump");
    EXPECT_TRUE(near(jump.position, {1, 0, 2}));
    EXPECT_FLOAT_EQ(jump.time, world.clock().time());
    EXPECT_NEAR(jump.time, 0.5f, 1e-4f);
    EXPECT_TRUE(jump.heard);
    EXPECT_EQ(jump.kind, PlayRecord::Kind::Play);
    EXPECT_EQ(jump.object, "_FPSPlayer");
    EXPECT_TRUE(s.isPlaying());

    // two footsteps at once, from where the player is now: they overlap each other and the jump
    player.transform().setPosition({4, 0, 2});
    frames(15);
    s.playOneShot(clip("footstep_wood_1"));
    s.playOneShot(clip("footstep_wood_2"), 0.5f);
    ASSERT_EQ(audio->plays().size(), 3u);
    for (int i : {1, 2}) {
        const PlayRecord& r = audio->plays()[size_t(i)];
        EXPECT_EQ(r.kind, PlayRecord::Kind::OneShot);
        EXPECT_TRUE(near(r.position, {4, 0, 2}));
        EXPECT_NEAR(r.time - jump.time, 0.25f, 1e-4f);
    }
    EXPECT_FLOAT_EQ(audio->plays()[2].volume, 0.5f);
    auto sounding = audio->sounding();
    std::sort(sounding.begin(), sounding.end());
    EXPECT_EQ(sounding, (std::vector<std::string>{"footstep_wood_1", "footstep_wood_2", "jump"}));
    EXPECT_EQ(audio->countOf("footstep_wood_1"), 1u);
    EXPECT_EQ(audio->playsOf("jump").size(), 1u);

    // play() restarts the source's own voice; the one-shots are not touched
    s.play();
    EXPECT_EQ(audio->voiceCount(), 3u);

    // everything has run out a second later and the voices are reclaimed
    frames(60);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio->voiceCount(), 0u);
    EXPECT_TRUE(audio->sounding().empty());
    EXPECT_EQ(audio->plays().size(), 4u);
}

TEST_F(RecordingAudioTest, APlayOnAwakeSourcePlaysEachTimeItsObjectBecomesActive) {
    auto& cam = object("Camera");
    listener(cam);
    auto& door = object("Door");
    auto& locked = object("audioLocked", {2, 1, 5}, false, &door);
    auto& s = source(locked, "door_locked", true);
    auto& ambience = object("Ambience");
    source(ambience, "ambience_loop", true, true);
    auto& quiet = object("Quiet");
    source(quiet, "knocks", false);
    auto& silent = object("NoClip");
    source(silent, "", true);
    introduce({&cam, &door, &ambience, &quiet, &silent});

    // at load only the active source that plays on awake sounds
    ASSERT_EQ(audio->plays().size(), 1u);
    EXPECT_EQ(audio->plays()[0].clip, "ambience_loop");

    locked.setActive(true);
    ASSERT_EQ(audio->countOf("door_locked"), 1u);
    EXPECT_TRUE(near(audio->playsOf("door_locked")[0].position, {2, 1, 5}));
    EXPECT_TRUE(s.isPlaying());

    // deactivating stops its sound; activating plays it again from the start
    frames(10);
    locked.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    frames(10);
    locked.setActive(true);
    EXPECT_EQ(audio->countOf("door_locked"), 2u);

    // so does the parent's activation, and enabling the component
    door.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    door.setActive(true);
    EXPECT_EQ(audio->countOf("door_locked"), 3u);
    s.setEnabled(false);
    s.setEnabled(true);
    EXPECT_EQ(audio->countOf("door_locked"), 4u);

    // a source asked to play while inactive stays silent and says why once
    locked.setActive(false);
    s.play();
    s.play();
    EXPECT_EQ(audio->countOf("door_locked"), 4u);
    EXPECT_EQ(
        std::count_if(world.memoryLog().infoLines().begin(), world.memoryLog().infoLines().end(),
                      [](auto& l) { return l.find("\"audioLocked\": cannot play") != std::string::npos; }),
        1);

    EXPECT_EQ(audio->plays().size(), 5u);  // the looping ambience once, the door four times
    frames(600);
    EXPECT_EQ(audio->sounding(), std::vector<std::string>{"ambience_loop"});
}

TEST_F(RecordingAudioTest, PlaysAreUnheardWhileNoEnabledListenerIsActive) {
    auto& rig = object("CameraRig");
    auto& cam = object("Camera", {}, true, &rig);
    auto& ears = listener(cam);
    introduce({&rig});
    auto beep = clip("camera_beep");

    struct Step {
        const char* what;
        std::function<void()> change;
        bool heard;
    };
    const Step steps[] = {
        {"enabled and active", [] {}, true},
        {"listener switched off (the pause)", [&] { ears.setEnabled(false); }, false},
        {"switched on again (resume)", [&] { ears.setEnabled(true); }, true},
        {"its object inactive", [&] { cam.setActive(false); }, false},
        {"its object active again", [&] { cam.setActive(true); }, true},
        {"a parent inactive", [&] { rig.setActive(false); }, false},
        {"the parent back", [&] { rig.setActive(true); }, true},
        {"destroyed", [&] { world.destroy(ears); }, true},  // destroy takes effect at the frame's end
        {"gone after the frame", [&] { frames(1); }, false},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        st.change();
        // no frame between the change and the play: a play right after switching off is unheard
        world.audio().playClipAtPoint(beep, {0, 0, 1});
        EXPECT_EQ(audio->plays().back().heard, st.heard);
        frames(1);
        EXPECT_EQ(audio->listenerWasOn(), st.heard);
    }

    // a new listener brings the sound back
    auto& cam2 = object("Camera2");
    listener(cam2);
    introduce({&cam2});
    world.audio().playClipAtPoint(beep, {0, 0, 1});
    EXPECT_TRUE(audio->plays().back().heard);
}

TEST_F(RecordingAudioTest, AOneShotAtAPointCarriesThatPoint) {
    auto& cam = object("Camera", {0, 1.6f, 0});
    listener(cam);
    introduce({&cam});
    frames(3);
    world.audio().playClipAtPoint(clip("scare_stinger"), {5, 1, -3});
    world.audio().playClipAtPoint(clip("knocks"), {-2, 0, 7}, 0.25f);
    world.audio().playClipAtPoint(nullptr, {9, 9, 9});  // an empty clip plays nothing
    ASSERT_EQ(audio->plays().size(), 2u);
    const PlayRecord& a = audio->plays()[0];
    EXPECT_EQ(a.clip, "scare_stinger");
    EXPECT_EQ(a.kind, PlayRecord::Kind::AtPoint);
    EXPECT_TRUE(near(a.position, {5, 1, -3}));
    EXPECT_FLOAT_EQ(a.volume, 1.0f);
    EXPECT_TRUE(a.object.empty());
    EXPECT_TRUE(a.heard);
    EXPECT_EQ(a.frame, 3);
    EXPECT_TRUE(near(audio->plays()[1].position, {-2, 0, 7}));
    EXPECT_FLOAT_EQ(audio->plays()[1].volume, 0.25f);
    EXPECT_EQ(audio->voiceCount(), 2u);
    frames(60 * 3);  // the stinger is 2.8 s long
    EXPECT_EQ(audio->voiceCount(), 0u);
}

TEST_F(RecordingAudioTest, VoicesRunInRealTimeAndAreReclaimed) {
    auto& cam = object("Camera");
    listener(cam);
    auto& a = object("Loop");
    auto& loop = source(a, "ambience_loop", false, true);
    auto& b = object("Steps");
    auto& steps = source(b, "", false);
    introduce({&cam, &a, &b});

    loop.play();
    // a paused game (time scale 0) does not hold sound back: it runs out in real time
    world.clock().setTimeScale(0);
    steps.playOneShot(clip("footstep_concrete_3"));
    frames(12);
    EXPECT_TRUE(steps.isPlaying());
    frames(12);
    EXPECT_FALSE(steps.isPlaying());
    world.clock().setTimeScale(1);

    frames(60 * 20);  // well past the loop's 8 s
    EXPECT_TRUE(loop.isPlaying());
    loop.stop();
    EXPECT_FALSE(loop.isPlaying());

    // a destroyed object's sounds end with it
    steps.playOneShot(clip("chain_rattle"));
    loop.play();
    EXPECT_EQ(audio->voiceCount(), 2u);
    world.destroy(b);
    frames(1);
    EXPECT_EQ(audio->voiceCount(), 1u);

    // a flood of one-shots is capped; the oldest are cut short, the looping voice stays
    for (int i = 0; i < 100; ++i)
        world.audio().playClipAtPoint(clip("paper"), {0, 0, float(i)});
    EXPECT_EQ(audio->voiceCount(), AudioBackend::kMaxVoices);
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_EQ(audio->plays().size(), 104u);
    EXPECT_EQ(std::count_if(world.memoryLog().infoLines().begin(), world.memoryLog().infoLines().end(),
                            [](auto& l) { return l.find("AUDIO: more than") != std::string::npos; }),
              1);
}

TEST_F(RecordingAudioTest, TheListenerFollowsTheCamera) {
    auto& player = object("_FPSPlayer", {0, 0, 0});
    auto& cam = object("Camera", {0, 1.6f, 0}, true, &player);
    listener(cam);
    auto& speaker = object("Speaker", {3, 0, 0});
    auto& s = source(speaker, "ambience_loop", true, true);
    introduce({&player, &speaker});
    frames(1);
    EXPECT_TRUE(near(audio->listenerPosition(), {0, 1.6f, 0}));
    player.transform().setPosition({10, 0, -4});
    frames(1);
    EXPECT_TRUE(near(audio->listenerPosition(), {10, 1.6f, -4}));
    EXPECT_TRUE(s.isPlaying());
}

// The clips of a scene file are found by name: files first, else the built-in sounds.
TEST(AudioInScenes, SourcesInASceneFileGetTheirClipsByName) {
    test::TempDir data;
    WorldSetup setup;
    setup.headless = true;
    setup.dataDir = data.path();
    setup.assetsDir = test::assetsDir();
    setup.scripts = {registerGameScripts};
    WiredWorld wired = makeWorld(setup);
    auto& world = wired.world;
    RecordingAudio* audio = wired.recording;
    ASSERT_TRUE(audio);
    SceneLoader loader(*world, setup.assetsDir);

    const auto doc = nlohmann::json::parse(R"({"objects": [
        {"id": "cam", "name": "Camera", "position": [0, 1.6, 0], "components": [{"type": "AudioListener"}]},
        {"id": "amb", "name": "Ambience", "components": [
            {"type": "AudioSource", "clip": "ambience_loop", "loop": true, "volume": 0.4}]},
        {"id": "lock", "name": "audioLocked", "active": false, "position": [2, 0, 6], "components": [
            {"type": "AudioSource", "clip": "door_locked"}]}
    ]})");
    auto built = loader.build("audio_test", doc);
    ASSERT_TRUE(built.ok()) << built.problems[0];
    world->introduce(built.roots);
    ASSERT_EQ(audio->plays().size(), 1u);
    EXPECT_EQ(audio->plays()[0].clip, "ambience_loop");
    EXPECT_FLOAT_EQ(audio->plays()[0].volume, 0.4f);
    built.ids.at("lock")->setActive(true);
    ASSERT_EQ(audio->plays().size(), 2u);
    EXPECT_EQ(audio->plays()[1].clip, "door_locked");
    EXPECT_TRUE(near(audio->plays()[1].position, {2, 0, 6}));
    EXPECT_TRUE(audio->plays()[1].heard);

    // a clip that is nowhere is a problem of the scene that names it
    const auto bad = nlohmann::json::parse(R"({"objects": [
        {"id": "x", "name": "Radio", "components": [{"type": "AudioSource", "clip": "radio_static"}]}]})");
    auto failed = loader.build("audio_bad", bad);
    ASSERT_EQ(failed.problems.size(), 1u);
    EXPECT_NE(failed.problems[0].find("Radio"), std::string::npos) << failed.problems[0];
    EXPECT_NE(failed.problems[0].find("\"radio_static\""), std::string::npos) << failed.problems[0];
}

// A volume moved while a sound plays changes it at once; a clip at a point is an effect, an
// ambience's bed and its layers are ambience, and a source of an unknown group is heard as an
// effect with one line in the error log.
TEST_F(RecordingAudioTest, VolumesApplyAtOnceToTheSoundsOfTheirGroup) {
    auto& cam = object("Camera");
    listener(cam);
    auto& radio = object("Radio", {0, 0, 2});
    auto& knock = source(radio, "knocks", true, true);
    knock.volume = 0.8f;
    auto& room = object("RoomTone");
    auto& tone = source(room, "ambience_loop", true, true);
    tone.group = "ambience";
    auto& odd = object("Odd");
    auto& oddSource = source(odd, "camera_beep", true, true);
    oddSource.group = "music";
    introduce({&cam, &radio, &room, &odd});
    frames(1);
    EXPECT_FLOAT_EQ(audio->gainOf("knocks"), 0.8f);

    world.audio().setVolume(AudioGroup::Effects, 0.5f);
    world.audio().setVolume(AudioGroup::Ambience, 0.25f);
    frames(1);
    EXPECT_FLOAT_EQ(audio->gainOf("knocks"), 0.4f);
    world.audio().playClipAtPoint(clip("scare_stinger"), {1, 0, 1}, 0.5f);
    EXPECT_FLOAT_EQ(audio->playsOf("scare_stinger").at(0).volume, 0.25f);
    EXPECT_FLOAT_EQ(audio->gainOf("ambience_loop"), 0.25f);
    EXPECT_FLOAT_EQ(audio->gainOf("camera_beep"), 0.5f);  // as an effect
    ASSERT_EQ(world.memoryLog().errorLines().size(), 1u);
    EXPECT_NE(world.memoryLog().errorLines()[0].find("Odd: AudioSource.group: no group \"music\""),
              std::string::npos)
        << world.memoryLog().errorLines()[0];

    // the master volume is the listener's, over both: the voices keep their own gains
    world.audio().setVolume(AudioGroup::Master, 0.1f);
    frames(1);
    EXPECT_FLOAT_EQ(audio->gainOf("knocks"), 0.4f);
    EXPECT_FLOAT_EQ(world.audio().volume(AudioGroup::Master), 0.1f);
    // kept within 0 and 1; what is not a number changes nothing
    world.audio().setVolume(AudioGroup::Effects, 7);
    world.audio().setVolume(AudioGroup::Ambience, -1);
    world.audio().setVolume(AudioGroup::Master, std::nanf(""));
    EXPECT_FLOAT_EQ(world.audio().volume(AudioGroup::Effects), 1);
    EXPECT_FLOAT_EQ(world.audio().volume(AudioGroup::Ambience), 0);
    EXPECT_FLOAT_EQ(world.audio().volume(AudioGroup::Master), 0.1f);
}

}  // namespace
}  // namespace gloam
