// The runtime's own costs: a frame of many proximity checks, and loading a large scene from JSON.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/core_types.h"
#include "engine/core/world.h"
#include "engine/scene/loader.h"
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

std::string bigScene(int n) {
    std::string s = R"({"objects": [{"id": "player", "name": "Player"},)";
    for (int i = 0; i < n; ++i) {
        s += R"({"id": "o)" + std::to_string(i) + R"(", "name": "Crate", "position": [)" + std::to_string(i % 70) +
             ", 0, " + std::to_string(i / 70) +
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
