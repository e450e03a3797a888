// Shows one hint, drawn at random out of seven, when its screen opens.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class Hints : public Script {
    GLOAM_COMPONENT(Hints)
  public:
    int RandomHint = 0;
    Ref<GameObject> hint1, hint2, hint3, hint4, hint5, hint6, hint7;

    void start() override;
    static void reflect(Fields<Hints>& f);
};

}  // namespace gloam
