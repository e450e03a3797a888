/*
 * Keeps the build list as two parallel vectors, scene names and their folders, and replaces the
 * open scene either at once through openNow or at the end of a frame. A plain request waits in
 * pending_ until endOfFrame, while an asynchronous one is read and built piece by piece in tick
 * and swapped in by endOfFrame. Both paths finish building before they unload the old scene, so a
 * scene with problems leaves the open one in place.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

namespace gloam {

// Shared with the caller, who polls the three overrides; the manager drops its own pointer once
// the load has ended, so the final flags must be set before that.
class SceneManager::Async final : public AsyncLoad {
  public:
    Async(World& w, const std::string& assets, std::string name)
        : loader(w, assets), scene(std::move(name)) {}
    float progress() const override { return progress_; }
    bool isDone() const override { return done_; }
    bool failed() const override { return failed_; }

    SceneLoader loader;
    std::string scene;
    bool prepared = false, built = false, failed_ = false;
    float progress_ = 0;
    bool done_ = false;
};

SceneManager::SceneManager(World& world, std::string assetsDir)
    : world_(world), assets_(std::move(assetsDir)) {}

// Touches only `names`, never the stored list, which is what lets addBuildList add everything or
// nothing.
bool SceneManager::readList(const std::string& dir, std::vector<std::string>& names,
                            std::string& error) const {
    const std::string file = dir + "/index.json";
    auto doc = readJsonFile(file, error);
    if (!doc) return false;
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
        error = file + ": expected {\"scenes\": [names in build order]}";
        return false;
    }
    names.clear();
    for (auto& s : (*doc)["scenes"]) {
        if (!s.is_string()) {
            error = file + ": every scene is a name";
            return false;
        }
        std::string name = s.get<std::string>();
        // Checked against both the stored list and the names read so far, because indexOf stops at
        // the first match and a second scene of that name could not be reached by name.
        if (indexOf(name) >= 0 || std::find(names.begin(), names.end(), name) != names.end()) {
            error = file + ": \"" + name + "\" is already in the build list";
            return false;
        }
        names.push_back(std::move(name));
    }
    return true;
}

// Clears first, so a failed read leaves an empty list and lists added earlier must be added again.
bool SceneManager::readBuildList(std::string& error) {
    scenes_.clear();
    folders_.clear();
    return addBuildList(assets_ + "/scenes", error);
}

bool SceneManager::addBuildList(const std::string& dir, std::string& error) {
    std::vector<std::string> names;
    if (!readList(dir, names, error)) return false;
    for (auto& n : names) {
        // Pushed in pairs so that one index serves both vectors; after a list of 3 scenes, the
        // first one added here gets build index 3.
        scenes_.push_back(n);
        folders_.push_back(dir);
    }
    return true;
}

std::string SceneManager::sceneFile(const std::string& name) const {
    int i = indexOf(name);
    return i < 0 ? "" : folders_[size_t(i)] + "/" + name + ".json";
}

std::shared_ptr<const TextTable> SceneManager::texts() {
    if (!texts_) texts_ = TextTable::read(assets_ + "/texts.json");
    return texts_;
}

int SceneManager::indexOf(const std::string& name) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i] == name) return int(i);
    return -1;
}

std::vector<std::string> SceneManager::openNow(const std::string& name,
                                               const std::function<void(const BuildResult&)>& beforeStart) {
    if (indexOf(name) < 0) return {"scene \"" + name + "\" is not in the build list"};
    SceneLoader loader(world_, assets_);
    loader.setTexts(texts());
    BuildResult r = loader.buildFile(name, sceneFile(name));
    if (!r.ok()) return r.problems;
    if (beforeStart) beforeStart(r);
    // The build is complete by now, so nothing can fail between unloading and introducing. active_
    // changes before introduce, so a query made during it gets the new name.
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
    // Only the last request of a frame counts, since each overwrites the one before.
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
    async_->loader.setTexts(texts());
    return async_;
}

void SceneManager::tick(World&) {
    if (!async_ || async_->built) return;
    Async& a = *async_;
    // The first tick only reads and prepares; objects are built from the next one on.
    if (!a.prepared) {
        std::string err;
        auto doc = readJsonFile(sceneFile(a.scene), err);
        std::vector<std::string> problems;
        if (!doc) problems.push_back(err);
        if (doc && !a.loader.prepare(a.scene, *doc, problems)) {
        }
        if (!problems.empty()) {
            for (auto& p : problems)
                world_.log().error(p);
            a.failed_ = true;
            a.done_ = true;  // nothing more will come of it: whoever waits on it stops waiting
            // May destroy the object `a` refers to, so nothing may use `a` after it.
            async_.reset();
            return;
        }
        a.prepared = true;
        a.progress_ = 0.1f * a.loader.progress();
        return;
    }
    bool all = a.loader.step(kObjectsPerFrame);
    // Preparation takes the first tenth: a loader progress of 0.5 shows as 0.55.
    a.progress_ = 0.1f + 0.9f * a.loader.progress();
    if (all) {
        // Held just under 1 until endOfFrame has really swapped the scenes.
        a.progress_ = 0.999f;
        a.built = true;
    }
}

void SceneManager::endOfFrame(World&) {
    if (async_ && async_->built && !async_->done_) {
        // This copy keeps the load alive past async_.reset().
        auto a = async_;
        BuildResult r = a->loader.finish();
        if (!r.ok()) {
            for (auto& p : r.problems)
                world_.log().error(p);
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
        // A finished asynchronous load overrides a plain request still waiting. Clearing comes
        // before introduce, so a load requested during it is kept.
        pending_.clear();
        world_.introduce(r.roots);
        return;
    }
    if (pending_.empty()) return;
    std::string name = pending_;
    // Cleared before opening, so a scene with problems is not tried again every frame and a
    // request made while opening survives to the next one.
    pending_.clear();
    auto problems = openNow(name);
    for (auto& p : problems)
        world_.log().error(p);
}

}  // namespace gloam
