// One physics step with the player's capsule walking through a small room of static boxes: the
// move the controller makes in its physics step, then the simulation and the trigger overlaps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/bullet_physics.h"

using namespace gloam;

namespace {

struct Room {
    World world;
    BulletPhysics* physics = nullptr;
    BulletCharacterController* capsule = nullptr;

    // `extraCrates` more boxes stand in rows beyond the room's east wall, as the rest of a level would.
    explicit Room(int extraCrates = 0) {
        auto p = std::make_unique<BulletPhysics>(world);
        physics = p.get();
        world.setPhysics(std::move(p));
        std::vector<GameObject*> roots;
        auto box = [&](const char* name, Vector3 pos, Vector3 size, bool trigger = false) {
            GameObject& go = world.createObject(name);
            go.transform().setPosition(pos);
            auto& c = go.addComponent<BulletBoxCollider>();
            c.size = size;
            c.isTrigger = trigger;
            roots.push_back(&go);
        };
        // a room 12 x 12 with walls, a low step, crates and pillars, and two trigger volumes
        box("Floor", {0, -0.5f, 0}, {12, 1, 12});
        box("Ceiling", {0, 3.25f, 0}, {12, 0.5f, 12});
        box("WallN", {0, 1.5f, 6}, {12, 3, 0.2f});
        box("WallS", {0, 1.5f, -6}, {12, 3, 0.2f});
        box("WallE", {6, 1.5f, 0}, {0.2f, 3, 12});
        box("WallW", {-6, 1.5f, 0}, {0.2f, 3, 12});
        box("Step", {0, 0.1f, 3}, {4, 0.2f, 2});
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if ((i + j) % 2 == 0)
                    box("Crate", {-4.5f + 3.0f * i, 0.4f, -4.5f + 3.0f * j}, {0.8f, 0.8f, 0.8f});
        box("Pillar", {2, 1.5f, -2}, {0.4f, 3, 0.4f});
        box("Pillar", {-2, 1.5f, 2}, {0.4f, 3, 0.4f});
        for (int i = 0; i < extraCrates; ++i)
            box("Far", {8.0f + static_cast<float>(i % 25) * 2, 0.5f, -25.0f + static_cast<float>(i / 25) * 2},
                {1, 1, 1});
        box("Duct", {-3, 1, -1}, {2, 2, 2}, true);
        box("Sound", {3, 1, 1}, {2, 2, 2}, true);

        GameObject& player = world.createObject("Player");
        player.transform().setPosition({0, 0.92f, 0});
        capsule = &player.addComponent<BulletCharacterController>();
        capsule->height = 1.8f;
        capsule->radius = 0.41f;
        roots.push_back(&player);
        world.introduce(roots);
        world.frame(Clock::kFixedStep);  // the frame time the capsule's velocity is measured over
    }
};

void BM_PhysicsStepWithWalkingCapsule(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)));
    float angle = 0, vy = 0;
    double speed = 0;
    long long moves = 0;
    const float dt = Clock::kFixedStep;
    for (auto _ : state) {
        // walk at run speed, turning slowly, into walls, crates, the step and the volumes
        angle += 0.013f;
        const Vector3 dir{std::sin(angle), 0, std::cos(angle * 0.7f)};
        vy = room.capsule->isGrounded() ? -10.0f : vy - 9.81f * dt;
        room.capsule->move(Vector3{dir.x * 5, vy, dir.z * 5} * dt);
        room.physics->step(dt);
        speed += room.capsule->velocity().magnitude();
        ++moves;
    }
    // how fast the capsule really went (5 when nothing stops it), to show it was not stuck
    state.counters["speed"] = moves ? speed / static_cast<double>(moves) : 0;
}
// The small room alone (the target: 50 us a step), and with 600 more boxes in the level.
BENCHMARK(BM_PhysicsStepWithWalkingCapsule)->Arg(0)->Arg(600)->Unit(benchmark::kMicrosecond);

