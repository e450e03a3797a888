/*
 * Adds the script types of the camera folder to the registry it is given. A new camera script
 * needs its header included here and its own add line in the function below.
 */
#include "game/register.h"
#include "game/camera/Battery.h"
#include "game/camera/CamController.h"
#include "game/camera/CamHideObject.h"
#include "game/camera/HaveCam.h"
#include "game/camera/NightVisionLook.h"
#include "game/camera/Paper_Exit.h"
#include "game/camera/SaveBattery.h"
#include "game/camera/SlideZoom.h"
#include "game/camera/StartBatteryCounter.h"

namespace gloam {

void registerCameraScripts(TypeRegistry& r) {
    r.add<HaveCam>();
    r.add<Paper_Exit>();
    r.add<CamController>();
    r.add<SlideZoom>();
    r.add<CamHideObject>();
    r.add<Battery>();
    r.add<SaveBattery>();
    r.add<StartBatteryCounter>();
    r.add<NightVisionLook>();
}

}  // namespace gloam
