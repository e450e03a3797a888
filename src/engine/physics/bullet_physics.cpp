/*
 * Hands the engine's physics calls to a single PhysicsWorld, which does the actual simulation and
 * queries. BulletPhysics owns it and passes steps and queries on. The components look up their
 * physics through BulletPhysics::of at each call and pass themselves along. Where that gives null,
 * enabling, disabling, destroying and adding forces do nothing, while a capsule's move and a
 * body's velocity have a simple fallback here.
 */
#include "engine/physics/bullet_physics.h"

#include "engine/physics/physics_world.h"

namespace gloam {

BulletPhysics::BulletPhysics(World& world) : world_(world), impl_(std::make_unique<PhysicsWorld>(world)) {}

// Defaulted here because PhysicsWorld is only declared in the header, and unique_ptr needs the
// complete type to delete it.
BulletPhysics::~BulletPhysics() = default;

// The cast gives null when the world's physics is another implementation, so callers must check
// the result.
BulletPhysics* BulletPhysics::of(const Component& c) {
    return dynamic_cast<BulletPhysics*>(&c.services().physics());
}

void BulletPhysics::step(float dt) {
    impl_->step(dt);
}

void BulletPhysics::registerTypes(TypeRegistry& types) {
    types.add<BoxCollider, BulletBoxCollider>();
    types.add<SphereCollider, BulletSphereCollider>();
    types.add<CapsuleCollider, BulletCapsuleCollider>();
    types.add<MeshCollider, BulletMeshCollider>();
    types.add<CharacterController, BulletCharacterController>();
    types.add<Rigidbody, BulletRigidbody>();
}

bool BulletPhysics::sphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                               RaycastHit& hit, const Collider* ignore, bool hitTriggers) {
    return impl_->sphereCast(origin, radius, direction, maxDistance, hit, ignore, hitTriggers);
}

bool BulletPhysics::raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                            const Collider* ignore, bool hitTriggers) {
    return impl_->raycast(origin, direction, maxDistance, hit, ignore, hitTriggers);
}

size_t BulletPhysics::overlapCount() const {
    return impl_->overlapCount();
}

size_t BulletPhysics::colliderSyncs() const {
    return impl_->colliderSyncs();
}

// ---- components ----

template <class Base>
void BulletColliderOf<Base>::onEnable() {
    if (auto* p = BulletPhysics::of(*this)) p->impl().enableCollider(*this);
}
template <class Base>
void BulletColliderOf<Base>::onDisable() {
    if (auto* p = BulletPhysics::of(*this)) p->impl().disableCollider(*this);
}
template <class Base>
void BulletColliderOf<Base>::onDestroy() {
    if (auto* p = BulletPhysics::of(*this)) p->impl().destroyCollider(*this);
}

// The member bodies above are visible only in this file, so a new collider base needs a line here
// and a matching extern line in the header, or linking fails.
template class BulletColliderOf<BoxCollider>;
template class BulletColliderOf<SphereCollider>;
template class BulletColliderOf<CapsuleCollider>;
template class BulletColliderOf<MeshCollider>;
template class BulletColliderOf<CharacterController>;

CollisionFlags BulletCharacterController::move(Vector3 motion) {
    // The flags and velocity of the last move stay as they were.
    if (!isActiveAndEnabled()) return CollisionNone;
    if (auto* p = BulletPhysics::of(*this)) return p->impl().moveCharacter(*this, motion);
    // A world without physics: nothing to meet.
    if (!allFinite(motion)) return CollisionNone;
    const Vector3 before = transform().position();
    transform().setPosition(before + motion);
    const float dt = services().clock().deltaTime();
    // A motion of 0.1 over 0.02 s reads back as a velocity of 5; a frame of zero length gives zero
    // instead of a division by zero.
    setMoveResult(CollisionNone, dt > 0 ? motion / dt : Vector3{});
    return CollisionNone;
}

void BulletRigidbody::addForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    // The pointer is to this call's own parameter, so it must not be kept after the call; addForce
    // passes null for no point.
    if (auto* p = BulletPhysics::of(*this)) p->impl().addForce(*this, force, &position, mode);
}

void BulletRigidbody::addForce(Vector3 force, ForceMode mode) {
    if (auto* p = BulletPhysics::of(*this)) p->impl().addForce(*this, force, nullptr, mode);
}

Vector3 BulletRigidbody::velocity() const {
    if (auto* p = BulletPhysics::of(*this)) return p->impl().velocityOf(*this);
    return restingVelocity;
}

void BulletRigidbody::setVelocity(Vector3 v) {
    // Without Bullet the value is only stored, for velocity() to read back; nothing here moves the
    // body by it.
    if (auto* p = BulletPhysics::of(*this))
        p->impl().setVelocity(*this, v);
    else
        restingVelocity = v;
}

void BulletRigidbody::onEnable() {
    if (auto* p = BulletPhysics::of(*this)) p->impl().enableBody(*this);
}
void BulletRigidbody::onDisable() {
    if (auto* p = BulletPhysics::of(*this)) p->impl().disableBody(*this);
}
void BulletRigidbody::onDestroy() {
    if (auto* p = BulletPhysics::of(*this)) p->impl().destroyBody(*this);
}

}  // namespace gloam
