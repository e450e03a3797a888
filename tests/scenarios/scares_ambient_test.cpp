// The atmosphere of the Scares: the knock and the swinging lamp that fire once for the player
// ("_FPSPlayer") alone, the flickering bulbs and their timers, the light that stutters only with
// the hat man below it, and the opening vignette; all of them still while the game is paused.
#include <vector>

#include "game/scares/QT_LightBlink.h"
#include "game/scares/TriggerAnimSound.h"
#include "scenarios/scares_fixture.h"

namespace gloam::test {
namespace {

using ScaresAmbient = Scares;

TEST_F(ScaresAmbient, TheKnockPlaysOnceAtItsPlaceForThePlayerOnly) {
    settle();
    auto& volume = component<BoxCollider>("KnockTrigger");
    // a crate is not the player: nothing, and the trigger stays armed
    h->world().dispatchTrigger(volume, component<BoxCollider>("CrateA"), true);
    h->frames(2);
    EXPECT_EQ(audio().countOf("knocks"), 0u);
    EXPECT_TRUE(volume.enabled());

    walkTo(-38.0f, -11.5f);
    auto plays = audio().playsOf("knocks");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].kind, PlayRecord::Kind::AtPoint);
    EXPECT_EQ(plays[0].position, Vector3(-38.0f, 1.5f, -11.5f));
    EXPECT_FLOAT_EQ(plays[0].volume, 1.0f);
    EXPECT_FALSE(volume.enabled());
    // out and in again
    walkTo(-33.0f, -11.5f);
    walkTo(-38.0f, -11.5f);
    EXPECT_EQ(audio().countOf("knocks"), 1u);

    // armed again by the next load of the level
    restart();
    settle();
    walkTo(-33.0f, -11.5f);
    walkTo(-38.0f, -11.5f);
    EXPECT_EQ(audio().countOf("knocks"), 1u);
}

TEST_F(ScaresAmbient, TheLampSwingsWithACreakOnceForThePlayer) {
    settle();
    auto& volume = component<BoxCollider>("SwingLampTrigger");
    auto& anim = component<Animation>("SwingLampTrigger");
    EXPECT_FALSE(anim.isPlaying());
    walkTo(-26.0f, -12.0f);
    EXPECT_EQ(anim.playingClip(), "swing");
    EXPECT_FALSE(volume.enabled());
    auto plays = audio().playsOf("door_creak");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].position, Vector3(-26.0f, 0.0f, -12.0f));
    // the lamp is moving
    Quaternion before = object("LampPivot").transform().localRotation();
    wait(0.2f);
    EXPECT_NE(object("LampPivot").transform().localRotation(), before);
    walkTo(-30.0f, -12.0f);
    walkTo(-26.0f, -12.0f);
    EXPECT_EQ(audio().countOf("door_creak"), 1u);
    EXPECT_TRUE(h->errorLog().empty());
}

TEST_F(ScaresAmbient, AnAnimatedTriggerWithoutItsSoundSaysSoAndStillAnimates) {
    settle();
    component<TriggerAnimSound>("SwingLampTrigger").m_Sound = nullptr;
    walkTo(-26.0f, -12.0f);
    EXPECT_EQ(component<Animation>("SwingLampTrigger").playingClip(), "swing");
    EXPECT_FALSE(component<BoxCollider>("SwingLampTrigger").enabled());
    auto errors = h->errorLog();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "TriggerAnimSound: Sound not specified for - SwingLampTrigger");
    EXPECT_EQ(audio().countOf("door_creak"), 0u);
}

// MinTime = MaxTime = 1: the light changes in the first frame at which a whole second has run out
// since the last change; what runs over is dropped, so every period is the same number of frames.
TEST_F(ScaresAmbient, AFlickerOfOneSecondChangesAtTheFirstFrameAfterTheSecond) {
    settle();
    auto& blink = component<QT_LightBlink>("FlickerLight");
    auto& light = component<Light>("FlickerLight");
    blink.MinTime = blink.MaxTime = 1.0f;
    struct Case {
        float dt;
        int period;  // frames between changes
    } cases[] = {{0.125f, 8}, {0.25f, 4}, {0.3f, 4}, {0.4f, 3}};
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "frames of " << c.dt << " s");
        // wait for a change, then count the frames to each of the next ones
        float last = light.intensity;
        for (int i = 0; i < 20 && light.intensity == last; ++i)
            h->frames(1, c.dt);
        std::vector<int> periods;
        int since = 0;
        last = light.intensity;
        while (periods.size() < 4 && since < 40) {
            h->frames(1, c.dt);
            ++since;
            if (light.intensity != last) {
                periods.push_back(since);
                since = 0;
                last = light.intensity;
            }
        }
        EXPECT_EQ(periods, std::vector<int>(4, c.period));
        EXPECT_GE(light.intensity, blink.MinIntensity);
        EXPECT_LE(light.intensity, blink.MaxIntensity);
    }
}

