// A button's scene change that also restarts game time (a level left from the pause menu).
#pragma once

#include "platform/gloam.h"

namespace gloam {

class Load : public Script {
    GLOAM_COMPONENT(Load)
  public:
    void LoadScene(const std::string& cena);
    static void reflect(Fields<Load>& f);
};

}  // namespace gloam
