/*
 * Two paths lead to the engine's quality level. start restores the stored number, while Set1 to
 * Set6 go through setLevel, which also sets the culling distance and saves. Both end in
 * SetQuality, which reads the Quality field, so that field must be set before the call.
 */
#include "game/settings/PlayerSettings_Quality.h"

namespace gloam {

void PlayerSettings_Quality::start() {
    Quality = SV->LoadInt("PlayerSettings_Qualidade");
    if (Quality == 0) {
        Quality = 1;  // not stored: nothing is written until a level is chosen
        log().info("UNABLE TO ACESS THE PLAYER LEVEL QUALITY, SETTING 1");
    }
    SetQuality();
}

// Level 1 gives c1 and level 6 gives c6; n must lie in 1 to 6, which each caller ensures. The
// array is local, but the reference returned is to the member itself, so it stays valid.
Ref<GameObject>& PlayerSettings_Quality::icon(int n) {
    Ref<GameObject>* icons[] = {&c1, &c2, &c3, &c4, &c5, &c6};
    return *icons[n - 1];
}

void PlayerSettings_Quality::SetQuality() {
    // A stored number outside 1 to 6, say 9, leaves the engine's level and the icons as they are.
    if (Quality >= 1 && Quality <= 6) {
        system().setQualityLevel(Quality, true);
        RemoveAllIcons();
        icon(Quality)->setActive(true);
    }
    // the number alone, for the log (the terminal shows the messages, not this)
    log().trace(std::to_string(Quality));
}

void PlayerSettings_Quality::RemoveAllIcons() {
    for (int n = 1; n <= 6; ++n)
        icon(n)->setActive(false);
}

void PlayerSettings_Quality::setLevel(int n) {
    RemoveAllIcons();
    icon(n)->setActive(true);
    Quality = n;
    // Levels count from 1 and the table from 0: level 3 reads index 2, a distance of 45.
    otm->DistanciaMaxima = kCullingDistance[n - 1];
    SV->SaveInt("PlayerSettings_Qualidade", Quality);
    SetQuality();
}

void PlayerSettings_Quality::reflect(Fields<PlayerSettings_Quality>& f) {
    f.field("SV", &PlayerSettings_Quality::SV);
    f.field("Quality", &PlayerSettings_Quality::Quality).runtime();
    f.field("otm", &PlayerSettings_Quality::otm);
    f.field("c1", &PlayerSettings_Quality::c1);
    f.field("c2", &PlayerSettings_Quality::c2);
    f.field("c3", &PlayerSettings_Quality::c3);
    f.field("c4", &PlayerSettings_Quality::c4);
    f.field("c5", &PlayerSettings_Quality::c5);
    f.field("c6", &PlayerSettings_Quality::c6);
    f.op("Set1", &PlayerSettings_Quality::Set1);
    f.op("Set2", &PlayerSettings_Quality::Set2);
    f.op("Set3", &PlayerSettings_Quality::Set3);
    f.op("Set4", &PlayerSettings_Quality::Set4);
    f.op("Set5", &PlayerSettings_Quality::Set5);
    f.op("Set6", &PlayerSettings_Quality::Set6);
    f.op("SetQuality", &PlayerSettings_Quality::SetQuality);
    f.op("RemoveAllIcons", &PlayerSettings_Quality::RemoveAllIcons);
}

}  // namespace gloam