// How many times colliders were brought up to date so far (where the physics counts it).
template <class P>
double syncsOf(P& physics) {
    if constexpr (requires { physics.colliderSyncs(); })
        return double(physics.colliderSyncs());
    else
        return 0;
}

// A level's physics frame among many colliders: a floor, `standing` crates that never move, `moving`
// crates that a script slides to and fro every frame, and the player's capsule walking with its
// ground check (a sphere cast) and a ray forward, then the physics step. The frame should cost
// nothing for what stands still and grow in step with what moves.
struct Yard {
    World world;
    BulletPhysics* physics = nullptr;
    BulletCharacterController* capsule = nullptr;
    std::vector<Transform*> moving;

    Yard(int standing, int moving) {
        auto p = std::make_unique<BulletPhysics>(world);
        physics = p.get();
        world.setPhysics(std::move(p));
        std::vector<GameObject*> roots;
        auto box = [&](const char* name, Vector3 pos, Vector3 size) -> GameObject& {
            GameObject& go = world.createObject(name);
            go.transform().setPosition(pos);
            go.addComponent<BulletBoxCollider>().size = size;
            roots.push_back(&go);
            return go;
        };
        box("Floor", {0, -0.5f, 0}, {2000, 1, 2000});
        // the crates stand in a square grid beside the player's walk, 2 units apart
        const int side = int(std::ceil(std::sqrt(double(standing + moving))));
        for (int i = 0; i < standing + moving; ++i) {
            GameObject& go =
                box("Crate", {10.0f + 2.0f * float(i % side), 0.5f, 2.0f * float(i / side)}, {1, 1, 1});
            if (i >= standing) this->moving.push_back(&go.transform());
        }
        GameObject& player = world.createObject("Player");
        player.transform().setPosition({0, 0.92f, 0});
        capsule = &player.addComponent<BulletCharacterController>();
        capsule->height = 1.8f;
        capsule->radius = 0.41f;
        roots.push_back(&player);
        world.introduce(roots);
        world.frame(Clock::kFixedStep);
    }
};

void physicsFrames(benchmark::State& state, int standing, int moving) {
    Yard yard(standing, moving);
    const float dt = Clock::kFixedStep;
    float angle = 0, vy = 0, t = 0;
    const double before = syncsOf(*yard.physics);
    for (auto _ : state) {
        t += dt;
        for (size_t i = 0; i < yard.moving.size(); ++i) {
            Transform& c = *yard.moving[i];
            Vector3 p = c.position();
            p.y = 0.5f + 0.25f * std::sin(t * 3 + float(i));
            c.setPosition(p);
        }
        angle += 0.013f;
        const Vector3 dir{std::sin(angle), 0, std::cos(angle * 0.7f)};
        vy = yard.capsule->isGrounded() ? -10.0f : vy - 9.81f * dt;
        RaycastHit hit;
        const Vector3 at = yard.capsule->transform().position();
        yard.physics->sphereCast(at, 0.41f, Vector3::down(), 0.9f, hit, yard.capsule);
        yard.physics->raycast(at, dir, 5, hit, yard.capsule);
        yard.capsule->move(Vector3{dir.x * 5, vy, dir.z * 5} * dt);
        yard.physics->step(dt);
    }
    state.counters["syncs_per_frame"] =
        state.iterations() ? (syncsOf(*yard.physics) - before) / double(state.iterations()) : 0;
}

// 1,000, 5,000 and 20,000 crates standing still: the frame should not grow.
void BM_PhysicsFrameStaticColliders(benchmark::State& state) {
    physicsFrames(state, int(state.range(0)), 0);
}
BENCHMARK(BM_PhysicsFrameStaticColliders)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// 100, 1,000 and 5,000 crates moving (among 1,000 standing): the frame grows with them, in step.
void BM_PhysicsFrameMovingColliders(benchmark::State& state) {
    physicsFrames(state, 1000, int(state.range(0)));
}
BENCHMARK(BM_PhysicsFrameMovingColliders)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
