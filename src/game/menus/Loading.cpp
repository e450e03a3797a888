#include "game/menus/Loading.h"

#include <algorithm>
#include <cmath>

namespace gloam {

void Loading::start() {
    if (TipoDeCarregamento == TipoCarreg::TempoFixo)
        startSequence(TempoFixo(cenaACarregar), "TempoFixo");
    else if (TipoDeCarregamento == TipoCarreg::Carregamento)
        startSequence(CenaDeCarregamento(cenaACarregar), "CenaDeCarregamento");
    if (TextoProgresso) textoOriginal = TextoProgresso->text;
    if (barraDeCarregamento) {
        barraDeCarregamento->type = Image::Type::Filled;
        barraDeCarregamento->fillMethod = Image::FillMethod::Horizontal;
        barraDeCarregamento->fillOrigin = 0;  // left
    }
}

Sequence Loading::CenaDeCarregamento(std::string cena) {
    // The new scene takes over by itself once it has loaded; this screen goes with the old one.
    std::shared_ptr<AsyncLoad> op = scenes().loadSceneAsync(cena);
    if (!op) co_return;  // not a scene of the game (logged by the engine): nothing loads
    while (!op->isDone()) {
        progresso = static_cast<int>(op->progress() * 100.0f);
        co_await nextFrame();
    }
}

Sequence Loading::TempoFixo(std::string cena) {
    co_await waitSeconds(TempoFixoSeg);
    scenes().loadScene(cena);
}

void Loading::update() {
    if (TipoDeCarregamento == TipoCarreg::TempoFixo) {
        // Counted from the start of the game, not of this screen. A wait of no length is full at once.
        float share = TempoFixoSeg > 0 ? time().time() / TempoFixoSeg : 1.0f;
        if (std::isnan(share)) share = 1.0f;
        progresso = static_cast<int>(std::clamp(share, 0.0f, 1.0f) * 100.0f);
    }
    if (TextoProgresso) TextoProgresso->text = textoOriginal + " " + std::to_string(progresso) + "%";
    if (barraDeCarregamento) barraDeCarregamento->setFillAmount(float(progresso) / 100.0f);
}

void Loading::reflect(Fields<Loading>& f) {
    f.field("cenaACarregar", &Loading::cenaACarregar);
    f.field("TempoFixoSeg", &Loading::TempoFixoSeg);
    f.field("TipoDeCarregamento", &Loading::TipoDeCarregamento);
    f.field("barraDeCarregamento", &Loading::barraDeCarregamento).optional();
    f.field("TextoProgresso", &Loading::TextoProgresso).optional();
    f.field("progresso", &Loading::progresso).runtime();
    f.field("textoOriginal", &Loading::textoOriginal).runtime();
}

}  // namespace gloam
