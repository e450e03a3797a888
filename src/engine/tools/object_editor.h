// The inspector's model: the objects of the open scene, the one selected, a pick by a ray through
// the physics scene, and edits of an object's place and of its components' reflected fields. An
// edit is a value as the scene file writes it, set through the scene loader's own field writer, so
// that a change made here is the same change as one made in the file. The overlay draws this; the
// tests drive it without a window.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace gloam {

struct Ray {
    Vector3 origin, direction;  // direction of length 1
};

// The ray from a camera through a point of a screen of `width` x `height` pixels (origin bottom left).
Ray screenRay(const Camera& camera, int width, int height, Vector2 point);

class Inspector {
  public:
    explicit Inspector(World& world) : world_(world) {}

    // The selected object: null when none, or when it has gone.
    GameObject* selected() const { return selected_.get(); }
    void select(GameObject* go) { selected_ = Ref<GameObject>(go); }

    // The object under a screen point (pixels, origin bottom left) seen through the main camera: the
    // first solid collider a ray meets, else the first trigger volume, never the player's own
    // capsule. Null when the ray meets nothing or there is no camera.
    GameObject* pick(Vector2 point) const;

    // Sets a property of a component from a value as its entry in the scene file gives it: a
    // reflected field (a struct's fields in part: {"field": value}), or "enabled". The problems,
    // one line each, as the loader would report them; none when the change is made.
    std::vector<std::string> edit(Component& c, const std::string& field, const nlohmann::json& value);
    // Sets an object's place as its properties in the file give it (null: left as it is).
    std::vector<std::string> place(GameObject& go, const nlohmann::json& position,
                                   const nlohmann::json& rotation, const nlohmann::json& scale);

    // The objects of the open scene that a reference of this type can name in a file: those with an
    // id (and, for a component reference, the component).
    std::vector<GameObject*> candidates(const TypeDesc& type) const;
    // A field as the inspector shows it: references by the name of their object ("(none)" when
    // unset), everything else as the file writes it.
    static std::string describe(const void* field, const TypeDesc& type);
    // Where an object stands in the tree, as the loader names it in its lines ("Player/PlayerCanvas").
    static std::string path(const GameObject& go);

  private:
    World& world_;
    Ref<GameObject> selected_;
};

}  // namespace gloam
