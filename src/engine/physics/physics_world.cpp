/*
 * Keeps a Bullet simulation in step with the scene's colliders and rigid bodies, answers ray and
 * sphere queries, and reports trigger enters and exits. Enabling a component queues its colliders;
 * sync() then reads body fields, settles which collider belongs to which body, brings poses and
 * shapes up to date, and lets settle() rebuild the bodies marked dirty. step() syncs, simulates,
 * writes the poses back and compares trigger overlaps with those of the step before. Queries and
 * addForce sync first, so they see moves made since the last step. Two Bullet worlds share one
 * broadphase, so a query through dynamics_ also finds what statics_ holds.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>

namespace gloam {

// A mesh's triangles in Bullet form, shared by every collider that uses the same mesh.
struct MeshShapeData {
    std::shared_ptr<const Mesh> keep;  // the mesh stays alive (and its address unique) while cached
    btTriangleMesh triangles{true, false};
    // Holds a pointer into triangles, so it is declared after it and destroyed before it.
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    std::vector<btVector3> points;  // distinct vertex positions, for convex hulls
};

namespace {

// Lower bound for a scaled size, so that a zero scale or size still gives Bullet a shape with some
// volume.
constexpr float kMinSize = 1e-3f;
constexpr float kMaxCoordinate = 1e6f;

// A mirrored axis counts by its size alone: a scale of (-2, 1, 1) measures as (2, 1, 1).
Vector3 absScale(Vector3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Passes a pose only if the whole basis is finite and each origin coordinate lies strictly within
// kMaxCoordinate, so x = 1e6 already fails. Callers keep the previous pose when this returns
// false, which keeps NaN out of Bullet's bounds tree.
bool finiteTransform(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    const btMatrix3x3& m = t.getBasis();
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(m[i].x()) || !std::isfinite(m[i].y()) || !std::isfinite(m[i].z())) return false;
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) &&
           std::fabs(o.x()) < kMaxCoordinate && std::fabs(o.y()) < kMaxCoordinate &&
           std::fabs(o.z()) < kMaxCoordinate;
}

const char* kindName(ShapeKind k) {
    switch (k) {
        case ShapeKind::Box:
            return "BoxCollider";
        case ShapeKind::Sphere:
            return "SphereCollider";
        case ShapeKind::Capsule:
            return "CapsuleCollider";
        case ShapeKind::Mesh:
            return "MeshCollider";
        case ShapeKind::Character:
            return "CharacterController";
    }
    return "Collider";
}

// The mesh a mesh collider stands for: its own, or its object's renderer's.
std::shared_ptr<const Mesh> meshOf(const MeshCollider& mc) {
    // The collider's own mesh wins over the renderer's. A null result is passed on, and buildShape
    // reports it.
    if (mc.mesh) return mc.mesh;
    if (auto* mr = mc.gameObject().getComponent<MeshRenderer>()) return mr->mesh;
    return nullptr;
}

// Checks a mesh's triangles; empty when it can be a collider.
std::string meshProblem(const Mesh& m) {
    const std::string name = m.name().empty() ? "(unnamed)" : m.name();
    if (m.positions.empty()) return "mesh \"" + name + "\" has no vertices";
    // Without indices the positions themselves are read three at a time, so their count takes the
    // place of the index count, as it does in buildShape.
    const size_t n = m.indices.empty() ? m.positions.size() : m.indices.size();
    if (n % 3 != 0) return "mesh \"" + name + "\" has " + std::to_string(n) + " indices, not whole triangles";
    if (n == 0) return "mesh \"" + name + "\" has no triangles";
    // buildShape looks positions up by these indices without a check of its own, so each one is
    // tested here first.
    for (unsigned i : m.indices)
        if (i >= m.positions.size())
            return "mesh \"" + name + "\" has an index " + std::to_string(i) + " beyond its " +
                   std::to_string(m.positions.size()) + " vertices";
    for (const Vector3& p : m.positions)
        if (!allFinite(p)) return "mesh \"" + name + "\" has a vertex that is not a number";
    return {};
}

}  // namespace

// ---- set-up ----

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    // The later objects take raw pointers to the earlier ones, so the order of these lines
    // matters.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          config_.get());
    // Shares the dispatcher and broadphase with dynamics_, so an object added here still meets
    // loose bodies and shows up in queries, while the step's loops over the objects of dynamics_
    // do not visit it.
    statics_ = std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), config_.get());
    dynamics_->setGravity(btVector3(0, -9.81f, 0));
    // Static colliders sleep; their bounds are refreshed when they move.
    dynamics_->setForceUpdateAllAabbs(false);
}

// Takes bodies and objects out of the Bullet worlds while both sides still exist, then releases
// the transforms. Each transform still in watched_ is touched here, so it has to be alive at this
// point.
PhysicsWorld::~PhysicsWorld() {
    for (auto& b : bodies_)
        removeBodyFromWorld(*b);
    for (auto& [c, r] : colliders_)
        removeStandalone(*r);
    for (auto& [t, w] : watched_)
        const_cast<Transform*>(t)->setWatched(false);
}

// Walks up the parents and puts each name in front, giving a path from the root such as
// "Level/Room/Crate".
std::string PhysicsWorld::where(const Component& c) const {
    std::string path = c.gameObject().name();
    for (Transform* p = c.transform().parent(); p; p = p->parent())
        path = p->gameObject().name() + "/" + path;
    return path;
}

// Holds back a line only while it repeats the one before it in the same record: A, A, B, A is
// logged as A, B, A. Without this, a broken collider looked at on every step would fill the log.
void PhysicsWorld::reportOnce(std::string& last, const std::string& line) {
    if (line == last) return;
    last = line;
    world_.log().error(line);
}

ColliderRec* PhysicsWorld::find(const Collider& c) const {
    auto it = colliders_.find(&c);
    return it == colliders_.end() ? nullptr : it->second.get();
}

BodyRec* PhysicsWorld::findBody(const Rigidbody* rb) const {
    auto it = byBody_.find(rb);
    return it == byBody_.end() ? nullptr : it->second;
}

// Answers only for colliders that stand as objects of their own. Bodies and pushers carry other
// tags and give null.
ColliderRec* PhysicsWorld::recOf(const btCollisionObject* obj) const {
    if (!obj || obj->getUserIndex() != kTagCollider) return nullptr;
    return static_cast<ColliderRec*>(obj->getUserPointer());
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* obj, int childIndex) const {
    if (!obj) return nullptr;
    if (obj->getUserIndex() == kTagCollider) return static_cast<ColliderRec*>(obj->getUserPointer())->c;
    if (obj->getUserIndex() == kTagBody) {
        auto* b = static_cast<BodyRec*>(obj->getUserPointer());
        if (b->parts.empty()) return nullptr;
        // The child index counts into parts, which rebuildCompound fills in the same order as the
        // compound's children. An index that fits none, such as -1 for a hit without shape info,
        // falls back to the first part.
        if (childIndex < 0 || childIndex >= static_cast<int>(b->parts.size())) childIndex = 0;
        return b->parts[static_cast<size_t>(childIndex)]->c;
    }
    return nullptr;
}

// The one filter behind sweeps, rays and overlap tests. Objects tagged neither as collider nor as
// body are refused, which keeps a character's pusher out of all results.
bool PhysicsWorld::acceptsQuery(const btCollisionObject* obj, const btCollisionObject* self,
                                const Collider* ignore, bool hitTriggers) const {
    if (!obj || obj == self) return false;
    if (obj->getUserIndex() == kTagCollider) {
        auto* r = static_cast<const ColliderRec*>(obj->getUserPointer());
        if (!r->inWorld || r->c == ignore) return false;
        return hitTriggers || !r->trigger;
    }
    if (obj->getUserIndex() == kTagBody) {
        auto* b = static_cast<const BodyRec*>(obj->getUserPointer());
        if (!b->inWorld || b->parts.empty()) return false;
        // Ignoring one collider leaves out the whole body that carries it. The test goes over
        // children rather than parts, so a collider whose shape could not be built still counts.
        for (auto* ch : b->children)
            if (ch->c == ignore) return false;
        return true;
    }
    return false;
}

// ---- components coming and going ----

// ---- following the transforms ----

PhysicsWorld::Watchers& PhysicsWorld::watch(Transform& t) {
    // One entry serves all the colliders and the body on a transform, and the transform is told it
    // is watched only when the entry is made.
    auto [it, made] = watched_.try_emplace(&t);
    if (made) t.setWatched(true);
    return it->second;
}

void PhysicsWorld::unwatch(Transform& t, ColliderRec* r, BodyRec* b) {
    auto it = watched_.find(&t);
    if (it == watched_.end()) return;
    Watchers& w = it->second;
    if (r) w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), r), w.colliders.end());
    if (b && w.body == b) w.body = nullptr;
    // The entry goes when its last user does, since other colliders or a body on the same
    // transform may still rely on it.
    if (w.colliders.empty() && !w.body) {
        t.setWatched(false);
        watched_.erase(it);
    }
}

// The search begins at the transform itself and the nearest enabled body wins: with bodies on both
// a car and the trailer above it, a wheel collider under the car joins the car. Disabled bodies
// are not found, because disableBody clears them from watched_.
BodyRec* PhysicsWorld::bodyAbove(const Transform& t) const {
    for (const Transform* at = &t; at; at = at->parent())
        if (auto it = watched_.find(at); it != watched_.end() && it->second.body) return it->second.body;
    return nullptr;
}

void PhysicsWorld::follow(ColliderRec& r) {
    // The flag mirrors membership of pending_, so a collider queued by its transform, its body and
    // the movers in one sync is handled once.
    if (r.pending) return;
    r.pending = true;
    pending_.push_back(&r);
}

// Queues a collider whose owner or Bullet world may have to change. Nothing moves until
// rebuildStructure, so this may be called while lists of colliders are being walked.
void PhysicsWorld::replace(ColliderRec& r) {
    if (r.replace) return;
    r.replace = true;
    replaced_.push_back(&r);
}

void PhysicsWorld::replaceUnder(Transform& t) {
    if (auto it = watched_.find(&t); it != watched_.end())
        for (ColliderRec* r : it->second.colliders) {
            replace(*r);
            follow(*r);
        }
    // Goes down through nested bodies too. Colliders below one are looked at again and simply keep
    // it as their nearest owner.
    for (Transform* ch : t.children())
        replaceUnder(*ch);
}

// The movers are the characters and the triggers carried by a body. They are followed at each step
// and tested for overlaps on their own account, so leaving one out would silence its trigger
// events.
void PhysicsWorld::setMover(ColliderRec& r, bool mover) {
    auto at = std::find(movers_.begin(), movers_.end(), &r);
    if (mover && at == movers_.end()) movers_.push_back(&r);
    if (!mover && at != movers_.end()) movers_.erase(at);
}

// ---- components coming and going ----

void PhysicsWorld::enableCollider(Collider& c) {
    // The record outlives a disable, so a collider switched back on keeps its id and with it its
    // place in the sorted orders.
    ColliderRec* r = find(c);
    if (!r) {
        auto rec = std::make_unique<ColliderRec>();
        rec->c = &c;
        // Ids are not handed out twice, which lets updateTriggers tell a new collider from a
        // destroyed one that had the same address.
        rec->id = nextId_++;
        // Whatever none of the casts matches is taken for a mesh, and keyOf and buildShape then
        // static_cast it to MeshCollider. A new collider type therefore needs a branch here as
        // well as in their switches.
        if (dynamic_cast<CharacterController*>(&c))
            rec->kind = ShapeKind::Character;
        else if (dynamic_cast<BoxCollider*>(&c))
            rec->kind = ShapeKind::Box;
        else if (dynamic_cast<SphereCollider*>(&c))
            rec->kind = ShapeKind::Sphere;
        else if (dynamic_cast<CapsuleCollider*>(&c))
            rec->kind = ShapeKind::Capsule;
        else
            rec->kind = ShapeKind::Mesh;
        r = rec.get();
        colliders_[&c] = std::move(rec);
    }
    if (r->inWorld) return;
    r->inWorld = true;
    // With no valid pose and no shape, the next sync has to read both again, whatever the
    // component looked like when it was switched off.
    r->poseValid = false;
    r->version = 0;
    r->hasShape = false;
    r->trigger = r->kind != ShapeKind::Character && c.isTrigger;
    r->transform = &c.transform();
    watch(*r->transform).colliders.push_back(r);
    replace(*r);
    follow(*r);
}

void PhysicsWorld::disableCollider(Collider& c) {
    ColliderRec* r = find(c);
    if (!r || !r->inWorld) return;
    r->inWorld = false;
    unwatch(*r->transform, r, nullptr);
    // The body or the standalone object must let go before the shape is freed below, since Bullet
    // holds plain pointers to it.
    if (r->body) detachFromBody(*r);
    removeStandalone(*r);
    r->shape.reset();
    r->meshScaled.reset();
    r->mesh.reset();
    r->hasShape = false;
    r->movingTrigger = false;
    replace(*r);  // it leaves the movers
    // Its overlaps end at the next step, where the exits go out.
}

void PhysicsWorld::destroyCollider(Collider& c) {
    ColliderRec* r = find(c);
    if (!r) return;
    disableCollider(c);
    // A destroyed collider leaves its overlaps without an exit.
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                                [&](const Pair& p) { return p.volume == &c || p.other == &c; }),
                 pairs_.end());
    // This and the purge below come after disableCollider, which queues the record once more. A
    // pointer left in any of these lists would dangle after the erase.
    setMover(*r, false);
    for (auto* list : {&pending_, &replaced_})
        list->erase(std::remove(list->begin(), list->end(), r), list->end());
    colliders_.erase(&c);
}

void PhysicsWorld::enableBody(BulletRigidbody& rb) {
    BodyRec* b = findBody(&rb);
    if (!b) {
        auto rec = std::make_unique<BodyRec>();
        rec->rb = &rb;
        rec->id = nextId_++;
        rec->empty = std::make_unique<btEmptyShape>();
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, rec->empty.get(), btVector3(0, 0, 0));
        rec->body = std::make_unique<btRigidBody>(info);
        rec->body->setUserPointer(rec.get());
        rec->body->setUserIndex(kTagBody);
        b = rec.get();
        byBody_[&rb] = b;
        bodies_.push_back(std::move(rec));
    }
    if (b->enabled) return;
    b->enabled = true;
    b->dirty = true;
    b->version = 0;
    b->mass = -1;  // every field is applied afresh
    // Linear velocity is carried across a disabled spell in restingVelocity, while spin is not and
    // starts from zero.
    b->body->setLinearVelocity(toBt(rb.restingVelocity));
    b->body->setAngularVelocity(btVector3(0, 0, 0));
    watch(rb.transform()).body = b;
    replaceUnder(rb.transform());  // the colliders on it and below it join it
}

void PhysicsWorld::disableBody(BulletRigidbody& rb) {
    BodyRec* b = findBody(&rb);
    if (!b || !b->enabled) return;
    // Read before the body goes idle, so that velocityOf can answer meanwhile and enableBody can
    // hand the velocity back.
    rb.restingVelocity = fromBt(b->body->getLinearVelocity());
    removeBodyFromWorld(*b);
    b->enabled = false;
    for (auto* ch : b->children) {
        ch->body = nullptr;
        ch->childIndex = -1;
        ch->hasShape = false;  // a mesh may change between hull and triangles
    }
    b->children.clear();
    b->parts.clear();
    b->compound.reset();
    // The Bullet body is kept for the next enable, so it must not go on pointing at the compound
    // just freed.
    b->body->setCollisionShape(b->empty.get());
    unwatch(rb.transform(), nullptr, b);
    replaceUnder(rb.transform());  // the colliders it carried stand on their own
}

void PhysicsWorld::destroyBody(BulletRigidbody& rb) {
    BodyRec* b = findBody(&rb);
    if (!b) return;
    // Comes first because it finds the record through byBody_ and releases the children that still
    // point at it.
    disableBody(rb);
    byBody_.erase(&rb);
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(),
                                 [&](const std::unique_ptr<BodyRec>& x) { return x.get() == b; }),
                  bodies_.end());
}

// ---- Bullet objects ----

void PhysicsWorld::removeStandalone(ColliderRec& r) {
    if (r.pusher) {
        dynamics_->removeCollisionObject(r.pusher.get());
        r.pusher.reset();
        r.pushShape.reset();
    }
    // Each Bullet world keeps its own list of objects, so the removal picks the world by the same
    // standsStill() test that placeStandalone uses.
    if (!r.object) return;
    (r.standsStill() ? *statics_ : *dynamics_).removeCollisionObject(r.object.get());
    r.object.reset();
}

void PhysicsWorld::placePusher(ColliderRec& r) {
    // Wider than the capsule by half its gap again: pressed against a loose body, it overlaps it
    // by that much and the solver pushes the body out, a little at every step.
    const float radius = r.key.dims.x;
    // With a radius of 0.5 and a gap of 0.02 this gives 0.5 + 1.5 * 0.02 = 0.53.
    const float wide = radius + 1.5f * characterGap(*r.controller(), radius);
    // Covers the straight part of the capsule only. Height 2 and radius 0.5 give a half height of
    // 1 - 0.5 = 0.5; height 1 would give 0 and is raised to 0.05.
    const float half = std::max(r.key.dims.y * 0.5f - radius, 0.05f);
    r.pushShape = std::make_unique<btCylinderShape>(btVector3(wide, half, wide));
    r.pusher = std::make_unique<btCollisionObject>();
    r.pusher->setCollisionShape(r.pushShape.get());
    r.pusher->setWorldTransform(r.pose);
    r.pusher->setUserPointer(&r);
    r.pusher->setUserIndex(kTagPusher);
    // Kinematic, so the solver moves the loose body and leaves the pusher where the character put
    // it.
    r.pusher->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    r.pusher->setActivationState(DISABLE_DEACTIVATION);
    dynamics_->addCollisionObject(r.pusher.get(), kGroupCharacter, kGroupDynamic);
}

// Does nothing when the object exists already, or when shape or pose is not there yet, so both
// place and syncCollider may call it at whatever stage the collider is in.
void PhysicsWorld::placeStandalone(ColliderRec& r) {
    if (r.object || !r.worldShape() || !r.poseValid) return;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(r.worldShape());
    obj->setWorldTransform(r.pose);
    obj->setUserPointer(&r);
    obj->setUserIndex(kTagCollider);
    int group, mask;
    if (r.kind == ShapeKind::Character) {
        // queries and triggers see the capsule; loose bodies meet its pusher
        obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        obj->setActivationState(DISABLE_DEACTIVATION);
        group = kGroupCharacter;
        // Bullet pairs two objects only if each one's mask admits the other's group, so mask 0
        // means no contacts in the simulation. The query callbacks here override needsCollision
        // without looking at masks, so they still find the object.
        mask = 0;
    } else if (r.trigger) {
        obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
        obj->setActivationState(ISLAND_SLEEPING);
        group = kGroupTrigger;
        mask = 0;
    } else {
        obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // A sleeping object and a sleeping body are not tested against each other, so crates at
        // rest on the ground cost no contact work.
        obj->setActivationState(ISLAND_SLEEPING);
        group = kGroupStatic;
        mask = kGroupDynamic;
    }
    btCollisionWorld& in = r.standsStill() ? *statics_ : *dynamics_;
    in.addCollisionObject(obj.get(), group, mask);
    in.updateSingleAabb(obj.get());
    // Counts towards the rebuild in rebalanceStatics and starts its waiting time again, so a level
    // loaded over several steps is balanced after the last of them.
    if (r.standsStill()) {
        ++staticsPlaced_;
        stepsSincePlaced_ = 0;
    }
    r.object = std::move(obj);
    if (r.kind == ShapeKind::Character) placePusher(r);
}

void PhysicsWorld::detachFromBody(ColliderRec& r) {
    BodyRec* b = r.body;
    if (!b) return;
    // The old compound still points at this collider's shape, which callers may free next, so the
    // body stays out of the world until settle has rebuilt it.
    removeBodyFromWorld(*b);
    b->children.erase(std::remove(b->children.begin(), b->children.end(), &r), b->children.end());
    b->parts.clear();  // the compound is rebuilt before the body returns
    b->dirty = true;
    r.body = nullptr;
    r.childIndex = -1;
}

void PhysicsWorld::removeBodyFromWorld(BodyRec& b) {
    if (!b.inWorld) return;
    dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::addBodyToWorld(BodyRec& b) {
    if (b.inWorld || !b.enabled) return;
    const int group = b.kinematic ? kGroupStatic : kGroupDynamic;
    // Characters are in the mask because Bullet needs both sides to agree before it pairs a loose
    // body with a pusher. Kinematic bodies pass for static ones and meet only loose bodies.
    const int mask = b.kinematic ? kGroupDynamic : (kGroupStatic | kGroupDynamic | kGroupCharacter);
    dynamics_->addRigidBody(b.body.get(), group, mask);
    // With BT_DISABLE_WORLD_GRAVITY set, Bullet leaves the body's own gravity as it was, so a
    // value from a time when useGravity was on has to be cleared here.
    if (!b.useGravity) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
}

// Gathers what the shape is built from into one comparable key. Callers rebuild only when it
// differs from the stored key, so a new field that affects a shape must go into the key or its
// changes will go unnoticed.
ShapeKey PhysicsWorld::keyOf(const ColliderRec& r) const {
    ShapeKey k;
    k.kind = r.kind;
    const Vector3 s = absScale(r.scale);
    // Turns any input into a usable size: -2 becomes 2, while 0 and NaN both become 0.001.
    auto atLeast = [](float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinSize) : kMinSize; };
    switch (r.kind) {
        case ShapeKind::Box: {
            const Vector3 size = static_cast<const BoxCollider*>(r.c)->size;
            // Bullet takes half extents: a size of 2 at scale 1.5 is 3 across and gives 1.5.
            k.dims = {atLeast(size.x * s.x) * 0.5f, atLeast(size.y * s.y) * 0.5f,
                      atLeast(size.z * s.z) * 0.5f};
            break;
        }
        case ShapeKind::Sphere:
            // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 3, 2)
            // becomes 1.5.
            k.dims.x = atLeast(static_cast<const SphereCollider*>(r.c)->radius * std::max({s.x, s.y, s.z}));
            break;
        case ShapeKind::Capsule: {
            auto* cc = static_cast<const CapsuleCollider*>(r.c);
            k.direction = std::clamp(cc->direction, 0, 2);
            // Height scales along the capsule's axis, radius with the larger of the other two. For
            // direction 1, scale (2, 3, 1), radius 0.5 and height 2, the result is radius 1 and
            // height 6.
            const float along = k.direction == 0 ? s.x : (k.direction == 1 ? s.y : s.z);
            const float across = k.direction == 0
                                     ? std::max(s.y, s.z)
                                     : (k.direction == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
            k.dims = {atLeast(cc->radius * across), atLeast(cc->height * along), 0};
            break;
        }
        case ShapeKind::Character: {
            auto* cc = static_cast<const CharacterController*>(r.c);
            k.dims = {atLeast(cc->radius * std::max(s.x, s.z)), atLeast(cc->height * s.y), 0};
            // The gap shapes only the pusher, yet it sits in the key so that a change of it
            // rebuilds capsule and pusher together.
            k.dims.z = characterGap(*cc, k.dims.x);
            break;
        }
        case ShapeKind::Mesh: {
            auto mesh = meshOf(*static_cast<const MeshCollider*>(r.c));
            // The address serves as identity. It cannot be reused by another mesh while the cached
            // data holds the mesh through keep.
            k.mesh = mesh.get();
            k.scale = {atLeast(s.x), atLeast(s.y), atLeast(s.z)};
            // Bullet's triangle trees are meant for things that do not move under simulation, so
            // triggers and parts of dynamic bodies get a convex hull instead. The answer depends
            // on r.body, which is why a change of owner can change the key.
            k.convex = r.trigger || (r.body && r.body->isDynamic());
            break;
        }
    }
    return k;
}

// Frees the old shapes at once, so callers first take the standalone object or the owning body out
// of its world.
bool PhysicsWorld::buildShape(ColliderRec& r, const ShapeKey& key) {
    r.shape.reset();
    r.meshScaled.reset();
    r.mesh.reset();
    r.key = key;
    r.hasShape = true;  // tried: a broken one is not retried until its key changes
    switch (key.kind) {
        case ShapeKind::Box: {
            auto box = std::make_unique<btBoxShape>(toBt(key.dims));
            // The margin must stay smaller than the box: a half extent of 0.004 gets 0.002, and
            // from 0.02 upwards it is the full 0.01.
            box->setMargin(std::min(0.01f, 0.5f * std::min({key.dims.x, key.dims.y, key.dims.z})));
            r.shape = std::move(box);
            return true;
        }
        case ShapeKind::Sphere:
            r.shape = std::make_unique<btSphereShape>(key.dims.x);
            return true;
        case ShapeKind::Capsule:
        case ShapeKind::Character: {
            const float radius = key.dims.x;
            // The height includes both caps, while Bullet wants the straight part alone. Height 2
            // and radius 0.5 leave 1; height 0.8 would leave -0.2 and becomes 0, which is a plain
            // ball.
            const float cylinder = std::max(0.0f, key.dims.y - 2 * radius);
            if (key.direction == 0)
                r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            else if (key.direction == 2)
                r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            else
                r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            return true;
        }
        case ShapeKind::Mesh:
            break;
    }
    auto* mc = static_cast<MeshCollider*>(r.c);
    auto mesh = meshOf(*mc);
    if (!mesh) {
        reportOnce(r.lastError, "physics: " + where(*r.c) +
                                    ": MeshCollider.mesh: no mesh is set and the object has no mesh renderer "
                                    "with one; the collider is left out");
        return false;
    }
    std::shared_ptr<MeshShapeData> data;
    // The cache holds weak references: the data lives as long as some collider uses it, and an
    // expired entry is built anew below.
    if (auto it = meshCache_.find(mesh.get()); it != meshCache_.end()) data = it->second.lock();
    if (!data) {
        if (std::string problem = meshProblem(*mesh); !problem.empty()) {
            reportOnce(r.lastError, "physics: " + where(*r.c) + ": MeshCollider.mesh: " + problem +
                                        "; the collider is left out");
            return false;
        }
        data = std::make_shared<MeshShapeData>();
        data->keep = mesh;
        const size_t n = mesh->indices.empty() ? mesh->positions.size() : mesh->indices.size();
        auto at = [&](size_t i) {
            return toBt(mesh->positions[mesh->indices.empty() ? i : mesh->indices[i]]);
        };
        // The last argument makes Bullet reuse a vertex already added at the same position.
        for (size_t i = 0; i + 2 < n; i += 3)
            data->triangles.addTriangle(at(i), at(i + 1), at(i + 2), true);
        data->bvh = std::make_unique<btBvhTriangleMeshShape>(&data->triangles, true, true);
        data->points.reserve(mesh->positions.size());
        for (const Vector3& p : mesh->positions)
            data->points.push_back(toBt(p));
        meshCache_[mesh.get()] = data;
    }
    // Keeps the shared data alive for this collider. The scaled shape below holds only a plain
    // pointer to its tree.
    r.mesh = data;
    // With the last message forgotten, the same problem is reported again if it comes back after a
    // good build.
    r.lastError.clear();
    if (key.convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // The bounds are left alone while the points go in and are worked out once afterwards.
        for (const btVector3& p : data->points)
            hull->addPoint(p, false);
        hull->setLocalScaling(toBt(key.scale));
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        hull->setMargin(0.005f);
        r.shape = std::move(hull);
    } else {
        // Wraps the unscaled tree, so colliders that show one mesh at different scales share a
        // single copy of the triangles.
        r.meshScaled = std::make_unique<btScaledBvhTriangleMeshShape>(data->bvh.get(), toBt(key.scale));
    }
    return true;
}

// ---- following the components ----

void PhysicsWorld::syncBody(BodyRec& b) {
    // Fields and pose are handled apart: changed fields only mark the body for rebuildCompound,
    // while a moved transform is applied at once.
    BulletRigidbody& rb = *b.rb;
    const float mass = std::isfinite(rb.mass) ? rb.mass : 1.0f;
    if (mass != b.mass || rb.isKinematic != b.kinematic || rb.useGravity != b.useGravity ||
        rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        if (!(mass > 0) && !rb.isKinematic)
            reportOnce(b.lastError, "physics: " + where(rb) + ": Rigidbody.mass: " + std::to_string(rb.mass) +
                                        " is not a positive mass; the body weighs 0.001");
        const bool kinematicChanged = rb.isKinematic != b.kinematic;
        // Bullet fixes a body's collision group and mask when it is added, so the body leaves here
        // and comes back through settle with the new ones.
        removeBodyFromWorld(b);
        b.mass = mass;
        b.kinematic = rb.isKinematic;
        b.useGravity = rb.useGravity;
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.dirty = true;  // mass properties, flags and groups are set by the rebuild
        if (kinematicChanged)
            for (auto* ch : b.children) {
                ch->hasShape = false;  // meshes change between hull and triangles
                follow(*ch);
            }
    }
    const std::uint64_t v = rb.transform().version();
    if (v != b.version) {
        // Recorded before the check, so a bad pose is not tried again until the transform changes
        // once more.
        b.version = v;
        btTransform t(toBt(rb.transform().rotation()).normalized(), toBt(rb.transform().position()));
        if (!finiteTransform(t)) {
            reportOnce(b.lastError, "physics: " + where(rb) +
                                        ": Rigidbody: the position or rotation is not a number; "
                                        "the body stays where it was");
            return;
        }
        b.body->setWorldTransform(t);
        // For a loose body this is a jump, so its interpolation pose jumps along and it is woken.
        // A kinematic body keeps the old interpolation pose, because Bullet derives the speed with
        // which it pushes others from the difference between the two.
        if (!b.kinematic) {
            b.body->setInterpolationWorldTransform(t);
            b.body->activate(true);
        }
        if (b.inWorld) dynamics_->updateSingleAabb(b.body.get());
    }
}

// Brings one collider up to date: pose first, then shape, then either its place in the body's
// compound or its own Bullet object. Its body must have been synced before, since the place in the
// compound is worked out from the body's current pose.
void PhysicsWorld::syncCollider(ColliderRec& r, bool fields) {
    ++colliderSyncs_;
    Transform& t = *r.transform;
    bool moved = false;
    const std::uint64_t v = t.version();
    if (v != r.version || !r.poseValid) {
        r.version = v;
        r.scale = t.lossyScale();
        btTransform pose;
        // A character takes no rotation from its transform, so its capsule stays upright.
        if (r.kind == ShapeKind::Character)
            pose = btTransform(btQuaternion::getIdentity(), toBt(t.transformPoint(r.c->center)));
        else
            pose = btTransform(toBt(t.rotation()).normalized(), toBt(t.transformPoint(r.c->center)));
        if (finiteTransform(pose)) {
            r.pose = pose;
            r.poseValid = true;
            moved = true;
        } else {
            reportOnce(r.lastError,
                       "physics: " + where(*r.c) + ": " + kindName(r.kind) +
                           ": the position, rotation or scale is not a number; the collider stays "
                           "where it was");
        }
        // A collider that moved may have been put under (or taken from) a rigid body.
        if (r.kind != ShapeKind::Character) {
            BodyRec* under = bodyAbove(t);
            // A trigger never joins a body, so for it only the question whether a body is above
            // matters. Other colliders must be placed again when it is a different body.
            if ((r.trigger ? (under != nullptr) != r.movingTrigger : under != r.body)) replace(r);
        }
    }
    // Without a first good pose there is nowhere to put the collider. It stays out of the world
    // and is tried again at its next sync.
    if (!r.poseValid) return;
    // The shape's fields are read at every physics step (and for a capsule, at each of its moves);
    // other syncs follow the transforms only.
    if (fields || !r.hasShape) {
        const bool trigger = r.kind != ShapeKind::Character && r.c->isTrigger;
        // A switch of isTrigger changes both the collision group and whether the collider may be
        // part of a body, so it is taken out entirely and queued to be placed again.
        if (trigger != r.trigger) {
            if (r.body) detachFromBody(r);
            removeStandalone(r);
            r.trigger = trigger;
            r.hasShape = false;
            replace(r);
        }
        const ShapeKey key = keyOf(r);
        if (!r.hasShape || !(key == r.key)) {
            // The compound points at the shape about to be freed, so the body leaves the world
            // first and is rebuilt by settle.
            if (r.body) {
                removeBodyFromWorld(*r.body);
                r.body->dirty = true;
            }
            removeStandalone(r);
            buildShape(r, key);
            moved = true;
        }
    }
    if (r.body) {
        BodyRec& b = *r.body;
        if (moved && !b.dirty && b.compound && r.childIndex >= 0 &&
            r.childIndex < b.compound->getNumChildShapes()) {
            // Moving with its body changes nothing; a part moved on the body shifts in the compound.
            const btTransform local = b.body->getWorldTransform().inverse() * r.pose;
            const btTransform& had = b.compound->getChildTransform(r.childIndex);
            // A squared distance of 1e-8 is 0.0001 units. Rotations are compared by the absolute
            // dot product, as q and -q are the same turn. For a body at x = 5 with a part at 7 the
            // local offset is 2, and after both move by 3 it is 10 - 8 = 2, so nothing is updated.
            if ((local.getOrigin() - had.getOrigin()).length2() > 1e-8f ||
                std::fabs(std::fabs(local.getRotation().dot(had.getRotation())) - 1) > 1e-6f) {
                b.compound->updateChildTransform(r.childIndex, local, true);
                if (b.inWorld) dynamics_->updateSingleAabb(b.body.get());
            }
        } else if (moved) {
            b.dirty = true;
        }
        return;
    }
    if (!r.object) {
        if (!r.replace) placeStandalone(r);  // else placed once the structure is settled
    } else if (moved) {
        // Bullet does not refresh the bounds of a sleeping object by itself, so each move has to
        // be followed by an explicit update or queries would miss it.
        r.object->setWorldTransform(r.pose);
        (r.standsStill() ? *statics_ : *dynamics_).updateSingleAabb(r.object.get());
        if (r.pusher) {
            r.pusher->setWorldTransform(r.pose);
            dynamics_->updateSingleAabb(r.pusher.get());
        }
    }
}

void PhysicsWorld::rebuildStructure() {
    auto list = std::move(replaced_);
    replaced_.clear();
    // in the order the colliders first joined, capsules last, as Bullet first met them
    std::sort(list.begin(), list.end(), [](ColliderRec* x, ColliderRec* y) {
        // For a character with id 1 and boxes 2 and 3 the order is 2, 3, 1.
        const bool cx = x->kind == ShapeKind::Character, cy = y->kind == ShapeKind::Character;
        return cx != cy ? cy : x->id < y->id;
    });
    for (ColliderRec* r : list) {
        r->replace = false;
        place(*r);
    }
}

void PhysicsWorld::place(ColliderRec& r) {
    if (!r.inWorld) {
        setMover(r, false);
        return;
    }
    // Characters stay objects of their own even below a rigid body.
    if (r.kind == ShapeKind::Character) {
        if (!r.object) placeStandalone(r);
        setMover(r, true);
        return;
    }
    BodyRec* under = bodyAbove(*r.transform);
    r.movingTrigger = r.trigger && under;
    setMover(r, r.movingTrigger);
    // Triggers stay outside the compound, as Bullet's no-contact flag belongs to a whole object
    // and not to a single child shape.
    BodyRec* want = r.trigger ? nullptr : under;
    if (want != r.body) {
        if (r.body) detachFromBody(r);
        removeStandalone(r);
        if (want) {
            removeBodyFromWorld(*want);
            want->children.push_back(&r);
            want->dirty = true;
            r.body = want;
        }
    }
    // A collider enabled just now has no pose yet. It has its owner by this point, and
    // syncCollider, which sync runs next, reads the pose and builds the shape.
    if (!r.poseValid) return;
    // Joining or leaving a body can turn a mesh from triangles into a hull or back, so the key is
    // worked out after the owner is settled.
    const ShapeKey key = keyOf(r);
    if (!r.hasShape || !(key == r.key)) {
        if (r.body) {
            removeBodyFromWorld(*r.body);
            r.body->dirty = true;
        }
        removeStandalone(r);
        buildShape(r, key);
    }
    if (!r.body) placeStandalone(r);
}

void PhysicsWorld::rebuildCompound(BodyRec& b) {
    removeBodyFromWorld(b);
    b.dirty = false;
    // Sorting by id gives the same compound whatever order the colliders were queued in.
    std::sort(b.children.begin(), b.children.end(),
              [](ColliderRec* x, ColliderRec* y) { return x->id < y->id; });
    const btTransform bodyPose = b.body->getWorldTransform();
    const btTransform inv = bodyPose.inverse();
    // Steps off the old compound before the next line frees it.
    b.body->setCollisionShape(b.empty.get());
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    b.parts.clear();
    for (auto* ch : b.children) {
        ch->childIndex = -1;
        // A child without a usable shape or pose remains in children but gets no place in parts.
        // It keeps childIndex -1 until a later rebuild can take it in.
        if (!ch->worldShape() || !ch->poseValid) continue;
        // The index is the same in parts and in the compound. colliderOf and syncCollider depend
        // on that, so both have to grow together.
        ch->childIndex = static_cast<int>(b.parts.size());
        b.parts.push_back(ch);
        b.compound->addChildShape(inv * ch->pose, ch->worldShape());
    }
    btCollisionShape* shape = b.compound->getNumChildShapes() > 0
                                  ? static_cast<btCollisionShape*>(b.compound.get())
                                  : static_cast<btCollisionShape*>(b.empty.get());
    b.body->setCollisionShape(shape);
    int flags = b.body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        b.body->setMassProps(0, btVector3(0, 0, 0));
        b.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT |
                                  btCollisionObject::CF_STATIC_OBJECT);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        const float mass = b.mass > 0 ? b.mass : 0.001f;
        btVector3 inertia(0, 0, 0);
        // With no parts the inertia stays zero, which Bullet reads as not turning at all: the body
        // can fall but takes no spin.
        if (shape == b.compound.get()) b.compound->calculateLocalInertia(mass, inertia);
        b.body->setCollisionFlags(flags);
        b.body->setMassProps(mass, inertia);
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->activate(true);
    }
    b.body->updateInertiaTensor();
    const int bodyFlags = b.body->getFlags();
    b.body->setFlags(b.useGravity ? bodyFlags & ~BT_DISABLE_WORLD_GRAVITY
                                  : bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    // Bullet multiplies velocity by (1 - damping) to the power dt, so 1 - exp(-d) makes it decay
    // by exp(-d * dt) at any step length. Drag 1 gives a damping of about 0.632 and leaves about
    // 0.368 of the speed after one second. Negative or non-finite drag counts as none.
    auto damping = [](float d) { return std::isfinite(d) && d > 0 ? 1.0f - std::exp(-d) : 0.0f; };
    b.body->setDamping(damping(b.drag), damping(b.angularDrag));
    addBodyToWorld(b);
}

// Order matters: bodies first, because part offsets are measured from their poses; then structure,
// so each collider knows its owner; then the colliders; and last settle, which rebuilds the bodies
// these steps marked dirty.
void PhysicsWorld::sync(bool step) {
    world_.takeMovedTransforms(moved_);
    for (Transform* t : moved_) {
        auto it = watched_.find(t);
        if (it == watched_.end()) continue;
        for (ColliderRec* r : it->second.colliders)
            follow(*r);
        // During a step the loop below syncs each enabled body anyway.
        if (BodyRec* b = it->second.body; b && !step) syncBody(*b);
    }
    if (step) {
        // the fields of what moves; bodies are few and each is looked at
        for (auto& b : bodies_) {
            if (!b->enabled) continue;
            syncBody(*b);
            for (ColliderRec* ch : b->children)
                follow(*ch);
        }
        for (ColliderRec* r : movers_)
            follow(*r);
    }
    if (!replaced_.empty()) rebuildStructure();
    if (!pending_.empty()) {
        // Taken over before the loop, so a collider queued again meanwhile lands in a fresh list
        // and not in the one being walked.
        auto list = std::move(pending_);
        pending_.clear();
        std::sort(list.begin(), list.end(), [](ColliderRec* x, ColliderRec* y) { return x->id < y->id; });
        for (ColliderRec* r : list) {
            r->pending = false;
            if (r->inWorld) syncCollider(*r, true);
        }
    }
    settle();
}

void PhysicsWorld::settle() {
    // Goes before the bodies, since placing a collider can take a body out of the world and mark
    // it dirty.
    if (!replaced_.empty()) rebuildStructure();
    for (auto& b : bodies_) {
        if (!b->enabled) continue;
        if (b->dirty) rebuildCompound(*b);
        addBodyToWorld(*b);
    }
}

// ---- the step ----

bool PhysicsWorld::writeBack() {
    bool any = false;
    for (auto& b : bodies_) {
        // Kinematic bodies are driven by their transforms and sleeping ones have not moved, so
        // neither has anything to write.
        if (!b->inWorld || b->kinematic || !b->body->isActive()) continue;
        any = true;
        const btTransform& t = b->body->getWorldTransform();
        Transform& tr = b->rb->transform();
        tr.setPosition(fromBt(t.getOrigin()));
        tr.setRotation(fromBt(t.getRotation()));
        // Taken after both writes, so the next syncBody does not mistake the simulation's own
        // result for a move made by the game and wake the body for it.
        b->version = tr.version();
    }
    return any;
}

namespace {

// Collects the triggers a moving collider overlaps (or, for a moving trigger, everything it overlaps).
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld& world;
    const btCollisionObject* mover;
    bool moverIsTrigger;
    std::vector<std::pair<Collider*, Collider*>> found;  // (mover's collider, the other)

    OverlapCollector(const PhysicsWorld& w, const btCollisionObject* m, bool trig)
        : world(w), mover(m), moverIsTrigger(trig) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == mover || !world.acceptsQuery(obj, mover, nullptr, true)) return false;
        if (moverIsTrigger) return true;
        // A mover that is no trigger cares only for triggers, which stand as objects of their own,
        // so a loose body is turned away here.
        const ColliderRec* r = world.recOf(obj);
        return r && r->trigger;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are near but still apart; only touching or overlapping
        // counts.
        if (cp.getDistance() > 0) return 0;
        // Bullet may hand over the two objects in either order, so the mover's side is found by
        // comparison before the child indices are used.
        const bool firstIsMover = w0->getCollisionObject() == mover;
        Collider* mine = world.colliderOf(mover, firstIsMover ? index0 : index1);
        Collider* theirs =
            world.colliderOf(firstIsMover ? w1->getCollisionObject() : w0->getCollisionObject(),
                             firstIsMover ? index1 : index0);
        if (mine && theirs && mine != theirs) found.emplace_back(mine, theirs);
        return 0;
    }
};

}  // namespace

// Builds the full list of current overlaps and compares it with the list from the step before; the
// differences become the events.
void PhysicsWorld::updateTriggers() {
    std::vector<Pair> now;
    auto collect = [&](const btCollisionObject* obj, bool moverIsTrigger) {
        OverlapCollector cb(*this, obj, moverIsTrigger);
        dynamics_->contactTest(const_cast<btCollisionObject*>(obj), cb);
        for (auto& [mine, theirs] : cb.found) {
            ColliderRec* a = find(*mine);
            ColliderRec* b = find(*theirs);
            if (!a || !b) continue;
            if (&mine->gameObject() == &theirs->gameObject()) continue;
            const Rigidbody* ra = mine->attachedRigidbody();
            if (ra && ra == theirs->attachedRigidbody() && a->kind != ShapeKind::Character &&
                b->kind != ShapeKind::Character)
                continue;  // parts of one body do not trigger each other
            // When both are triggers, the one with the lower id is the volume. Triggers 4 and 9
            // give the pair (4, 9) from whichever side they were found, so the duplicate drops out
            // below.
            ColliderRec* volume = b->trigger && (!a->trigger || b->id < a->id) ? b : a;
            ColliderRec* other = volume == a ? b : a;
            if (!volume->trigger) continue;
            now.push_back({volume->id, other->id, volume->c, other->c});
        }
    };
    for (ColliderRec* r : movers_) {
        if (!r->inWorld || !r->object) continue;
        if (r->kind == ShapeKind::Character)
            collect(r->object.get(), false);
        else if (r->movingTrigger)
            collect(r->object.get(), true);
    }
    for (auto& b : bodies_)
        if (b->inWorld && !b->parts.empty()) collect(b->body.get(), false);
    // One overlap can give many contact points, hence the removal of repeats. The set differences
    // below also need both lists sorted.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    std::vector<Pair> exits, enters;
    // With A and B before and B and C now, A gets an exit and C an enter.
    std::set_difference(pairs_.begin(), pairs_.end(), now.begin(), now.end(), std::back_inserter(exits));
    std::set_difference(now.begin(), now.end(), pairs_.begin(), pairs_.end(), std::back_inserter(enters));
    // Stored before any hook runs, so destroyCollider called from a hook edits the current list.
    pairs_ = std::move(now);
    if (exits.empty() && enters.empty()) return;

    // The hooks may switch colliders off or destroy them; every event checks that both still stand.
    auto alive = [&](const Pair& p) {
        ColliderRec* v = find(*p.volume);
        ColliderRec* o = find(*p.other);
        // The ids are compared as well, because a collider made by a hook may sit at the address
        // of one just destroyed.
        return v && o && v->id == p.volumeId && o->id == p.otherId;
    };
    // Exits do not ask for inWorld: a collider that was switched off still gets its exit here.
    for (const Pair& p : exits)
        if (alive(p)) world_.dispatchTrigger(*p.volume, *p.other, false);
    for (const Pair& p : enters) {
        // Taking the pair out of the list also keeps the next step from sending an exit for an
        // enter that was not sent.
        if (!alive(p) || !find(*p.volume)->inWorld || !find(*p.other)->inWorld) {
            // switched off by an earlier hook of this step: the overlap never began
            pairs_.erase(std::remove(pairs_.begin(), pairs_.end(), p), pairs_.end());
            continue;
        }
        world_.dispatchTrigger(*p.volume, *p.other, true);
    }
}

// Bullet's tree of what stands still grows a leaf at a time and never rebalances: a level that
// places its walls and crates in rows makes it more a list than a tree, and every move and query
// walks far down it. Once a load's colliders have settled into it (Bullet moves a new one there
// after two steps), the tree is built again, balanced.
void PhysicsWorld::rebalanceStatics() {
    constexpr size_t kFew = 64;  // fewer new leaves than this (or a tenth of the tree) leave it be
    constexpr int kSettled = 2;
    // A placement sets the step count back to zero, so two steps pass and the third goes on. The
    // count rises only once enough leaves have been added.
    if (staticsPlaced_ < kFew || ++stepsSincePlaced_ <= kSettled) return;
    // Set 1 is the broadphase's tree of settled objects. The cast holds because the constructor
    // makes a btDbvtBroadphase.
    btDbvt& still = static_cast<btDbvtBroadphase&>(*broadphase_).m_sets[1];
    // With 100 new leaves, a tree of 900 is rebuilt (1000 >= 900) and one of 2000 is left alone.
    // The count starts again in both cases.
    if (staticsPlaced_ * 10 >= static_cast<size_t>(still.m_leaves)) still.optimizeTopDown(4);
    staticsPlaced_ = 0;
}

void PhysicsWorld::step(float dt) {
    sync(true);
    // Zero substeps puts Bullet in its variable mode: one single step of exactly dt, with no time
    // carried over to the next call.
    if (dt > 0) dynamics_->stepSimulation(dt, 0, dt);
    rebalanceStatics();
    if (writeBack()) {
        // triggers carried by bodies that moved follow them before the overlaps are worked out
        for (ColliderRec* r : movers_)
            if (r->inWorld && r->movingTrigger) syncCollider(*r, false);
        settle();
    }
    // Runs even when dt is 0, so colliders moved by hand still enter and leave triggers.
    updateTriggers();
}

// ---- rigid bodies ----

void PhysicsWorld::addForce(BulletRigidbody& rb, Vector3 force, const Vector3* point, ForceMode mode) {
    if (!allFinite(force) || (point && !allFinite(*point))) {
        world_.log().error("physics: " + where(rb) + ": Rigidbody: a force that is not a number is ignored");
        return;
    }
    BodyRec* b = findBody(&rb);
    if (!b || !b->enabled) return;
    // Makes sure that a body enabled or moved since the last step is in the world with its current
    // pose and mass.
    sync(false);
    if (!b->inWorld || b->kinematic) return;
    const float mass = b->mass > 0 ? b->mass : 0.001f;
    btVector3 f = toBt(force);
    // Bullet wants the point as an offset from the centre of mass, while callers give it in world
    // space.
    const btVector3 rel = point ? toBt(*point) - b->body->getCenterOfMassPosition() : btVector3(0, 0, 0);
    switch (mode) {
        case ForceMode::Force:
            point ? b->body->applyForce(f, rel) : b->body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's division: an acceleration of 3 on a mass of
            // 4 is a force of 12, which gives 3 again. VelocityChange does the same with an
            // impulse. Forces act over the coming step, impulses change the velocity at once.
            point ? b->body->applyForce(f * mass, rel) : b->body->applyCentralForce(f * mass);
            break;
        case ForceMode::Impulse:
            point ? b->body->applyImpulse(f, rel) : b->body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            point ? b->body->applyImpulse(f * mass, rel) : b->body->applyCentralImpulse(f * mass);
            break;
    }
    // Bullet does not move a sleeping body, so it is woken for the push to show.
    b->body->activate(true);
}

Vector3 PhysicsWorld::velocityOf(const BulletRigidbody& rb) const {
    BodyRec* b = findBody(&rb);
    if (!b || !b->enabled) return rb.restingVelocity;
    return fromBt(b->body->getLinearVelocity());
}

void PhysicsWorld::setVelocity(BulletRigidbody& rb, Vector3 v) {
    if (!allFinite(v)) {
        world_.log().error("physics: " + where(rb) +
                           ": Rigidbody: a velocity that is not a number is ignored");
        return;
    }
    BodyRec* b = findBody(&rb);
    if (!b || !b->enabled) {
        // Kept until enableBody hands it to the Bullet body.
        rb.restingVelocity = v;
        return;
    }
    b->body->setLinearVelocity(toBt(v));
    b->body->activate(true);
}

// ---- queries ----

QuerySweep::QuerySweep(const PhysicsWorld& w, const btVector3& from, const btVector3& to,
                       const btCollisionObject* s, const Collider* ig, bool trig)
    : ClosestConvexResultCallback(from, to), world(w), self(s), ignore(ig), triggers(trig) {}

bool QuerySweep::needsCollision(btBroadphaseProxy* proxy) const {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!world.acceptsQuery(obj, self, ignore, triggers)) return false;
    return !skip || std::find(skip->begin(), skip->end(), obj) == skip->end();
}

btScalar QuerySweep::addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) {
    // A farther hit is dropped before child is written, so child belongs to the hit that the base
    // class keeps.
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    // For a compound Bullet puts the child's index here, and colliderOf uses it to find the part.
    // Other shapes may give no info, which becomes -1.
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
}

namespace {

struct QueryRay : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsWorld& world;
    const Collider* ignore;
    bool triggers;
    int child = -1;

    QueryRay(const PhysicsWorld& w, const btVector3& from, const btVector3& to, const Collider* ig, bool trig)
        : ClosestRayResultCallback(from, to), world(w), ignore(ig), triggers(trig) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world.acceptsQuery(static_cast<const btCollisionObject*>(proxy->m_clientObject), nullptr,
                                  ignore, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Keeps child and the closest hit together, as in QuerySweep.
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// The objects a shape overlaps where it stands.
struct StartOverlaps : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld& world;
    const Collider* ignore;
    bool triggers;
    std::vector<const btCollisionObject*> found;
    StartOverlaps(const PhysicsWorld& w, const Collider* ig, bool trig)
        : world(w), ignore(ig), triggers(trig) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world.acceptsQuery(static_cast<const btCollisionObject*>(proxy->m_clientObject), nullptr,
                                  ignore, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Strictly below zero: a surface that is just touched may still be hit by the sweep.
        if (cp.getDistance() < 0) {
            // Bullet does not promise which side is the probe, so both go in. The probe itself
            // does no harm in the list, as the sweep cannot meet it.
            found.push_back(w0->getCollisionObject());
            found.push_back(w1->getCollisionObject());
        }
        return 0;
    }
};

// Turns an unlimited distance into a finite end point, since infinity would spoil the coordinates
// passed to Bullet.
constexpr float kMaxQueryDistance = 1e5f;

}  // namespace

// Sweeps a sphere and reports the nearest thing it runs into. Returns false for unusable input,
// and hit is written only after Bullet has found something.
bool PhysicsWorld::sphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                              RaycastHit& hit, const Collider* ignore, bool hitTriggers) {
    const Vector3 dir = direction.normalized();
    if (!allFinite(origin) || !std::isfinite(radius) || radius <= 0 || dir.sqrMagnitude() == 0 ||
        !(maxDistance > 0))
        return false;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    // Moves made since the last step count, so the scene is brought up to date before anything is
    // tested.
    sync(false);
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), toBt(origin));
    const btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * maxDistance));

    // What the sphere already overlaps where it starts is not a hit.
    btCollisionObject probe;
    // The probe is not added to a world; it only carries the shape and pose for the overlap test.
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(from);
    StartOverlaps overlaps(*this, ignore, hitTriggers);
    dynamics_->contactTest(&probe, overlaps);

    QuerySweep cb(*this, from.getOrigin(), to.getOrigin(), &probe, ignore, hitTriggers);
    // An overlapped object is left out for the whole sweep, so a sphere that starts inside one
    // part of a body passes its other parts too.
    cb.skip = &overlaps.found;
    dynamics_->convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.m_hitCollisionObject) return false;
    btVector3 n = cb.m_hitNormalWorld;
    // Turns the normal against the sweep, so callers can rely on its side.
    if (n.dot(toBt(dir)) > 0) n = -n;
    if (n.length2() > 0) n.normalize();
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = fromBt(n);
    // The distance the sphere's centre travels, not the distance to the contact point: a fraction
    // of 0.25 over 40 units is 10.
    hit.distance = static_cast<float>(cb.m_closestHitFraction) * maxDistance;
    hit.collider = colliderOf(cb.m_hitCollisionObject, cb.child);
    return hit.collider != nullptr;
}

bool PhysicsWorld::raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                           const Collider* ignore, bool hitTriggers) {
    const Vector3 dir = direction.normalized();
    // Written as a negation so that NaN is refused along with zero and negative distances.
    if (!allFinite(origin) || dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    sync(false);
    const btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    QueryRay cb(*this, from, to, ignore, hitTriggers);
    dynamics_->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    btVector3 n = cb.m_hitNormalWorld;
    if (n.length2() > 0) n.normalize();
    hit.distance = static_cast<float>(cb.m_closestHitFraction) * maxDistance;
    // Worked out from the ray and the distance, so point and distance agree with each other.
    hit.point = origin + dir * hit.distance;
    hit.normal = fromBt(n);
    hit.collider = colliderOf(cb.m_collisionObject, cb.child);
    return hit.collider != nullptr;
}

}  // namespace gloam
