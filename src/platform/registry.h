// The component types a scene file can name, with their reflection tables and factories.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/object.h"

namespace gloam {

struct ComponentType {
    std::string name;
    const TypeTable* table = nullptr;
    std::function<std::unique_ptr<Component>()> make;
    // From a component of this type to the object its reflection table works on.
    void* (*self)(Component*) = nullptr;
    bool isScript = false;
};

class TypeRegistry {
  public:
    // Registers `T` under its kTypeName; `Impl` (an engine subclass of T) is what gets made.
    template <class T, class Impl = T>
    void add() {
        ComponentType t;
        t.name = T::kTypeName;
        t.table = &tableOf<T>();
        // An abstract platform type (AudioSource) gets its factory from the overload below; a
        // transform is made with its object only.
        if constexpr (!std::is_abstract_v<Impl> && requires { new Impl(); })
            t.make = [] { return std::make_unique<Impl>(); };
        t.self = [](Component* c) -> void* { return static_cast<T*>(c); };
        t.isScript = std::is_base_of_v<Script, T>;
        types_[t.name] = std::move(t);
    }
    // Registers `T` with a factory (for engine types that need constructor arguments).
    template <class T>
    void add(std::function<std::unique_ptr<Component>()> make) {
        add<T, T>();
        types_[T::kTypeName].make = std::move(make);
    }
    const ComponentType* find(const std::string& name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, ComponentType>& all() const { return types_; }

  private:
    std::map<std::string, ComponentType> types_;
};

}  // namespace gloam
