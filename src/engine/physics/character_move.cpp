// The character capsule's move: collide and slide, in three passes like a person walking.
//
//   up    the upward part of the motion (a jump); a blocked one is the "above" flag; then, when the
//         capsule stood on the ground and walks, it lifts by the step offset;
//   side  the horizontal part, sliding along what it meets; a wall (or a slope steeper than the
//         slope limit, which counts as a wall) is the "sides" flag, a walkable slope is climbed;
//   down  the downward part plus the lift, so a climbed step is stood on and a flat floor is met
//         again; landing on walkable ground is the "below" flag.
// A lift that lands on a slope too steep to stand on is taken back and the move is done again
// without it. The capsule keeps skinWidth from what it touches and is pushed out of anything it
// was put into (a transform set into a wall, a capsule grown under a ceiling).
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"

namespace gloam {

struct PhysicsWorld::Sweep {
    bool hit = false;
    float moved = 0;  // how far the capsule can go, keeping its distance
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    const btCollisionObject* obj = nullptr;
    int child = -1;
};

namespace {

// The deepest contact of the capsule where it stands, within a distance.
struct PenetrationProbe : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld& world;
    const btCollisionObject* self;
    const Collider* own;
    bool found = false;
    btScalar distance = 0;
    btVector3 push{0, 0, 0};  // away from what it touches

    PenetrationProbe(const PhysicsWorld& w, const btCollisionObject* s, const Collider* c, float within)
        : world(w), self(s), own(c) {
        m_closestDistanceThreshold = within;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world.acceptsQuery(static_cast<const btCollisionObject*>(proxy->m_clientObject), self, own,
                                  false);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const btScalar d = cp.getDistance();
        if (d > m_closestDistanceThreshold || (found && d >= distance)) return 0;
        // The normal on the second object points at the first.
        btVector3 n = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        if (n.length2() < 1e-12f) return 0;
        found = true;
        distance = d;
        push = n.normalized();
        return 0;
    }
};

}  // namespace

PhysicsWorld::Sweep PhysicsWorld::sweepCapsule(ColliderRec& r, const btConvexShape& shape, btVector3 from,
                                               btVector3 to, float gap) {
    Sweep s;
    const btVector3 delta = to - from;
    const btScalar len = delta.length();
    if (len < 1e-7f) return s;
    const btVector3 dir = delta / len;
    // Swept a gap further than asked, so that what lies within the gap ahead stops the capsule too.
    const btScalar reach = len + gap;
    const btVector3 end = from + dir * reach;
    QuerySweep cb(*this, from, end, r.object.get(), r.c, false);
    dynamics_->convexSweepTest(&shape, btTransform(btQuaternion::getIdentity(), from),
                               btTransform(btQuaternion::getIdentity(), end), cb, 0);
    if (!cb.m_hitCollisionObject) {
        s.moved = len;
        return s;
    }
    s.hit = true;
    s.obj = cb.m_hitCollisionObject;
    s.child = cb.child;
    s.point = cb.m_hitPointWorld;
    s.normal = cb.m_hitNormalWorld.length2() > 1e-12f ? cb.m_hitNormalWorld.normalized() : -dir;
    if (s.normal.dot(dir) > 0) s.normal = -s.normal;
    // Stop short so that the capsule keeps `gap` from the surface along its normal.
    const btScalar into = std::max<btScalar>(-dir.dot(s.normal), 0.2f);
    s.moved = std::clamp<btScalar>(cb.m_closestHitFraction * reach - gap / into, 0, len);
    return s;
}

btVector3 PhysicsWorld::surfaceNormal(const Sweep& s, btVector3 center) {
    // The capsule meets an edge with a slanted normal; what it would stand on is the face there.
    btVector3 out = s.point - center;
    out.setY(0);
    out = out.length2() > 1e-10f ? out.normalized() * 0.01f : btVector3(0, 0, 0);
    const btVector3 from = s.point + out + btVector3(0, 0.05f, 0),
                    to = s.point + out - btVector3(0, 0.05f, 0);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    btCollisionWorld::rayTestSingle(
        btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
        const_cast<btCollisionObject*>(s.obj), s.obj->getCollisionShape(), s.obj->getWorldTransform(), ray);
    if (!ray.hasHit() || ray.m_hitNormalWorld.y() <= 0) return s.normal;
    return ray.m_hitNormalWorld.normalized();
}

