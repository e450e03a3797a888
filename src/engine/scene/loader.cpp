/*
 * Builds the objects of a scene file in two phases. The JSON is first expanded, prefab instances
 * included, into a plan, without touching the World; then a queue creates the planned objects,
 * parents first, a limited number per step. Callers keep the order prepare(), any number of
 * step(), finish(); build() and buildFile() run all of it. References wait until finish(), because
 * an id may name an object built later. Problems gather in one list: one found in the plan stops
 * the load before anything is built, and later ones discard the result unless keepOnProblems_ is
 * set.
 */
#include "engine/scene/loader.h"

#include <algorithm>
#include <limits>

#include "engine/scene/field_writer.h"
#include "platform/render.h"

namespace gloam {

using nlohmann::json;

namespace {

// Bounds the recursion of expand(), and that of mergeInto() as well.
constexpr int kMaxDepth = 64;        // objects nested deeper than this are refused
constexpr int kMaxPrefabDepth = 16;  // prefabs inside prefabs

void lineColumn(const std::string& text, size_t byte, size_t& line, size_t& col) {
    line = 1;
    col = 1;
    for (size_t i = 0; i < text.size() && i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
}

}  // namespace

// Null on failure, with `error` set to a line that begins with `what`. parse_error is caught first
// because it derives from json::exception, whose handler would take it and lose the position.
std::unique_ptr<json> parseJson(const std::string& text, const std::string& what, std::string& error) {
    try {
        return std::make_unique<json>(json::parse(text));
    } catch (const json::parse_error& e) {
        size_t line, col;
        lineColumn(text, e.byte, line, col);
        std::string msg = e.what();
        // nlohmann's message starts with "[json.exception.parse_error.101] parse error at line..."
        auto p = msg.find("parse error");
        if (p != std::string::npos) msg = msg.substr(p);
        error = what + ":" + std::to_string(line) + ":" + std::to_string(col) + ": malformed JSON: " + msg;
        return nullptr;
    } catch (const json::exception& e) {
        // a number too large for any type, and the like, found by fuzzing
        std::string msg = e.what();
        if (auto p = msg.find("] "); p != std::string::npos) msg = msg.substr(p + 2);
        error = what + ": malformed JSON: " + msg;
        return nullptr;
    }
}

std::unique_ptr<json> readJsonAsset(const std::string& root, const std::string& relative,
                                    std::string& error) {
    std::string text;
    if (readAssetFile(root, relative, text, error) != FileRead::Ok) return nullptr;
    return parseJson(text, root + "/" + relative, error);
}

std::unique_ptr<json> readJsonFile(const std::string& path, std::string& error) {
    std::string text;
    if (readFileInFolder(path, text, error) != FileRead::Ok) return nullptr;
    return parseJson(text, path, error);
}

// ---- descriptions: the scene with its prefabs expanded ----

struct Scoped {
    // A copy, so the plan does not depend on the document it came from.
    json value;
    std::string scope;  // where references in the value are looked up first
};

// One component of the plan. A field name may occur more than once, because an instance's "set"
// appends and does not replace; buildOne() merges the values.
struct ComponentDescription {
    std::string type;
    std::vector<std::pair<std::string, Scoped>> fields;  // in file order; a later one overrides
    std::string scope;
};

struct ObjectDescription {
    std::string id;                    // full id ("key1/prompt"), or empty
    std::string local;                 // id as written in its file
    std::vector<std::string> aliases;  // a prefab root also answers to its id inside the prefab
    std::string parentId;              // built under this object instead (a prompt on the HUD)
    std::string name = "GameObject";
    std::string tag = "Untagged";
    bool active = true;
    // Null when the file does not give them, and then the new object's transform keeps that part
    // as it was created.
    json position, rotation, scale, rect;
    std::vector<ComponentDescription> components;
    std::vector<ObjectDescription> children;
    // The scope the object was written in, from which `parentId` is looked up.
    std::string scope;
};

// The queue holds pointers to these descriptions, so the tree must not change once prepare() has
// queued the roots.
struct SceneLoader::Plan {
    std::vector<ObjectDescription> roots;
};

// The state of one load. prepare() makes a new one each time, so ids, cached prefabs and problems
// do not carry over to the next scene.
struct SceneLoader::Impl {
    World& world;
    std::string assets;
    std::string scene;
    std::vector<std::string> problems;
    // Holds null for a prefab that could not be read, so further instances of it fail at once
    // without a second report.
    std::map<std::string, std::shared_ptr<json>> prefabCache;
    int anonymous = 0;
    std::map<std::string, GameObject*> ids;
    // An object with a "parent" is first built where it is written and moved by resolve(), since
    // the object it names may stand later in the queue.
    struct Reparent {
        GameObject* go;
        std::string parentId, scope, path;
    };
    std::vector<Reparent> reparent;
    std::vector<std::pair<Component*, std::string>> built;  // component and its object path
    // Reports into the same list as problem(), so the lines keep their order. It must be declared
    // after `world` and `problems`, which it is bound to, as members are initialised in the order
    // of their declaration.
    FieldWriter values{world, problems};

