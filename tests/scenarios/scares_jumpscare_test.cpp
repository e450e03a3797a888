// The jump-scare volume of the Scares: the scare comes ten seconds after the latest entry, only with
// the handheld camera up (it knocks the camera down), and two scares in a row show different images
// unless the single redraw repeats.
#include <algorithm>
#include <vector>

#include "scenarios/scares_fixture.h"

namespace gloam::test {
namespace {

class ScaresJumpScare : public Scares {
  protected:
    // The volume: 3 x 3 x 3 around (-26, 1.5, -3); the player's capsule has a radius of 0.41.
    bool overlapping() {
        Vector3 p = player().position();
        float reach = 1.5f + 0.41f;
        return std::fabs(p.x + 26.0f) < reach && std::fabs(p.z + 3.0f) < reach;
    }
    // Watches every frame: when the player's capsule comes to overlap the volume, and when the
    // scare image comes up.
    void watch() {
        h->world().afterTick = [this](World& w) {
            bool in = overlapping();
            if (in && !wasIn) entries.push_back(w.clock().time());
            wasIn = in;
            bool shown = active("JumpScare");
            if (shown && !wasShown) scares.push_back(w.clock().time());
            wasShown = shown;
        };
    }
    void TearDown() override {
        if (h) h->world().afterTick = nullptr;
    }
    // Stands south of the volume, facing it.
    void standBefore() {
        settle();
        walkTo(-26, -7.5f);
        play("face -26 0\nwait 2");
        ASSERT_FALSE(overlapping());
    }
    void stepIn() { play("stick 0 1 40\nwait 1"); }
    void stepOut() { play("stick 0 -1 40\nwait 1"); }

