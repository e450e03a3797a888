#include "engine/scene/loader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render.h"

namespace gloam {

using nlohmann::json;

namespace {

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

std::string kindName(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "true or false";
        case json::value_t::string:
            return "a text";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

}  // namespace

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
    json value;
    std::string scope;  // where references in the value are looked up first
};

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
    json position, rotation, scale, rect;
    std::vector<ComponentDescription> components;
    std::vector<ObjectDescription> children;
    std::string scope;
};

struct SceneLoader::Plan {
    std::vector<ObjectDescription> roots;
};

struct Deferred {
    enum class Kind { ObjectRef, ComponentRef, Event } kind;
    void* field;
    const TypeDesc* type;
    std::string id;
    std::string scope;
    std::string where;  // "scene: path: Type.field"
    UIEvent::Binding* binding = nullptr;
};

struct SceneLoader::Impl {
    World& world;
    std::string assets;
    std::string scene;
    std::vector<std::string> problems;
    std::map<std::string, std::shared_ptr<json>> prefabCache;
    int anonymous = 0;
    std::map<std::string, GameObject*> ids;
    std::vector<Deferred> deferred;
    struct Reparent {
        GameObject* go;
        std::string parentId, scope, path;
    };
    std::vector<Reparent> reparent;
    std::vector<std::pair<Component*, std::string>> built;  // component and its object path
    std::shared_ptr<const TextTable> texts;

    // incremental building
    struct Pending {
        const ObjectDescription* plan;
        Transform* parent;
        std::string path;
        GameObject** slot;
    };
    Plan plan;
    std::vector<Pending> queue;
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

