// Physics on Bullet: the dynamics world, the engine's collider, capsule and rigid body components,
// trigger volumes and the queries the scripts make.
//
// Colliders join the simulation when they become active and enabled and leave it when they stop
// being so; a collider follows its transform (a change is noticed through Transform::version()).
// A Rigidbody on the object or on a parent turns the object's colliders into one dynamic (or
// kinematic) body. Triggers never block anything; their overlaps are worked out after every step
// and each overlap that began or ended is reported once, to the scripts on both objects. A pair
// counts when at least one side moves: the character capsule, a collider of a rigid body, or a
// trigger carried by a rigid body. A collider that is disabled or deactivated stops overlapping
// (its pairs end at the next step); a destroyed one leaves without an exit.
//
// Only what moved is followed: the world tells the physics which of its colliders' transforms (or
// their parents) changed, and the next query, move or step brings those colliders up to date, once
// each. A collider's shape fields (size, radius, isTrigger, ...) are read when it joins and whenever
// its transform changes; those of what moves (the capsule, the colliders of rigid bodies and the
// triggers they carry) at every physics step, and a capsule's own at each of its moves. A collider
// that stands still costs nothing after it has joined: to reshape one, move it or switch it off
// and on.
#pragma once

#include <memory>

#include "engine/core/world.h"
#include "platform/physics.h"

namespace gloam {

class PhysicsWorld;  // the Bullet side (engine/physics/physics_world.h)

class BulletPhysics final : public PhysicsModule {
  public:
    explicit BulletPhysics(World& world);
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    // One fixed step: moved transforms reach Bullet, the simulation runs, dynamic bodies write
    // their transforms, then trigger enter and exit go out through World::dispatchTrigger.
    void step(float dt) override;
    void registerTypes(TypeRegistry& types) override;

    Vector3 gravity() const override { return {0, -9.81f, 0}; }
    // Colliders that already overlap the sphere where it starts are not hits.
    bool sphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, RaycastHit& hit,
                    const Collider* ignore = nullptr, bool hitTriggers = false) override;
    bool raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                 const Collider* ignore = nullptr, bool hitTriggers = false) override;

    // The physics of the world a component lives in, or null when that world runs without it.
    static BulletPhysics* of(const Component& c);

    World& world() { return world_; }
    PhysicsWorld& impl() { return *impl_; }
    // Overlapping trigger pairs right now, for tests and tools.
    size_t overlapCount() const;
    // How many times a collider has been brought up to date with its transform so far, for tests
    // and benchmarks.
    size_t colliderSyncs() const;

  private:
    World& world_;
    std::unique_ptr<PhysicsWorld> impl_;
};

// ---- the engine's components: the platform types, living in the Bullet world ----

// What every engine collider does when it starts or stops taking part.
template <class Base>
class BulletColliderOf : public Base {
  public:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};

class BulletBoxCollider final : public BulletColliderOf<BoxCollider> {};
class BulletSphereCollider final : public BulletColliderOf<SphereCollider> {};
class BulletCapsuleCollider final : public BulletColliderOf<CapsuleCollider> {};
class BulletMeshCollider final : public BulletColliderOf<MeshCollider> {};

class BulletCharacterController final : public BulletColliderOf<CharacterController> {
  public:
    CollisionFlags move(Vector3 motion) override;
    // The result of a move (the physics writes it).
    void setMoveResult(CollisionFlags flags, Vector3 velocity) {
        flags_ = flags;
        velocity_ = velocity;
    }
};

class BulletRigidbody final : public Rigidbody {
  public:
    void addForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force) override;
    void addForce(Vector3 force, ForceMode mode = ForceMode::Force) override;
    Vector3 velocity() const override;
    void setVelocity(Vector3 v) override;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The velocity kept while the body is not in the simulation.
    Vector3 restingVelocity{};
};

extern template class BulletColliderOf<BoxCollider>;
extern template class BulletColliderOf<SphereCollider>;
extern template class BulletColliderOf<CapsuleCollider>;
extern template class BulletColliderOf<MeshCollider>;
extern template class BulletColliderOf<CharacterController>;

}  // namespace gloam
