// A flashback volume. The first time the player walks in, a white light washes over the screen, the
// volume's "load" clip plays, and for TimeToStop seconds of game time the player can walk but not
// run, crouch or jump. Then everything is put back and the volume destroys itself. The flag stored
// under "PlayerSettings_HaveThisFlashback_" + FlashbackID is written the moment it starts, so a
// flashback plays once per level, even when the player leaves while it plays.
#pragma once

#include <string>

#include "game/persistence/Save.h"
#include "game/player/FirstPersonController.h"
#include "game/player/UnableAll.h"
#include "platform/gloam.h"

namespace gloam {

class Flashback : public Script {
    GLOAM_COMPONENT(Flashback)
  public:
    Ref<GameObject> WhiteLight;
    Ref<FirstPersonController> fps;
    Ref<Save> SV;
    int FlashbackID = 0;
    Ref<Animation> anim;
    Ref<UnableAll> ua;
    Ref<GameObject> runButton;
    Ref<GameObject> crouchButton;
    Ref<GameObject> jumpButton;
    float TimeToStop = 0;  // seconds of game time

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void StartFlashback();

    // The player's speed while the flashback holds them, and the standing speed it gives back.
    static constexpr float kHeldSpeed = 0.4f;
    static constexpr float kStandingSpeed = 5.0f;

    static void reflect(Fields<Flashback>& f);

  private:
    Sequence EndFlashback();
    std::string storedKey() const;

    bool HaveThisFlashback = false;
};

}  // namespace gloam
