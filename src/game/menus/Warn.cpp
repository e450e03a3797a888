/*
 * Button operations of the warning panel: one loads the scene named by its argument, the other
 * hides the canvas.
 */
#include "game/menus/Warn.h"

namespace gloam {

void Warn::LoadScene(const std::string& cena) {
    scenes().loadScene(cena);
}

void Warn::CloseWarn() {
    WarnCanvas->setActive(false);
}

void Warn::reflect(Fields<Warn>& f) {
    f.field("WarnCanvas", &Warn::WarnCanvas);
    f.op("LoadScene", &Warn::LoadScene);
    f.op("CloseWarn", &Warn::CloseWarn);
}

}  // namespace gloam
