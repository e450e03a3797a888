// The runtime's semantics the scripts rely on: hook order, activation, time, timed sequences,
// destroy at the end of the frame and handles that know when their target has gone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

#include "engine/core/world.h"
#include "platform/gloam.h"

using namespace gloam;

namespace {

// Drives a World frame by frame and checks what its scripts see. Scenes are built with make,
// handed over with introduce and advanced with frames, whose fixed step lets the frame of each
// event be worked out by hand. Probe writes its hooks into the vector this pointer names, and
// Waiter notes the frame in which a sequence finished. The tests of lists and transforms instead
// compare the World, after each change, with the same answer worked out directly from the objects.
std::vector<std::string>* gTrace = nullptr;
// Outside a Fixture test the pointer is null and the line is dropped.
void trace(const std::string& s) {
    if (gTrace) gTrace->push_back(s);
}

// The first hooks run at introduce or at a later activation, not in addComponent, so a test can
// still set tagName after adding the script and have it in every line.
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
    // Only counted, so a physics step that falls in a frame adds no line to the traces compared
    // for order.
    void fixedUpdate() override { ++fixedUpdates; }
    void onEnable() override { trace(tagName + ".enable"); }
    void onDisable() override { trace(tagName + ".disable"); }
    static void reflect(Fields<Probe>&) {}
};

// All sequences of one Waiter share doneAt, so its entries stand in the order of finishing, not of
// starting.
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
    // The throw comes after a suspension, so it happens when the world resumes the sequence and
    // not in the test's own call.
    Sequence throws() {
        co_await nextFrame();
        throw std::runtime_error("boom");
    }
    Sequence deactivatesItself() {
        co_await nextFrame();
        // The sequence switches off its own object while it is running: the body goes on to the
        // next co_await and is not resumed from there.
        gameObject().setActive(false);
        co_await nextFrame();
        doneAt.push_back(-1);  // never reached
    }
    static void reflect(Fields<Waiter>&) {}
};

class Fixture : public ::testing::Test {
  protected:
    void SetUp() override { gTrace = &traceLines; }
    // Members are destroyed in reverse order, traceLines before w, so the pointer must be cleared
    // first: a hook run while the World goes down would otherwise write into a dead vector.
    void TearDown() override { gTrace = nullptr; }
    // The object is only created here. Its hooks wait for introduce, which takes the roots and
    // brings their children along.
    GameObject& make(const std::string& name, Transform* parent = nullptr, bool active = true) {
        GameObject& go = w.createObject(name, parent);
        go.setActive(active);
        return go;
    }
    // Real time advances by dt as well, whatever the time scale, so 0.1 s of real time is 6 frames
    // at the default step.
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
    // b is not named, as it comes in with its parent a; off is introduced too but stays without
    // hooks while inactive.
    w.introduce({&a, &off});
    frames(1);
    std::vector<std::string> want = {"a.awake", "a.enable", "b.awake",  "b.enable",
                                     "a.start", "b.start",  "a.update", "b.update"};
    EXPECT_EQ(traceLines, want);
    // the object loaded inactive is created on its first activation and starts before its first update
    traceLines.clear();
    // awake and enable run inside this call, while start waits for the next frame. There it comes
    // before a.update, because starts go ahead of all updates.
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
    // Only a's own flag changes. b keeps its flag, and so comes back by itself when a does.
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
    // At scale 0 a frame adds no game time, so no further physics step falls due, while update
    // still runs once per frame.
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
    // Resumed in frames 2, 3 and 4. Frame 4 is already paused, so this wait also shows that
    // nextFrame does not depend on the time scale.
    s.startSequence(s.frames(3));
    frames(2);  // frames 2, 3
    w.clock().setTimeScale(0);
    s.startSequence(s.waitReal(0.1f));
    frames(30);                      // paused: the scaled wait stands still
    EXPECT_EQ(s.doneAt.size(), 2u);  // three frames and the real-time wait
    EXPECT_EQ(s.doneAt[0], 4);
    EXPECT_EQ(s.doneAt[1], 9);  // 0.1 s of real time = 6 frames after frame 3
    w.clock().setTimeScale(1);
    // Frames 34 to 73, enough to pass frame 61, where the scaled wait is due.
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
    // One frame of 1/60 s is shorter than a step of 0.02 s and may hold none; three make 0.05 s,
    // enough for two. The sequence still finishes once, as it waits for a single step.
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
    // Three frames are 0.05 s, half of the wait, so "y" is still suspended when its object is
    // switched off.
    frames(3);
    a.setActive(false);  // the "y" wait is still pending: dropped
    frames(20);
    a.setActive(true);
    frames(20);
    EXPECT_TRUE(s.doneAt.empty());
    EXPECT_TRUE(s2.doneAt.empty());
    // Zero shows that the sequences were dropped and are not merely suspended: activating a again
    // did not bring its wait back.
    EXPECT_EQ(w.runningSequenceCount(), 0u);
}

