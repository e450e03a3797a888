/*
 * Gathers tagged objects once, then switches each on or off by its distance to the player in every
 * frame. The list keeps hold of the objects it has hidden, which is how they can be shown again.
 */
#include "game/settings/Otimizacao.h"

namespace gloam {

void Otimizacao::start() {
    JOGADOR = Ref<GameObject>(findWithTag("Player"));
    if (!JOGADOR)
        log().error("Otimizacao: " + gameObject().name() +
                    ": no active object tagged \"Player\" at start-up; nothing is culled");
    // Runs even when no player was found; update then returns before touching the list.
    for (const std::string& tag : tags)
        for (GameObject* go : findAllWithTag(tag))
            _OBJETOS.push_back(Ref<GameObject>(go));
}

void Otimizacao::update() {
    // The player or a listed object gone (destroyed by another script): skipped, never touched.
    GameObject* player = JOGADOR.get();
    if (!player) return;
    for (size_t i = 0; i < _OBJETOS.size(); ++i) {
        GameObject* go = _OBJETOS[i].get();
        if (!go) continue;
        float d = Vector3::distance(player->transform().position(), go->transform().position());
        // Overwritten for each object, so after the loop it holds the distance of the last one
        // still alive.
        DistanciaDoPlayer = d;
        // With the limit at 40, an object at 39.9 is shown and one at exactly 40 is hidden.
        go->setActive(d < DistanciaMaxima);
    }
}

void Otimizacao::reflect(Fields<Otimizacao>& f) {
    f.field("tags", &Otimizacao::tags);
    f.field("DistanciaDoPlayer", &Otimizacao::DistanciaDoPlayer).runtime();
    f.field("DistanciaMaxima", &Otimizacao::DistanciaMaxima);
}

}  // namespace gloam
