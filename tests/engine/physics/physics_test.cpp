// The physics the player's controller stands on: the capsule walking, sliding, climbing and
// falling; triggers entering and leaving; the ground sphere cast; rigid bodies; run-time changes
// of the capsule. Scenes are built by hand and run through whole frames of the runtime.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/meshes.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_physics.h"
#include "platform/gloam.h"

using namespace gloam;

namespace {

constexpr float kStep = 0.02f;

// Moves its capsule every physics step the way the first-person controller does: horizontal
// speed from `walk`, a push down while grounded, gravity while airborne, a jump on request.
class Walker : public Script {
    GLOAM_COMPONENT(Walker)
    Vector3 walk{};
    float stick = 10;
    float jumpSpeed = 0;
    bool jump = false;
    bool pushBodies = false;
    Vector3 moveDir{};
    std::vector<unsigned> flags;
    std::vector<std::string> hits, events;
    std::vector<Vector3> pushes;

    void fixedUpdate() override {
        auto* cc = getComponent<CharacterController>();
        const float dt = time().deltaTime();
        moveDir.x = walk.x;
        moveDir.z = walk.z;
        if (cc->isGrounded()) {
            moveDir.y = -stick;
            if (jump) {
                moveDir.y = jumpSpeed;
                jump = false;
            }
        } else {
            moveDir += physics().gravity() * dt;
        }
        flags.push_back(cc->move(moveDir * dt));
    }
    void onControllerColliderHit(const ControllerColliderHit& hit) override {
        hits.push_back(hit.gameObject().name());
        if (!pushBodies) return;
        Rigidbody* body = hit.rigidbody();
        if (body && !body->isKinematic) {
            pushes.push_back(hit.controller->velocity() * 0.1f);
            body->addForceAtPosition(pushes.back(), hit.point, ForceMode::Impulse);
        }
    }
    void onTriggerEnter(Collider& other) override { events.push_back("enter:" + other.gameObject().name()); }
    void onTriggerExit(Collider& other) override { events.push_back("exit:" + other.gameObject().name()); }
    static void reflect(Fields<Walker>&) {}
};

// Writes down the trigger events of its object; optionally switches its collider off on first use.
class Recorder : public Script {
    GLOAM_COMPONENT(Recorder)
    bool once = false;
    std::vector<std::string> events;
    void onTriggerEnter(Collider& other) override {
        events.push_back("enter:" + other.gameObject().name());
        if (once) getComponent<Collider>()->setEnabled(false);
    }
    void onTriggerExit(Collider& other) override { events.push_back("exit:" + other.gameObject().name()); }
    static void reflect(Fields<Recorder>&) {}
};

using Events = std::vector<std::string>;

class PhysicsTest : public ::testing::Test {
  protected:
    PhysicsTest() {
        auto p = std::make_unique<BulletPhysics>(world);
        physics = p.get();
        world.setPhysics(std::move(p));
    }

    GameObject& box(const std::string& name, Vector3 pos, Vector3 size, bool trigger = false) {
        GameObject& go = world.createObject(name);
        go.transform().setPosition(pos);
        auto& c = go.addComponent<BulletBoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        roots.push_back(&go);
        return go;
    }
    // A floor 40 x 40 whose top is at y = 0.
    GameObject& floor() { return box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

    // The standing player: a capsule 1.8 high, radius 0.41, its feet at `feet`.
    Walker& player(Vector3 feet, float stepOffset = 0.3f) {
        GameObject& go = world.createObject("Player");
        go.setTag("Player");
        go.transform().setPosition(feet + Vector3{0, 0.9f + 0.02f, 0});
        cc = &go.addComponent<BulletCharacterController>();
        cc->height = 1.8f;
        cc->radius = 0.41f;
        cc->stepOffset = stepOffset;
        cc->slopeLimit = 45;
        cc->skinWidth = 0.02f;
        roots.push_back(&go);
        return go.addComponent<Walker>();
    }

    void start() { world.introduce(roots); }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            world.frame(kStep);
    }
    Vector3 at(const std::string& name) { return world.find(name)->transform().position(); }
    // Height of the player's feet (the capsule's bottom).
    float feet() { return at("Player").y - 0.9f; }

