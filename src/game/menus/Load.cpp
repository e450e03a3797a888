/*
 * Requests a scene by name and sets the time scale to 1.
 */
#include "game/menus/Load.h"

namespace gloam {

void Load::LoadScene(const std::string& cena) {
    scenes().loadScene(cena);
    time().setTimeScale(1);
}

void Load::reflect(Fields<Load>& f) {
    f.op("LoadScene", &Load::LoadScene);
}

}  // namespace gloam
