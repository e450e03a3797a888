// The player's sounds as the recording sound backend hears them: the footstep cycle with its draw
// and swap, the jump and the landing, and the camera's dip on landing.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "scenarios/player_fixture.h"

namespace gloam::test {
namespace {

using PlayerSound = PlayerArena;

bool isFootstep(const PlayRecord& p) {
    return p.clip.rfind("footstep_", 0) == 0;
}

TEST_F(PlayerSound, FootstepsFollowTheStepCycleAndNeverRepeatAClip) {
    settle();
    audio().clearPlays();
    // what slot 0 of the footstep set holds after each footstep
    std::vector<std::string> slot0AfterStep;
    size_t seen = 0;
    std::multiset<std::string> set;
    for (auto& c : fpc().m_FootstepSounds)
        set.insert(c->name());
    h->world().afterTick = [&](World&) {
        size_t steps = 0;
        for (auto& p : audio().plays())
            steps += isFootstep(p);
        for (; seen < steps; ++seen)
            slot0AfterStep.push_back(fpc().m_FootstepSounds[0]->name());
    };
    play("stick 0 1 240");
    h->world().afterTick = nullptr;

    std::vector<PlayRecord> steps;
    for (auto& p : audio().plays())
        if (isFootstep(p)) steps.push_back(p);
    // walking at 5 with a step interval of 5 and a run-step factor of 0.7: a step every
    // 5 / ((5 + 5 x 0.7) x 0.02) = 29.4 physics steps, that is every 30 steps of 0.02 s
    ASSERT_GE(steps.size(), 6u);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i].time - steps[i - 1].time, 0.6f, 1e-3f) << i;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].kind, PlayRecord::Kind::OneShot);
        EXPECT_EQ(steps[i].object, "_FPSPlayer");
        EXPECT_TRUE(steps[i].heard);
        // the clip just played moves to slot 0, out of the next draw
        ASSERT_LT(i, slot0AfterStep.size());
        EXPECT_EQ(slot0AfterStep[i], steps[i].clip);
        if (i > 0) {
            EXPECT_NE(steps[i].clip, steps[i - 1].clip);
        }
    }
    std::multiset<std::string> after;
    for (auto& c : fpc().m_FootstepSounds)
        after.insert(c->name());
    EXPECT_EQ(after, set);

    // standing still: no footstep, and the camera back at its rest height
    audio().clearPlays();
    h->frames(60);
    EXPECT_EQ(audio().plays().size(), 0u);
    EXPECT_FLOAT_EQ(camera().localPosition().y, fpc().m_OriginalCameraPosition.y);
}

TEST_F(PlayerSound, ALandingPlaysItsSoundDelaysTheNextFootstepAndDipsTheCamera) {
    settle();
    audio().clearPlays();
    float lowest = 10;
    float stepCycleAtLanding = -1, nextStepAtLanding = -1;
    h->world().afterTick = [&](World&) {
        lowest = std::min(lowest, camera().localPosition().y);
        if (stepCycleAtLanding < 0 && audio().countOf("landing") > 0) {
            stepCycleAtLanding = fpc().m_StepCycle;
            nextStepAtLanding = fpc().m_NextStep;
        }
    };
    play("hold JumpButton 3\nwait 60");
    h->world().afterTick = nullptr;
    ASSERT_EQ(audio().countOf("jump"), 1u);
    ASSERT_EQ(audio().countOf("landing"), 1u);
    auto jump = audio().playsOf("jump")[0];
    auto land = audio().playsOf("landing")[0];
    EXPECT_EQ(jump.kind, PlayRecord::Kind::Play);
    EXPECT_EQ(land.kind, PlayRecord::Kind::Play);
    EXPECT_NEAR(land.time - jump.time, 0.52f, 0.05f);
    EXPECT_FLOAT_EQ(nextStepAtLanding, stepCycleAtLanding + 0.5f);
    // the dip: down by BobAmount and back, over twice BobDuration
    const float rest = fpc().m_OriginalCameraPosition.y;
    EXPECT_NEAR(rest - lowest, fpc().m_JumpBob.BobAmount, 1e-4f);
    EXPECT_FLOAT_EQ(camera().localPosition().y, rest);
    EXPECT_EQ(fpc().m_JumpBob.Offset(), 0.0f);

    // walking off at once: the first footstep waits for the step cycle to pass the landing's mark
    audio().clearPlays();
    float cycleAtFirstStep = -1;
    h->world().afterTick = [&](World&) {
        if (cycleAtFirstStep < 0 && !audio().plays().empty()) cycleAtFirstStep = fpc().m_StepCycle;
    };
    play("stick 0 1 20");
    h->world().afterTick = nullptr;
    ASSERT_GT(cycleAtFirstStep, 0.0f);
    EXPECT_GT(cycleAtFirstStep, nextStepAtLanding);
    EXPECT_LT(cycleAtFirstStep, nextStepAtLanding + 0.18f);
}

}  // namespace
}  // namespace gloam::test
