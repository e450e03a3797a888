/*
 * Hands the settings scripts to the type registry, one add call for each class. A class needs both
 * its header above and its own line in the function, since including a header registers nothing.
 * StoredToggle and StoredLevel are not added: they are abstract bases, and their subclasses are
 * registered instead. StoredSlider is no Script but a plain member of the scripts that use it.
 */
#include "game/register.h"
#include "game/settings/BrightnessCalibration.h"
#include "game/settings/Caption.h"
#include "game/settings/Menu_Options.h"
#include "game/settings/Otimizacao.h"
#include "game/settings/PlayerSettings_AntiAliasing.h"
#include "game/settings/PlayerSettings_Bloom.h"
#include "game/settings/PlayerSettings_Brightness.h"
#include "game/settings/PlayerSettings_Captions.h"
#include "game/settings/PlayerSettings_CaptionsLarge.h"
#include "game/settings/PlayerSettings_CaptionsPlate.h"
#include "game/settings/PlayerSettings_Color.h"
#include "game/settings/PlayerSettings_FOV.h"
#include "game/settings/PlayerSettings_FPSCounter.h"
#include "game/settings/PlayerSettings_GlobalFog.h"
#include "game/settings/PlayerSettings_Haptics.h"
#include "game/settings/PlayerSettings_InvertLook.h"
#include "game/settings/PlayerSettings_MotionBlur.h"
#include "game/settings/PlayerSettings_Quality.h"
#include "game/settings/PlayerSettings_Render.h"
#include "game/settings/PlayerSettings_Sensi.h"
#include "game/settings/PlayerSettings_SunShafts.h"
#include "game/settings/PlayerSettings_VSync.h"
#include "game/settings/PlayerSettings_Volume.h"
#include "game/settings/PlayerSettings_Water.h"
#include "game/settings/QualityLevelInfo.h"
#include "game/settings/Zoom.h"

namespace gloam {

void registerSettingsScripts(TypeRegistry& r) {
    r.add<PlayerSettings_AntiAliasing>();
    r.add<PlayerSettings_Bloom>();
    r.add<PlayerSettings_Color>();
    r.add<PlayerSettings_FPSCounter>();
    r.add<PlayerSettings_GlobalFog>();
    r.add<PlayerSettings_MotionBlur>();
    r.add<PlayerSettings_SunShafts>();
    r.add<PlayerSettings_VSync>();
    r.add<PlayerSettings_Water>();
    r.add<Menu_Options>();
    r.add<PlayerSettings_Quality>();
    // PlayerSettings_Quality holds a reference to this type and sets its culling distance.
    r.add<Otimizacao>();
    r.add<PlayerSettings_Render>();
    r.add<PlayerSettings_FOV>();
    // Zoom works on the PlayerSettings_FOV it refers to, so a scene using it needs both types.
    r.add<Zoom>();
    r.add<PlayerSettings_Sensi>();
    r.add<BrightnessCalibration>();
    r.add<Caption>();
    r.add<PlayerSettings_Brightness>();
    r.add<PlayerSettings_Captions>();
    r.add<PlayerSettings_CaptionsLarge>();
    r.add<PlayerSettings_CaptionsPlate>();
    r.add<PlayerSettings_Haptics>();
    r.add<PlayerSettings_InvertLook>();
    // One type serves all three volumes, told apart by the group field; a further volume would
    // need a row in the group table, not another line here.
    r.add<PlayerSettings_Volume>();
    r.add<QualityLevelInfo>();
}

}  // namespace gloam
