// A small scene built from JSON text in a headless world, and a restart on the same store.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/scene/loader.h"
#include "support/harness.h"

namespace gloam::test {

class SceneFixture : public ::testing::Test {
  protected:
    // Builds and starts the scene; fails the test with the loader's problems.
    void load(const std::string& json) {
        if (device) h->system().setLanguage(*device);
        std::string err;
        auto doc = parseJson(json, "fixture", err);
        ASSERT_TRUE(doc) << err;
        SceneLoader loader(h->world(), assetsDir());
        BuildResult r = loader.build("Fixture", *doc);
        ASSERT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems.front());
        h->world().introduce(r.roots);
    }
    // A new run of the game on the same store, with the same scene.
    void restart(const std::string& json) {
        h->shutdown();
        std::string dir = dirHolder->path();
        h.reset();
        h = std::make_unique<Harness>(dir);
        load(json);
    }
    Prefs& prefs() { return h->world().prefs(); }
    SystemServices& system() { return h->world().system(); }
    std::string play(const std::string& script) { return h->play(script); }

    // The device's language for every load; the environment's when unset.
    std::optional<SystemLanguage> device;
    std::unique_ptr<TempDir> dirHolder = std::make_unique<TempDir>();
    std::unique_ptr<Harness> h = std::make_unique<Harness>(dirHolder->path());
};

}  // namespace gloam::test
