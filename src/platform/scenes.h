// Scene loading. Names resolve only through the build list (assets/scenes/index.json); a name that
// is not in it is logged as an error and nothing changes. A load replaces the open scene at the
// end of the frame; an asynchronous load spreads its work over frames and becomes the active scene
// by itself when done.
#pragma once

#include <memory>
#include <string>

namespace gloam {

class AsyncLoad {
  public:
    virtual ~AsyncLoad() = default;
    virtual float progress() const = 0;  // 0 to 1
    // True once the loaded scene has taken over, or once the load has failed (see failed()).
    virtual bool isDone() const = 0;
    // The scene could not be loaded (its problems are in the error log); the open scene stays.
    virtual bool failed() const = 0;
};

class SceneFlow {
  public:
    virtual ~SceneFlow() = default;
    virtual void loadScene(const std::string& name) = 0;
    virtual void loadScene(int buildIndex) = 0;
    // Null when the name is not in the build list (logged).
    virtual std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name) = 0;
    virtual std::string activeSceneName() const = 0;
    virtual int activeSceneBuildIndex() const = 0;
    virtual int sceneCountInBuild() const = 0;
};

}  // namespace gloam