    // incremental building
    struct Pending {
        const ObjectDescription* plan;
        Transform* parent;
        std::string path;
        // Receives the created object: an element of rootSlots for a root, null for a child.
        GameObject** slot;
    };
    Plan plan;
    std::vector<Pending> queue;
    // Entries are not removed from the queue, so `queueDone` is both the index of the next one and
    // the number already built.
    size_t queueDone = 0, total = 0;
    std::vector<GameObject*> roots;
    std::vector<GameObject*> rootSlots;

    Impl(World& w, std::string a) : world(w), assets(std::move(a)) {}

    void problem(const std::string& path, const std::string& what) {
        problems.push_back(scene + ": " + (path.empty() ? "(scene)" : path) + ": " + what);
    }

    // ---- expansion ----

    std::shared_ptr<json> prefab(const std::string& name, const std::string& path) {
        if (auto it = prefabCache.find(name); it != prefabCache.end()) return it->second;
        // Letters, digits, _, - and / are accepted, with no slash in front, so "doors/wood" passes
        // and "../wood" does not. The cast below matters because isalnum() is undefined for a
        // negative char.
        bool safe = !name.empty() && name.find("..") == std::string::npos && name[0] != '/';
        for (char c : name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/'))
                safe = false;
        if (!safe) {
            problem(path, "prefab \"" + name + "\": not a prefab name");
            return nullptr;
        }
        std::string err;
        auto doc = readJsonAsset(assets, "prefabs/" + name + ".json", err);
        if (!doc) {
            problem(path, "prefab \"" + name + "\": " + err);
            prefabCache[name] = nullptr;
            return nullptr;
        }
        std::shared_ptr<json> p(doc.release());
        prefabCache[name] = p;
        return p;
    }

    // Called for an object's own entry and again for what an instance overrides. Only keys that
    // are present are applied, so the later call wins key by key; a name, tag, active or parent of
    // the wrong type keeps the earlier value.
    void applyObjectProps(ObjectDescription& o, const json& j, const std::string& path) {
        if (j.contains("name")) {
            if (j["name"].is_string())
                o.name = j["name"].get<std::string>();
            else
                problem(path, "name: expected a text, got " + jsonKindName(j["name"]));
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string())
                o.tag = j["tag"].get<std::string>();
            else
                problem(path, "tag: expected a text, got " + jsonKindName(j["tag"]));
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean())
                o.active = j["active"].get<bool>();
            else
                problem(path, "active: expected true or false, got " + jsonKindName(j["active"]));
        }
        if (j.contains("parent")) {
            if (j["parent"].is_string())
                o.parentId = j["parent"].get<std::string>();
            else
                problem(path, "parent: expected an object id, got " + jsonKindName(j["parent"]));
        }
        if (j.contains("position")) o.position = j["position"];
        if (j.contains("rotation")) o.rotation = j["rotation"];
        if (j.contains("scale")) o.scale = j["scale"];
        if (j.contains("rect")) {
            // Merged key by key, unlike position, rotation and scale, which are replaced whole: a
            // prefab's sizeDelta survives an instance that gives only anchoredPosition.
            if (!o.rect.is_object()) o.rect = json::object();
            if (j["rect"].is_object())
                for (auto& [k, v] : j["rect"].items())
                    o.rect[k] = v;
            else
                problem(path, "rect: expected an object, got " + jsonKindName(j["rect"]));
        }
    }

