// Values as scene files write them, set on objects through the reflection tables. This is the one
// place where a JSON value becomes a component's field or an object's transform: the scene loader
// builds every scene through it and the live inspector edits through it, so that a change made in
// the inspector is the same change as one made in the file. And the way back: a field's value as a
// file would write it.
//
//   std::vector<std::string> problems;
//   FieldWriter w(world, problems);
//   w.setComponentField(light, *types.find("Light"), "color", json::parse("[1, 0, 0]"), "", "Room: Lamp:
//   Light.color"); w.resolve(lookup);   // the references and event bindings the values named, by object id
//
// Every problem is one line that begins with the `where` given ("scene: object path: Type.field").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/texts.h"

namespace gloam {

// What a JSON value is, in the words of a problem line ("a number", "a list", "true or false").
std::string jsonKindName(const nlohmann::json& v);

class FieldWriter {
  public:
    // Problems are appended to `problems`.
    FieldWriter(World& world, std::vector<std::string>& problems);
    ~FieldWriter();

    // The text table that text ids are looked up in; unset, `assetsDir`/texts.json is read when a
    // value first gives a text id.
    void setTexts(std::shared_ptr<const TextTable> texts, std::string assetsDir);

    // One property of a component as its entry in a scene file gives it: a reflected field,
    // "enabled" of a behaviour, "textId" of a component with texts in languages ("comment" is
    // skipped). References are looked up in `scope` first (inside a prefab instance), then
    // outwards; they are bound by resolve().
    void setComponentField(Component& c, const ComponentType& type, const std::string& name,
                           const nlohmann::json& value, const std::string& scope, const std::string& where);
    // One reflected field from its value.
    void setValue(void* field, const TypeDesc& type, const nlohmann::json& value, const std::string& scope,
                  const std::string& where, int depth = 0);
    // An object's place as its properties give it: "position", "rotation" (three angles or four
    // components), "scale", "rect" (null: left as it is).
    void placeTransform(Transform& t, const nlohmann::json& position, const nlohmann::json& rotation,
                        const nlohmann::json& scale, const nlohmann::json& rect, const std::string& where);

    // The object an id names from a scope, or null.
    using Lookup = std::function<GameObject*(const std::string& id, const std::string& scope)>;
    // Binds the references and event bindings that the values set so far named.
    void resolve(const Lookup& lookup);

  private:
    struct Pending;
    void bindEvent(Pending& d, GameObject& target);
    void applyTextId(const ComponentType& ct, void* self, const nlohmann::json& v, const std::string& where);

    World& world_;
    std::vector<std::string>& problems_;
    std::shared_ptr<const TextTable> texts_;
    std::string assetsDir_;
    std::vector<Pending> pending_;
};

// A field's value as a scene file writes it: references as the id of their object (null when
// unset or gone), assets by name, events as their bindings, lists and structs in full.
nlohmann::json fieldValue(const void* field, const TypeDesc& type);

}  // namespace gloam