    void applyObjectProps(ObjectDescription& o, const json& j, const std::string& path) {
        if (j.contains("name")) {
            if (j["name"].is_string())
                o.name = j["name"].get<std::string>();
            else
                problem(path, "name: expected a text, got " + kindName(j["name"]));
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string())
                o.tag = j["tag"].get<std::string>();
            else
                problem(path, "tag: expected a text, got " + kindName(j["tag"]));
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean())
                o.active = j["active"].get<bool>();
            else
                problem(path, "active: expected true or false, got " + kindName(j["active"]));
        }
        if (j.contains("parent")) {
            if (j["parent"].is_string())
                o.parentId = j["parent"].get<std::string>();
            else
                problem(path, "parent: expected an object id, got " + kindName(j["parent"]));
        }
        if (j.contains("position")) o.position = j["position"];
        if (j.contains("rotation")) o.rotation = j["rotation"];
        if (j.contains("scale")) o.scale = j["scale"];
        if (j.contains("rect")) {
            if (!o.rect.is_object()) o.rect = json::object();
            if (j["rect"].is_object())
                for (auto& [k, v] : j["rect"].items())
                    o.rect[k] = v;
            else
                problem(path, "rect: expected an object, got " + kindName(j["rect"]));
        }
    }

    void addComponents(ObjectDescription& o, const json& list, const std::string& scope,
                       const std::string& path) {
        if (!list.is_array()) {
            problem(path, "components: expected a list, got " + kindName(list));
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
            for (auto& [k, v] : c.items())
                if (k != "type") comp.fields.push_back({k, Scoped{v, scope}});
            o.components.push_back(std::move(comp));
        }
    }

    static std::string join(const std::string& path, const std::string& name) {
        return path.empty() ? name : path + "/" + name;
    }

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
            problem(here, "children: expected a list, got " + kindName(j["children"]));
            return;
        }
        for (auto& c : j["children"]) {
            ObjectDescription child;
            if (expand(c, scope, here, depth + 1, prefabDepth, child))
                out.children.push_back(std::move(child));
        }
    }

    bool expand(const json& j, const std::string& scope, const std::string& parentPath, int depth,
                int prefabDepth, ObjectDescription& out) {
        if (depth > kMaxDepth) {
            problem(parentPath, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
            return false;
        }
        if (!j.is_object()) {
            problem(parentPath, "expected an object, got " + kindName(j));
            return false;
        }
        std::string local;
        if (j.contains("id")) {
            if (j["id"].is_string())
                local = j["id"].get<std::string>();
            else
                problem(parentPath, "id: expected a text, got " + kindName(j["id"]));
        }
        if (j.contains("prefab")) {
            if (!j["prefab"].is_string()) {
                problem(parentPath, "prefab: expected a text, got " + kindName(j["prefab"]));
                return false;
            }
            std::string name = j["prefab"].get<std::string>();
            std::string here =
                join(parentPath,
                     j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : name);
            if (prefabDepth >= kMaxPrefabDepth) {
                problem(here, "prefab \"" + name + "\" nested more than " + std::to_string(kMaxPrefabDepth) +
                                  " deep (does it contain itself?)");
                return false;
            }
            auto doc = prefab(name, here);
            if (!doc) return false;
            const json& root = doc->contains("root") ? (*doc)["root"] : *doc;
            std::string inner =
                scope + (local.empty() ? name + "#" + std::to_string(++anonymous) : local) + "/";
            if (!expand(root, inner, parentPath, depth, prefabDepth + 1, out)) return false;
            if (!out.id.empty()) out.aliases.push_back(out.id);
            out.id = local.empty() ? "" : scope + local;
            out.local = local;
            out.scope = scope;
            applyObjectProps(out, j, here);
            here = join(parentPath, out.name);
            if (j.contains("objects")) {
                if (!j["objects"].is_object()) {
                    problem(here, "objects: expected an object of local ids");
                } else {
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
            if (j.contains("add")) addComponents(out, j["add"], scope, here);
            if (j.contains("set")) {
                if (!j["set"].is_object()) {
                    problem(here, "set: expected an object of \"[local id:]Type.field\": value");
                } else {
                    for (auto& [key, v] : j["set"].items()) {
                        std::string lid, rest = key;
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
                        for (auto& c : t->components)
                            if (c.type == type) {
                                comp = &c;
                                break;
                            }
                        if (!comp) {
                            problem(join(here, t->name), "set: the object has no " + type + " component");
                            continue;
                        }
                        comp->fields.push_back({field, Scoped{v, scope}});
                    }
                }
            }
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

    // ---- values ----

    bool number(const json& v, double& out) {
        if (!v.is_number()) return false;
        out = v.get<double>();
        return std::isfinite(out);
    }

    bool floats(const json& v, size_t n, float* out, size_t* got = nullptr) {
        if (!v.is_array()) return false;
        if (got) {
            if (v.size() < 2 || v.size() > n) return false;
            *got = v.size();
        } else if (v.size() != n) {
            return false;
        }
        for (size_t i = 0; i < v.size(); ++i) {
            double d;
            if (!number(v[i], d)) return false;
            out[i] = float(d);
        }
        return true;
    }

    bool parseColor(const json& v, Color& c) {
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            if (s.size() != 7 && s.size() != 9) return false;
            if (s[0] != '#') return false;
            unsigned vals[4] = {0, 0, 0, 255};
            for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                try {
                    vals[i] = unsigned(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16));
                } catch (...) {
                    return false;
                }
            }
            c = {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
            return true;
        }
        float f[4] = {1, 1, 1, 1};
        size_t got = 0;
        if (!floats(v, 4, f, &got) || got < 3) return false;
        c = {f[0], f[1], f[2], got == 4 ? f[3] : 1.0f};
        return true;
    }

    void setValue(void* ptr, const TypeDesc& t, const json& v, const std::string& scope,
                  const std::string& where, int depth = 0) {
        auto bad = [&](const std::string& expected) {
            problems.push_back(where + ": expected " + expected + ", got " + kindName(v));
        };
        if (depth > kMaxDepth) {
            problems.push_back(where + ": nested too deep");
            return;
        }
        switch (t.kind) {
            case ValueKind::Bool:
                if (!v.is_boolean()) return bad("true or false");
                *static_cast<bool*>(ptr) = v.get<bool>();
                return;
            case ValueKind::Int: {
                double d;
                if (!number(v, d) || d != std::floor(d) || d < double(std::numeric_limits<int>::min()) ||
                    d > double(std::numeric_limits<int>::max()))
                    return bad("a whole number");
                *static_cast<int*>(ptr) = int(d);
                return;
            }
            case ValueKind::Float: {
                double d;
                if (!number(v, d)) return bad("a number");
                *static_cast<float*>(ptr) = float(d);
                return;
            }
            case ValueKind::Double: {
                double d;
                if (!number(v, d)) return bad("a number");
                *static_cast<double*>(ptr) = d;
                return;
            }
            case ValueKind::String:
                if (!v.is_string()) return bad("a text");
                *static_cast<std::string*>(ptr) = v.get<std::string>();
                return;
            case ValueKind::Vector2: {
                float f[2];
                if (!floats(v, 2, f)) return bad("a list of 2 numbers");
                *static_cast<Vector2*>(ptr) = {f[0], f[1]};
                return;
            }
            case ValueKind::Vector3: {
                float f[3];
                if (!floats(v, 3, f)) return bad("a list of 3 numbers");
                *static_cast<Vector3*>(ptr) = {f[0], f[1], f[2]};
                return;
            }
            case ValueKind::Quaternion: {
                float f[4];
                size_t got = 0;
                if (!floats(v, 4, f, &got) || got < 3) return bad("a list of 3 angles or 4 components");
                *static_cast<Quaternion*>(ptr) = got == 3 ? Quaternion::euler(f[0], f[1], f[2])
                                                          : Quaternion{f[0], f[1], f[2], f[3]}.normalized();
                return;
            }
            case ValueKind::Color: {
                Color c;
                if (!parseColor(v, c)) return bad("a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\"");
                *static_cast<Color*>(ptr) = c;
                return;
            }
            case ValueKind::ObjectRef:
            case ValueKind::ComponentRef:
                if (v.is_null()) return;
                if (!v.is_string()) return bad("an object id");
                deferred.push_back({t.kind == ValueKind::ObjectRef ? Deferred::Kind::ObjectRef
                                                                   : Deferred::Kind::ComponentRef,
                                    ptr, &t, v.get<std::string>(), scope, where});
                return;
            case ValueKind::Asset: {
                if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return;
                if (!v.is_string()) return bad("an asset name");
                std::string err;
                auto a = world.assets().get(static_cast<AssetKind>(t.assetKind), v.get<std::string>(), err);
                if (!a) {
                    problems.push_back(where + ": " + t.name + " \"" + v.get<std::string>() + "\": " + err);
                    return;
                }
                if (!t.bindAsset(ptr, a))
                    problems.push_back(where + ": \"" + v.get<std::string>() + "\" is not a " + t.name);
                return;
            }
            case ValueKind::Event: {
                if (!v.is_array()) return bad("a list of {\"target\", \"call\", \"arg\"}");
                auto& ev = *static_cast<UIEvent*>(ptr);
                ev.bindings().clear();
                ev.bindings().reserve(v.size());
                for (auto& b : v) {
                    if (!b.is_object() || !b.contains("target") || !b["target"].is_string() ||
                        !b.contains("call") || !b["call"].is_string() ||
                        (b.contains("arg") && !b["arg"].is_string())) {
                        problems.push_back(where +
                                           ": each binding needs \"target\" (an id) and \"call\" (Type.Op), "
                                           "and an optional text \"arg\"");
                        continue;
                    }
                    ev.bindings().push_back({b["target"].get<std::string>(), b["call"].get<std::string>(),
                                             b.contains("arg") ? b["arg"].get<std::string>() : "", nullptr});
                }
                for (auto& b : ev.bindings())
                    deferred.push_back({Deferred::Kind::Event, ptr, &t, b.target, scope, where, &b});
                return;
            }
            case ValueKind::List: {
                if (!v.is_array()) return bad("a list");
                t.listClear(ptr);
                for (size_t i = 0; i < v.size(); ++i)
                    t.listAppend(ptr);
                for (size_t i = 0; i < v.size(); ++i)
                    setValue(t.listAt(ptr, i), *t.element, v[i], scope, where + "[" + std::to_string(i) + "]",
                             depth + 1);
                return;
            }
            case ValueKind::Struct: {
                if (!v.is_object()) return bad("an object");
                for (auto& [k, fv] : v.items()) {
                    const FieldDesc* fd = nullptr;
                    for (auto& f : *t.fields)
                        if (f.name == k) fd = &f;
                    if (!fd) {
                        problems.push_back(where + "." + k + ": unknown field");
                        continue;
                    }
                    setValue(fd->access(ptr), *fd->type, fv, scope, where + "." + k, depth + 1);
                }
                return;
            }
        }
    }

    GameObject* lookup(const std::string& id, const std::string& scope) {
        // the innermost prefab instance first, then outwards, then the scene
        std::string s = scope;
        while (true) {
            if (auto it = ids.find(s + id); it != ids.end()) return it->second;
            if (s.empty()) break;
            s.pop_back();
            auto slash = s.rfind('/');
            s = slash == std::string::npos ? "" : s.substr(0, slash + 1);
        }
        return nullptr;
    }

    // ---- building ----

    void placeTransform(GameObject& go, const ObjectDescription& o, const std::string& path) {
        Transform& t = go.transform();
        float f[4];
        size_t got = 0;
        if (!o.rect.is_null()) {
            auto& r = t.rect();
            for (auto& [k, v] : o.rect.items()) {
                Vector2* dst = k == "anchorMin"          ? &r.anchorMin
                               : k == "anchorMax"        ? &r.anchorMax
                               : k == "pivot"            ? &r.pivot
                               : k == "anchoredPosition" ? &r.anchoredPosition
                               : k == "sizeDelta"        ? &r.sizeDelta
                                                         : nullptr;
                if (k == "ignoreSafeArea") {
                    if (v.is_boolean())
                        r.ignoreSafeArea = v.get<bool>();
                    else
                        problem(path, "rect.ignoreSafeArea: expected true or false");
                    continue;
                }
                if (k == "anchor") {
                    if (floats(v, 2, f))
                        r.anchorMin = r.anchorMax = {f[0], f[1]};
                    else
                        problem(path, "rect.anchor: expected a list of 2 numbers");
                    continue;
                }
                if (!dst) {
                    problem(path, "rect." + k + ": unknown rect property");
                    continue;
                }
                if (floats(v, 2, f))
                    *dst = {f[0], f[1]};
                else
                    problem(path, "rect." + k + ": expected a list of 2 numbers");
            }
        }
        if (!o.position.is_null()) {
            if (floats(o.position, 3, f))
                t.setLocalPosition({f[0], f[1], f[2]});
            else
                problem(path, "position: expected a list of 3 numbers");
        }
        if (!o.rotation.is_null()) {
            if (floats(o.rotation, 4, f, &got) && got >= 3)
                t.setLocalRotation(got == 3 ? Quaternion::euler(f[0], f[1], f[2])
                                            : Quaternion{f[0], f[1], f[2], f[3]}.normalized());
            else
                problem(path, "rotation: expected a list of 3 angles or 4 components");
        }
        if (!o.scale.is_null()) {
            if (floats(o.scale, 3, f))
                t.setLocalScale({f[0], f[1], f[2]});
            else
                problem(path, "scale: expected a list of 3 numbers");
        }
    }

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

    GameObject* buildOne(const ObjectDescription& o, Transform* parent, const std::string& path) {
        GameObject& go = world.createObject(o.name, parent);
        go.setTag(o.tag);
        go.setActive(o.active);
        go.engineState().id = o.id;
        if (!o.parentId.empty()) reparent.push_back({&go, o.parentId, o.scope, path});
        if (!o.id.empty()) {
            if (ids.count(o.id))
                problem(path, "id \"" + o.id + "\" is used twice");
            else
                ids[o.id] = &go;
        }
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
            if (ct->name == "Transform") {
                c = &go.transform();
            } else {
                auto made = ct->make();
                c = made.get();
                go.attach(std::move(made));
            }
            built.push_back({c, path});
            void* self = ct->self(c);
            // A field given more than once (in a prefab and again by an instance's "set") is set
            // once, from the values merged: objects key by key, anything else the last one wins.
            // Setting a list or an event twice would leave pending references in the first fill.
            std::vector<std::pair<std::string, Scoped>> merged;
            for (auto& [fname, sv] : comp.fields) {
                auto it = std::find_if(merged.begin(), merged.end(),
                                       [&name = fname](auto& m) { return m.first == name; });
                if (it == merged.end()) {
                    merged.push_back({fname, sv});
                    continue;
                }
                mergeInto(it->second.value, sv.value);
                it->second.scope = sv.scope;
            }
            for (auto& [fname, sv] : merged) {
                std::string where = scene + ": " + path + ": " + comp.type + "." + fname;
                if (fname == "enabled") {
                    auto* b = dynamic_cast<Behaviour*>(c);
                    if (!b)
                        problems.push_back(where + ": this component cannot be switched off");
                    else if (!sv.value.is_boolean())
                        problems.push_back(where + ": expected true or false, got " + kindName(sv.value));
                    else
                        b->setEnabled(sv.value.get<bool>());
                    continue;
                }
                if (fname == "comment") continue;
                if (fname == "textId") {
                    applyTextId(*ct, self, sv.value, where);
                    continue;
                }
                const FieldDesc* fd = ct->table->findField(fname);
                if (!fd) {
                    problems.push_back(where + ": unknown field");
                    continue;
                }
                setValue(fd->access(self), *fd->type, sv.value, sv.scope, where);
            }
        }
        return &go;
    }

    // Every text in a language that the type declares, from one entry of the text table.
    void applyTextId(const ComponentType& ct, void* self, const json& v, const std::string& where) {
        std::vector<const FieldDesc*> languages;
        for (auto& f : ct.table->fields)
            if (!f.language.empty()) languages.push_back(&f);
        if (languages.empty()) {
            problems.push_back(where + ": " + ct.name + " has no texts to take from the text table");
            return;
        }
        if (!v.is_string()) {
            problems.push_back(where + ": expected a text id, got " + kindName(v));
            return;
        }
        if (!texts) texts = TextTable::read(assets + "/texts.json");
        if (!texts->error().empty()) {
            problems.push_back(where + ": " + texts->error());
            return;
        }
        const std::string id = v.get<std::string>();
        const TextTable::Entry* entry = texts->find(id);
        if (!entry) {
            problems.push_back(where + ": no text \"" + id + "\" in " + texts->path());
            return;
        }
        for (const FieldDesc* f : languages) {
            auto it = entry->find(f->language);
            if (it == entry->end()) it = entry->find(TextTable::kFallbackLanguage);
            if (it != entry->end()) *static_cast<std::string*>(f->access(self)) = it->second;
        }
    }

    void enqueue(const ObjectDescription& o, Transform* parent, const std::string& parentPath,
                 GameObject** slot) {
        queue.push_back({&o, parent, join(parentPath, o.name), slot});
    }

    void countAll(const ObjectDescription& o) {
        ++total;
        for (auto& c : o.children)
            countAll(c);
    }

    // Builds up to n objects from the queue (children are queued behind their parent).
    bool stepBuild(size_t n) {
        size_t done = 0;
        while (queueDone < queue.size() && done < n) {
            Pending p = queue[queueDone++];
            GameObject* go = buildOne(*p.plan, p.parent, p.path);
            if (p.slot) *p.slot = go;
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
            for (Transform* a = &p->transform(); a; a = a->parent())
                if (a == &r.go->transform()) {
                    problem(r.path, "parent: \"" + r.parentId + "\" lies inside this object");
                    p = nullptr;
                    break;
                }
            if (p) r.go->transform().setParent(&p->transform(), false);
        }
        for (auto& d : deferred) {
            GameObject* target = lookup(d.id, d.scope);
            if (!target) {
                problems.push_back(d.where + ": no object with id \"" + d.id + "\"");
                continue;
            }
            if (d.kind == Deferred::Kind::ObjectRef) {
                *static_cast<Ref<GameObject>*>(d.field) = Ref<GameObject>(target);
            } else if (d.kind == Deferred::Kind::ComponentRef) {
                if (!d.type->bindRef(d.field, target))
                    problems.push_back(d.where + ": object \"" + d.id + "\" has no " + d.type->name +
                                       " component");
            } else {
                bindEvent(d, *target);
            }
        }
    }

    void bindEvent(Deferred& d, GameObject& target) {
        UIEvent::Binding& b = *d.binding;
        auto dot = b.call.find('.');
        if (dot == std::string::npos) {
            problems.push_back(d.where + ": call \"" + b.call + "\" is not of the form Type.Op");
            return;
        }
        std::string type = b.call.substr(0, dot), op = b.call.substr(dot + 1);
        if (type == "GameObject") {
            if (op != "SetActive" || (b.arg != "true" && b.arg != "false")) {
                problems.push_back(d.where + ": GameObject offers SetActive with \"true\" or \"false\"");
                return;
            }
            bool on = b.arg == "true";
            Ref<GameObject> ref(&target);
            b.invoke = [ref, on] {
                if (GameObject* g = ref.get()) g->setActive(on);
            };
            return;
        }
        const ComponentType* ct = world.types().find(type);
        if (!ct) {
            problems.push_back(d.where + ": call \"" + b.call + "\": unknown type " + type);
            return;
        }
        const OpDesc* od = ct->table->findOp(op);
        if (!od) {
            problems.push_back(d.where + ": call \"" + b.call + "\": " + type + " has no operation " + op);
            return;
        }
        if (!od->takesText && !b.arg.empty()) {
            problems.push_back(d.where + ": call \"" + b.call + "\" takes no argument");
            return;
        }
        Component* comp = nullptr;
        for (auto& c : target.components())
            if (c->typeName() == type) comp = c.get();
        if (!comp) {
            problems.push_back(d.where + ": object \"" + d.id + "\" has no " + type + " component");
            return;
        }
        Ref<Component> ref(comp);
        auto self = ct->self;
        std::function<void(void*, const std::string&)> call = od->call;
        std::string arg = b.arg, name = od->name;
        // the world outlives every object it holds, and so every binding
        b.invoke = [w = &world, ref, self, call, arg, name] {
            Component* c = ref.get();
            if (!c) return;
            w->runHook(*c, name.c_str(), [&] { call(self(c), arg); });
        };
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

SceneLoader::SceneLoader(World& world, std::string assetsDir)
    : impl_(std::make_shared<Impl>(world, assetsDir)), world_(world), assetsDir_(std::move(assetsDir)) {}

bool SceneLoader::prepare(const std::string& sceneName, const json& doc, std::vector<std::string>& problems) {
    impl_ = std::make_shared<Impl>(world_, assetsDir_);
    impl_->texts = texts_;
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
    if (!m.problems.empty()) {
        problems = m.problems;
        return false;
    }
    m.rootSlots.assign(m.plan.roots.size(), nullptr);
    for (size_t i = 0; i < m.plan.roots.size(); ++i) {
        m.countAll(m.plan.roots[i]);
        m.enqueue(m.plan.roots[i], nullptr, "", &m.rootSlots[i]);
    }
    return true;
}

bool SceneLoader::step(size_t maxObjects) {
    return impl_->stepBuild(maxObjects);
}

float SceneLoader::progress() const {
    return impl_->total == 0 ? 1.0f : float(impl_->queueDone) / float(impl_->total);
}

BuildResult SceneLoader::finish() {
    Impl& m = *impl_;
    m.stepBuild(std::numeric_limits<size_t>::max());
    m.resolve();
    m.checkRequired();
    m.checkTextures();
    BuildResult r;
    r.problems = m.problems;
    if (!r.problems.empty() && !keepOnProblems_) {
        world_.discard(m.rootSlots);
        return r;
    }
    r.roots = m.rootSlots;
    r.ids = m.ids;
    return r;
}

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
    if (!doc) {
        BuildResult r;
        r.problems.push_back(err);
        return r;
    }
    return build(sceneName, *doc);
}

}  // namespace gloam