    World world;
    BulletPhysics* physics = nullptr;
    BulletCharacterController* cc = nullptr;
    std::vector<GameObject*> roots;
};

TEST_F(PhysicsTest, WalkingOnAFloorStaysGroundedAtFullSpeed) {
    floor();
    Walker& w = player({0, 0.3f, 0});
    start();
    steps(20);  // drops onto the floor
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(feet(), 0.02f, 0.015f);
    w.walk = {0, 0, 3};
    w.flags.clear();
    w.hits.clear();
    const float z0 = at("Player").z;
    steps(50);
    for (unsigned f : w.flags)
        EXPECT_EQ(f, unsigned(CollisionBelow));
    EXPECT_NEAR(at("Player").z - z0, 3.0f, 0.05f);
    EXPECT_NEAR(cc->velocity().z, 3.0f, 0.01f);
    EXPECT_NEAR(cc->velocity().y, 0.0f, 0.01f);
    EXPECT_NEAR(feet(), 0.02f, 0.002f) << "its skin width above the floor";
    EXPECT_EQ(w.hits, Events(50, "Floor")) << "the ground, once per move";
}

TEST_F(PhysicsTest, AWallStopsTheCapsuleAndItSlidesAlong) {
    floor();
    box("Wall", {0, 1.5f, 3}, {20, 3, 0.2f});
    Walker& w = player({0, 0, 0});
    start();
    steps(5);
    w.walk = {2, 0, 2};
    steps(100);
    const Vector3 p = at("Player");
    EXPECT_NEAR(p.z, 3 - 0.1f - 0.41f - 0.02f, 0.003f) << "its skin width from the wall";
    EXPECT_GT(p.x, 3.5f) << "slides along the wall";
    EXPECT_TRUE(w.flags.back() & CollisionSides);
    EXPECT_TRUE(w.flags.back() & CollisionBelow);
    EXPECT_NE(std::find(w.hits.begin(), w.hits.end(), "Wall"), w.hits.end());
}

TEST_F(PhysicsTest, StepsUpToTheStepOffsetAreClimbedHigherOnesAreNot) {
    struct Case {
        float height;
        bool climbed;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.29f, true}, Case{0.5f, false}, Case{0.8f, false}}) {
        SCOPED_TRACE("step " + std::to_string(c.height));
        world.unloadAll();
        roots.clear();
        floor();
        box("Step", {0, c.height / 2, 5}, {10, c.height, 6});
        Walker& w = player({0, 0, 0});
        start();
        steps(5);
        w.walk = {0, 0, 2};
        steps(100);
        const Vector3 p = at("Player");
        if (c.climbed) {
            EXPECT_GT(p.z, 2.5f);
            EXPECT_NEAR(feet(), c.height + 0.02f, 0.02f);
            EXPECT_TRUE(cc->isGrounded());
        } else {
            EXPECT_LT(p.z, 2 - 0.41f + 0.001f);
            EXPECT_NEAR(feet(), 0.02f, 0.02f);
            EXPECT_TRUE(w.flags.back() & CollisionSides);
        }
    }
}

TEST_F(PhysicsTest, SlopesSteeperThanTheLimitAreNotClimbed) {
    struct Case {
        float degrees;
        bool climbed;
    };
    for (const Case c : {Case{25, true}, Case{40, true}, Case{55, false}, Case{70, false}}) {
        SCOPED_TRACE("slope " + std::to_string(c.degrees));
        world.unloadAll();
        roots.clear();
        floor();
        // A ramp whose surface rises along +z from the floor at z = 2.
        const float th = c.degrees * mathf::kDeg2Rad;
        const Vector3 lowEndTop{0, 0.1f * std::cos(th) - 5 * std::sin(th),
                                -0.1f * std::sin(th) - 5 * std::cos(th)};
        GameObject& ramp = box("Ramp", Vector3{0, 0, 2} - lowEndTop, {6, 0.2f, 10});
        ramp.transform().setRotation(Quaternion::angleAxis(-c.degrees, Vector3::right()));
        Walker& w = player({0, 0, 0}, 0.3f);
        start();
        steps(5);
        w.walk = {0, 0, 2};
        steps(150);
        if (c.climbed)
            EXPECT_GT(feet(), 1.0f);
        else {
            EXPECT_LT(feet(), 0.35f) << "at most the step offset up the foot of the slope";
            EXPECT_LT(at("Player").z, 2.5f);
        }
    }
}

