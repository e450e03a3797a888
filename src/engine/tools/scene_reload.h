// Scene files reloaded while the game runs: inotify watches the assets folder and the test scenes'
// folder, and once a file the open scene is built from (its scene file, a prefab, the text table)
// has been written and left still for a moment, the scene is rebuilt from its files with the player
// kept where they stand, looking where they looked. A file with problems leaves the running scene
// as it is: the loader's lines go to the error log and stay on screen until a reload succeeds.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace gloam {

class SceneManager;

// The player: the first active object tagged "Player", or null.
GameObject* findPlayer(World& world);

// Folders, and the folders under them, watched for files written, moved in or removed.
class FileWatcher {
  public:
    FileWatcher();
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Watches `folder` and every folder under it (and those made in it later); false with `error`.
    bool watch(const std::string& folder, std::string& error);
    // The files changed since the last call (paths as the watched folder was named), each once. A
    // lost event (the kernel's queue overflowed) gives "*": anything may have changed.
    std::vector<std::string> changed();

  private:
    bool add(const std::string& folder, int depth, std::string& error);
    int fd_ = -1;
    std::map<int, std::string> folders_;  // watch descriptor -> folder
};

class SceneReloader {
  public:
    using Clock = std::chrono::steady_clock;
    // How long the files must stay still before the scene is rebuilt: an editor's save (a write,
    // a rename, a second write) is one change.
    static constexpr std::chrono::milliseconds kSettle{150};

    SceneReloader(World& world, SceneManager& scenes, std::string assetsDir);

    // Watches the assets folder and these folders of other build lists; false with `error`.
    bool watch(const std::vector<std::string>& folders, std::string& error);
    // Between frames: takes the changes seen; once the open scene's files have been still for
    // kSettle, rebuilds it. True when it tried.
    bool poll(Clock::time_point now);
    // Whether a file is one the open scene is built from.
    bool concerns(const std::string& path) const;
    // Rebuilds the open scene from its files now, the player kept where they stand. False, with the
    // scene left as it is, when the files have problems.
    bool reload();
    // The loader's lines of the last reload, if it failed; empty once one succeeds.
    const std::vector<std::string>& problems() const { return problems_; }

  private:
    World& world_;
    SceneManager& scenes_;
    std::string assetsDir_;
    FileWatcher watcher_;
    bool dirty_ = false;
    Clock::time_point lastChange_{};
    std::vector<std::string> problems_;
};

}  // namespace gloam
