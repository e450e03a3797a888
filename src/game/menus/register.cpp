/*
 * Registers the menu script types with the type registry, one add call per class. A further menu
 * script needs both its header among the includes and its own line in the function.
 */
#include "game/register.h"
#include "game/menus/FoundCount.h"
#include "game/menus/Hints.h"
#include "game/menus/Info_Controller.h"
#include "game/menus/Journal.h"
#include "game/menus/Load.h"
#include "game/menus/Loading.h"
#include "game/menus/MainMenuController.h"
#include "game/menus/NewGame.h"
#include "game/menus/OpenExternalLink.h"
#include "game/menus/PauseMenuController.h"
#include "game/menus/PlayTimeCounter.h"
#include "game/menus/PlayTimeText.h"
#include "game/menus/SavedSign.h"
#include "game/menus/Warn.h"
#include "game/menus/deleteAllFiles.h"
#include "game/menus/playTime.h"

namespace gloam {

// Fills the registry the caller passes in and keeps no state of its own.
void registerMenuScripts(TypeRegistry& r) {
    r.add<MainMenuController>();
    r.add<Loading>();
    r.add<Load>();
    r.add<Warn>();
    r.add<OpenExternalLink>();
    r.add<Info_Controller>();
    r.add<Hints>();
    r.add<deleteAllFiles>();
    r.add<playTime>();
    r.add<PauseMenuController>();
    r.add<PlayTimeCounter>();
    r.add<PlayTimeText>();
    r.add<FoundCount>();
    r.add<NewGame>();
    r.add<SavedSign>();
    r.add<Journal>();
}

}  // namespace gloam