TEST_F(Fixture, ASequenceThatThrowsIsReportedAndTheGameGoesOn) {
    auto& a = make("thrower");
    auto& s = a.addComponent<Waiter>();
    w.introduce({&a});
    s.startSequence(s.throws());
    // The first frame resumes the sequence into its throw; the second shows that the world still
    // runs and that the error is not reported again.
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
    // Called directly, without a frame, so that nothing but the end of the frame lies between the
    // two checks of the handle.
    w.endFrame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    // A gone target reads as null through get(), while -> below still reaches the script's fields,
    // whose memory is held until the scene unloads.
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
    // target is not set by the test, so the -> throws before setActive is reached.
    void update() override { target->setActive(false); }
    static void reflect(Fields<Bad>&) {}
};
}  // namespace

TEST_F(Fixture, AnErrorInAHookIsLoggedWithItsScriptAndObject) {
    auto& a = make("broken");
    a.addComponent<Bad>();
    w.introduce({&a});
    // One frame means one update, and so exactly one line in the log.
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
    // a's turn of 90 degrees carries b's local {0, 0, 2} to {2, 0, 0}; added to a's {1, 0, 0} that
    // gives x = 3 and z = 0.
    Vector3 p = b.transform().position();
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    // The position is given in world terms, so the local one must be worked back through a's turn
    // and offset. The same holds for lookAt, which must end up facing +z although a faces +x.
    b.transform().setPosition({0, 0, 0});
    EXPECT_NEAR(b.transform().position().x, 0, 1e-5);
    b.transform().lookAt({0, 0, 10});
    Vector3 f = b.transform().forward();
    EXPECT_NEAR(f.z, 1, 1e-5);
}

