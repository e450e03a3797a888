/*
 * Turns JSON values into component fields, transforms and event bindings through the reflection
 * tables, and turns fields back into JSON. Plain values are stored at once by setValue(), which
 * calls itself for list elements and struct members; a bad value adds a line to the shared problem
 * list and the work goes on. References and events name objects by id, so they are only queued,
 * with raw pointers into their fields, and resolve() must run later while those fields still stand
 * at the same address. fieldValue() goes the other way, kind by kind.
 */
#include "engine/scene/field_writer.h"

#include <cmath>
#include <limits>

namespace gloam {

using nlohmann::json;

namespace {

// Bounds the recursion of setValue() through lists and structs, so that a deeply nested value ends
// in a problem line and not in an exhausted stack.
constexpr int kMaxDepth = 64;  // values nested deeper than this are refused

// Infinities and NaN are refused like non-numbers. `out` may be written even when the result is
// false, so it counts only on true.
bool number(const json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

// A list of exactly `n` numbers; with `got`, of 2 to `n`.
bool floats(const json& v, size_t n, float* out, size_t* got = nullptr) {
    if (!v.is_array()) return false;
    if (got) {
        // `*got` is the length found. Slots of `out` past it stay untouched, so callers look at it
        // before they use the last ones.
        if (v.size() < 2 || v.size() > n) return false;
        *got = v.size();
    } else if (v.size() != n) {
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        double d;
        // A bad element stops the loop with the earlier ones already written. Callers pass a
        // scratch array and copy it only on true, so a field is never half set.
        if (!number(v[i], d)) return false;
        out[i] = float(d);
    }
    return true;
}

// Alpha is 1 when it is left out. List values are taken as given, neither scaled nor clamped, and
// `c` is untouched on false.
bool parseColor(const json& v, Color& c) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        unsigned vals[4] = {0, 0, 0, 255};
        // One pair of hex digits per channel: "#ff8000" has 7 characters, so (7 - 1) / 2 = 3
        // pairs, at positions 1, 3 and 5, give 255, 128 and 0, while alpha keeps its 255.
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
            try {
                vals[i] = unsigned(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16));
            } catch (...) {
                // stoul throws when it finds nothing to convert, as with "zz"; here that just
                // means the text is no colour.
                return false;
            }
        }
        c = {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
        return true;
    }
    float f[4] = {1, 1, 1, 1};
    size_t got = 0;
    // floats() lets a list of 2 through, so the lower limit of 3 is tested here.
    if (!floats(v, 4, f, &got) || got < 3) return false;
    c = {f[0], f[1], f[2], got == 4 ? f[3] : 1.0f};
    return true;
}

}  // namespace

