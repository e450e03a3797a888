/*
 * Adds the player scripts to the type registry, one entry for each type.
 */
#include "game/register.h"
#include "game/player/Agachar.h"
#include "game/player/Controller.h"
#include "game/player/Duto.h"
#include "game/player/FirstPersonController.h"
#include "game/player/FixedButton.h"
#include "game/player/FixedTouchField.h"
#include "game/player/GoBackMap.h"
#include "game/player/PlayerSettings_JoystickStyle.h"
#include "game/player/Run.h"
#include "game/player/SavePosition.h"
#include "game/player/UnableAll.h"

namespace gloam {

// Called from registerGameScripts(). MouseLook and LerpControlledBob have no entry because they
// are plain classes, not derived from Script; a new Script type for the player needs its own line.
void registerPlayerScripts(TypeRegistry& r) {
    r.add<FirstPersonController>();
    r.add<Controller>();
    r.add<FixedButton>();
    r.add<FixedTouchField>();
    r.add<Run>();
    r.add<Agachar>();
    r.add<Duto>();
    r.add<UnableAll>();
    r.add<SavePosition>();
    r.add<GoBackMap>();
    r.add<PlayerSettings_JoystickStyle>();
}

}  // namespace gloam