    void addComponents(ObjectDescription& o, const json& list, const std::string& scope,
                       const std::string& path) {
        if (!list.is_array()) {
            problem(path, "components: expected a list, got " + jsonKindName(list));
            return;
        }
        for (auto& c : list) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                problem(path, "components: each component needs a \"type\" text");
                continue;
            }
            ComponentDescription comp;
            comp.type = c["type"].get<std::string>();
            comp.scope = scope;
            // Names and values are not checked until setComponentField() has the component's type.
            // json keeps its keys sorted, so the fields go in by name.
            for (auto& [k, v] : c.items())
                if (k != "type") comp.fields.push_back({k, Scoped{v, scope}});
            o.components.push_back(std::move(comp));
        }
    }

    static std::string join(const std::string& path, const std::string& name) {
        return path.empty() ? name : path + "/" + name;
    }

    // Depth first, an object before its children; the first match wins.
    ObjectDescription* findLocal(ObjectDescription& o, const std::string& local) {
        if (o.local == local) return &o;
        for (auto& ch : o.children)
            if (auto* f = findLocal(ch, local)) return f;
        return nullptr;
    }

    void expandChildren(const json& j, const std::string& scope, const std::string& here, int depth,
                        int prefabDepth, ObjectDescription& out) {
        if (!j.contains("children")) return;
        if (!j["children"].is_array()) {
            problem(here, "children: expected a list, got " + jsonKindName(j["children"]));
            return;
        }
        for (auto& c : j["children"]) {
            ObjectDescription child;
            // A child that fails has a problem on record and is left out. prepare() then refuses
            // the plan, so a tree with gaps is never built.
            if (expand(c, scope, here, depth + 1, prefabDepth, child))
                out.children.push_back(std::move(child));
        }
    }

    // Fills `out` from one entry and recurses into its children. `scope` is the prefix of full
    // ids, empty in the scene and "key1/" inside the instance "key1". A prefab's root is expanded
    // into the same `out`, so instance and root become one object, with the instance's properties
    // laid over the root's.
    bool expand(const json& j, const std::string& scope, const std::string& parentPath, int depth,
                int prefabDepth, ObjectDescription& out) {
        if (depth > kMaxDepth) {
            problem(parentPath, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
            return false;
        }
        if (!j.is_object()) {
            problem(parentPath, "expected an object, got " + jsonKindName(j));
            return false;
        }
        std::string local;
        if (j.contains("id")) {
            if (j["id"].is_string())
                local = j["id"].get<std::string>();
            else
                problem(parentPath, "id: expected a text, got " + jsonKindName(j["id"]));
        }
        if (j.contains("prefab")) {
            if (!j["prefab"].is_string()) {
                problem(parentPath, "prefab: expected a text, got " + jsonKindName(j["prefab"]));
                return false;
            }
            std::string name = j["prefab"].get<std::string>();
            std::string here =
                join(parentPath,
                     j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : name);
            // A prefab's root is expanded at the same `depth`, so a prefab whose root is an
            // instance of itself would never reach kMaxDepth. This separate count stops it.
            if (prefabDepth >= kMaxPrefabDepth) {
                problem(here, "prefab \"" + name + "\" nested more than " + std::to_string(kMaxPrefabDepth) +
                                  " deep (does it contain itself?)");
                return false;
            }
            auto doc = prefab(name, here);
            if (!doc) return false;
            // The object may stand under "root" or be the whole document. Nothing is copied, and
            // `doc` keeps the tree alive while it is expanded.
            const json& root = doc->contains("root") ? (*doc)["root"] : *doc;
            // Ids inside the instance get its id as a prefix: "prompt" in the instance "key1"
            // becomes "key1/prompt". Without an id the prefab's name and a counter stand in, as in
            // "key#1/", so two such instances do not clash.
            std::string inner =
                scope + (local.empty() ? name + "#" + std::to_string(++anonymous) : local) + "/";
            if (!expand(root, inner, parentPath, depth, prefabDepth + 1, out)) return false;
            // The expansion gave the root an id of the inner scope, such as "key1/body". That
            // stays as an alias for references from inside the prefab, and the object takes the
            // instance's own id, "key1".
            if (!out.id.empty()) out.aliases.push_back(out.id);
            out.id = local.empty() ? "" : scope + local;
            out.local = local;
            out.scope = scope;
            applyObjectProps(out, j, here);
            // Made again, because the name may have come from the prefab's root and not from the
            // instance.
            here = join(parentPath, out.name);
            if (j.contains("objects")) {
                if (!j["objects"].is_object()) {
                    problem(here, "objects: expected an object of local ids");
                } else {
                    // Only properties of the object itself are overridden here; fields of its
                    // components go through "set".
                    for (auto& [lid, props] : j["objects"].items()) {
                        ObjectDescription* t = findLocal(out, lid);
                        // the root's own local id is replaced by the instance's; look below it
                        if (!t) {
                            for (auto& ch : out.children)
                                if ((t = findLocal(ch, lid))) break;
                        }
                        if (!t) {
                            problem(here, "objects: no object with local id \"" + lid + "\" in prefab \"" +
                                              name + "\"");
                            continue;
                        }
                        if (!props.is_object()) {
                            problem(here, "objects." + lid + ": expected an object");
                            continue;
                        }
                        applyObjectProps(*t, props, join(here, t->name));
                    }
                }
            }
            // Done before "set", so that "set" can reach a component that "add" brings.
            if (j.contains("add")) addComponents(out, j["add"], scope, here);
            if (j.contains("set")) {
                if (!j["set"].is_object()) {
                    problem(here, "set: expected an object of \"[local id:]Type.field\": value");
                } else {
                    for (auto& [key, v] : j["set"].items()) {
                        std::string lid, rest = key;
                        // The key is split at the first colon and then at the first dot:
                        // "prompt:Text.size" means field "size" of the Text on the local id
                        // "prompt". Without a colon it is the instance's root.
                        if (auto c = key.find(':'); c != std::string::npos) {
                            lid = key.substr(0, c);
                            rest = key.substr(c + 1);
                        }
                        auto dot = rest.find('.');
                        if (dot == std::string::npos) {
                            problem(here, "set: \"" + key + "\" is not of the form [local id:]Type.field");
                            continue;
                        }
                        std::string type = rest.substr(0, dot), field = rest.substr(dot + 1);
                        ObjectDescription* t = &out;
                        if (!lid.empty()) {
                            t = nullptr;
                            for (auto& ch : out.children)
                                if ((t = findLocal(ch, lid))) break;
                        }
                        if (!t) {
                            problem(here, "set: no object with local id \"" + lid + "\" in prefab \"" + name +
                                              "\"");
                            continue;
                        }
                        ComponentDescription* comp = nullptr;
                        // Of several components of this type, the first one is taken.
                        for (auto& c : t->components)
                            if (c.type == type) {
                                comp = &c;
                                break;
                            }
                        if (!comp) {
                            problem(join(here, t->name), "set: the object has no " + type + " component");
                            continue;
                        }
                        // Placed after the prefab's own value, an order that buildOne() relies on
                        // when it merges. With the outer `scope`, references in the value are
                        // looked up around the instance and not inside it.
                        comp->fields.push_back({field, Scoped{v, scope}});
                    }
                }
            }
            // Children written on the instance follow those of the prefab and get ids in the outer
            // scope. "objects" and "set" have already run and do not reach them.
            expandChildren(j, scope, here, depth, prefabDepth, out);
            return true;
        }
        out.local = local;
        out.id = local.empty() ? "" : scope + local;
        out.scope = scope;
        applyObjectProps(
            out, j,
            join(parentPath,
                 j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "GameObject"));
        std::string here = join(parentPath, out.name);
        // Entries with "prefab" have returned above, so "objects", "add" and "set" are reported as
        // unknown here: they work only on an instance.
        for (auto& item : j.items()) {
            const std::string& k = item.key();
            static const char* known[] = {"id",    "name", "tag",        "active",   "position", "rotation",
                                          "scale", "rect", "components", "children", "comment",  "parent"};
            if (std::find_if(std::begin(known), std::end(known), [&](const char* n) { return k == n; }) ==
                std::end(known))
                problem(here, "unknown object property \"" + k + "\"");
        }
        if (j.contains("components")) addComponents(out, j["components"], scope, here);
        expandChildren(j, scope, here, depth, prefabDepth, out);
        return true;
    }

    GameObject* lookup(const std::string& id, const std::string& scope) {
        // the innermost prefab instance first, then outwards, then the scene
        std::string s = scope;
        while (true) {
            if (auto it = ids.find(s + id); it != ids.end()) return it->second;
            if (s.empty()) break;
            // The trailing slash goes first, so that rfind() finds the one before it. With scope
            // "key1/lock/" and id "prompt" the tries are "key1/lock/prompt", "key1/prompt" and
            // "prompt".
            s.pop_back();
            auto slash = s.rfind('/');
            s = slash == std::string::npos ? "" : s.substr(0, slash + 1);
        }
        return nullptr;
    }

    // ---- building ----

    void placeTransform(GameObject& go, const ObjectDescription& o, const std::string& path) {
        values.placeTransform(go.transform(), o.position, o.rotation, o.scale, o.rect, scene + ": " + path);
    }

    // Lays `later` over `into`: {"a": 1, "b": 2} with {"b": 3} gives {"a": 1, "b": 3}. Lists,
    // plain values and null replace what was there, and so does anything at kMaxDepth.
    static void mergeInto(json& into, const json& later, int depth = 0) {
        if (into.is_object() && later.is_object() && depth < kMaxDepth) {
            for (auto& [k, v] : later.items()) {
                if (into.contains(k))
                    mergeInto(into[k], v, depth + 1);
                else
                    into[k] = v;
            }
            return;
        }
        into = later;
    }

    // Creates one object with its components and sets all that needs no other object. References,
    // event bindings and the move under "parent" are only noted, for resolve().
    GameObject* buildOne(const ObjectDescription& o, Transform* parent, const std::string& path) {
        GameObject& go = world.createObject(o.name, parent);
        go.setTag(o.tag);
        go.setActive(o.active);
        go.engineState().id = o.id;
        if (!o.parentId.empty()) reparent.push_back({&go, o.parentId, o.scope, path});
        if (!o.id.empty()) {
            // The first object keeps the id, so lookups still have one answer, and the second is
            // reported.
            if (ids.count(o.id))
                problem(path, "id \"" + o.id + "\" is used twice");
            else
                ids[o.id] = &go;
        }
        // An alias gives way without a report when the id is already taken.
        for (auto& a : o.aliases)
            if (!ids.count(a)) ids[a] = &go;
        placeTransform(go, o, path);
        for (auto& comp : o.components) {
            const ComponentType* ct = world.types().find(comp.type);
            if (!ct) {
                problem(path, comp.type + ": unknown component type");
                continue;
            }
            Component* c = nullptr;
            // Every object already has its Transform, so the fields are set on that one and none
            // is made.
            if (ct->name == "Transform") {
                c = &go.transform();
            } else {
                auto made = ct->make();
                // Taken before the move, which leaves `made` empty.
                c = made.get();
                go.attach(std::move(made));
            }
            built.push_back({c, path});
            // A field given more than once (in a prefab and again by an instance's "set") is set
            // once, from the values merged: objects key by key, anything else the last one wins.
            // Setting a list or an event twice would leave pending references in the first fill.
            std::vector<std::pair<std::string, Scoped>> merged;
            for (auto& [fname, sv] : comp.fields) {
                // The lambda names its own reference because C++17 does not let it capture a
                // structured binding directly.
                auto it = std::find_if(merged.begin(), merged.end(),
                                       [&name = fname](auto& m) { return m.first == name; });
                if (it == merged.end()) {
                    merged.push_back({fname, sv});
                    continue;
                }
                mergeInto(it->second.value, sv.value);
                it->second.scope = sv.scope;
            }
            for (auto& [fname, sv] : merged)
                values.setComponentField(*c, *ct, fname, sv.value, sv.scope,
                                         scene + ": " + path + ": " + comp.type + "." + fname);
        }
        return &go;
    }

    void enqueue(const ObjectDescription& o, Transform* parent, const std::string& parentPath,
                 GameObject** slot) {
        queue.push_back({&o, parent, join(parentPath, o.name), slot});
    }

    // Counted before building, since the queue grows while it is worked off and its size would not
    // do for progress().
    void countAll(const ObjectDescription& o) {
        ++total;
        for (auto& c : o.children)
            countAll(c);
    }

    // Builds up to n objects from the queue (children are queued behind their parent).
    bool stepBuild(size_t n) {
        size_t done = 0;
        while (queueDone < queue.size() && done < n) {
            // A copy, because enqueue() below appends to the queue and may move its storage.
            Pending p = queue[queueDone++];
            GameObject* go = buildOne(*p.plan, p.parent, p.path);
            if (p.slot) *p.slot = go;
            // Children go to the end of the queue, so the tree is built level by level: a parent
            // exists before its children, and siblings keep their order.
            for (auto& ch : p.plan->children)
                enqueue(ch, &go->transform(), p.path, nullptr);
            ++done;
        }
        return queueDone >= queue.size();
    }

    void resolve() {
        for (auto& r : reparent) {
            GameObject* p = lookup(r.parentId, r.scope);
            if (!p) {
                problem(r.path, "parent: no object with id \"" + r.parentId + "\"");
                continue;
            }
            // Walks from the new parent up to its root; meeting the object itself would mean a
            // loop. Moves are made in order, so when A asks for B and B for A, the first succeeds
            // and the second is refused.
            for (Transform* a = &p->transform(); a; a = a->parent())
                if (a == &r.go->transform()) {
                    problem(r.path, "parent: \"" + r.parentId + "\" lies inside this object");
                    p = nullptr;
                    break;
                }
            if (p) r.go->transform().setParent(&p->transform(), false);
        }
        values.resolve([this](const std::string& id, const std::string& scope) { return lookup(id, scope); });
    }

    // A material names its texture by text, drawn only later: the assets tell now whether it
    // gives an image.
    void checkTextures() {
        for (auto& [c, path] : built) {
            auto* r = dynamic_cast<MeshRenderer*>(c);
            if (!r || r->material.texture.empty()) continue;
            std::string err;
            if (!world.assets().checkTexture(r->material.texture, err))
                problems.push_back(scene + ": " + path + ": MeshRenderer.material.texture: texture \"" +
                                   r->material.texture + "\": " + err);
        }
    }

    // Has to run after resolve(), which binds the references. It looks at the components' own
    // fields, not into structs or lists. A required reference whose id was not found can get two
    // lines, one from resolve() and one from here.
    void checkRequired() {
        for (auto& [c, path] : built) {
            const ComponentType* ct = world.types().find(c->typeName());
            if (!ct) continue;
            void* self = ct->self(c);
            for (auto& f : ct->table->fields) {
                if (f.optional || f.runtime) continue;
                if (f.type->kind != ValueKind::ObjectRef && f.type->kind != ValueKind::ComponentRef) continue;
                if (!f.type->refIsSet(f.access(self)))
                    problems.push_back(scene + ": " + path + ": " + ct->name + "." + f.name +
                                       ": reference is not set");
            }
        }
    }
};

