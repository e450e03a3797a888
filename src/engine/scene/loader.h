// Scene files: JSON scenes and prefabs, fields set through the reflection tables, references by
// object id, UI event bindings, and validation.
//
// A scene file:
//   { "objects": [ object, ... ] }
// An object:
//   { "id": "door1", "name": "Door", "tag": "Untagged", "active": true,
//     "position": [x, y, z], "rotation": [pitch, yaw, roll] or [x, y, z, w], "scale": [x, y, z],
//     "rect": { "anchorMin": [..], "anchorMax": [..], "pivot": [..], "anchoredPosition": [..],
//               "sizeDelta": [..], "ignoreSafeArea": false },   ("anchor": [..] sets both anchors)
//     "components": [ { "type": "DoorLocked", "DoorID": 2, "key": "key1", ... } ],
//     "parent": "player/prompts",   (optional: built under that object instead, e.g. a prompt on the HUD)
//     "children": [ object, ... ] }
// A prefab instance:
//   { "prefab": "key", "id": "key1", "position": [..],          (any object property)
//     "set": { "Key.KeyID": 1, "prompt:Text.text": "Take" },    ([local id:]Type.field: value)
//     "objects": { "prompt": { "active": false } },             (object properties by local id)
//     "add": [ component, ... ], "children": [ object, ... ] }
// Ids inside a prefab are local to its instance ("key1/prompt"); a reference written in a prefab
// looks for a local id first, then for one of the scene. References name an object id (for an
// object field) or the id of an object that carries the component (for a component field). A UI
// event is a list of { "target": id, "call": "Type.Op", "arg": "text" }.
// A component whose reflection table declares texts in languages takes them all from the text table
// (assets/texts.json, see texts.h) by one id: { "type": "Translator", "textId": "prompt.take_key" }.
// The fields are set in the order they are first given, so a language written after the id
// overrides it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/texts.h"

namespace gloam {

// Reads a JSON file of the assets folder `root` (see readAssetFile); on failure returns null and
// says which file and why, or where (line and column) the JSON breaks.
std::unique_ptr<nlohmann::json> readJsonAsset(const std::string& root, const std::string& relative,
                                              std::string& error);
// The same for a file named by its path, held to its own folder.
std::unique_ptr<nlohmann::json> readJsonFile(const std::string& path, std::string& error);
// Parses JSON text; `what` names the input in the error.
std::unique_ptr<nlohmann::json> parseJson(const std::string& text, const std::string& what,
                                          std::string& error);

struct BuildResult {
    std::vector<GameObject*> roots;
    std::vector<std::string> problems;  // "scene: object path: Component.field: problem"
    std::map<std::string, GameObject*> ids;
    bool ok() const { return problems.empty(); }
};

class SceneLoader {
  public:
    SceneLoader(World& world, std::string assetsDir);

    // Builds the objects of a scene document (not yet introduced to the world). On problems the
    // built objects are discarded and `roots` is empty.
    BuildResult build(const std::string& sceneName, const nlohmann::json& doc);
    // Reads assets/scenes/NAME.json and builds it.
    BuildResult buildFile(const std::string& sceneName);
    // Reads a scene file from elsewhere (a scene of another build list) and builds it.
    BuildResult buildFile(const std::string& sceneName, const std::string& path);

    // Work in pieces, for asynchronous loading: prepare(), then step() until it returns true.
    bool prepare(const std::string& sceneName, const nlohmann::json& doc, std::vector<std::string>& problems);
    bool step(size_t maxObjects);  // true when every object is built
    float progress() const;
    BuildResult finish();

    const std::string& assetsDir() const { return assetsDir_; }
    // Keeps what was built even when there are problems (the caller discards it): for tools that
    // look at a scene without starting it.
    void setKeepOnProblems(bool keep) { keepOnProblems_ = keep; }
    // The text table that text ids are looked up in; unset, assets/texts.json is read when a scene
    // first gives a text id.
    void setTexts(std::shared_ptr<const TextTable> texts) { texts_ = std::move(texts); }

    struct Plan;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
    World& world_;
    std::string assetsDir_;
    bool keepOnProblems_ = false;
    std::shared_ptr<const TextTable> texts_;
};

}  // namespace gloam
