// Remembers in the level that the player has looked at something (a picture, which keeps nothing of
// its own): as its view shows, the flag under `key` followed by `id` is stored true, so the journal
// can show it again.
#pragma once

#include <string>

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class MarkSeen : public Script {
    GLOAM_COMPONENT(MarkSeen)
  public:
    Ref<Save> SV;  // the level's Save
    std::string key = "PlayerSettings_Seen";
    int id = 0;

    void onEnable() override;
    static void reflect(Fields<MarkSeen>& f);
};

}  // namespace gloam
