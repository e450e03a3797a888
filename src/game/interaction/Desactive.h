// Shows an object afresh and hides it again 2.7 s of real time after the latest call, paused or not.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class Desactive : public Script {
    GLOAM_COMPONENT(Desactive)
  public:
    Ref<GameObject> unabled;

    void Unable();

    static void reflect(Fields<Desactive>& f);

  private:
    Sequence setOff();
};

}  // namespace gloam