TEST_F(PhysicsTest, ACeilingStopsAJumpWithTheAboveFlag) {
    floor();
    box("Ceiling", {0, 2.3f + 0.25f, 0}, {10, 0.5f, 10});  // its underside at 2.3
    Walker& w = player({0, 0, 0});
    w.jumpSpeed = 5;
    start();
    steps(5);
    w.jump = true;
    w.flags.clear();
    float top = 0;
    for (int i = 0; i < 80; ++i) {
        steps(1);
        top = std::max(top, at("Player").y + 0.9f);
    }
    EXPECT_LT(top, 2.3f);
    EXPECT_GT(top, 2.2f);
    EXPECT_NE(std::find_if(w.flags.begin(), w.flags.end(), [](unsigned f) { return f & CollisionAbove; }),
              w.flags.end());
    EXPECT_TRUE(cc->isGrounded()) << "back on the floor";
}

TEST_F(PhysicsTest, WalkingOffALedgeFallsAndLandsBelow) {
    floor();
    box("Ledge", {0, 1, 0}, {4, 2, 4});  // top at 2, edge at z = 2
    Walker& w = player({0, 2, 0});
    start();
    steps(5);
    ASSERT_TRUE(cc->isGrounded());
    w.walk = {0, 0, 2};
    w.flags.clear();
    std::vector<float> heights;
    for (int i = 0; i < 150; ++i) {
        steps(1);
        heights.push_back(feet());
    }
    // grounded, then airborne, then grounded below
    auto firstAir =
        std::find_if(w.flags.begin(), w.flags.end(), [](unsigned f) { return !(f & CollisionBelow); });
    ASSERT_NE(firstAir, w.flags.end());
    auto landed = std::find_if(firstAir, w.flags.end(), [](unsigned f) { return f & CollisionBelow; });
    ASSERT_NE(landed, w.flags.end());
    EXPECT_NEAR(heights.back(), 0.02f, 0.02f);
    EXPECT_GT(at("Player").z, 2 + 0.41f);
    // the fall speeds up under gravity
    const size_t a = static_cast<size_t>(firstAir - w.flags.begin());
    EXPECT_GT(heights[a + 2] - heights[a + 3], heights[a] - heights[a + 1]);
}

TEST_F(PhysicsTest, TheCapsuleEntersAndLeavesATriggerOnceEachWay) {
    floor();
    GameObject& vol =
        box("Volume", {0, 1, 4}, {4, 2, 2}, true);  // also overlaps the floor: no event for that
    auto& rec = vol.addComponent<Recorder>();
    Walker& w = player({0, 0, 0});
    start();
    steps(5);
    EXPECT_TRUE(rec.events.empty());
    w.walk = {0, 0, 3};
    steps(100);  // through it and out the far side
    EXPECT_EQ(rec.events, (Events{"enter:Player", "exit:Player"}));
    EXPECT_EQ(w.events, (Events{"enter:Volume", "exit:Volume"}));
    w.walk = {0, 0, -3};
    steps(100);
    EXPECT_EQ(rec.events, (Events{"enter:Player", "exit:Player", "enter:Player", "exit:Player"}));
    EXPECT_EQ(std::count(w.hits.begin(), w.hits.end(), "Volume"), 0) << "a trigger is never touched";
    EXPECT_NEAR(at("Player").z, 6 - 6, 0.05f) << "nor does it slow the capsule";
}

