#include "game/settings/PlayerSettings_FOV.h"

#include "game/settings/NumberText.h"

namespace gloam {

void PlayerSettings_FOV::start() {
    // Nothing stored reads 0: the slider brings it into its range, and its change event (scene
    // data) hands that value on to the camera.
    playerCam->fieldOfView = SV->LoadFloat("PlayerSettings_FOV");
    slide->setValue(playerCam->fieldOfView);
}

void PlayerSettings_FOV::change() {
    if (Zooming) return;
    slide->setValue(mathf::roundHalfEven(slide->value()));
    playerCam->fieldOfView = slide->value();
    textValue->text = numberText(slide->value());
    SV->SaveFloat("PlayerSettings_FOV", slide->value());
}

void PlayerSettings_FOV::reflect(Fields<PlayerSettings_FOV>& f) {
    f.field("playerCam", &PlayerSettings_FOV::playerCam);
    f.field("slide", &PlayerSettings_FOV::slide);
    f.field("textValue", &PlayerSettings_FOV::textValue);
    f.field("SV", &PlayerSettings_FOV::SV);
    f.field("Zooming", &PlayerSettings_FOV::Zooming).runtime();
    f.op("change", &PlayerSettings_FOV::change);
}

}  // namespace gloam
