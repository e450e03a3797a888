// The Bullet side of the physics: what each collider and rigid body is in the Bullet world, how
// they follow their transforms, the trigger overlaps and the character capsule's moves.
// Only engine/physics includes this header.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/physics/bullet_physics.h"
#include "platform/render.h"

namespace gloam {

inline btVector3 toBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vector3 fromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline Quaternion fromBt(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}
inline bool allFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

enum class ShapeKind { Box, Sphere, Capsule, Mesh, Character };

// Everything the Bullet shape of a collider is made from; a change rebuilds the shape.
struct ShapeKey {
    ShapeKind kind = ShapeKind::Box;
    Vector3 dims{};  // box: half extents; sphere: radius in x; capsule: radius in x, full height in y
    int direction = 1;
    const Mesh* mesh = nullptr;
    Vector3 scale{1, 1, 1};  // meshes: the lossy scale
    bool convex = false;     // meshes: a convex hull (triggers and dynamic bodies)
    bool operator==(const ShapeKey&) const = default;
};

struct MeshShapeData;
struct BodyRec;

struct ColliderRec {
    Collider* c = nullptr;
    Transform* transform = nullptr;
    std::uint64_t id = 0;  // order of first enabling: the stable order of events
    ShapeKind kind = ShapeKind::Box;
    bool inWorld = false;  // active and enabled
    bool trigger = false;
    bool movingTrigger = false;  // a trigger carried by a rigid body
    ShapeKey key;
    bool hasShape = false;
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<MeshShapeData> mesh;
    std::unique_ptr<btCollisionShape> meshScaled;  // the shape placed in the world for a shared mesh
    std::unique_ptr<btCollisionObject> object;     // a collider of its own (not part of a body)
    // The character's body for loose rigid bodies: a little wider than the capsule around its
    // middle, so that walking into a crate leans on it and shoves it along.
    std::unique_ptr<btCollisionShape> pushShape;
    std::unique_ptr<btCollisionObject> pusher;
    BodyRec* body = nullptr;
    int childIndex = -1;
    std::uint64_t version = 0;  // transform version last followed
    bool pending = false;       // waits in the list of colliders to bring up to date
    bool replace = false;       // waits in the list of colliders to place again
    Vector3 scale{1, 1, 1};
    btTransform pose = btTransform::getIdentity();  // where the shape stands in the world
    bool poseValid = false;
    std::string lastError;  // a problem is logged once, until it changes

    btCollisionShape* worldShape() const { return meshScaled ? meshScaled.get() : shape.get(); }
    bool standsStill() const { return kind != ShapeKind::Character; }
    CharacterController* controller() const {
        return kind == ShapeKind::Character ? static_cast<CharacterController*>(c) : nullptr;
    }
};

struct BodyRec {
    BulletRigidbody* rb = nullptr;
    std::uint64_t id = 0;
    bool enabled = false;
    bool inWorld = false;
    bool dirty = true;  // the compound must be rebuilt
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderRec*> children;  // every collider the body carries
    std::vector<ColliderRec*> parts;     // by child index of the compound
    std::uint64_t version = 0;
    // The component's fields as last applied.
    float mass = -1;
    bool kinematic = false, useGravity = true;
    float drag = -1, angularDrag = -1;
    std::string lastError;

    bool isDynamic() const { return !kinematic; }
};

// Collision groups of the dynamics world; queries filter on their own.
enum : int { kGroupStatic = 1, kGroupDynamic = 2, kGroupCharacter = 4, kGroupTrigger = 8 };
// What a Bullet object's user index says it is.
enum : int { kTagCollider = 1, kTagBody = 2, kTagPusher = 3 };

// The distance the character capsule keeps from what it touches.
inline float characterGap(const CharacterController& cc, float radius) {
    return std::clamp(std::isfinite(cc.skinWidth) ? cc.skinWidth : 0.0f, 0.001f, 0.25f * radius);
}

class PhysicsWorld {
  public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();

    void enableCollider(Collider& c);
    void disableCollider(Collider& c);
    void destroyCollider(Collider& c);
    void enableBody(BulletRigidbody& rb);
    void disableBody(BulletRigidbody& rb);
    void destroyBody(BulletRigidbody& rb);

    // Brings Bullet up to date with what changed: the colliders whose transforms moved (and those
    // that just joined), with their shapes' fields; at a `step` also the fields of everything that
    // moves (the capsule, the parts of rigid bodies and the triggers they carry). Colliders that
    // stand still cost nothing.
    void sync(bool step);
    void step(float dt);
    CollisionFlags moveCharacter(BulletCharacterController& cc, Vector3 motion);

