// The language dropdown of an options menu: shows the language in force and stores a pick.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class UpdateLanguage : public Script {
    GLOAM_COMPONENT(UpdateLanguage)
  public:
    Ref<Save> SV;
    Ref<Dropdown> drop;

    void start() override;
    // Bound to the dropdown's change event.
    void UpdateUserLanguage();
    int language() const { return Linguagem; }

    static void reflect(Fields<UpdateLanguage>& f);

  private:
    int Linguagem = 0;
};

}  // namespace gloam
