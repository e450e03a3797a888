// The runtime's own costs: a frame of many proximity checks (a synthetic script, and the game's own
// Key with its prompt, its Save and the pause menu), and loading a large scene from JSON.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/app/app.h"
#include "engine/core/core_types.h"
#include "engine/core/world.h"
#include "engine/scene/loader.h"
#include "engine/store/sqlite_store.h"
#include "game/interaction/Key.h"
#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "game/register.h"
#include "platform/gloam.h"

using namespace gloam;

namespace {

// The game's proximity check: measure the distance to the player, show or hide the prompt.
class Near : public Script {
    GLOAM_COMPONENT(Near)
    Ref<GameObject> Jogador;
    Ref<GameObject> ButtonForShow;
    float Distancia = 1.5f;
    void update() override {
        float d = Vector3::distance(transform().position(), Jogador->transform().position());
        ButtonForShow->setActive(d < Distancia);
    }
    static void reflect(Fields<Near>& f) {
        f.field("Jogador", &Near::Jogador);
        f.field("ButtonForShow", &Near::ButtonForShow);
        f.field("Distancia", &Near::Distancia);
    }
};

void BM_TenThousandProximityChecks(benchmark::State& state) {
    World w;
    auto& player = w.createObject("player");
    std::vector<GameObject*> roots{&player};
    for (int i = 0; i < 10000; ++i) {
        auto& go = w.createObject("thing");
        go.transform().setLocalPosition({float(i % 100), 0, float(i / 100)});
        auto& prompt = w.createObject("prompt", &go.transform());
        auto& n = go.addComponent<Near>();
        n.Jogador = Ref<GameObject>(&player);
        n.ButtonForShow = Ref<GameObject>(&prompt);
        roots.push_back(&go);
    }
    w.introduce(roots);
    float t = 0;
    for (auto _ : state) {
        // the player walks, so prompts switch on and off along its way
        t += 0.05f;
        player.transform().setLocalPosition({50 + 40 * std::sin(t), 0, 50 + 40 * std::cos(t)});
        w.frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_TenThousandProximityChecks)->Unit(benchmark::kMicrosecond);

struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gloam-core-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// 10,000 keys of the game lying in a level, as the key prefab places them: the Key script on the key
// itself (its KeyObject), its prompt on the HUD's prompt layer, the level's Save on a real store, and
// the player and the pause menu. Every key runs its proximity check each frame while the player walks
// a circle through them, so prompts come and go along the way.
//
// BM_TenThousandKeys builds the player as every level does, from the player prefab through the scene
// loader (its _FPSPlayer a child of the prefab's root, with its capsule on a floor, its camera, its
// HUD, the pause menu and all their scripts running in the frame); BM_TenThousandKeysRootPlayer has
// a bare object at the root for the player, the frame of the keys alone.
// The store, its frame's commit timed: the commit is the store's own cost, told apart from the runtime's.
class TimedStore final : public StoreModule {
  public:
    explicit TimedStore(std::unique_ptr<StoreModule> store) : store_(std::move(store)) {}
    void setInt(const std::string& k, std::int32_t v) override { store_->setInt(k, v); }
    std::int32_t getInt(const std::string& k, std::int32_t f) const override { return store_->getInt(k, f); }
    void setFloat(const std::string& k, float v) override { store_->setFloat(k, v); }
    float getFloat(const std::string& k, float f) const override { return store_->getFloat(k, f); }
    void setString(const std::string& k, const std::string& v) override { store_->setString(k, v); }
    std::string getString(const std::string& k, const std::string& f) const override {
        return store_->getString(k, f);
    }
    bool hasKey(const std::string& k) const override { return store_->hasKey(k); }
    void deleteAll() override { store_->deleteAll(); }
    void deleteWhere(const std::function<bool(std::string_view key)>& doomed) override {
        store_->deleteWhere(doomed);
    }
    void commitFrame() override {
        const auto t0 = std::chrono::steady_clock::now();
        store_->commitFrame();
        last = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    }
    void betweenFrames() override { store_->betweenFrames(); }
    std::uint64_t framesOnDisk() const override { return store_->framesOnDisk(); }
    void flush() override { store_->flush(); }
    double last = 0;  // the last commit's time in microseconds

  private:
    std::unique_ptr<StoreModule> store_;
};

struct Keys {
    Scratch dir;
    std::unique_ptr<World> world;
    Transform* walker = nullptr;  // what walks the circle
    Transform* prompts = nullptr;
    TimedStore* store = nullptr;
    std::string problem;

    explicit Keys(bool prefabPlayer) {
        WorldSetup s;
        s.headless = true;
        s.dataDir = dir.path;
        s.assetsDir = std::string(GLOAM_SOURCE_DIR) + "/assets";
        s.scripts = {registerGameScripts};
        WiredWorld wired = makeWorld(s);
        world = std::move(wired.world);
        World& w = *world;
        auto timed =
            std::make_unique<TimedStore>(std::make_unique<SqliteStore>(dir.path + "/timed", w.log()));
        store = timed.get();
        w.setStore(std::move(timed));
        std::vector<GameObject*> roots;
        Save* save = nullptr;
        GameObject* player = nullptr;
        PauseMenuController* pause = nullptr;
        if (prefabPlayer) {
            std::string err;
            auto doc = parseJson(R"({"objects": [
                {"id": "save", "name": "Save", "components": [{"type": "Save", "sceneID": 1}]},
                {"id": "settings", "name": "Settings", "components": [{"type": "Save", "sceneID": 0}]},
                {"id": "floor", "name": "Floor", "position": [50, -0.5, 50],
                 "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
                {"prefab": "player", "id": "player"}]})",
                                 "keys.json", err);
            SceneLoader loader(w, s.assetsDir);
            auto r = loader.build("Keys", *doc);
            if (!r.ok()) {
                problem = r.problems[0];
                return;
            }
            roots = r.roots;
            save = r.ids["save"]->getComponent<Save>();
            for (auto& [id, go] : r.ids) {
                if (go->name() == "_FPSPlayer") player = go;
                if (!pause) pause = go->getComponent<PauseMenuController>();
            }
            prompts = player->transform().parent()->find("PlayerCanvas/Prompts");
        } else {
            auto& saveObject = w.createObject("Save");
            save = &saveObject.addComponent<Save>();
            save->sceneID = 1;
            roots.push_back(&saveObject);
            player = &w.createObject("_FPSPlayer");
            auto& listener = player->addComponent<AudioListener>();
            pause = &player->addComponent<PauseMenuController>();
            pause->audio = Ref<AudioListener>(&listener);
            roots.push_back(player);
            auto& layer = w.createObject("Prompts");
            prompts = &layer.transform();
            roots.push_back(&layer);
        }
        walker = &player->transform();
        for (int i = 0; i < 10000; ++i) {
            auto& go = w.createObject("Key");
            go.transform().setLocalPosition({float(i % 100), 0.9f, float(i / 100)});
            auto& prompt = w.createObject("TakeKey", prompts);
            prompt.setActive(false);
            auto& key = go.addComponent<Key>();
            key.SV = Ref<Save>(save);
            key.KeyID = i;
            key.KeyObject = Ref<GameObject>(&go);
            key.Jogador = Ref<GameObject>(player);
            key.ButtonForShow = Ref<GameObject>(&prompt);
            key.pause = Ref<PauseMenuController>(pause);
            roots.push_back(&go);
        }
        w.introduce(roots);
        if (!w.memoryLog().errorLines().empty()) problem = w.memoryLog().errorLines()[0];
    }
};

