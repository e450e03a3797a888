// The distance culler: collects, once at start-up, every active object carrying one of its tags,
// then in every frame hides those at the culling distance from the player or farther and shows the
// others.
#pragma once

#include <vector>

#include "platform/gloam.h"

namespace gloam {

class Otimizacao : public Script {
    GLOAM_COMPONENT(Otimizacao)
  public:
    std::vector<std::string> tags;
    float DistanciaMaxima = 40;

    void start() override;
    void update() override;

    const std::vector<Ref<GameObject>>& culled() const { return _OBJETOS; }
    float lastDistance() const { return DistanciaDoPlayer; }

    static void reflect(Fields<Otimizacao>& f);

  private:
    std::vector<Ref<GameObject>> _OBJETOS;
    Ref<GameObject> JOGADOR;
    float DistanciaDoPlayer = 0;
};

}  // namespace gloam