// impl_ copies assetsDir before it is moved from. That holds only while impl_ is declared ahead of
// assetsDir_, because members are initialised in the order of the class.
SceneLoader::SceneLoader(World& world, std::string assetsDir)
    : impl_(std::make_shared<Impl>(world, assetsDir)), world_(world), assetsDir_(std::move(assetsDir)) {}

// Drops any earlier load and plans a new one. `doc` may go afterwards, as the plan holds copies.
// On false `problems` is replaced, not added to, and nothing is queued.
bool SceneLoader::prepare(const std::string& sceneName, const json& doc, std::vector<std::string>& problems) {
    impl_ = std::make_shared<Impl>(world_, assetsDir_);
    impl_->values.setTexts(texts_, assetsDir_);
    Impl& m = *impl_;
    m.scene = sceneName;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        m.problem("", "a scene file is an object with an \"objects\" list");
        problems = m.problems;
        return false;
    }
    for (auto& [k, v] : doc.items())
        if (k != "objects" && k != "name" && k != "comment")
            m.problem("", "unknown scene property \"" + k + "\"");
    for (auto& o : doc["objects"]) {
        ObjectDescription plan;
        if (m.expand(o, "", "", 0, 0, plan)) m.plan.roots.push_back(std::move(plan));
    }
    // Tested only after all entries are expanded, so one run lists the problems of the whole plan.
    // An unknown property is enough to stop the load.
    if (!m.problems.empty()) {
        problems = m.problems;
        return false;
    }
    // Sized once, because the queue keeps the address of each slot. For the same reason the roots
    // are queued in a loop of their own, after the last push_back to `plan.roots`.
    m.rootSlots.assign(m.plan.roots.size(), nullptr);
    for (size_t i = 0; i < m.plan.roots.size(); ++i) {
        m.countAll(m.plan.roots[i]);
        m.enqueue(m.plan.roots[i], nullptr, "", &m.rootSlots[i]);
    }
    return true;
}

