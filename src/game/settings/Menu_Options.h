// Applies the stored colour-correction choice to a further set of colour-correction effects, once,
// when its object starts. It offers no button and never writes the choice.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class Menu_Options : public Script {
    GLOAM_COMPONENT(Menu_Options)
  public:
    Ref<Save> SV;
    Ref<ColorCorrectionCurves> c1;
    Ref<ColorCorrectionLookup> c2;
    Ref<ColorCorrectionRamp> c3;

    void start() override;
    static void reflect(Fields<Menu_Options>& f);

  private:
    bool b1 = false;
};

}  // namespace gloam
