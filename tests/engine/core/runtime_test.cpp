// The runtime's semantics the scripts rely on: hook order, activation, time, timed sequences,
// destroy at the end of the frame and handles that know when their target has gone.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "platform/gloam.h"

using namespace gloam;

namespace {

std::vector<std::string>* gTrace = nullptr;
void trace(const std::string& s) {
    if (gTrace) gTrace->push_back(s);
}

class Probe : public Script {
    GLOAM_COMPONENT(Probe)
    std::string tagName = "p";
    int updates = 0, fixedUpdates = 0;
    void awake() override { trace(tagName + ".awake"); }
    void start() override { trace(tagName + ".start"); }
    void update() override {
        ++updates;
        trace(tagName + ".update");
    }
    void fixedUpdate() override { ++fixedUpdates; }
    void onEnable() override { trace(tagName + ".enable"); }
    void onDisable() override { trace(tagName + ".disable"); }
    static void reflect(Fields<Probe>&) {}
};

class Waiter : public Script {
    GLOAM_COMPONENT(Waiter)
    std::vector<long long> doneAt;
    Sequence waitScaled(float s) {
        co_await waitSeconds(s);
        doneAt.push_back(time().frameCount());
    }
    Sequence waitReal(float s) {
        co_await waitRealtime(s);
        doneAt.push_back(time().frameCount());
    }
    Sequence frames(int n) {
        for (int i = 0; i < n; ++i)
            co_await nextFrame();
        doneAt.push_back(time().frameCount());
    }
    Sequence physicsStep() {
        co_await nextPhysicsStep();
        doneAt.push_back(time().frameCount());
    }
    Sequence throws() {
        co_await nextFrame();
        throw std::runtime_error("boom");
    }
    Sequence deactivatesItself() {
        co_await nextFrame();
        gameObject().setActive(false);
        co_await nextFrame();
        doneAt.push_back(-1);  // never reached
    }
    static void reflect(Fields<Waiter>&) {}
};

class Fixture : public ::testing::Test {
  protected:
    void SetUp() override { gTrace = &traceLines; }
    void TearDown() override { gTrace = nullptr; }
    GameObject& make(const std::string& name, Transform* parent = nullptr, bool active = true) {
        GameObject& go = w.createObject(name, parent);
        go.setActive(active);
        return go;
    }
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i)
            w.frame(dt);
    }
    World w;
    std::vector<std::string> traceLines;
};

}  // namespace

TEST_F(Fixture, SceneLoadRunsEveryAwakeThenEveryStartBeforeAnyUpdate) {
    auto& a = make("a");
    a.addComponent<Probe>().tagName = "a";
    auto& b = make("b", &a.transform());
    b.addComponent<Probe>().tagName = "b";
    auto& off = make("off", nullptr, false);
    off.addComponent<Probe>().tagName = "off";
    w.introduce({&a, &off});
    frames(1);
    std::vector<std::string> want = {"a.awake", "a.enable", "b.awake",  "b.enable",
                                     "a.start", "b.start",  "a.update", "b.update"};
    EXPECT_EQ(traceLines, want);
    // the object loaded inactive is created on its first activation and starts before its first update
    traceLines.clear();
    off.setActive(true);
    EXPECT_EQ(traceLines, (std::vector<std::string>{"off.awake", "off.enable"}));
    frames(1);
    EXPECT_EQ(traceLines, (std::vector<std::string>{"off.awake", "off.enable", "off.start", "a.update",
                                                    "b.update", "off.update"}));
}

TEST_F(Fixture, ActiveInTheSceneFollowsTheParents) {
    auto& a = make("a");
    auto& b = make("b", &a.transform());
    b.addComponent<Probe>().tagName = "b";
    w.introduce({&a});
    a.setActive(false);
    EXPECT_TRUE(b.activeSelf());
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_EQ(traceLines.back(), "b.disable");
    EXPECT_EQ(w.find("b"), nullptr);  // find looks among the active objects
    a.setActive(true);
    EXPECT_EQ(w.find("b"), &b);
}

TEST_F(Fixture, PhysicsStepsFollowScaledTimeAndStopAtTimeScaleZero) {
    auto& a = make("a");
    auto& p = a.addComponent<Probe>();
    w.introduce({&a});
    frames(60);  // one second: fifty steps of 0.02 s
    EXPECT_EQ(p.fixedUpdates, 50);
    EXPECT_EQ(p.updates, 60);
    w.clock().setTimeScale(0);
    frames(60);
    EXPECT_EQ(p.fixedUpdates, 50);
    EXPECT_EQ(p.updates, 120);  // per-frame steps go on
    EXPECT_FLOAT_EQ(w.clock().deltaTime(), 0.0f);
    EXPECT_GT(w.clock().unscaledDeltaTime(), 0.0f);
}

