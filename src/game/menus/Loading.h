// A loading screen: loads one named scene either asynchronously, showing the engine's progress,
// or after a fixed wait, showing the elapsed share of that wait, on a bar and a label.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class Loading : public Script {
    GLOAM_COMPONENT(Loading)
  public:
    enum class TipoCarreg : int { Carregamento = 0, TempoFixo = 1 };

    std::string cenaACarregar;
    float TempoFixoSeg = 5;
    TipoCarreg TipoDeCarregamento = TipoCarreg::Carregamento;
    Ref<Image> barraDeCarregamento;
    Ref<Text> TextoProgresso;

    void start() override;
    void update() override;

    int progress() const { return progresso; }

    static void reflect(Fields<Loading>& f);

  private:
    Sequence CenaDeCarregamento(std::string cena);
    Sequence TempoFixo(std::string cena);

    int progresso = 0;
    std::string textoOriginal;
};

}  // namespace gloam