// True when nothing is left to build, which is also the answer before prepare() or after it
// failed.
bool SceneLoader::step(size_t maxObjects) {
    return impl_->stepBuild(maxObjects);
}

// With 3 of 12 objects built it gives 0.25. An empty scene counts as done, which also avoids a
// division by zero. The work of finish() is not part of it, so 1 does not mean that references are
// bound.
float SceneLoader::progress() const {
    return impl_->total == 0 ? 1.0f : float(impl_->queueDone) / float(impl_->total);
}

BuildResult SceneLoader::finish() {
    Impl& m = *impl_;
    // Builds whatever the steps have left, so finish() may follow prepare() directly.
    m.stepBuild(std::numeric_limits<size_t>::max());
    m.resolve();
    m.checkRequired();
    m.checkTextures();
    BuildResult r;
    r.problems = m.problems;
    // The result then carries the problems alone, with no roots or ids, and the objects built go
    // to discard().
    if (!r.problems.empty() && !keepOnProblems_) {
        world_.discard(m.rootSlots);
        return r;
    }
    // The top-level objects in file order, including those that "parent" has moved under another.
    r.roots = m.rootSlots;
    r.ids = m.ids;
    return r;
}

// The whole load in one call. Problems of the plan come back in the result just like those of the
// build.
BuildResult SceneLoader::build(const std::string& sceneName, const json& doc) {
    std::vector<std::string> problems;
    if (!prepare(sceneName, doc, problems)) {
        BuildResult r;
        r.problems = problems;
        return r;
    }
    return finish();
}

BuildResult SceneLoader::buildFile(const std::string& sceneName) {
    return buildFile(sceneName, assetsDir_ + "/scenes/" + sceneName + ".json");
}

BuildResult SceneLoader::buildFile(const std::string& sceneName, const std::string& path) {
    std::string err;
    auto doc = readJsonFile(path, err);
    // The file is read before prepare() is called, so a failure here leaves the loader's state as
    // it was.
    if (!doc) {
        BuildResult r;
        r.problems.push_back(err);
        return r;
    }
    return build(sceneName, *doc);
}

}  // namespace gloam