std::string jsonKindName(const json& v) {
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

// A reference or event waiting for its object to be looked up. `field` and `binding` are plain
// pointers into the component, so the component, and any list or event around them, must not be
// moved, refilled or freed between setValue() and resolve().
struct FieldWriter::Pending {
    enum class Kind { ObjectRef, ComponentRef, Event } kind;
    void* field;
    const TypeDesc* type;
    std::string id;
    std::string scope;
    std::string where;
    // Set for events alone: each binding gets its own entry, pointing at its element in the
    // event's list.
    UIEvent::Binding* binding = nullptr;
};

FieldWriter::FieldWriter(World& world, std::vector<std::string>& problems)
    : world_(world), problems_(problems) {}

// Defined here because destroying the vector of Pending needs the full type, which the header does
// not have.
FieldWriter::~FieldWriter() = default;

void FieldWriter::setTexts(std::shared_ptr<const TextTable> texts, std::string assetsDir) {
    texts_ = std::move(texts);
    assetsDir_ = std::move(assetsDir);
}

// Three names are handled before the reflection table is asked: "enabled", "comment" and "textId".
// A reflected field with one of these names could not be reached through this method.
void FieldWriter::setComponentField(Component& c, const ComponentType& ct, const std::string& name,
                                    const json& value, const std::string& scope, const std::string& where) {
    if (name == "enabled") {
        auto* b = dynamic_cast<Behaviour*>(&c);
        if (!b)
            problems_.push_back(where + ": this component cannot be switched off");
        else if (!value.is_boolean())
            problems_.push_back(where + ": expected true or false, got " + jsonKindName(value));
        else
            b->setEnabled(value.get<bool>());
        return;
    }
    if (name == "comment") return;
    // The field accessors work from a void pointer, and self() gives the one that fits the
    // concrete type; the address of the Component base need not be the same.
    void* self = ct.self(&c);
    if (name == "textId") {
        applyTextId(ct, self, value, where);
        return;
    }
    const FieldDesc* fd = ct.table->findField(name);
    if (!fd) {
        problems_.push_back(where + ": unknown field");
        return;
    }
    setValue(fd->access(self), *fd->type, value, scope, where);
}

// Every text in a language that the type declares, from one entry of the text table.
void FieldWriter::applyTextId(const ComponentType& ct, void* self, const json& v, const std::string& where) {
    std::vector<const FieldDesc*> languages;
    for (auto& f : ct.table->fields)
        if (!f.language.empty()) languages.push_back(&f);
    if (languages.empty()) {
        problems_.push_back(where + ": " + ct.name + " has no texts to take from the text table");
        return;
    }
    if (!v.is_string()) {
        problems_.push_back(where + ": expected a text id, got " + jsonKindName(v));
        return;
    }
    // Read on first need and kept, so later text ids cost no file access. A table with an error is
    // kept too, and each further text id reports that error again.
    if (!texts_) texts_ = TextTable::read(assetsDir_ + "/texts.json");
    if (!texts_->error().empty()) {
        problems_.push_back(where + ": " + texts_->error());
        return;
    }
    const std::string id = v.get<std::string>();
    const TextTable::Entry* entry = texts_->find(id);
    if (!entry) {
        problems_.push_back(where + ": no text \"" + id + "\" in " + texts_->path());
        return;
    }
    for (const FieldDesc* f : languages) {
        auto it = entry->find(f->language);
        // A language missing from the entry takes the fallback language's text. When that is
        // missing as well, the field keeps what it had.
        if (it == entry->end()) it = entry->find(TextTable::kFallbackLanguage);
        if (it != entry->end()) *static_cast<std::string*>(f->access(self)) = it->second;
    }
}

// `ptr` must point at an object of the type that `t` describes, since the casts below check
// nothing. Values are checked before they are stored, so a refused number, text or colour leaves
// the old one in place.
void FieldWriter::setValue(void* ptr, const TypeDesc& t, const json& v, const std::string& scope,
                           const std::string& where, int depth) {
    auto bad = [&](const std::string& expected) {
        problems_.push_back(where + ": expected " + expected + ", got " + jsonKindName(v));
    };
    if (depth > kMaxDepth) {
        problems_.push_back(where + ": nested too deep");
        return;
    }
    switch (t.kind) {
        case ValueKind::Bool:
            if (!v.is_boolean()) return bad("true or false");
            *static_cast<bool*>(ptr) = v.get<bool>();
            return;
        case ValueKind::Int: {
            double d;
            // A double holds every 32-bit int exactly, so 3.0 is taken as 3 while 3.5 is refused.
            // The range is tested before the cast because converting an out-of-range double to int
            // is undefined.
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
            // Three numbers are angles for Quaternion::euler(), four are components. The four are
            // normalized: [0, 0, 0, 2] becomes [0, 0, 0, 1].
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
            // Null queues nothing and leaves the field as it is.
            if (v.is_null()) return;
            if (!v.is_string()) return bad("an object id");
            // Only the id is kept for now, since the object it names may not have been built yet.
            pending_.push_back(
                {t.kind == ValueKind::ObjectRef ? Pending::Kind::ObjectRef : Pending::Kind::ComponentRef, ptr,
                 &t, v.get<std::string>(), scope, where});
            return;
        case ValueKind::Asset: {
            // Null and an empty name ask for no asset: the field keeps its value and nothing is
            // reported.
            if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return;
            if (!v.is_string()) return bad("an asset name");
            std::string err;
            auto a = world_.assets().get(static_cast<AssetKind>(t.assetKind), v.get<std::string>(), err);
            if (!a) {
                problems_.push_back(where + ": " + t.name + " \"" + v.get<std::string>() + "\": " + err);
                return;
            }
            if (!t.bindAsset(ptr, a))
                problems_.push_back(where + ": \"" + v.get<std::string>() + "\" is not a " + t.name);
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
                    problems_.push_back(where +
                                        ": each binding needs \"target\" (an id) and \"call\" (Type.Op), "
                                        "and an optional text \"arg\"");
                    // Only the malformed binding is dropped; the others still go in.
                    continue;
                }
                ev.bindings().push_back({b["target"].get<std::string>(), b["call"].get<std::string>(),
                                         b.contains("arg") ? b["arg"].get<std::string>() : "", nullptr});
            }
            // Pointers are taken only when the list is complete, because a push_back that
            // reallocated would leave earlier ones dangling. `invoke` stays null until bindEvent()
            // fills it.
            for (auto& b : ev.bindings())
                pending_.push_back({Pending::Kind::Event, ptr, &t, b.target, scope, where, &b});
            return;
        }
        case ValueKind::List: {
            if (!v.is_array()) return bad("a list");
            t.listClear(ptr);
            // All elements are made first and filled afterwards: filling may queue pointers into
            // an element, and a later append could move it.
            for (size_t i = 0; i < v.size(); ++i)
                t.listAppend(ptr);
            for (size_t i = 0; i < v.size(); ++i)
                setValue(t.listAt(ptr, i), *t.element, v[i], scope, where + "[" + std::to_string(i) + "]",
                         depth + 1);
            return;
        }
        case ValueKind::Struct: {
            if (!v.is_object()) return bad("an object");
            // Members that the value does not name are left alone, so a partial object changes
            // only what it lists.
            for (auto& [k, fv] : v.items()) {
                const FieldDesc* fd = nullptr;
                for (auto& f : *t.fields)
                    if (f.name == k) fd = &f;
                if (!fd) {
                    problems_.push_back(where + "." + k + ": unknown field");
                    continue;
                }
                setValue(fd->access(ptr), *fd->type, fv, scope, where + "." + k, depth + 1);
            }
            return;
        }
    }
}

