// The close control of a full-screen view (a note or a picture).
#pragma once

#include "platform/gloam.h"

namespace gloam {

class PaperClose : public Script {
    GLOAM_COMPONENT(PaperClose)
  public:
    Ref<GameObject> paperHud;

    void ClosePaper();

    static void reflect(Fields<PaperClose>& f);
};

}  // namespace gloam