void PhysicsWorld::recoverFromPenetration(ColliderRec& r, btVector3& pos, float gap) {
    for (int i = 0; i < 4; ++i) {
        r.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        PenetrationProbe probe(*this, r.object.get(), r.c, gap * 0.5f);
        dynamics_->contactTest(r.object.get(), probe);
        if (!probe.found) break;
        pos += probe.push * (gap - probe.distance);
    }
    r.object->setWorldTransform(r.pose);
}

void PhysicsWorld::placeCharacter(ColliderRec& r, btVector3 pos) {
    r.pose.setOrigin(pos);
    r.object->setWorldTransform(r.pose);
    dynamics_->updateSingleAabb(r.object.get());
    if (r.pusher) {
        r.pusher->setWorldTransform(r.pose);
        dynamics_->updateSingleAabb(r.pusher.get());
    }
}

CollisionFlags PhysicsWorld::moveCharacter(BulletCharacterController& cc, Vector3 motion) {
    ColliderRec* r = find(cc);
    if (!r || !r->inWorld || !cc.isActiveAndEnabled()) return CollisionNone;
    if (!allFinite(motion)) {
        reportOnce(r->lastError, "physics: " + where(cc) +
                                     ": CharacterController.move: a motion that is not a number is ignored");
        return CollisionNone;
    }
    sync(false);
    syncCollider(*r, true);  // its height, radius and centre as they are now
    settle();
    if (!r->object || !r->shape) return CollisionNone;
    const auto& shape = static_cast<const btConvexShape&>(*r->shape);
    const float radius = r->key.dims.x;
    const float height = std::max(r->key.dims.y, 2 * radius);
    const float gap = characterGap(cc, radius);
    const float stepOffset = std::clamp(std::isfinite(cc.stepOffset) ? cc.stepOffset : 0.0f, 0.0f, height);
    const float slope = std::clamp(std::isfinite(cc.slopeLimit) ? cc.slopeLimit : 45.0f, 0.0f, 90.0f);
    const float cosLimit = std::cos(slope * mathf::kDeg2Rad) - 1e-4f;
    const float halfSegment = height * 0.5f - radius;

    Transform& t = cc.transform();
    const btVector3 start = r->pose.getOrigin();
    const Vector3 offset = fromBt(start) - t.position();
    btVector3 pos = start;
    recoverFromPenetration(*r, pos, gap);
    const bool wasGrounded = cc.isGrounded();
    const btVector3 m = toBt(motion);

    struct Hit {
        Collider* collider;
        btVector3 point, normal;
        float traveled;
    };
    struct Attempt {
        btVector3 pos;
        unsigned flags = CollisionNone;
        std::vector<Hit> hits;
        bool badStep = false;
    };
    auto record = [&](Attempt& a, const Sweep& s, float traveled) {
        Collider* c = colliderOf(s.obj, s.child);
        if (!c) return;
        for (const Hit& h : a.hits)
            if (h.collider == c) return;
        a.hits.push_back({c, s.point, s.normal, traveled});
    };
    // Ground is a walkable surface under the capsule, met at a face or at the edge of one near
    // its feet. After a lift, it must also be no higher than the step offset above where the feet
    // started: a taller step is not stood on, however the capsule met its edge.
    const float edgeReach = std::max(stepOffset, radius * (1 - cosLimit));
    auto walkable = [&](const Sweep& s, btVector3 center, float startFeet, bool lifted) {
        if (lifted && s.point.y() > startFeet + stepOffset + 0.01f) return false;
        if (s.normal.y() >= cosLimit) return true;
        if (s.point.y() - (center.y() - height * 0.5f) > edgeReach) return false;
        return surfaceNormal(s, center).y() >= cosLimit;
    };
    auto probeGround = [&](Attempt& a, float traveled) {
        const Sweep s = sweepCapsule(*r, shape, a.pos, a.pos - btVector3(0, 2 * gap, 0), 0);
        if (s.hit && walkable(s, a.pos, 0, false)) {
            a.flags |= CollisionBelow;
            record(a, s, traveled);
        }
    };

    auto attempt = [&](bool useStep) {
        Attempt a;
        a.pos = pos;
        const float startFeet = static_cast<float>(pos.y()) - height * 0.5f;
        float traveled = 0;
        auto advance = [&](btVector3 delta) {
            Sweep s = sweepCapsule(*r, shape, a.pos, a.pos + delta, gap);
            if (s.moved > 0) a.pos += delta.normalized() * s.moved;
            traveled += s.moved;
            if (s.hit) record(a, s, traveled);
            return s;
        };
        // up: the jump, then the lift over a step
        if (m.y() > 1e-6f && advance(btVector3(0, m.y(), 0)).hit) a.flags |= CollisionAbove;
        float lifted = 0;
        if (useStep) {
            const btScalar before = a.pos.y();
            const Sweep s = sweepCapsule(*r, shape, a.pos, a.pos + btVector3(0, stepOffset, 0), gap);
            a.pos.setY(a.pos.y() + s.moved);
            lifted = static_cast<float>(a.pos.y() - before);
        }
        // side
        const btVector3 wanted(m.x(), 0, m.z());
        btVector3 remaining = wanted;
        btVector3 lastPlane(0, 0, 0);
        for (int i = 0; i < 4 && remaining.length2() > 1e-12f; ++i) {
            const btScalar len = remaining.length();
            const Sweep s = advance(remaining);
            if (!s.hit) break;
            btVector3 n = s.normal;
            if (n.y() < cosLimit) {
                // a wall, or a slope too steep to walk: it blocks like a wall
                a.flags |= s.point.y() > a.pos.y() + halfSegment ? CollisionAbove : CollisionSides;
                n.setY(0);
                if (n.length2() < 1e-8f) break;
                n.normalize();
            }
            btVector3 rest = remaining * ((len - s.moved) / len);
            rest -= n * rest.dot(n);
            if (lastPlane.length2() > 0 && rest.dot(lastPlane) < 0) {
                // into a corner: follow the crease of the two planes
                btVector3 crease = lastPlane.cross(n);
                if (crease.length2() < 1e-8f) break;
                crease.normalize();
                rest = crease * rest.dot(crease);
            }
            if (rest.dot(wanted) <= 0) break;
            lastPlane = n;
            remaining = rest;
        }
        // down
        const float down = std::max(0.0f, static_cast<float>(-m.y())) + lifted;
        bool grounded = false;
        if (down > 1e-6f) {
            btVector3 remainingDown(0, -down, 0);
            for (int i = 0; i < 3 && remainingDown.length2() > 1e-12f; ++i) {
                const btScalar len = remainingDown.length();
                const Sweep s = advance(remainingDown);
                if (!s.hit) break;
                if (walkable(s, a.pos, startFeet, lifted > 0)) {
                    grounded = true;
                    break;
                }
                // too steep to stand on: slide down along it
                if (lifted > 0) a.badStep = true;
                a.flags |= CollisionSides;
                btVector3 rest = remainingDown * ((len - s.moved) / len);
                rest -= s.normal * rest.dot(s.normal);
                if (rest.y() >= 0) break;
                remainingDown = rest;
            }
        }
        if (grounded)
            a.flags |= CollisionBelow;
        else if (m.y() <= 0)
            probeGround(a, traveled);
        return a;
    };

    Attempt result;
    if (motion.magnitude() < std::max(0.0f, cc.minMoveDistance)) {
        // too small to move: the capsule stays (out of anything it was in) and only looks for ground
        result.pos = pos;
        probeGround(result, 0);
    } else {
        const bool walking = m.x() * m.x() + m.z() * m.z() > 1e-12f;
        result = attempt(wasGrounded && walking && stepOffset > 0);
        if (result.badStep) result = attempt(false);
    }

    placeCharacter(*r, result.pos);
    t.setPosition(fromBt(result.pos) + (-offset));
    r->version = t.version();

    // The scripts on the moving object hear of everything the move touched, while the capsule
    // still reports the previous move's velocity and flags (as the move is not done until they
    // have heard).
    const Vector3 moveDirection = motion.normalized();
    for (const Hit& h : result.hits) {
        ControllerColliderHit hit;
        hit.controller = &cc;
        hit.collider = h.collider;
        hit.point = fromBt(h.point);
        hit.normal = fromBt(h.normal);
        hit.moveDirection = moveDirection;
        hit.moveLength = h.traveled;
        world_.dispatchControllerHit(cc.gameObject(), hit);
    }
    const float dt = world_.clock().deltaTime();
    const Vector3 velocity = dt > 0 ? fromBt(result.pos - start) / dt : Vector3{};
    const auto flags = static_cast<CollisionFlags>(result.flags);
    cc.setMoveResult(flags, velocity);
    return flags;
}

}  // namespace gloam