    bool sphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, RaycastHit& hit,
                    const Collider* ignore, bool hitTriggers);
    bool raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                 const Collider* ignore, bool hitTriggers);

    void addForce(BulletRigidbody& rb, Vector3 force, const Vector3* point, ForceMode mode);
    Vector3 velocityOf(const BulletRigidbody& rb) const;
    void setVelocity(BulletRigidbody& rb, Vector3 v);

    size_t overlapCount() const { return pairs_.size(); }
    // How many times a collider was brought up to date with its transform and fields so far.
    size_t colliderSyncs() const { return colliderSyncs_; }

    // For queries: whether a Bullet object takes part, and the collider it stands for.
    bool acceptsQuery(const btCollisionObject* obj, const btCollisionObject* self, const Collider* ignore,
                      bool hitTriggers) const;
    Collider* colliderOf(const btCollisionObject* obj, int childIndex) const;
    ColliderRec* recOf(const btCollisionObject* obj) const;

  private:
    struct Pair {
        std::uint64_t volumeId, otherId;
        Collider* volume;
        Collider* other;
        bool operator<(const Pair& o) const {
            return volumeId != o.volumeId ? volumeId < o.volumeId : otherId < o.otherId;
        }
        bool operator==(const Pair& o) const { return volumeId == o.volumeId && otherId == o.otherId; }
    };

    ColliderRec* find(const Collider& c) const;
    BodyRec* findBody(const Rigidbody* rb) const;
    // The colliders (and the body) on a transform, which the world tells when it moves.
    struct Watchers {
        std::vector<ColliderRec*> colliders;
        BodyRec* body = nullptr;
    };
    Watchers& watch(Transform& t);
    // The body on the transform or the nearest above it, while it takes part: the one the colliders
    // there belong to (Collider::attachedRigidbody, for a collider that takes part).
    BodyRec* bodyAbove(const Transform& t) const;
    void unwatch(Transform& t, ColliderRec* r, BodyRec* b);
    // Brings the collider up to date at the next sync.
    void follow(ColliderRec& r);
    // Places the collider again (in a body or on its own) before the next sync ends.
    void replace(ColliderRec& r);
    // Every collider on the body's object and below it: what its coming or going changes.
    void replaceUnder(Transform& t);
    void setMover(ColliderRec& r, bool mover);
    void rebuildStructure();
    void place(ColliderRec& r);
    void rebalanceStatics();
    void syncCollider(ColliderRec& r, bool fields);
    void settle();  // structure changes and body rebuilds that syncing asked for
    void syncBody(BodyRec& b);
    void rebuildCompound(BodyRec& b);
    bool buildShape(ColliderRec& r, const ShapeKey& key);
    ShapeKey keyOf(const ColliderRec& r) const;
    void placeStandalone(ColliderRec& r);
    void placePusher(ColliderRec& r);
    void removeStandalone(ColliderRec& r);
    void detachFromBody(ColliderRec& r);
    void removeBodyFromWorld(BodyRec& b);
    void addBodyToWorld(BodyRec& b);
    bool writeBack();  // true when a body moved
    void updateTriggers();
    void reportOnce(std::string& last, const std::string& line);
    std::string where(const Component& c) const;

    // character moves (character_move.cpp)
    struct Sweep;
    struct MoveHits;
    Sweep sweepCapsule(ColliderRec& r, const btConvexShape& shape, btVector3 from, btVector3 to, float gap);
    btVector3 surfaceNormal(const Sweep& s, btVector3 center);
    void recoverFromPenetration(ColliderRec& r, btVector3& pos, float gap);
    void placeCharacter(ColliderRec& r, btVector3 pos);

    World& world_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    // Colliders of their own that are no capsule (walls, floors, crates, trigger volumes) stand in
    // a collision world of their own over the same broadphase: the simulation meets them and the
    // queries find them, but its per-step walks over its objects never visit them.
    std::unique_ptr<btCollisionWorld> statics_;

    std::unordered_map<const Collider*, std::unique_ptr<ColliderRec>> colliders_;
    std::unordered_map<const Transform*, Watchers> watched_;
    std::vector<ColliderRec*> pending_;   // to bring up to date at the next sync
    std::vector<ColliderRec*> replaced_;  // to place again
    std::vector<Transform*> moved_;       // what the world said moved
    size_t staticsPlaced_ = 0;            // colliders placed in statics_ since its tree was rebuilt
    int stepsSincePlaced_ = 0;
    std::vector<ColliderRec*> movers_;  // capsules and triggers carried by bodies: what triggers meet
    std::vector<std::unique_ptr<BodyRec>> bodies_;
    std::unordered_map<const Rigidbody*, BodyRec*> byBody_;
    std::unordered_map<const Mesh*, std::weak_ptr<MeshShapeData>> meshCache_;
    std::vector<Pair> pairs_;  // sorted
    std::uint64_t nextId_ = 1;
    size_t colliderSyncs_ = 0;
};

// The closest hit of a convex shape swept through the world among the objects a query takes
// (`acceptsQuery`; `self` is the shape's own object) and not in `skip`, with the part of a compound
// or the triangle of a mesh that it met.
struct QuerySweep : btCollisionWorld::ClosestConvexResultCallback {
    const PhysicsWorld& world;
    const btCollisionObject* self;
    const Collider* ignore;
    bool triggers;
    const std::vector<const btCollisionObject*>* skip = nullptr;
    int child = -1;

    QuerySweep(const PhysicsWorld& w, const btVector3& from, const btVector3& to, const btCollisionObject* s,
               const Collider* ig, bool trig);
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override;
};

}  // namespace gloam
