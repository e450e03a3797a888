// Scene flow: the build list, loading by name or index at the end of the frame, and asynchronous
// loading spread over frames.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/loader.h"

namespace gloam {

class SceneManager final : public SceneModule {
  public:
    SceneManager(World& world, std::string assetsDir);

    // The build list (assets/scenes/index.json); false with `error` when it cannot be read.
    bool readBuildList(std::string& error);
    // Appends another build list after it: DIR/index.json, with its scenes beside it (the test
    // scenes). Their prefabs and every other asset still come from the assets folder. False with
    // `error`, and nothing added, when it cannot be read or names a scene already in the list.
    bool addBuildList(const std::string& dir, std::string& error);
    const std::vector<std::string>& buildList() const { return scenes_; }
    int indexOf(const std::string& name) const;
    // The file of a scene of the build list ("" for a name not in it).
    std::string sceneFile(const std::string& name) const;
    // The text table of the assets folder, read once.
    std::shared_ptr<const TextTable> texts();

    // Opens a scene at once, replacing the open one. On problems nothing changes and they are returned.
    // `beforeStart` sees the objects built, before the open scene goes and they join the world.
    std::vector<std::string> openNow(const std::string& name,
                                     const std::function<void(const BuildResult&)>& beforeStart = {});
    // The text table is read again when next needed (its file changed).
    void forgetTexts() { texts_.reset(); }

    // SceneFlow
    void loadScene(const std::string& name) override;
    void loadScene(int buildIndex) override;
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name) override;
    std::string activeSceneName() const override { return active_; }
    int activeSceneBuildIndex() const override { return indexOf(active_); }
    int sceneCountInBuild() const override { return int(scenes_.size()); }

    // SceneModule
    void tick(World& world) override;
    void endOfFrame(World& world) override;

    // Objects built per frame by an asynchronous load.
    static constexpr size_t kObjectsPerFrame = 48;

  private:
    class Async;
    World& world_;
    std::string assets_;
    // Reads DIR/index.json: the names, in build order.
    bool readList(const std::string& dir, std::vector<std::string>& names, std::string& error) const;
    std::vector<std::string> scenes_;
    std::vector<std::string> folders_;  // the folder of each scene of the list
    std::shared_ptr<const TextTable> texts_;
    std::string active_;
    std::string pending_;
    std::shared_ptr<Async> async_;
};

}  // namespace gloam
