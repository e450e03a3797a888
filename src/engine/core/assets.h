// Assets by kind and name. Each engine service registers a provider for its kinds (the audio
// service makes clips, the renderer's mesh builder makes meshes, ...). Assets are made once and shared.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/asset.h"

namespace gloam {

// ---- the game's own files ----
//
// Every file the game reads from its assets folder comes through readAssetFile. A name is resolved
// (links followed) and refused when it ends outside the folder; only a regular file of at most
// kMaxAssetFileBytes is read, never a FIFO (which would keep the game waiting) nor a device (which
// may never end). A refusal names the file and why, and never shows anything the file holds.

inline constexpr std::size_t kMaxAssetFileBytes = std::size_t(64) << 20;

enum class FileRead { Ok, Missing, Refused };

// Reads <root>/<relative> into `bytes`. On failure `error` is "<root>/<relative>: why".
FileRead readAssetFile(const std::string& root, const std::string& relative, std::string& bytes,
                       std::string& error);
// A file named by its path, held to the folder that holds it; errors name `path`.
FileRead readFileInFolder(const std::string& path, std::string& bytes, std::string& error);
// Whether anything at all (a file, a folder, a FIFO, a link, even a broken one) stands at
// <root>/<relative>: where the game has a fallback, it takes it only when nothing is there.
bool assetPresent(const std::string& root, const std::string& relative);

class Assets {
  public:
    using Provider = std::function<std::shared_ptr<const Asset>(const std::string& name, std::string& error)>;

    explicit Assets(std::string root = "assets") : root_(std::move(root)) {}
    const std::string& root() const { return root_; }
    void setRoot(std::string r) { root_ = std::move(r); }
    // The folder the game keeps what it makes (pictures, sounds) in, so a later run reads them back;
    // empty when nothing is kept.
    const std::string& cacheRoot() const { return cacheRoot_; }
    void setCacheRoot(std::string r) { cacheRoot_ = std::move(r); }

    void setProvider(AssetKind kind, Provider p) { providers_[kind] = std::move(p); }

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

    // Surface textures are named by text and made by the renderer when it first draws them; the
    // image service sets a check that a name will give an image, which the scene loader runs so
    // that a bad texture is a problem of the scene's load, not of its first frame. A name that
    // passed is not checked again (like an asset made once); with no check set every name passes.
    using Check = std::function<bool(const std::string& name, std::string& error)>;
    void setTextureCheck(Check c) {
        textureCheck_ = std::move(c);
        texturesPassed_.clear();
    }
    bool checkTexture(const std::string& name, std::string& error) {
        if (!textureCheck_ || texturesPassed_.count(name)) return true;
        if (!textureCheck_(name, error)) return false;
        texturesPassed_.insert(name);
        return true;
    }

  private:
    std::string root_, cacheRoot_;
    Check textureCheck_;
    std::set<std::string> texturesPassed_;
    std::map<AssetKind, Provider> providers_;
    std::map<std::pair<AssetKind, std::string>, std::shared_ptr<const Asset>> cache_;
};

}  // namespace gloam
