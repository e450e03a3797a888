// Assets by kind and name. Each engine service registers a provider for its kinds (the audio
// service makes clips, the renderer's mesh builder makes meshes, ...). Assets are made once and shared.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/asset.h"

namespace gloam {

class Assets {
public:
    using Provider = std::function<std::shared_ptr<const Asset>(const std::string& name, std::string& error)>;

    explicit Assets(std::string root = "assets") : root_(std::move(root)) {}
    const std::string& root() const { return root_; }
    void setRoot(std::string r) { root_ = std::move(r); }

    void setProvider(AssetKind kind, Provider p) { providers_[kind] = std::move(p); }
    bool hasProvider(AssetKind kind) const { return providers_.count(kind) != 0; }

    // The asset, made on first use; null with `error` set when it cannot be had.
    std::shared_ptr<const Asset> get(AssetKind kind, const std::string& name, std::string& error) {
        auto key = std::make_pair(kind, name);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        auto p = providers_.find(kind);
        if (p == providers_.end()) {
            error = "no provider for this kind of asset";
            return nullptr;
        }
        auto a = p->second(name, error);
        if (a) cache_[key] = a;
        return a;
    }
    template <class A>
    std::shared_ptr<const A> get(const std::string& name) {
        std::string err;
        return std::dynamic_pointer_cast<const A>(get(A::kKind, name, err));
    }

private:
    std::string root_;
    std::map<AssetKind, Provider> providers_;
    std::map<std::pair<AssetKind, std::string>, std::shared_ptr<const Asset>> cache_;
};

}  // namespace gloam
