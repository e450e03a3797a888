// Shared test helpers: a temporary folder, and a headless game world on the real scene files
// played through the same touches a player makes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/local_ads.h"
#include "engine/app/app.h"
#include "engine/app/input_script.h"
#include "engine/app/system_services.h"
#include "engine/audio/recording_audio.h"
#include "engine/scene/scene_manager.h"

namespace gloam::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A headless world with every service and the test scenes, its store in `dataDir` (a fresh
// temporary folder when empty). Construct another Harness on the same folder to see what a restart
// sees.
class Harness {
  public:
    explicit Harness(std::string dataDir = "", std::uint64_t seed = 1);
    ~Harness();

    World& world() { return *world_; }
    SceneManager& scenes() { return *wired_.scenes; }
    const std::string& dataDir() const { return dataDir_; }

    // Opens a scene of the build list at once; returns its problems (empty when it started).
    std::vector<std::string> open(const std::string& scene);
    // Runs frames of 1/60 s with the input driver feeding them.
    void frames(int n, float dt = 1.0f / 60.0f);
    // Plays an input script to its end (at most maxFrames); returns the driver's error, "" when fine.
    std::string play(const std::string& script, int maxFrames = 100000, float dt = 1.0f / 60.0f);
    InputDriver& input() { return *driver_; }
    // The headless sound backend: every play with its clip, position, time and whether it was heard.
    RecordingAudio& audio() { return *wired_.recording; }
    // The system services: set the device clock and language for a test.
    DesktopSystem& system() { return *wired_.system; }
    // The stand-in ad network.
    LocalAdClient& ads() { return *wired_.ads; }

    GameObject* find(const std::string& name) { return world_->find(name); }
    // Any object of the scene by name, active or not.
    GameObject* object(const std::string& name);
    template <class T>
    T* component(const std::string& objectName) {
        GameObject* go = object(objectName);
        return go ? go->getComponent<T>() : nullptr;
    }
    bool active(const std::string& objectName);

    std::vector<std::string> infoLog() const;
    std::vector<std::string> errorLog() const;
    void clearLogs();
    bool logged(const std::string& line) const;
    size_t countLogged(const std::string& line) const;

    // Ends the run as quitting does (the store reaches the disk).
    void shutdown();

  private:
    std::string dataDir_;
    std::unique_ptr<TempDir> temp_;
    WiredWorld wired_;
    World* world_ = nullptr;
    std::unique_ptr<InputDriver> driver_;
};

std::string assetsDir();
// The test scenes' build list (tests/scenes), which every Harness adds after the game's.
std::string testScenesDir();

}  // namespace gloam::test