TEST_F(ScaresAmbient, WhilePausedTheLightsHoldStill) {
    settle();
    auto& flicker = component<Light>("FlickerLight");
    auto& hatLight = component<Light>("HatManLight");
    tap("PauseButton");
    ASSERT_EQ(clock().timeScale(), 0.0f);
    float a = flicker.intensity, b = hatLight.intensity;
    for (int i = 0; i < 60; ++i) {
        h->frames(1);
        ASSERT_EQ(flicker.intensity, a);
        ASSERT_EQ(hatLight.intensity, b);
    }
    tap("ResumeButton");
    wait(0.5f);
    EXPECT_NE(flicker.intensity, a);
}

// The light over the hat man at (-20, 3, 6) (moved for the test to whole units), the figure placed
// around it: the light stutters only while the figure stands less than 3 below it and within 20.
TEST_F(ScaresAmbient, TheHatManLightStuttersOnlyWithTheFigureNearBelow) {
    settle();
    Transform& light = object("HatManLight").transform();
    Transform& figure = object("_HatMan").transform();
    const Vector3 at{-20, 3, 6};
    light.setPosition(at);
    // in the scene he stands right under it; away from it the light burns at its own intensity
    figure.setPosition(at - Vector3{0, 1, 40});
    h->frames(1);
    const float normal = component<Light>("HatManLight").intensity;
    EXPECT_FLOAT_EQ(normal, 3.4f);
    struct Case {
        const char* what;
        Vector3 below;  // the light minus the figure
        bool flickers;
    } cases[] = {
        {"right below, 1 under", {0, 1, 0}, true},
        {"1 under, 19 to the side", {19, 1, 0}, true},
        {"2.5 under, 12 and 15.5 aside", {12, 2.5f, 15.5f}, true},
        {"just under 3 under", {0, 2.99f, 0}, true},
        {"exactly 3 under", {0, 3, 0}, false},
        {"level with it", {4, 0, 0}, false},
        {"above it", {0, -1, 0}, false},
        {"just over 20 away", {12, 1, 16}, false},
        {"far off", {0, 1, 30}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        figure.setPosition(at - c.below);
        h->frames(1);
        bool changed = false;
        for (int i = 0; i < 30; ++i) {
            h->frames(1);
            changed = changed || component<Light>("HatManLight").intensity != normal;
        }
        EXPECT_EQ(changed, c.flickers);
        // back to normal the first frame the figure is away
        figure.setPosition(at - Vector3{0, 1, 40});
        h->frames(1);
        EXPECT_EQ(component<Light>("HatManLight").intensity, normal);
    }
    // a hidden figure does not count
    figure.setPosition(at - Vector3{0, 1, 0});
    figure.gameObject().setActive(false);
    h->frames(30);
    EXPECT_EQ(component<Light>("HatManLight").intensity, normal);
}

TEST_F(ScaresAmbient, TheVignetteHidesTheHudForOnePointOneSecondsOfGameTime) {
    auto& vignette = component<VignetteAndChromaticAberration>("PlayerCamera");
    EXPECT_FALSE(active("PlayerCanvas"));
    EXPECT_TRUE(vignette.enabled());
    // the time scale at 0, as the pause sets it: the wait stands still
    h->frames(6);
    clock().setTimeScale(0);
    wait(3.0f);
    EXPECT_FALSE(active("PlayerCanvas"));
    EXPECT_TRUE(vignette.enabled());
    clock().setTimeScale(1);
    float left = 1.1f - clock().time();
    EXPECT_GT(left, 0.9f);
    wait(left - 0.05f);
    EXPECT_FALSE(active("PlayerCanvas"));
    EXPECT_TRUE(vignette.enabled());
    wait(0.1f);
    EXPECT_TRUE(active("PlayerCanvas"));
    EXPECT_FALSE(vignette.enabled());
}

}  // namespace
}  // namespace gloam::test
