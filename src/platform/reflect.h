// The reflection table every script and engine component declares once:
//
//   static void reflect(Fields<Key>& f) {
//       f.field("SV", &Key::SV);
//       f.field("KeyID", &Key::KeyID);
//       f.field("WithTheKey", &Key::WithTheKey).runtime();   // state, not scene-configured
//       f.op("TakeKey", &Key::TakeKey);
//   }
//
// A text in one language is declared with its language code (ISO 639-1); a scene then gives the
// component all of its texts at once by a text id of the game's text table ("textId": "prompt.take_key"):
//       f.translated("ENGLISH_Text", &Translator::ENGLISH_Text, "en");
//
// The same table serves the scene loader, the validator and the inspector.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

namespace gloam {

class GameObject;
class Component;
class Asset;
class UIEvent;

enum class ValueKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Quaternion,
    Color,
    ObjectRef,     // Ref<GameObject>: written as an object id
    ComponentRef,  // Ref<SomeComponent>: written as the id of an object that carries it
    Asset,         // shared_ptr<const SomeAsset>: written as the asset's name
    Event,         // UIEvent: a list of {"target": id, "call": "Type.Op", "arg": text}
    List,          // std::vector<...>: a JSON array
    Struct,        // a nested plain object with its own reflect()
};

struct FieldDesc;

struct TypeDesc {
    ValueKind kind = ValueKind::Int;
    std::string name;  // "float", "GameObject", "Save", "AudioClip", "List<float>", ...
    // ComponentRef: binds a target object; false when the object lacks the component
    bool (*bindRef)(void* field, GameObject* target) = nullptr;
    bool (*refIsSet)(const void* field) = nullptr;
    Component* (*refTarget)(const void* field) = nullptr;  // ComponentRef: the live target or null
    // Asset: binds a resolved asset; false when it is of another kind
    bool (*bindAsset)(void* field, std::shared_ptr<const Asset> asset) = nullptr;
    const Asset* (*assetOf)(const void* field) = nullptr;  // the bound asset or null
    int assetKind = 0;
    // List
    const TypeDesc* element = nullptr;
    void* (*listAppend)(void* list) = nullptr;
    void (*listClear)(void* list) = nullptr;
    size_t (*listSize)(const void* list) = nullptr;
    void* (*listAt)(void* list, size_t i) = nullptr;
    // Struct
    const std::vector<FieldDesc>* fields = nullptr;
};

struct FieldDesc {
    std::string name;
    const TypeDesc* type = nullptr;
    std::function<void*(void*)> access;  // self -> field
    bool optional = false;               // a reference that may stay unset
    bool runtime = false;                // run-time state: readable, not set by scene data
    std::string language;  // a text in this language (ISO 639-1), filled from the text table by a text id
};

struct OpDesc {
    std::string name;
    bool takesText = false;
    std::function<void(void* self, const std::string& arg)> call;
};

template <class V, class = void>
struct TypeOf;  // specialised below and in the component headers

template <class T>
class Fields;

template <class T>
concept Reflectable = requires(Fields<T>& f) {
    T::reflect(f);
};

template <class T>
class Fields {
  public:
    class FieldRef {
      public:
        explicit FieldRef(FieldDesc& d) : d_(d) {}
        // A reference that may stay unset in the scene.
        FieldRef& optional() {
            d_.optional = true;
            return *this;
        }
        // Run-time state: not scene-configured.
        FieldRef& runtime() {
            d_.runtime = true;
            return *this;
        }

      private:
        FieldDesc& d_;
    };

    template <class M, class B>
    requires std::is_base_of_v<B, T> FieldRef field(const char* name, M B::*member) {
        FieldDesc d;
        d.name = name;
        d.type = &TypeOf<M>::get();
        d.access = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
        fields_.push_back(std::move(d));
        return FieldRef(fields_.back());
    }
    // A text in one language, which a text id of the text table fills.
    template <class B>
    requires std::is_base_of_v<B, T> FieldRef translated(const char* name, std::string B::*member,
                                                         const char* language) {
        FieldRef r = field(name, member);
        fields_.back().language = language;
        return r;
    }
    void op(const char* name, void (T::*fn)()) {
        ops_.push_back(
            {name, false, [fn](void* self, const std::string&) { (static_cast<T*>(self)->*fn)(); }});
    }
    void op(const char* name, void (T::*fn)(const std::string&)) {
        ops_.push_back(
            {name, true, [fn](void* self, const std::string& a) { (static_cast<T*>(self)->*fn)(a); }});
    }
    void op(const char* name, void (T::*fn)(std::string)) {
        ops_.push_back(
            {name, true, [fn](void* self, const std::string& a) { (static_cast<T*>(self)->*fn)(a); }});
    }

