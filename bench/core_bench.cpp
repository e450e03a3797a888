// The runtime's own costs: a frame of many proximity checks (a synthetic script, and the game's own
// Key with its prompt, its Save and the pause menu), and loading a large scene from JSON.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/core_types.h"
#include "engine/core/world.h"
#include "engine/scene/loader.h"
#include "engine/store/sqlite_store.h"
#include "game/interaction/Key.h"
#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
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
// itself (its KeyObject), its prompt on the HUD's prompt layer, the level's Save on a real store, the
// player and the pause menu. Every key runs its proximity check each frame while the player walks a
// circle through them, so prompts come and go along the way.
void BM_TenThousandKeys(benchmark::State& state) {
    Scratch dir;
    World w;
    registerCoreTypes(w.types());
    w.setStore(std::make_unique<SqliteStore>(dir.path, w.log()));
    std::vector<GameObject*> roots;
    auto& saveObject = w.createObject("Save");
    auto& save = saveObject.addComponent<Save>();
    save.sceneID = 1;
    roots.push_back(&saveObject);
    auto& player = w.createObject("_FPSPlayer");
    auto& listener = player.addComponent<AudioListener>();
    auto& pause = player.addComponent<PauseMenuController>();
    pause.audio = Ref<AudioListener>(&listener);
    roots.push_back(&player);
    auto& prompts = w.createObject("Prompts");
    roots.push_back(&prompts);
    for (int i = 0; i < 10000; ++i) {
        auto& go = w.createObject("Key");
        go.transform().setLocalPosition({float(i % 100), 0.9f, float(i / 100)});
        auto& prompt = w.createObject("TakeKey", &prompts.transform());
        prompt.setActive(false);
        auto& key = go.addComponent<Key>();
        key.SV = Ref<Save>(&save);
        key.KeyID = i;
        key.KeyObject = Ref<GameObject>(&go);
        key.Jogador = Ref<GameObject>(&player);
        key.ButtonForShow = Ref<GameObject>(&prompt);
        key.pause = Ref<PauseMenuController>(&pause);
        roots.push_back(&go);
    }
    w.introduce(roots);
    if (!w.memoryLog().errorLines().empty())
        return state.SkipWithError(w.memoryLog().errorLines()[0].c_str());
    float t = 0;
    for (auto _ : state) {
        t += 0.05f;
        player.transform().setLocalPosition({50 + 40 * std::sin(t), 0.9f, 50 + 40 * std::cos(t)});
        w.frame(1.0f / 60.0f);
    }
    int shown = 0;
    for (auto* c : prompts.transform().children())
        shown += c->gameObject().activeSelf() ? 1 : 0;
    state.counters["prompts_shown"] = shown;
    if (!w.memoryLog().errorLines().empty()) state.SkipWithError(w.memoryLog().errorLines()[0].c_str());
}
BENCHMARK(BM_TenThousandKeys)->Unit(benchmark::kMicrosecond);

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
