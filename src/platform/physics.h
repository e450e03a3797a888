// Physics: the character capsule, colliders, trigger volumes, rigid bodies and queries.
// The engine implements the abstract operations (on Bullet); gravity is (0, -9.81, 0).
#pragma once

#include <memory>

#include "platform/asset.h"
#include "platform/object.h"

namespace gloam {

class Rigidbody;
class Mesh;

enum CollisionFlags : unsigned {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4
};

class Collider : public Behaviour {
  public:
    bool isTrigger = false;
    Vector3 center{};
    // The rigid body on this object or a parent, or null.
    Rigidbody* attachedRigidbody() const;
    template <class T>
    static void reflectCollider(Fields<T>& f) {
        f.field("isTrigger", &T::isTrigger);
        f.field("center", &T::center);
    }
};

class BoxCollider : public Collider {
    GLOAM_COMPONENT(BoxCollider)
    Vector3 size{1, 1, 1};
    static void reflect(Fields<BoxCollider>& f) {
        reflectCollider(f);
        f.field("size", &BoxCollider::size);
    }
};

class SphereCollider : public Collider {
    GLOAM_COMPONENT(SphereCollider)
    float radius = 0.5f;
    static void reflect(Fields<SphereCollider>& f) {
        reflectCollider(f);
        f.field("radius", &SphereCollider::radius);
    }
};

class CapsuleCollider : public Collider {
    GLOAM_COMPONENT(CapsuleCollider)
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 x, 1 y, 2 z
    static void reflect(Fields<CapsuleCollider>& f) {
        reflectCollider(f);
        f.field("radius", &CapsuleCollider::radius);
        f.field("height", &CapsuleCollider::height);
        f.field("direction", &CapsuleCollider::direction);
    }
};

// A static collider shaped like a mesh; with no mesh set it takes the mesh of the object's renderer.
class MeshCollider : public Collider {
    GLOAM_COMPONENT(MeshCollider)
    std::shared_ptr<const Mesh> mesh;
    static void reflect(Fields<MeshCollider>& f);
};

// The player's capsule: collide-and-slide moves with a step offset and a slope limit.
// A disabled capsule neither moves nor collides, and its move does nothing.
class CharacterController : public Collider {
    GLOAM_COMPONENT(CharacterController)
    float height = 2.0f;
    float radius = 0.5f;
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;

    // Moves by `motion` (world units) and reports what the move touched.
    virtual CollisionFlags move(Vector3 motion) = 0;
    bool isGrounded() const { return (flags_ & CollisionBelow) != 0; }
    Vector3 velocity() const { return velocity_; }

    static void reflect(Fields<CharacterController>& f) {
        f.field("center", &CharacterController::center);
        f.field("height", &CharacterController::height);
        f.field("radius", &CharacterController::radius);
        f.field("stepOffset", &CharacterController::stepOffset);
        f.field("slopeLimit", &CharacterController::slopeLimit);
        f.field("skinWidth", &CharacterController::skinWidth);
        f.field("minMoveDistance", &CharacterController::minMoveDistance);
    }

  protected:
    CollisionFlags flags_ = CollisionNone;
    Vector3 velocity_{};
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Component {
    GLOAM_COMPONENT(Rigidbody)
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0.0f;
    float angularDrag = 0.05f;

    virtual void addForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force) = 0;
    virtual void addForce(Vector3 force, ForceMode mode = ForceMode::Force) = 0;
    virtual Vector3 velocity() const = 0;
    virtual void setVelocity(Vector3 v) = 0;

    static void reflect(Fields<Rigidbody>& f) {
        f.field("mass", &Rigidbody::mass);
        f.field("isKinematic", &Rigidbody::isKinematic);
        f.field("useGravity", &Rigidbody::useGravity);
        f.field("drag", &Rigidbody::drag);
        f.field("angularDrag", &Rigidbody::angularDrag);
    }
};

struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Vector3 point, normal, moveDirection;
    float moveLength = 0;
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    GameObject& gameObject() const { return collider->gameObject(); }
};

struct RaycastHit {
    Vector3 point, normal;
    float distance = 0;
    Collider* collider = nullptr;
};

class Physics {
  public:
    virtual ~Physics() = default;
    virtual Vector3 gravity() const = 0;
    // Sweeps a sphere from `origin` along `direction`; trigger volumes are skipped unless asked for,
    // and so is `ignore` (the caster's own capsule).
    virtual bool sphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                            RaycastHit& hit, const Collider* ignore = nullptr, bool hitTriggers = false) = 0;
    virtual bool raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                         const Collider* ignore = nullptr, bool hitTriggers = false) = 0;
};

}  // namespace gloam