// Each part is checked on its own: a wrong one is reported and leaves its part of the transform
// alone, while the others are still applied.
void FieldWriter::placeTransform(Transform& t, const json& position, const json& rotation, const json& scale,
                                 const json& rect, const std::string& where) {
    float f[4];
    size_t got = 0;
    auto problem = [&](const std::string& what) { problems_.push_back(where + ": " + what); };
    if (!rect.is_null()) {
        auto& r = t.rect();
        // json keeps object keys sorted, so "anchor" comes before "anchorMax" and "anchorMin"
        // wherever the file puts them, and these refine it: anchor [0.5, 0.5] with anchorMax [1,
        // 0.5] gives anchorMin (0.5, 0.5) and anchorMax (1, 0.5).
        for (auto& [k, v] : rect.items()) {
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
                    problem("rect.ignoreSafeArea: expected true or false");
                continue;
            }
            if (k == "anchor") {
                if (floats(v, 2, f))
                    r.anchorMin = r.anchorMax = {f[0], f[1]};
                else
                    problem("rect.anchor: expected a list of 2 numbers");
                continue;
            }
            if (!dst) {
                problem("rect." + k + ": unknown rect property");
                continue;
            }
            if (floats(v, 2, f))
                *dst = {f[0], f[1]};
            else
                problem("rect." + k + ": expected a list of 2 numbers");
        }
    }
    if (!position.is_null()) {
        if (floats(position, 3, f))
            t.setLocalPosition({f[0], f[1], f[2]});
        else
            problem("position: expected a list of 3 numbers");
    }
    if (!rotation.is_null()) {
        if (floats(rotation, 4, f, &got) && got >= 3)
            t.setLocalRotation(got == 3 ? Quaternion::euler(f[0], f[1], f[2])
                                        : Quaternion{f[0], f[1], f[2], f[3]}.normalized());
        else
            problem("rotation: expected a list of 3 angles or 4 components");
    }
    if (!scale.is_null()) {
        if (floats(scale, 3, f))
            t.setLocalScale({f[0], f[1], f[2]});
        else
            problem("scale: expected a list of 3 numbers");
    }
}