namespace {
// Wheel derives from Part, so a list of Parts must hold the Wheels too, while a list of Wheels
// holds no plain Part.
class Part : public Behaviour {
    GLOAM_COMPONENT(Part)
    static void reflect(Fields<Part>&) {}
};
class Wheel final : public Part {
    GLOAM_COMPONENT(Wheel)
    static void reflect(Fields<Wheel>&) {}
};
// Counts, when it is switched off, the parts the world still calls active.
class Counter : public Script {
    GLOAM_COMPONENT(Counter)
    std::vector<size_t> seen;
    void onDisable() override {
        // The cast holds because these objects are created by a World, which is their runtime.
        // Without an argument componentsOf lists the active objects only.
        seen.push_back(static_cast<World&>(gameObject().runtime()).componentsOf<Part>().size());
    }
    static void reflect(Fields<Counter>&) {}
};

// What the lists hold by definition: every object of the scene in its order, each one's components
// of the type in theirs.
template <class T>
std::vector<T*> walked(World& w, bool onlyActive) {
    std::vector<T*> out;
    for (GameObject* go : w.objects()) {
        // An object marked as destroyed can still stand in the world's list, so it is left out
        // here.
        if (go->isDestroyed() || (onlyActive && !go->activeInHierarchy())) continue;
        for (auto& c : go->components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}
}  // namespace

TEST_F(Fixture, ComponentListsHoldTheSceneInItsOrderThroughEveryChange) {
    auto& a = make("a");
    a.addComponent<Part>();
    auto& b = make("b", &a.transform());
    b.addComponent<Wheel>();
    auto& bPart = b.addComponent<Part>();
    auto& c = make("c", nullptr, false);
    c.addComponent<Wheel>();
    auto& d = make("d");
    auto& counter = d.addComponent<Counter>();
    make("d2", &d.transform()).addComponent<Part>();
    w.introduce({&a, &c, &d});
    // Compares whole vectors, so a component in the wrong place fails just as a lost or doubled
    // one does.
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        for (bool onlyActive : {true, false}) {
            EXPECT_EQ(w.componentsOf<Part>(onlyActive), walked<Part>(w, onlyActive));
            EXPECT_EQ(w.componentsOf<Wheel>(onlyActive), walked<Wheel>(w, onlyActive));
        }
    };
    same("loaded");
    // a's Part, b's Wheel and Part, and d2's Part; c's Wheel is left out because c is inactive.
    ASSERT_EQ(w.componentsOf<Part>().size(), 4u);
    // Each step works on the scene the ones before it left, so their order matters: b is destroyed
    // with c only because it was moved under c earlier.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a parent deactivated", [&] { a.setActive(false); }},
        {"and activated again, back in its place", [&] { a.setActive(true); }},
        {"added to an inactive object", [&] { c.addComponent<Part>(); }},
        {"that object activated", [&] { c.setActive(true); }},
        {"a behaviour disabled stays listed", [&] { bPart.setEnabled(false); }},
        {"an object joining later",
         [&] {
             auto& e = make("e");
             e.addComponent<Wheel>();
             w.introduce({&e});
         }},
        {"moved under an inactive parent",
         [&] {
             c.setActive(false);
             b.transform().setParent(&c.transform());
         }},
        {"a component destroyed",
         [&] {
             // The component leaves at the end of the frame, so endFrame must run before the lists
             // are compared.
             w.destroy(bPart);
             w.endFrame();
         }},
        {"an object destroyed with its children",
         [&] {
             w.destroy(c);
             w.endFrame();
         }},
    };
    for (auto& [what, change] : steps) {
        change();
        same(what);
    }
    // a hook that asks while its subtree is switched off already sees it gone from the lists
    d.setActive(false);
    // By now a's Part and e's Wheel are the active ones, so the hook must have seen 2; a list
    // still holding d2's Part would have given 3.
    EXPECT_EQ(counter.seen, (std::vector<size_t>{walked<Part>(w, true).size()}));
    w.unloadAll();
    EXPECT_TRUE(w.componentsOf<Part>(false).empty());
}

TEST_F(Fixture, TheMainCameraIsTheFirstTaggedOneThatIsOn) {
    auto& plain = make("plain");
    plain.addComponent<Camera>();
    auto& first = make("first");
    first.setTag("MainCamera");
    auto& firstCam = first.addComponent<Camera>();
    firstCam.setEnabled(false);
    auto& second = make("second");
    second.setTag("MainCamera");
    auto& secondCam = second.addComponent<Camera>();
    w.introduce({&plain, &first, &second});
    // plain comes first and is on but has no tag, and first has the tag but its camera is off, so
    // the choice falls to second.
    EXPECT_EQ(w.mainCamera(), &secondCam);
    firstCam.setEnabled(true);
    EXPECT_EQ(w.mainCamera(), &firstCam);
    first.setActive(false);
    secondCam.setEnabled(false);
    // One camera is off through its object, the other by its own switch, and both count as off.
    // plain is still on but does not step in.
    EXPECT_EQ(w.mainCamera(), nullptr);
    second.setTag("Untagged");
    secondCam.setEnabled(true);
    first.setActive(true);
    EXPECT_EQ(w.mainCamera(), &firstCam);
}