    std::vector<float> entries, scares;
    bool wasIn = false, wasShown = false;
};

TEST_F(ScaresJumpScare, EnteringAtZeroAndAgainAtSixGivesOneScareAtSixteen) {
    standBefore();
    raiseCamera();
    watch();
    stepIn();
    stepOut();
    ASSERT_EQ(entries.size(), 1u);
    wait(entries[0] + 6.0f - clock().time() - 0.45f);  // the walk in takes about 0.45 s
    stepIn();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NEAR(entries[1] - entries[0], 6.0f, 0.2f);
    wait(entries[1] + 11.0f - clock().time());
    ASSERT_EQ(scares.size(), 1u) << "one scare, for the latest entry only";
    EXPECT_NEAR(scares[0] - entries[1], 10.0f, 0.05f);
}

TEST_F(ScaresJumpScare, WithTheCameraUpTheImageFlashesAndTheCameraIsKnockedDown) {
    standBefore();
    raiseCamera();
    watch();
    stepIn();
    audio().clearPlays();
    h->clearLogs();
    wait(entries.at(0) + 10.0f - clock().time() + 0.02f);
    ASSERT_EQ(scares.size(), 1u);
    EXPECT_FALSE(cam().CamActive) << "the scare lowers the camera";
    EXPECT_FALSE(active("CamObjects"));
    // the image is one of the seven, as logged
    auto& image = component<Image>("JumpScare");
    ASSERT_TRUE(image.sprite);
    auto log = h->infoLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(image.sprite->name(), "scare_" + log.back());
    EXPECT_EQ(audio().countOf("scare_stinger"), 1u);
    // up for 0.3 s of game time
    wait(scares[0] + 0.3f - clock().time() - 0.03f);
    EXPECT_TRUE(active("JumpScare"));
    wait(0.06f);
    EXPECT_FALSE(active("JumpScare"));
}

// The scare shakes the phone (or the controller) once, as its image comes up, unless the player
// switched the Vibration option off; a scare that does not come shakes nothing.
TEST_F(ScaresJumpScare, TheScareRumblesOnceOnlyWhileTheVibrationOptionIsOn) {
    struct Case {
        const char* stored;  // "PlayerSettings_Haptics0", or nothing
        bool cameraUp;
        size_t rumbles;
    } cases[] = {{nullptr, true, 1}, {"1", true, 1}, {"0", true, 0}, {nullptr, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored ") + (c.stored ? c.stored : "nothing") +
                     (c.cameraUp ? ", camera up" : ", camera down"));
        start();
        if (c.stored) prefs().setInt("PlayerSettings_Haptics0", c.stored[0] - '0');
        entries.clear();
        scares.clear();
        wasIn = wasShown = false;
        standBefore();
        if (c.cameraUp) raiseCamera();
        watch();
        stepIn();
        wait(entries.at(0) + 10.2f - clock().time());
        EXPECT_EQ(scares.size(), c.cameraUp ? 1u : 0u);
        ASSERT_EQ(h->system().rumbles().size(), c.rumbles);
        if (c.rumbles) EXPECT_GT(h->system().rumbles()[0].strength, 0.5f);
        h->world().afterTick = nullptr;
    }
}

TEST_F(ScaresJumpScare, WithTheCameraLoweredAtTheMarkNothingShowsAndWithoutCamIsLogged) {
    standBefore();
    watch();
    stepIn();
    h->clearLogs();
    wait(entries.at(0) + 10.2f - clock().time());
    EXPECT_TRUE(scares.empty());
    EXPECT_EQ(h->countLogged("without cam"), 1u);
    EXPECT_FALSE(cam().CamActive);
    EXPECT_EQ(audio().countOf("scare_stinger"), 0u);
    // raised after the mark: nothing is pending any more
    raiseCamera();
    wait(11.0f);
    EXPECT_TRUE(scares.empty());
    EXPECT_TRUE(cam().CamActive);
}

TEST_F(ScaresJumpScare, SomethingElseThanThePlayerStartsNothing) {
    settle();
    raiseCamera();
    auto& volume = component<BoxCollider>("ScareVolume");
    h->world().dispatchTrigger(volume, component<BoxCollider>("CrateA"), true);
    h->clearLogs();
    wait(10.5f);
    EXPECT_FALSE(active("JumpScare"));
    EXPECT_TRUE(cam().CamActive);
    EXPECT_TRUE(h->infoLog().empty());
}

TEST_F(ScaresJumpScare, AVolumeSwitchedOffWhileItsImageIsUpTakesTheImageDown) {
    settle();
    raiseCamera();
    GameObject& volume = object("ScareVolume");
    h->world().dispatchTrigger(*volume.getComponent<BoxCollider>(),
                               component<CharacterController>("_FPSPlayer"), true);
    wait(10.05f);
    ASSERT_TRUE(active("JumpScare"));
    volume.setActive(false);  // its removeImage ends with it
    wait(1.0f);
    volume.setActive(true);
    h->frames(1);
    EXPECT_FALSE(active("JumpScare")) << "no scare image left on the screen";
}

// Many scares in a row, each set off as the physics does it (the player's capsule entering the
// volume), in frames of 0.1 s: no image follows itself unless the one redraw drew it again, and
// the log says when it redrew.
TEST_F(ScaresJumpScare, TwoScaresInARowDifferUnlessTheSingleRedrawRepeats) {
    settle();
    auto& volume = component<BoxCollider>("ScareVolume");
    auto& capsule = component<CharacterController>("_FPSPlayer");
    auto& image = component<Image>("JumpScare");
    int previous = 0, redraws = 0, repeats = 0;
    std::vector<int> seen(8, 0);
    for (int k = 0; k < 40; ++k) {
        SCOPED_TRACE(::testing::Message() << "scare " << k);
        tap("CameraButton");
        h->frames(11, 0.1f);
        ASSERT_TRUE(cam().CamActive);
        h->clearLogs();
        h->world().dispatchTrigger(volume, capsule, true);
        h->frames(101, 0.1f);
        auto log = h->infoLog();
        ASSERT_FALSE(log.empty());
        int drawn = std::stoi(log.back());
        ASSERT_GE(drawn, 1);
        ASSERT_LE(drawn, 7);
        EXPECT_EQ(image.sprite->name(), "scare_" + std::to_string(drawn));
        bool redrew = std::count(log.begin(), log.end(), "IMAGES EQUALS, RELOADING...") == 1;
        if (k == 0) EXPECT_FALSE(redrew) << "nothing was drawn before the first scare";
        if (drawn == previous) {
            EXPECT_TRUE(redrew) << "a repeat only through the redraw";
            ++repeats;
        }
        redraws += redrew;
        ++seen[size_t(drawn)];
        previous = drawn;
        EXPECT_FALSE(cam().CamActive);
    }
    EXPECT_GT(redraws, 0) << "forty draws of seven hit the previous image now and then";
    EXPECT_LT(repeats, redraws);
    for (int n = 1; n <= 7; ++n)
        EXPECT_GT(seen[size_t(n)], 0) << "image " << n;
}

}  // namespace
}  // namespace gloam::test