// Each entry is tried once: one that fails is reported and dropped, its field left unbound.
// Clearing the list at the end also lets go of the raw pointers, so the writer can take further
// values.
void FieldWriter::resolve(const Lookup& lookup) {
    for (auto& d : pending_) {
        GameObject* target = lookup(d.id, d.scope);
        if (!target) {
            problems_.push_back(d.where + ": no object with id \"" + d.id + "\"");
            continue;
        }
        if (d.kind == Pending::Kind::ObjectRef) {
            *static_cast<Ref<GameObject>*>(d.field) = Ref<GameObject>(target);
        } else if (d.kind == Pending::Kind::ComponentRef) {
            // The id names an object, not a component, so bindRef() has to find one of the field's
            // type on it.
            if (!d.type->bindRef(d.field, target))
                problems_.push_back(d.where + ": object \"" + d.id + "\" has no " + d.type->name +
                                    " component");
        } else {
            bindEvent(d, *target);
        }
    }
    pending_.clear();
}

// Turns the text "Type.Op" of a binding into a closure in `invoke`. Names and argument are checked
// here, so a mistake shows when the references are resolved and not when the event fires. On
// failure `invoke` is not set.
void FieldWriter::bindEvent(Pending& d, GameObject& target) {
    UIEvent::Binding& b = *d.binding;
    auto dot = b.call.find('.');
    if (dot == std::string::npos) {
        problems_.push_back(d.where + ": call \"" + b.call + "\" is not of the form Type.Op");
        return;
    }
    std::string type = b.call.substr(0, dot), op = b.call.substr(dot + 1);
    // GameObject is answered here, before the component types are searched. Its argument is turned
    // into a bool now, so the closure has no text left to check.
    if (type == "GameObject") {
        if (op != "SetActive" || (b.arg != "true" && b.arg != "false")) {
            problems_.push_back(d.where + ": GameObject offers SetActive with \"true\" or \"false\"");
            return;
        }
        bool on = b.arg == "true";
        // The closure holds a Ref and tests it on each call, so an event whose target is gone does
        // nothing.
        Ref<GameObject> ref(&target);
        b.invoke = [ref, on] {
            if (GameObject* g = ref.get()) g->setActive(on);
        };
        return;
    }
    const ComponentType* ct = world_.types().find(type);
    if (!ct) {
        problems_.push_back(d.where + ": call \"" + b.call + "\": unknown type " + type);
        return;
    }
    const OpDesc* od = ct->table->findOp(op);
    if (!od) {
        problems_.push_back(d.where + ": call \"" + b.call + "\": " + type + " has no operation " + op);
        return;
    }
    if (!od->takesText && !b.arg.empty()) {
        problems_.push_back(d.where + ": call \"" + b.call + "\" takes no argument");
        return;
    }
    Component* comp = nullptr;
    // The loop runs to the end, so of several components of the type the last one is called.
    for (auto& c : target.components())
        if (c->typeName() == type) comp = c.get();
    if (!comp) {
        problems_.push_back(d.where + ": object \"" + d.id + "\" has no " + type + " component");
        return;
    }
    Ref<Component> ref(comp);
    auto self = ct->self;
    std::function<void(void*, const std::string&)> call = od->call;
    // Copies for the closure, which outlives this call. `name` has to live inside it because
    // runHook() is given its c_str().
    std::string arg = b.arg, name = od->name;
    // the world outlives every object it holds, and so every binding
    b.invoke = [w = &world_, ref, self, call, arg, name] {
        Component* c = ref.get();
        if (!c) return;
        w->runHook(*c, name.c_str(), [&] { call(self(c), arg); });
    };
}

