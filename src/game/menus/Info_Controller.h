// The information sub-menu: two pages swapped by one button.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class Info_Controller : public Script {
    GLOAM_COMPONENT(Info_Controller)
  public:
    Ref<GameObject> menu1;
    Ref<GameObject> menu2;
    Ref<GameObject> menu3;
    Ref<GameObject> menu4;

    void RemoveAllSets();
    void GoToInfoMenu();
    bool showingSecondPage() const { return usingMenu; }

    static void reflect(Fields<Info_Controller>& f);

  private:
    bool usingMenu = false;
};

}  // namespace gloam