TEST_F(Fixture, WaitsCountScaledOrRealTimeFramesAndPhysicsSteps) {
    auto& a = make("a");
    auto& s = a.addComponent<Waiter>();
    w.introduce({&a});
    frames(1);                            // frame 1
    s.startSequence(s.waitScaled(0.5f));  // started in frame 1's gap: counts from t = 1/60
    s.startSequence(s.frames(3));
    frames(2);  // frames 2, 3
    w.clock().setTimeScale(0);
    s.startSequence(s.waitReal(0.1f));
    frames(30);                      // paused: the scaled wait stands still
    EXPECT_EQ(s.doneAt.size(), 2u);  // three frames and the real-time wait
    EXPECT_EQ(s.doneAt[0], 4);
    EXPECT_EQ(s.doneAt[1], 9);  // 0.1 s of real time = 6 frames after frame 3
    w.clock().setTimeScale(1);
    frames(40);
    ASSERT_EQ(s.doneAt.size(), 3u);
    // 0.5 s of game time counted from frame 1, with frames 4..33 paused: 30 frames of game time
    // after frame 1 is frame 31, pushed 30 frames later by the pause
    EXPECT_EQ(s.doneAt[2], 61);
}

TEST_F(Fixture, NextPhysicsStepResumesAfterTheStepAndWaitsWhilePaused) {
    auto& a = make("a");
    auto& s = a.addComponent<Waiter>();
    w.introduce({&a});
    w.clock().setTimeScale(0);
    s.startSequence(s.physicsStep());
    frames(10);
    EXPECT_TRUE(s.doneAt.empty());
    w.clock().setTimeScale(1);
    frames(3);
    EXPECT_EQ(s.doneAt.size(), 1u);
}

TEST_F(Fixture, SequencesEndWithTheirObjectAndCanBeCancelledByName) {
    auto& a = make("a");
    auto& s = a.addComponent<Waiter>();
    auto& b = make("b");
    auto& s2 = b.addComponent<Waiter>();
    w.introduce({&a, &b});
    s.startSequence(s.waitScaled(0.1f), "x");
    s.startSequence(s.waitScaled(0.1f), "x");
    s.startSequence(s.waitScaled(0.1f), "y");
    s.stopSequences("x");
    s2.startSequence(s2.deactivatesItself());
    frames(3);
    a.setActive(false);  // the "y" wait is still pending: dropped
    frames(20);
    a.setActive(true);
    frames(20);
    EXPECT_TRUE(s.doneAt.empty());
    EXPECT_TRUE(s2.doneAt.empty());
    EXPECT_EQ(w.runningSequenceCount(), 0u);
}

TEST_F(Fixture, ASequenceThatThrowsIsReportedAndTheGameGoesOn) {
    auto& a = make("thrower");
    auto& s = a.addComponent<Waiter>();
    w.introduce({&a});
    s.startSequence(s.throws());
    frames(2);
    ASSERT_EQ(w.memoryLog().errorLines().size(), 1u);
    EXPECT_NE(w.memoryLog().errorLines()[0].find("boom"), std::string::npos);
    EXPECT_NE(w.memoryLog().errorLines()[0].find("thrower"), std::string::npos);
}

TEST_F(Fixture, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesReadAsGone) {
    auto& a = make("a");
    auto& p = a.addComponent<Probe>();
    auto& child = make("child", &a.transform());
    w.introduce({&a});
    Ref<Probe> ref(&p);
    Ref<GameObject> childRef(&child);
    p.tagName = "kept";
    w.destroy(a);
    EXPECT_TRUE(ref);  // still there until the frame ends
    w.endFrame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(ref->tagName, "kept");  // a destroyed script's fields stay readable
    EXPECT_EQ(w.find("a"), nullptr);
    int before = p.updates;
    frames(2);
    EXPECT_EQ(p.updates, before);
    // once the scene unloads, the memory is gone and a use is a clear error, not a crash
    w.unloadAll();
    EXPECT_THROW((void)ref->tagName, MissingReference);
    Ref<Probe> never;
    EXPECT_THROW((void)never->tagName, MissingReference);
}

namespace {
class Bad : public Script {
    GLOAM_COMPONENT(Bad)
    Ref<GameObject> target;
    void update() override { target->setActive(false); }
    static void reflect(Fields<Bad>&) {}
};
}  // namespace

TEST_F(Fixture, AnErrorInAHookIsLoggedWithItsScriptAndObject) {
    auto& a = make("broken");
    a.addComponent<Bad>();
    w.introduce({&a});
    frames(1);
    ASSERT_EQ(w.memoryLog().errorLines().size(), 1u);
    EXPECT_EQ(w.memoryLog().errorLines()[0], "Bad.update on \"broken\": reference is not set");
}

TEST_F(Fixture, WorldPositionsComposeThroughParents) {
    auto& a = make("a");
    a.transform().setLocalPosition({1, 0, 0});
    a.transform().setLocalRotation(Quaternion::euler(0, 90, 0));
    auto& b = make("b", &a.transform());
    b.transform().setLocalPosition({0, 0, 2});  // 2 forward of a, which faces +x
    w.introduce({&a});
    Vector3 p = b.transform().position();
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    b.transform().setPosition({0, 0, 0});
    EXPECT_NEAR(b.transform().position().x, 0, 1e-5);
    b.transform().lookAt({0, 0, 10});
    Vector3 f = b.transform().forward();
    EXPECT_NEAR(f.z, 1, 1e-5);
}