void tenThousandKeys(benchmark::State& state, bool prefabPlayer) {
    Keys k(prefabPlayer);
    if (!k.problem.empty()) return state.SkipWithError(k.problem.c_str());
    World& w = *k.world;
    float t = 0;
    std::vector<double> frames, commits;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        t += 0.05f;
        k.walker->setPosition({50 + 40 * std::sin(t), 0.95f, 50 + 40 * std::cos(t)});
        w.input().beginFrame();
        w.frame(1.0f / 60.0f);
        frames.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() -
            k.store->last);
        commits.push_back(k.store->last);
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["store_us"] = median(commits);
    state.counters["without_store_us"] = median(frames);
    int shown = 0;
    for (auto* c : k.prompts->children())
        shown += c->gameObject().activeSelf() && c->gameObject().name() == "TakeKey" ? 1 : 0;
    state.counters["prompts_shown"] = shown;
    if (!w.memoryLog().errorLines().empty()) state.SkipWithError(w.memoryLog().errorLines()[0].c_str());
}
void BM_TenThousandKeys(benchmark::State& state) {
    tenThousandKeys(state, true);
}
void BM_TenThousandKeysRootPlayer(benchmark::State& state) {
    tenThousandKeys(state, false);
}
BENCHMARK(BM_TenThousandKeys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenThousandKeysRootPlayer)->Unit(benchmark::kMicrosecond);

std::string bigScene(int n) {
    std::string s = R"({"objects": [{"id": "player", "name": "Player"},)";
    for (int i = 0; i < n; ++i) {
        s +=
            R"({"id": "o)" + std::to_string(i) + R"(", "name": "Crate", "position": [)" +
            std::to_string(i % 70) + ", 0, " + std::to_string(i / 70) +
            R"(], "components": [{"type": "MeshRenderer", "mesh": "", "material": {"color": [0.4, 0.3, 0.2], "texture": "wood"}},
               {"type": "Near", "Jogador": "player", "ButtonForShow": "p)" +
            std::to_string(i) + R"("}],
               "children": [{"id": "p)" +
            std::to_string(i) + R"(", "name": "Prompt", "active": false}]})";
        s += i + 1 < n ? "," : "";
    }
    return s + "]}";
}

void BM_LoadSceneOf5000Objects(benchmark::State& state) {
    std::string text = bigScene(2500);  // 2,500 crates with a prompt each: 5,001 objects
    for (auto _ : state) {
        World w;
        registerCoreTypes(w.types());
        w.types().add<Near>();
        std::string err;
        auto doc = parseJson(text, "big.json", err);
        SceneLoader loader(w, "assets");
        auto r = loader.build("Big", *doc);
        if (!r.ok()) state.SkipWithError(r.problems[0].c_str());
        w.introduce(r.roots);
        benchmark::DoNotOptimize(w.objectCount());
        state.PauseTiming();
        w.unloadAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSceneOf5000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
