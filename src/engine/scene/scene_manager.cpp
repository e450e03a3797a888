#include "engine/scene/scene_manager.h"

namespace gloam {

class SceneManager::Async final : public AsyncLoad {
public:
    Async(World& w, const std::string& assets, std::string name) : loader(w, assets), scene(std::move(name)) {}
    float progress() const override { return progress_; }
    bool isDone() const override { return done_; }
    bool failed() const override { return failed_; }

    SceneLoader loader;
    std::string scene;
    bool prepared = false, built = false, failed_ = false;
    float progress_ = 0;
    bool done_ = false;
};

SceneManager::SceneManager(World& world, std::string assetsDir) : world_(world), assets_(std::move(assetsDir)) {}

bool SceneManager::readBuildList(std::string& error) {
    auto doc = readJsonAsset(assets_, "scenes/index.json", error);
    if (!doc) return false;
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
        error = assets_ + "/scenes/index.json: expected {\"scenes\": [names in build order]}";
        return false;
    }
    scenes_.clear();
    for (auto& s : (*doc)["scenes"]) {
        if (!s.is_string()) {
            error = assets_ + "/scenes/index.json: every scene is a name";
            return false;
        }
        scenes_.push_back(s.get<std::string>());
    }
    return true;
}

int SceneManager::indexOf(const std::string& name) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i] == name) return int(i);
    return -1;
}

std::vector<std::string> SceneManager::openNow(const std::string& name) {
    if (indexOf(name) < 0) return {"scene \"" + name + "\" is not in the build list"};
    SceneLoader loader(world_, assets_);
    BuildResult r = loader.buildFile(name);
    if (!r.ok()) return r.problems;
    world_.unloadAll();
    active_ = name;
    world_.introduce(r.roots);
    return {};
}

void SceneManager::loadScene(const std::string& name) {
    if (indexOf(name) < 0) {
        world_.log().error("SCENES: \"" + name + "\" is not in the build list; nothing changes");
        return;
    }
    pending_ = name;
}

void SceneManager::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(scenes_.size())) {
        world_.log().error("SCENES: there is no scene with build index " + std::to_string(buildIndex) +
                           "; nothing changes");
        return;
    }
    pending_ = scenes_[size_t(buildIndex)];
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(const std::string& name) {
    if (indexOf(name) < 0) {
        world_.log().error("SCENES: \"" + name + "\" is not in the build list; nothing changes");
        return nullptr;
    }
    async_ = std::make_shared<Async>(world_, assets_, name);
    return async_;
}

void SceneManager::tick(World&) {
    if (!async_ || async_->built) return;
    Async& a = *async_;
    if (!a.prepared) {
        std::string err;
        auto doc = readJsonAsset(assets_, "scenes/" + a.scene + ".json", err);
        std::vector<std::string> problems;
        if (!doc) problems.push_back(err);
        if (doc && !a.loader.prepare(a.scene, *doc, problems)) {
        }
        if (!problems.empty()) {
            for (auto& p : problems) world_.log().error(p);
            a.failed_ = true;
            a.done_ = true;  // nothing more will come of it: whoever waits on it stops waiting
            async_.reset();
            return;
        }
        a.prepared = true;
        a.progress_ = 0.1f * a.loader.progress();
        return;
    }
    bool all = a.loader.step(kObjectsPerFrame);
    a.progress_ = 0.1f + 0.9f * a.loader.progress();
    if (all) {
        a.progress_ = 0.999f;
        a.built = true;
    }
}

void SceneManager::endOfFrame(World&) {
    if (async_ && async_->built && !async_->done_) {
        auto a = async_;
        BuildResult r = a->loader.finish();
        if (!r.ok()) {
            for (auto& p : r.problems) world_.log().error(p);
            a->failed_ = true;
            a->done_ = true;
            async_.reset();
            return;
        }
        world_.unloadAll();
        active_ = a->scene;
        a->progress_ = 1.0f;
        a->done_ = true;
        async_.reset();
        pending_.clear();
        world_.introduce(r.roots);
        return;
    }
    if (pending_.empty()) return;
    std::string name = pending_;
    pending_.clear();
    auto problems = openNow(name);
    for (auto& p : problems) world_.log().error(p);
}

}  // namespace gloam
