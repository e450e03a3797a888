/*
 * Adds the scare scripts to the type registry in one call, one add for each class. A new scare
 * script needs both its include above and its own line in the function below.
 */
#include "game/register.h"
#include "game/scares/Flashback.h"
#include "game/scares/QT_LightBlink.h"
#include "game/scares/QT_LightBlinkTrigger.h"
#include "game/scares/RandomTriggers.h"
#include "game/scares/Rumble.h"
#include "game/scares/Samara.h"
#include "game/scares/TriggerAnimSound.h"
#include "game/scares/TriggerSound.h"
#include "game/scares/UnableVignette.h"

namespace gloam {

void registerScareScripts(TypeRegistry& r) {
    r.add<Flashback>();
    r.add<RandomTriggers>();
    r.add<Samara>();
    r.add<TriggerSound>();
    r.add<TriggerAnimSound>();
    r.add<QT_LightBlink>();
    r.add<QT_LightBlinkTrigger>();
    r.add<UnableVignette>();
    r.add<Rumble>();
}

}  // namespace gloam