TEST_F(PhysicsTest, DisabledTriggersAndDisabledCapsulesDoNotFire) {
    floor();
    GameObject& off = box("Off", {-3, 1, 4}, {2, 2, 2}, true);
    auto& offRec = off.addComponent<Recorder>();
    off.getComponent<Collider>()->setEnabled(false);
    GameObject& vol = box("Volume", {3, 1, 4}, {2, 2, 2}, true);
    auto& rec = vol.addComponent<Recorder>();
    player({-3, 0, 0});
    start();
    steps(2);

    // a disabled trigger: the capsule walks through it unseen
    world.find("Player")->transform().setPosition({-3, 0.92f, 4});
    steps(3);
    EXPECT_TRUE(offRec.events.empty());

    // a disabled capsule moved into a volume: nothing, and its move does nothing
    cc->setEnabled(false);
    world.find("Player")->transform().setPosition({3, 0.92f, 4});
    steps(3);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(cc->move({0, 0, 1}), CollisionNone);
    EXPECT_NEAR(at("Player").z, 4, 1e-5f);
    RaycastHit hit;
    EXPECT_FALSE(physics->raycast({3, 1, 0}, Vector3::forward(), 10, hit)) << "nothing to meet there";
    cc->setEnabled(true);
    ASSERT_TRUE(physics->raycast({3, 1, 0}, Vector3::forward(), 10, hit));
    EXPECT_EQ(hit.collider, cc);
    cc->setEnabled(false);

    // switched back on inside: it enters; switched off inside: its overlap ends
    cc->setEnabled(true);
    steps(1);
    EXPECT_EQ(rec.events, Events{"enter:Player"});
    cc->setEnabled(false);
    steps(1);
    EXPECT_EQ(rec.events, (Events{"enter:Player", "exit:Player"}));
    // off and on again between two steps: no change of overlap, no events
    cc->setEnabled(true);
    steps(1);
    cc->setEnabled(false);
    cc->setEnabled(true);
    steps(2);
    EXPECT_EQ(rec.events, (Events{"enter:Player", "exit:Player", "enter:Player"}));
}

TEST_F(PhysicsTest, ATriggerSwitchedOffOnFirstUseFiresOncePerLoad) {
    floor();
    GameObject& vol = box("Sound", {0, 1, 3}, {4, 2, 1}, true);
    auto& rec = vol.addComponent<Recorder>();
    rec.once = true;
    Walker& w = player({0, 0, 0});
    start();
    steps(3);
    for (float dir : {3.0f, -3.0f, 3.0f}) {
        w.walk = {0, 0, dir};
        steps(50);
    }
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.front(), "enter:Player");
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "enter:Player"), 1);
}