namespace {

json vector(std::initializer_list<float> v) {
    json out = json::array();
    for (float f : v)
        out.push_back(f);
    return out;
}

// Empty both for no object and for an object without an id; fieldValue() writes null for either.
std::string idOf(const GameObject* go) {
    return go ? go->engineState().id : std::string();
}

}  // namespace

json fieldValue(const void* ptr, const TypeDesc& t) {
    switch (t.kind) {
        case ValueKind::Bool:
            return *static_cast<const bool*>(ptr);
        case ValueKind::Int:
            return *static_cast<const int*>(ptr);
        case ValueKind::Float:
            // Widened to the double that json stores, so 0.1 may show as 0.10000000149, but
            // narrowing it on reading gives the same float.
            return *static_cast<const float*>(ptr);
        case ValueKind::Double:
            return *static_cast<const double*>(ptr);
        case ValueKind::String:
            return *static_cast<const std::string*>(ptr);
        case ValueKind::Vector2: {
            auto v = *static_cast<const Vector2*>(ptr);
            return vector({v.x, v.y});
        }
        case ValueKind::Vector3: {
            auto v = *static_cast<const Vector3*>(ptr);
            return vector({v.x, v.y, v.z});
        }
        case ValueKind::Quaternion: {
            auto q = *static_cast<const Quaternion*>(ptr);
            // Four components and not three angles, so reading it back does not go through
            // euler().
            return vector({q.x, q.y, q.z, q.w});
        }
        case ValueKind::Color: {
            auto c = *static_cast<const Color*>(ptr);
            return vector({c.r, c.g, c.b, c.a});
        }
        case ValueKind::ObjectRef: {
            std::string id = idOf(static_cast<const Ref<GameObject>*>(ptr)->get());
            return id.empty() ? json() : json(id);
        }
        case ValueKind::ComponentRef: {
            // The id is that of the component's object; the type of the field tells which
            // component on it is meant.
            const Component* c = t.refTarget ? t.refTarget(ptr) : nullptr;
            std::string id = c ? idOf(&c->gameObject()) : "";
            return id.empty() ? json() : json(id);
        }
        case ValueKind::Asset: {
            const Asset* a = t.assetOf ? t.assetOf(ptr) : nullptr;
            return a ? json(a->name()) : json();
        }
        case ValueKind::Event: {
            json out = json::array();
            for (auto& b : static_cast<const UIEvent*>(ptr)->bindings()) {
                json e = {{"target", b.target}, {"call", b.call}};
                // Left out when empty, since setValue() reads a missing "arg" as an empty one.
                // `invoke` is not written, as bindEvent() makes it anew from the texts.
                if (!b.arg.empty()) e["arg"] = b.arg;
                out.push_back(std::move(e));
            }
            return out;
        }
        case ValueKind::List: {
            json out = json::array();
            // listAt() takes a non-const pointer, so const is cast away, though the elements are
            // only read.
            void* list = const_cast<void*>(ptr);
            for (size_t i = 0, n = t.listSize(ptr); i < n; ++i)
                out.push_back(fieldValue(t.listAt(list, i), *t.element));
            return out;
        }
        case ValueKind::Struct: {
            json out = json::object();
            for (auto& f : *t.fields)
                out[f.name] = fieldValue(f.access(const_cast<void*>(ptr)), *f.type);
            return out;
        }
    }
    return json();
}

}  // namespace gloam
