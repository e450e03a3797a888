// Shared by the render tests and the render benchmark (no test framework here): the views of a
// level as a player could see them. The places a player can stand are found with the level's own
// colliders (a floor under the feet and room for the head), and a view is the player put there,
// turned to a direction, the way the first-person controller holds its camera.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/gloam.h"
#include "platform/registry.h"

namespace gloam::rtest {

struct LevelView {
    std::string name;
    Vector3 feet;     // the floor under the player
    float yaw = 0;    // degrees, turning right from +z
    float pitch = 0;  // degrees, down is positive
};

// The player's capsule and camera, as the player prefab builds them.
struct PlayerRig {
    GameObject* body = nullptr;   // "_FPSPlayer": the capsule, turned by the look's yaw
    Transform* camera = nullptr;  // its camera, pitched by the look
    Collider* capsule = nullptr;
    bool found() const { return body && camera; }
};

inline PlayerRig findPlayer(World& world) {
    PlayerRig r;
    for (GameObject* go : world.objects())
        if (go->name() == "_FPSPlayer") r.body = go;
    if (!r.body) return r;
    r.capsule = r.body->getComponent<CharacterController>();
    for (Transform* c : r.body->transform().children())
        if (c->gameObject().getComponent<Camera>()) r.camera = c;
    return r;
}

// Puts the player at the view: the capsule's centre 0.9 above the floor, the body turned to the
// yaw and the camera to the pitch.
inline void placePlayer(const PlayerRig& p, const LevelView& v) {
    if (!p.found()) return;
    p.body->transform().setPosition(v.feet + Vector3{0, 0.92f, 0});
    p.body->transform().setRotation(Quaternion::euler(0, v.yaw, 0));
    p.camera->setLocalRotation(Quaternion::euler(v.pitch, 0, 0));
}

// Calls a bindable operation of the first component of that type, active or not, as a control
// bound to it in the scene would.
inline bool callOperation(World& world, const std::string& type, const std::string& op) {
    const ComponentType* t = world.types().find(type);
    const OpDesc* o = t && t->table ? t->table->findOp(op) : nullptr;
    if (!o) return false;
    for (GameObject* go : world.objects())
        for (auto& c : go->components())
            if (c->typeName() == type) {
                o->call(t->self(c.get()), "");
                return true;
            }
    return false;
}

// The quality level (1 .. 6) as the options' control sets it: the engine's level and the distance
// culling that goes with it.
inline bool chooseQuality(World& world, int level) {
    return callOperation(world, "PlayerSettings_Quality", "Set" + std::to_string(level));
}

// Every image effect on the player's camera switched on: the options' toggles all on, the handheld
// camera raised with its night light.
inline void everyEffectOn(const PlayerRig& p) {
    for (auto* e : p.camera->gameObject().getComponents<ImageEffect>())
        e->setEnabled(true);
}

// Every place on a grid of `spacing` metres over the level where a player could stand (a floor
// facing up under the point, 1.85 m free above it and a ceiling or roof within 8 m: indoors, not
// on the roof), on every storey, with `turns` directions each.
inline std::vector<LevelView> standingViews(World& world, float spacing, int turns) {
    PlayerRig p = findPlayer(world);
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (MeshRenderer* mr : world.componentsOf<MeshRenderer>()) {
        Vector3 c = mr->transform().position();
        lo = Vector3::min(lo, c), hi = Vector3::max(hi, c);
    }
    std::vector<LevelView> out;
    if (lo.x > hi.x) return out;
    Physics& physics = world.physics();
    int n = 0;
    for (float x = std::floor(lo.x); x <= hi.x; x += spacing)
        for (float z = std::floor(lo.z); z <= hi.z; z += spacing) {
            float top = hi.y + 2;
            for (int storey = 0; storey < 6; ++storey) {
                RaycastHit hit;
                if (!physics.raycast({x, top, z}, {0, -1, 0}, top - lo.y + 4, hit, p.capsule)) break;
                top = hit.point.y - 0.02f;
                if (hit.normal.y < 0.7f) continue;
                RaycastHit head;
                if (!physics.raycast(hit.point + Vector3{0, 0.05f, 0}, {0, 1, 0}, 8, head, p.capsule) ||
                    head.distance < 1.85f)
                    continue;
                for (int t = 0; t < turns; ++t)
                    out.push_back(
                        {"v" + std::to_string(n++), hit.point, 360.0f * float(t) / float(turns), 0});
            }
        }
    return out;
}

}  // namespace gloam::rtest