TEST_F(PhysicsTest, DestroyingOrDeactivatingInsideATrigger) {
    floor();
    GameObject& vol = box("Volume", {0, 1, 0}, {4, 2, 4}, true);
    auto& rec = vol.addComponent<Recorder>();
    GameObject& crate = box("Crate", {1, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    crate.addComponent<BulletRigidbody>();
    Walker& w = player({-1, 0, 0});
    start();
    steps(2);
    EXPECT_EQ(rec.events, (Events{"enter:Crate", "enter:Player"}));
    // deactivating the player ends its overlap; its scripts hear nothing while inactive
    world.find("Player")->setActive(false);
    steps(1);
    EXPECT_EQ(rec.events, (Events{"enter:Crate", "enter:Player", "exit:Player"}));
    EXPECT_EQ(w.events, Events{"enter:Volume"});
    // a destroyed body leaves without an exit, and nothing refers to it afterwards
    world.destroy(crate);
    steps(3);
    EXPECT_EQ(rec.events.size(), 3u);
    EXPECT_EQ(physics->overlapCount(), 0u);
}

TEST_F(PhysicsTest, TheGroundSphereCastIgnoresTriggersAndTheCaster) {
    GameObject& fl = floor();
    box("Mist", {0, 0.5f, 0}, {4, 1, 4}, true);
    player({0, 0, 0});
    start();
    steps(3);
    const Vector3 from = at("Player");
    RaycastHit hit;
    // as the controller casts: its own radius, half its height down, its capsule ignored
    ASSERT_TRUE(physics->sphereCast(from, 0.41f, Vector3::down(), 0.9f, hit, cc));
    EXPECT_EQ(hit.collider, fl.getComponent<Collider>());
    EXPECT_NEAR(hit.distance, from.y - 0.41f, 0.01f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    // the capsule it starts in is skipped without being named, too
    ASSERT_TRUE(physics->sphereCast(from, 0.41f, Vector3::down(), 0.9f, hit));
    EXPECT_EQ(hit.collider, fl.getComponent<Collider>());
    // asked for, the trigger is hit first
    ASSERT_TRUE(physics->sphereCast(from + Vector3{0, 2, 0}, 0.2f, Vector3::down(), 5, hit, cc, true));
    EXPECT_EQ(hit.collider->gameObject().name(), "Mist");
    // something the sphere starts inside is not a hit; what lies beyond it is
    ASSERT_TRUE(physics->sphereCast({0, 0.3f, 0}, 0.2f, Vector3::down(), 5, hit, cc, true));
    EXPECT_EQ(hit.collider, fl.getComponent<Collider>());
    EXPECT_FALSE(physics->sphereCast(from, 0.41f, Vector3::up(), 10, hit, cc));
}

TEST_F(PhysicsTest, AnImpulseMovesALooseBoxAndAKinematicOneStays) {
    floor();
    GameObject& loose = box("Loose", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
    auto& lb = loose.addComponent<BulletRigidbody>();
    GameObject& fixed = box("Fixed", {3, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
    auto& fb = fixed.addComponent<BulletRigidbody>();
    fb.isKinematic = true;
    GameObject& falling = box("Falling", {-3, 5, 0}, {0.5f, 0.5f, 0.5f});
    falling.addComponent<BulletRigidbody>();
    start();
    steps(10);
    EXPECT_NEAR(at("Loose").y, 0.25f, 0.02f) << "rests on the floor";
    // half a second of free fall: g t^2 / 2
    steps(15);
    EXPECT_NEAR(5 - at("Falling").y, 0.5f * 9.81f * 0.5f * 0.5f, 0.1f);

    lb.addForceAtPosition({2, 0, 0}, at("Loose"), ForceMode::Impulse);
    fb.addForceAtPosition({2, 0, 0}, at("Fixed"), ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(lb.velocity().x, 2.0f, 0.3f) << "an impulse of 2 on a mass of 1";
    steps(10);
    EXPECT_GT(at("Loose").x, 0.2f);
    EXPECT_EQ(at("Fixed"), (Vector3{3, 0.25f, 0}));
    EXPECT_EQ(fb.velocity(), Vector3{});
}

TEST_F(PhysicsTest, ShrinkingTheCapsuleLetsItPassUnderALowBar) {
    floor();
    box("Bar", {0, 1.0f + 0.25f, 3}, {10, 0.5f, 0.3f});  // its underside 1 above the floor
    Walker& w = player({0, 0, 0});
    start();
    steps(3);
    w.walk = {0, 0, 2};
    steps(100);
    EXPECT_LT(at("Player").z, 3 - 0.15f - 0.41f + 0.001f) << "standing, the bar stops it";
    EXPECT_TRUE(w.flags.back() & (CollisionSides | CollisionAbove));

    // the crouch: height 1.8 -> 0.25, radius 0.41 -> 0.25 (a sphere), and it drops to the floor
    cc->height = 0.25f;
    cc->radius = 0.25f;
    steps(100);
    EXPECT_GT(at("Player").z, 3 + 0.15f + 0.25f);
    EXPECT_NEAR(at("Player").y, 0.25f + 0.02f, 0.02f);
    EXPECT_TRUE(cc->isGrounded());

    // standing up again, lifted as the crouch control does, on open floor
    w.walk = {};
    cc->setEnabled(false);
    cc->height = 1.8f;
    cc->radius = 0.41f;
    world.find("Player")->transform().translate({0, 0.7f, 0});
    cc->setEnabled(true);
    steps(20);
    EXPECT_NEAR(feet(), 0.02f, 0.02f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(PhysicsTest, ACapsulePutIntoSomethingIsPushedOut) {
    floor();
    box("Wall", {0, 1.5f, 3}, {10, 3, 1});  // its near face at z = 2.5
    Walker& w = player({0, 0, 0});
    start();
    steps(3);
    // put a quarter of the way into the wall, and grown into the floor
    world.find("Player")->transform().setPosition({0, 0.5f, 2.5f - 0.3f});
    steps(3);
    EXPECT_LE(at("Player").z, 2.5f - 0.41f + 1e-3f);
    EXPECT_NEAR(feet(), 0.02f, 0.03f);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(w.flags.back() & CollisionBelow);
}

TEST_F(PhysicsTest, WalkingIntoALooseCrateReportsTheHitAndPushesIt) {
    floor();
    box("Crate", {0, 0.4f, 2}, {0.8f, 0.8f, 0.8f}).addComponent<BulletRigidbody>();
    Walker& w = player({0, 0, 0});
    w.pushBodies = true;
    start();
    steps(10);
    w.walk = {0, 0, 2};
    steps(60);
    EXPECT_NE(std::find(w.hits.begin(), w.hits.end(), "Crate"), w.hits.end());
    // During the move that meets the crate the capsule still reports the velocity it came with.
    ASSERT_FALSE(w.pushes.empty());
    EXPECT_NEAR(w.pushes.front().z, 0.2f, 1e-3f);
    EXPECT_GT(at("Crate").z, 2.005f) << "pushed along";
    EXPECT_LT(at("Player").z + 0.41f, at("Crate").z - 0.4f + 0.01f) << "never inside it";
}

TEST_F(PhysicsTest, SettingATransformMovesItsCollider) {
    floor();
    GameObject& door = box("Door", {0, 1, 5}, {2, 2, 0.2f});
    Walker& w = player({0, 0, 0});
    start();
    steps(3);
    RaycastHit hit;
    ASSERT_TRUE(physics->raycast({0, 1, 0}, Vector3::forward(), 10, hit, cc));
    EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
    door.transform().setPosition({0, 1, 2});
    ASSERT_TRUE(physics->raycast({0, 1, 0}, Vector3::forward(), 10, hit, cc));
    EXPECT_NEAR(hit.distance, 1.9f, 1e-3f);
    // the player put somewhere else walks on from there
    world.find("Player")->transform().setPosition({10, 0.92f, 0});
    w.walk = {0, 0, 2};
    steps(50);
    EXPECT_NEAR(at("Player").x, 10, 1e-3f);
    EXPECT_GT(at("Player").z, 1.9f) << "the door is not in its way there";
    // a child collider follows its parent
    GameObject& parent = world.createObject("Cart");
    GameObject& side = world.createObject("Side", &parent.transform());
    side.transform().setLocalPosition({0, 1, 1});
    side.addComponent<BulletBoxCollider>();
    world.introduce({&parent});
    parent.transform().setPosition({-10, 0, 0});
    ASSERT_TRUE(physics->raycast({-10, 1, -5}, Vector3::forward(), 10, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Side");
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
}

TEST_F(PhysicsTest, EveryShapeStandsWhereItsFieldsSay) {
    struct Case {
        const char* name;
        float x;    // where the ray comes down
        float top;  // the height it meets, or NAN for a miss
    };
    // Each shape stands at (10 i, 0, 0); a ray comes down onto it from y = 10.
    GameObject& b = world.createObject("Box");
    auto& bc = b.addComponent<BulletBoxCollider>();
    bc.size = {2, 1, 2};
    bc.center = {0, 0.5f, 0};
    b.transform().setLocalScale({1, 2, 1});  // 2 high, its centre 1 up: the top at 2
    GameObject& sp = world.createObject("Sphere");
    sp.addComponent<BulletSphereCollider>().radius = 0.5f;
    sp.transform().setLocalScale({2, 2, 2});  // radius 1
    GameObject& up = world.createObject("Upright");
    auto& uc = up.addComponent<BulletCapsuleCollider>();
    uc.radius = 0.5f;
    uc.height = 3;
    GameObject& lying = world.createObject("Lying");
    auto& lc = lying.addComponent<BulletCapsuleCollider>();
    lc.radius = 0.5f;
    lc.height = 3;
    lc.direction = 0;  // along x: from -1.5 to 1.5
    GameObject& m = world.createObject("MeshBox");
    m.addComponent<BulletMeshCollider>().mesh = makeBuiltinMesh("box");
    m.transform().setLocalScale({1, 3, 1});
    GameObject& rot = world.createObject("Turned");
    rot.addComponent<BulletBoxCollider>().size = {4, 1, 1};
    rot.transform().setRotation(Quaternion::angleAxis(90, Vector3::forward()));  // stands 4 high
    std::vector<GameObject*> all{&b, &sp, &up, &lying, &m, &rot};
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->transform().setPosition({10.0f * i, 0, 0});
    world.introduce(all);
    const Case cases[] = {{"Box", 0.9f, 2},     {"Box", 1.1f, NAN},     {"Sphere", 0, 1},
                          {"Upright", 0, 1.5f}, {"Upright", 0.6f, NAN}, {"Lying", 1.4f, 0.3f},
                          {"Lying", 1.6f, NAN}, {"MeshBox", 0, 1.5f},   {"Turned", 0.4f, 2},
                          {"Turned", 0.6f, NAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.x));
        const Vector3 origin = world.find(c.name)->transform().position() + Vector3{c.x, 10, 0};
        RaycastHit hit;
        const bool got = physics->raycast(origin, Vector3::down(), 20, hit);
        if (std::isnan(c.top)) {
            EXPECT_FALSE(got && hit.collider->gameObject().name() == c.name);
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(hit.collider->gameObject().name(), c.name);
        EXPECT_NEAR(hit.point.y, c.top, 0.02f);
    }
}

TEST_F(PhysicsTest, ABodyCarriesTheCollidersOfItsChildren) {
    floor();
    GameObject& cart = box("Cart", {0, 2, 0}, {1, 0.2f, 1});
    auto& body = cart.addComponent<BulletRigidbody>();
    GameObject& flag = world.createObject("Flag", &cart.transform());
    flag.transform().setLocalPosition({0, 1, 0});
    flag.addComponent<BulletBoxCollider>().size = {0.2f, 1, 0.2f};
    GameObject& vol = box("Zone", {0, 0.5f, 0}, {3, 1, 3}, true);
    auto& rec = vol.addComponent<Recorder>();
    start();
    steps(60);
    // it fell as one piece and rests on its base
    EXPECT_NEAR(at("Cart").y, 0.1f, 0.03f);
    EXPECT_NEAR(at("Flag").y - at("Cart").y, 1, 0.01f);
    RaycastHit hit;
    ASSERT_TRUE(physics->raycast({0, 5, 0}, Vector3::down(), 10, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Flag");
    EXPECT_EQ(rec.events, (Events{"enter:Cart", "enter:Flag"})) << "each part that is in the zone, by name";

    // made kinematic it stays where it is put; without its Rigidbody it stands as static colliders
    body.isKinematic = true;
    cart.transform().setPosition({5, 3, 0});
    steps(10);
    EXPECT_EQ(at("Cart"), (Vector3{5, 3, 0}));
    EXPECT_EQ(rec.events, (Events{"enter:Cart", "enter:Flag", "exit:Cart", "exit:Flag"}));
    world.destroy(body);
    steps(10);
    EXPECT_EQ(at("Cart"), (Vector3{5, 3, 0}));
    ASSERT_TRUE(physics->raycast({5, 10, 0}, Vector3::down(), 10, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Flag");
}

TEST_F(PhysicsTest, AMeshColliderTakesTheRenderersMesh) {
    GameObject& ground = world.createObject("Ground");
    auto& mr = ground.addComponent<MeshRenderer>();
    mr.mesh = makeBuiltinMesh("plane");  // 10 x 10, facing up
    ground.addComponent<BulletMeshCollider>();
    roots.push_back(&ground);
    Walker& w = player({0, 0.5f, 0});
    start();
    steps(40);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(feet(), 0.02f, 0.02f);
    w.walk = {0, 0, 3};
    steps(150);
    EXPECT_LT(feet(), -1.0f) << "off the end of the plane, falling";
    EXPECT_TRUE(world.memoryLog().errorLines().empty());
}

TEST_F(PhysicsTest, BadInputIsReportedAndLeftOut) {
    GameObject& holder = world.createObject("Props");
    GameObject& empty = world.createObject("Rock", &holder.transform());
    empty.addComponent<BulletMeshCollider>();
    GameObject& broken = world.createObject("Pipe");
    auto mesh = std::make_shared<Mesh>("pipe");
    mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh->indices = {0, 1, 7};
    broken.addComponent<BulletMeshCollider>().mesh = mesh;
    roots = {&holder, &broken};
    Walker& w = player({0, 1, 0});
    start();
    steps(2);
    const auto& errors = world.memoryLog().errorLines();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(
        errors[0],
        "physics: Props/Rock: MeshCollider.mesh: no mesh is set and the object has no mesh renderer with "
        "one; the collider is left out");
    EXPECT_EQ(
        errors[1],
        "physics: Pipe: MeshCollider.mesh: mesh \"pipe\" has an index 7 beyond its 3 vertices; the collider "
        "is left out");
    steps(5);
    EXPECT_EQ(errors.size(), 2u) << "each problem once";

    // a motion that is not a number moves nothing
    w.walk = {};
    const Vector3 before = at("Player");
    world.memoryLog().clear();
    EXPECT_EQ(cc->move({NAN, 0, 0}), CollisionNone);
    EXPECT_EQ(at("Player"), before);
    ASSERT_EQ(world.memoryLog().errorLines().size(), 1u);
    EXPECT_EQ(world.memoryLog().errorLines()[0],
              "physics: Player: CharacterController.move: a motion that is not a number is ignored");

    // a collider sent to a position that is not a number stays where it was
    GameObject& crate = world.createObject("Crate");
    crate.transform().setPosition({5, 0.5f, 0});
    crate.addComponent<BulletBoxCollider>();
    world.introduce({&crate});
    steps(1);
    world.memoryLog().clear();
    crate.transform().setPosition({NAN, 0, 0});
    steps(3);
    ASSERT_EQ(world.memoryLog().errorLines().size(), 1u);
    EXPECT_EQ(
        world.memoryLog().errorLines()[0],
        "physics: Crate: BoxCollider: the position, rotation or scale is not a number; the collider stays "
        "where it was");
    RaycastHit hit;
    EXPECT_TRUE(physics->raycast({5, 5, 0}, Vector3::down(), 10, hit));
    EXPECT_FALSE(physics->sphereCast({NAN, 1, 0}, 0.5f, Vector3::down(), 10, hit));
    EXPECT_FALSE(physics->raycast({0, 5, 0}, Vector3::zero(), 10, hit));
}

// A level's worth of crates standing still, a cart pushed along by a script-like hand and the
// walking player: what each frame brings up to date, counted.
size_t collidersFollowed(int crates) {
    World world;
    auto p = std::make_unique<BulletPhysics>(world);
    BulletPhysics& physics = *p;
    world.setPhysics(std::move(p));
    std::vector<GameObject*> roots;
    auto box = [&](const char* name, Vector3 pos, Vector3 size) -> GameObject& {
        GameObject& go = world.createObject(name);
        go.transform().setPosition(pos);
        go.addComponent<BulletBoxCollider>().size = size;
        roots.push_back(&go);
        return go;
    };
    box("Floor", {0, -0.5f, 0}, {200, 1, 200});
    for (int i = 0; i < crates; ++i)
        box("Crate", {20.0f + float(i % 40), 0.5f, float(i / 40)}, {0.8f, 0.8f, 0.8f});
    GameObject& cart = box("Cart", {-5, 0.5f, 0}, {1, 1, 1});
    GameObject& wheel = world.createObject("Wheel", &cart.transform());
    wheel.transform().setLocalPosition({0, -0.3f, 0.6f});
    wheel.addComponent<BulletSphereCollider>().radius = 0.2f;
    GameObject& player = world.createObject("Player");
    player.transform().setPosition({0, 0.92f, 0});
    auto& cc = player.addComponent<BulletCharacterController>();
    cc.height = 1.8f;
    cc.radius = 0.41f;
    roots.push_back(&player);
    world.introduce(roots);
    for (int i = 0; i < 3; ++i)
        world.frame(kStep);
    const size_t before = physics.colliderSyncs();
    for (int i = 0; i < 20; ++i) {
        cart.transform().setPosition({-5, 0.5f, 0.1f * float(i)});
        cc.move({0, -0.01f, 0.02f});
        // a query between the steps sees the cart where it was put
        RaycastHit hit;
        if (!physics.raycast({-5, 5, 0.1f * float(i)}, Vector3::down(), 10, hit) ||
            hit.collider->name() != "Cart")
            ADD_FAILURE() << "the cart is not where it was put in frame " << i;
        world.frame(kStep);
    }
    return physics.colliderSyncs() - before;
}

TEST(PhysicsFollowing, CollidersThatStandStillAreNeverFollowedAgain) {
    const size_t few = collidersFollowed(10), many = collidersFollowed(1000);
    EXPECT_EQ(few, many) << "crates that never move cost something each frame";
    // in each of the 20 frames: the cart and its wheel once, the capsule at its move, at the query
    // after it and at the step (where a capsule's fields are read)
    EXPECT_LE(many, 20u * 5u);
}

TEST_F(PhysicsTest, SceneFilesMakeTheBulletComponents) {
    for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                             "CharacterController", "Rigidbody"}) {
        SCOPED_TRACE(name);
        const ComponentType* t = world.types().find(name);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->make);
        auto c = t->make();
        EXPECT_STREQ(c->typeName(), name);
    }
    EXPECT_NE(
        dynamic_cast<BulletCharacterController*>(world.types().find("CharacterController")->make().get()),
        nullptr);
}

}  // namespace