    std::vector<FieldDesc>& fields() { return fields_; }
    std::vector<OpDesc>& ops() { return ops_; }

  private:
    std::vector<FieldDesc> fields_;
    std::vector<OpDesc> ops_;
};

// Collected table of a type.
struct TypeTable {
    std::vector<FieldDesc> fields;
    std::vector<OpDesc> ops;
    const FieldDesc* findField(const std::string& n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const OpDesc* findOp(const std::string& n) const {
        for (auto& o : ops)
            if (o.name == n) return &o;
        return nullptr;
    }
};

template <Reflectable T>
const TypeTable& tableOf() {
    static const TypeTable table = [] {
        Fields<T> f;
        T::reflect(f);
        return TypeTable{std::move(f.fields()), std::move(f.ops())};
    }();
    return table;
}

// ---- value types ----

template <ValueKind K>
const TypeDesc& scalarDesc(const char* name) {
    static const TypeDesc d{K, name};
    return d;
}

template <>
struct TypeOf<bool> {
    static const TypeDesc& get() { return scalarDesc<ValueKind::Bool>("bool"); }
};
template <>
struct TypeOf<int> {
    static const TypeDesc& get() { return scalarDesc<ValueKind::Int>("int"); }
};
template <class E>
struct TypeOf<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(sizeof(E) == sizeof(int), "scene-configured enumerations are int-sized");
    static const TypeDesc& get() { return scalarDesc<ValueKind::Int>("int"); }
};
template <>
struct TypeOf<float> {
    static const TypeDesc& get() { return scalarDesc<ValueKind::Float>("float"); }
};
template <>
struct TypeOf<double> {
    static const TypeDesc& get() { return scalarDesc<ValueKind::Double>("double"); }
};
template <>
struct TypeOf<std::string> {
    static const TypeDesc& get() { return scalarDesc<ValueKind::String>("text"); }
};
template <>
struct TypeOf<Vector2> {
    static const TypeDesc& get() { return scalarDesc<ValueKind::Vector2>("Vector2"); }
};
template <>
struct TypeOf<Vector3> {
    static const TypeDesc& get() { return scalarDesc<ValueKind::Vector3>("Vector3"); }
};
template <>
struct TypeOf<Quaternion> {
    static const TypeDesc& get() { return scalarDesc<ValueKind::Quaternion>("Quaternion"); }
};
template <>
struct TypeOf<Color> {
    static const TypeDesc& get() { return scalarDesc<ValueKind::Color>("Color"); }
};

template <class V>
struct TypeOf<std::vector<V>> {
    static const TypeDesc& get() {
        static const TypeDesc d = [] {
            TypeDesc t;
            t.kind = ValueKind::List;
            t.element = &TypeOf<V>::get();
            t.name = "List<" + t.element->name + ">";
            t.listAppend = [](void* l) -> void* {
                auto& v = *static_cast<std::vector<V>*>(l);
                v.emplace_back();
                return &v.back();
            };
            t.listClear = [](void* l) { static_cast<std::vector<V>*>(l)->clear(); };
            t.listSize = [](const void* l) { return static_cast<const std::vector<V>*>(l)->size(); };
            t.listAt = [](void* l, size_t i) -> void* { return &(*static_cast<std::vector<V>*>(l))[i]; };
            return t;
        }();
        return d;
    }
};

template <Reflectable S>
requires(!std::is_base_of_v<Component, S>) struct TypeOf<S> {
    static const TypeDesc& get() {
        static const TypeDesc d = [] {
            TypeDesc t;
            t.kind = ValueKind::Struct;
            t.name = "struct";
            t.fields = &tableOf<S>().fields;
            return t;
        }();
        return d;
    }
};

}  // namespace gloam
