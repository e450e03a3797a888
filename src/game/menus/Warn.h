// A warning panel: its buttons go on to a scene or close the panel.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class Warn : public Script {
    GLOAM_COMPONENT(Warn)
  public:
    Ref<GameObject> WarnCanvas;

    void LoadScene(const std::string& cena);
    void CloseWarn();
    static void reflect(Fields<Warn>& f);
};

}  // namespace gloam
