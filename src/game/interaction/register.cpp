/*
 * Hands the interaction scripts to the type registry, with one add call for each component class.
 * The function keeps no state of its own and works only on the registry passed in. A new
 * interaction script needs its header included here and its own line in the function, since
 * nothing here finds classes by itself.
 */
#include "game/register.h"
#include "game/interaction/AutomaticDoorClose.h"
#include "game/interaction/Corrente_Door.h"
#include "game/interaction/Desactive.h"
#include "game/interaction/Dev_Room.h"
#include "game/interaction/DoorLocked.h"
#include "game/interaction/EsgotoDoorOpen.h"
#include "game/interaction/Esgoto_Door.h"
#include "game/interaction/GirlPic.h"
#include "game/interaction/Interact.h"
#include "game/interaction/InteractIcon.h"
#include "game/interaction/ItemTweak_Teto.h"
#include "game/interaction/Key.h"
#include "game/interaction/MarkSeen.h"
#include "game/interaction/Paper.h"
#include "game/interaction/PaperClose.h"
#include "game/interaction/TetoCanRemove.h"
#include "game/interaction/TriggerEvent.h"

namespace gloam {

void registerInteractionScripts(TypeRegistry& r) {
    r.add<Key>();
    r.add<MarkSeen>();
    r.add<DoorLocked>();
    r.add<Corrente_Door>();
    r.add<Esgoto_Door>();
    r.add<EsgotoDoorOpen>();
    r.add<AutomaticDoorClose>();
    r.add<Dev_Room>();
    r.add<ItemTweak_Teto>();
    r.add<TetoCanRemove>();
    r.add<Paper>();
    r.add<PaperClose>();
    r.add<GirlPic>();
    r.add<Interact>();
    r.add<InteractIcon>();
    r.add<Desactive>();
    r.add<TriggerEvent>();
}

}  // namespace gloam
