/*
 * Turns screen points into rays and picks, and JSON values into changes of live objects. A pick
 * builds a ray from the main camera and asks the physics scene what it meets. An edit goes through
 * a FieldWriter in two steps, first setting the field, then resolving the references it names, so
 * both calls are needed in that order. The other functions supply what a user reads or chooses
 * from: values, paths and the objects a reference may name.
 */
#include "engine/tools/object_editor.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/scene/field_writer.h"
#include "platform/render.h"

namespace gloam {

using nlohmann::json;

// With a screen of 1920 x 1080, a full viewport and a field of view of 90, the point (1440, 540)
// gives nx 0.5, ny 0 and up 1. The local direction is then (0.889, 0, 1) before it is rotated and
// brought to length 1.
Ray screenRay(const Camera& camera, int width, int height, Vector2 p) {
    const Rect& vp = camera.viewport;
    float vx = vp.x * float(width), vy = vp.y * float(height);
    // At least one pixel each way, so that an empty viewport does not lead to a division by zero.
    float vw = std::max(1.0f, vp.width * float(width)), vh = std::max(1.0f, vp.height * float(height));
    // -1..1 across the camera's viewport, y up
    float nx = (p.x - vx) / vw * 2.0f - 1.0f;
    float ny = (p.y - vy) / vh * 2.0f - 1.0f;
    // Keeps the tangent finite and above zero: at 180 degrees the half angle would be 90.
    float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    float up = std::tan(fov * 0.5f * mathf::kDeg2Rad);
    // the camera looks along its +z, x to its right, y up
    Vector3 local{nx * up * (vw / vh), ny * up, 1.0f};
    const Transform& t = camera.transform();
    return {t.position(), (t.rotation() * local).normalized()};
}

GameObject* Inspector::pick(Vector2 point) const {
    Camera* cam = world_.mainCamera();
    if (!cam) return nullptr;
    Ray ray = screenRay(*cam, world_.screenWidth(), world_.screenHeight(), point);
    // the camera usually sits inside the player's capsule
    const Collider* own = nullptr;
    // Climbs from the camera itself to the nearest collider on it or on a parent; the raycasts get
    // it as the one to ignore.
    for (Transform* t = &cam->transform(); t && !own; t = t->parent())
        own = t->gameObject().getComponent<Collider>();
    float reach = std::max(cam->farClipPlane, 1.0f);
    RaycastHit hit;
    // The trigger pass runs only when the solid pass found nothing, so a wall behind a trigger
    // volume wins over the volume.
    for (bool triggers : {false, true})
        if (world_.physics().raycast(ray.origin, ray.direction, reach, hit, own, triggers) && hit.collider)
            return &hit.collider->gameObject();
    return nullptr;
}

namespace {

// Every object of the open scene by its full id, as the file's references name them.
std::map<std::string, GameObject*> idsOf(World& world) {
    std::map<std::string, GameObject*> ids;
    // When two objects share an id, emplace keeps the first.
    for (GameObject* go : world.objects())
        if (!go->engineState().id.empty()) ids.emplace(go->engineState().id, go);
    return ids;
}

std::string where(World& world, const GameObject& go) {
    std::string scene = world.scenes().activeSceneName();
    return (scene.empty() ? "(scene)" : scene) + ": " + Inspector::path(go);
}

}  // namespace

std::vector<std::string> Inspector::edit(Component& c, const std::string& field, const json& value) {
    std::vector<std::string> problems;
    const ComponentType* ct = world_.types().find(c.typeName());
    std::string at = where(world_, c.gameObject()) + ": " + c.typeName() + "." + field;
    if (!ct) return {at + ": unknown component type"};
    auto ids = idsOf(world_);
    auto byId = [&](const std::string& id, const std::string&) -> GameObject* {
        auto it = ids.find(id);
        return it == ids.end() ? nullptr : it->second;
    };
    // A name that findField does not know has no earlier value, so a problem with it leads to no
    // rollback below.
    const FieldDesc* fd = ct->table->findField(field);
    json before = fd ? fieldValue(fd->access(ct->self(&c)), *fd->type) : json();
    FieldWriter writer(world_, problems);
    writer.setComponentField(c, *ct, field, value, "", at);
    writer.resolve(byId);
    if (!problems.empty() && fd) {
        // a list or an event half filled before the problem: the field goes back to what it was
        std::vector<std::string> ignored;
        // The rollback's own problems go to a separate list, so that the caller reads only those
        // of its edit.
        FieldWriter undo(world_, ignored);
        undo.setComponentField(c, *ct, field, before, "", at);
        undo.resolve(byId);
    }
    return problems;
}

std::vector<std::string> Inspector::place(GameObject& go, const json& position, const json& rotation,
                                          const json& scale) {
    std::vector<std::string> problems;
    FieldWriter writer(world_, problems);
    writer.placeTransform(go.transform(), position, rotation, scale, json(), where(world_, go));
    return problems;
}

std::vector<GameObject*> Inspector::candidates(const TypeDesc& type) const {
    std::vector<GameObject*> out;
    for (GameObject* go : world_.objects()) {
        if (go->engineState().id.empty()) continue;
        if (type.kind == ValueKind::ComponentRef) {
            bool has = false;
            for (auto& c : go->components())
                has = has || type.name == c->typeName();
            if (!has) continue;
        }
        out.push_back(go);
    }
    return out;
}

std::string Inspector::describe(const void* field, const TypeDesc& type) {
    if (type.kind == ValueKind::ObjectRef || type.kind == ValueKind::ComponentRef) {
        const GameObject* go = nullptr;
        if (type.kind == ValueKind::ObjectRef) {
            go = static_cast<const Ref<GameObject>*>(field)->get();
        } else if (const Component* c = type.refTarget ? type.refTarget(field) : nullptr) {
            go = &c->gameObject();
        }
        if (go) return go->name();
        // A reference that was set but has lost its object reads differently from one that is not
        // set.
        return type.refIsSet && type.refIsSet(field) ? "(gone)" : "(none)";
    }
    json v = fieldValue(field, type);
    // A string is shown bare, since dump would put it in quotes.
    return v.is_string() ? v.get<std::string>() : v.dump();
}

std::string Inspector::path(const GameObject& go) {
    std::string p = go.name();
    for (Transform* t = go.transform().parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

}  // namespace gloam
