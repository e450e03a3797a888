// Assets referenced by name from scene data: audio clips, sprites, meshes, materials, animation clips.
#pragma once

#include <memory>
#include <string>

#include "platform/reflect.h"

namespace gloam {

// Numbering starts at 1, so a zero assetKind matches none of these.
enum class AssetKind { AudioClip = 1, Sprite, Mesh, Material, AnimationClip, Font };

class Asset {
  public:
    explicit Asset(std::string name) : name_(std::move(name)) {}
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }
    virtual AssetKind kind() const = 0;

  private:
    std::string name_;
};

// Describes a field that holds a shared asset of type A, which must supply kAssetName and kKind.
// The descriptor is built once, at the first call.
template <class A>
requires std::is_base_of_v<Asset, A>
struct TypeOf<std::shared_ptr<const A>> {
    static const TypeDesc& get() {
        static const TypeDesc d = [] {
            TypeDesc t;
            t.kind = ValueKind::Asset;
            t.name = A::kAssetName;
            t.assetKind = static_cast<int>(A::kKind);
            t.bindAsset = [](void* f, std::shared_ptr<const Asset> a) {
                auto typed = std::dynamic_pointer_cast<const A>(a);
                // A null asset is accepted and clears the field. An asset of another type is
                // refused before the write, so the field keeps its old value.
                if (a && !typed) return false;
                *static_cast<std::shared_ptr<const A>*>(f) = typed;
                return true;
            };
            // The pointer is borrowed: the field keeps ownership, and an empty field gives null.
            t.assetOf = [](const void* f) -> const Asset* {
                return static_cast<const std::shared_ptr<const A>*>(f)->get();
            };
            return t;
        }();
        return d;
    }
};

}  // namespace gloam
