// A headless run session on a build list of its own (a temporary folder of scene files that a test
// writes and rewrites), with the level builders' tools on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/session.h"
#include "engine/scene/scene_manager.h"
#include "engine/tools/tools.h"
#include "game/register.h"
#include "support/harness.h"

namespace gloam::test {

// A level with the player on a wide floor, and whatever objects `more` adds (JSON, after a comma).
inline std::string playerLevel(const std::string& more = "") {
    return R"({"objects": [
        {"id": "env", "name": "Environment", "components": [{"type": "Environment"}]},
        {"id": "save", "name": "Save", "components": [{"type": "Save", "sceneID": 95}]},
        {"id": "settings", "name": "SettingsSave", "components": [{"type": "Save", "sceneID": 0}]},
        {"prefab": "player", "id": "player"},
        {"id": "floor", "name": "Floor", "position": [0, -0.5, 0], "scale": [100, 1, 100],
         "components": [{"type": "BoxCollider"}]})" +
           (more.empty() ? "" : ", " + more) + "]}";
}

class ToolsFixture : public ::testing::Test {
  protected:
    ToolsFixture() {
        std::filesystem::create_directories(scenesDir());
        std::ofstream(scenesDir() + "/index.json") << R"({"scenes": ["Probe", "Other"]})";
        writeScene("Other", R"({"objects": [{"id": "x", "name": "Elsewhere"}]})");
    }
    std::string scenesDir() const { return dir.path() + "/scenes"; }
    std::string dataDir() const { return dir.path() + "/data"; }
    // Writes a scene file of the list as an editor saves it: a new file moved over the old one.
    void writeScene(const std::string& name, const std::string& text) {
        std::string path = scenesDir() + "/" + name + ".json";
        std::ofstream(path + ".tmp") << text;
        std::filesystem::rename(path + ".tmp", path);
    }
    // A session (made by `make`, which may register types first) running `scene`.
    // Without `withTools` the test puts its own tools on the session.
    template <class Make = std::nullptr_t>
    RunSession& start(const std::string& scene = "Probe", Make make = nullptr, bool withTools = true) {
        AppOptions opts;
        opts.headless = true;
        opts.scene = scene;
        opts.dataDir = dataDir();
        opts.assetsDir = assetsDir();
        opts.testScenesDir = scenesDir();
        opts.scripts = {registerGameScripts};
        WorldSetup setup = setupFor(opts);
        setup.echoLog = false;
        session = std::make_unique<RunSession>(opts, setup);
        if constexpr (!std::is_same_v<Make, std::nullptr_t>) make(*session);
        EXPECT_EQ(session->start(), 0);
        if (withTools) tools = std::make_unique<DevTools>(*session);
        return *session;
    }
    // The pump's body, `n` times, with the tools before each frame (at `now`, stepping a frame).
    void pump(int n) {
        for (int i = 0; i < n && session->running(); ++i) {
            now += std::chrono::milliseconds(16);
            tools->beforeFrame(now);
            session->beginFrame();
            session->frame();
        }
    }
    GameObject* object(const std::string& name) {
        for (GameObject* go : session->world().objects())
            if (go->name() == name) return go;
        return nullptr;
    }

    TempDir dir;
    std::unique_ptr<RunSession> session;
    std::unique_ptr<DevTools> tools;
    DevTools::Clock::time_point now = DevTools::Clock::now();
};

}  // namespace gloam::test