TEST_F(Fixture, WorldValuesFollowEveryChangeAboveThem) {
    // a chain of three, each turned and scaled unevenly, read (and so kept) between the changes
    auto& a = make("a");
    auto& b = make("b", &a.transform());
    auto& c = make("c", &b.transform());
    auto& other = make("other");
    other.transform().setLocalPosition({0, 5, 0});
    other.transform().setLocalRotation(Quaternion::euler(90, 0, 0));
    b.transform().setLocalPosition({1, 2, 3});
    b.transform().setLocalRotation(Quaternion::euler(0, 30, 10));
    b.transform().setLocalScale({1, 2, 0.5f});
    c.transform().setLocalPosition({0.5f, -1, 2});
    c.transform().setLocalRotation(Quaternion::euler(20, 0, 45));
    c.transform().setLocalScale({3, 1, 1});
    w.introduce({&a, &other});
    // the same values worked out afresh, one transform at a time: a point of `t` in the world, its
    // rotation and its scale
    auto expected = [](Transform& t, Vector3 local) {
        Vector3 p = local, s = Vector3::one();
        Quaternion q = Quaternion::identity();
        // Walks from the transform up to its root. At each level the point is scaled, then turned,
        // then moved, and the parent's rotation goes on the left so that it applies last. Scales
        // multiply by component, whatever the turns between: c's {3, 1, 1} under b's {1, 2, 0.5}
        // gives {3, 2, 0.5}.
        for (Transform* x = &t; x; x = x->parent()) {
            p = x->localPosition() + x->localRotation() * Vector3::scale(x->localScale(), p);
            q = x->localRotation() * q;
            s = Vector3::scale(s, x->localScale());
        }
        return std::tuple{p, q, s};
    };
    auto near = [](Vector3 x, Vector3 y) { return (x - y).magnitude() < 1e-4f; };
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (Transform* t : {&b.transform(), &c.transform()}) {
            auto [p, q, s] = expected(*t, Vector3::zero());
            EXPECT_TRUE(near(t->position(), p)) << t->gameObject().name();
            // q and -q are the same rotation, so the dot product may be close to 1 or to -1; its
            // size alone is compared.
            EXPECT_GT(std::fabs(Quaternion::dot(t->rotation(), q)), 1 - 1e-5f) << t->gameObject().name();
            EXPECT_TRUE(near(t->lossyScale(), s)) << t->gameObject().name();
            // A point away from the origin, since the origin would not show an error in the
            // transform's own rotation or scale.
            const Vector3 local{0.3f, 0.7f, -2};
            EXPECT_TRUE(near(t->transformPoint(local), std::get<0>(expected(*t, local))))
                << t->gameObject().name();
        }
    };
    check("loaded");
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"the root moved",
         [&] {
             a.transform().setLocalPosition({-4, 0, 1});
         }},
        {"the root turned", [&] { a.transform().setLocalRotation(Quaternion::euler(0, 90, 0)); }},
        {"the root scaled",
         [&] {
             a.transform().setLocalScale({2, 2, 2});
         }},
        {"the middle set in world terms",
         [&] {
             b.transform().setPosition({7, 7, 7});
         }},
        {"the middle moved under another parent", [&] { b.transform().setParent(&other.transform()); }},
        {"the new parent moved",
         [&] {
             // b has hung under other since the step before, so this move must reach b, and c
             // through it.
             other.transform().setLocalPosition({0, -3, 2});
         }},
        {"the middle made a root", [&] { b.transform().setParent(nullptr); }},
        {"the child moved under the old root, placed as it was",
         [&] { c.transform().setParent(&a.transform(), false); }},
        {"the old root turned again", [&] { a.transform().setRotation(Quaternion::euler(10, 0, 0)); }},
    };
    for (auto& [what, change] : steps) {
        // The expected values are worked out from the local ones after the change, so a step may
        // rewrite those, as setPosition does, and the check still applies.
        change();
        check(what);
    }
}
