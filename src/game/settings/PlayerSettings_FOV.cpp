#include "game/settings/PlayerSettings_FOV.h"

#include "game/settings/NumberText.h"
#include "game/settings/StoredKey.h"

namespace gloam {

void PlayerSettings_FOV::start() {
    if (firstRunAtSceneValue) {
        const bool unusable = StoredSlider::unusable(*SV, "PlayerSettings_FOV", *slide);
        if (unusable || !isStored(*SV, "PlayerSettings_FOV")) {
            startingOver_ = unusable;  // a value the slider cannot show stays until the player moves it
            change();
            startingOver_ = false;
            if (unusable) stored_.holdBack(slide->value());
            return;
        }
    }
    if (StoredSlider::unusable(*SV, "PlayerSettings_FOV", *slide)) {
        // as when nothing is stored, without storing what the slider makes of it
        startingOver_ = true;
        playerCam->fieldOfView = 0.0f;
        slide->setValue(playerCam->fieldOfView);
        startingOver_ = false;
        apply();
        stored_.holdBack(slide->value());
        return;
    }
    // Nothing stored reads 0: the slider brings it into its range, and its change event (scene
    // data) hands that value on to the camera.
    playerCam->fieldOfView = SV->LoadFloat("PlayerSettings_FOV");
    slide->setValue(playerCam->fieldOfView);
}

void PlayerSettings_FOV::apply() {
    slide->setValue(mathf::roundHalfEven(slide->value()));
    playerCam->fieldOfView = slide->value();
    textValue->text = numberText(slide->value());
}

void PlayerSettings_FOV::change() {
    if (Zooming) return;
    apply();
    if (!startingOver_ && stored_.shouldStore(*slide)) SV->SaveFloat("PlayerSettings_FOV", slide->value());
}

void PlayerSettings_FOV::reflect(Fields<PlayerSettings_FOV>& f) {
    f.field("playerCam", &PlayerSettings_FOV::playerCam);
    f.field("slide", &PlayerSettings_FOV::slide);
    f.field("textValue", &PlayerSettings_FOV::textValue);
    f.field("SV", &PlayerSettings_FOV::SV);
    f.field("Zooming", &PlayerSettings_FOV::Zooming).runtime();
    f.field("firstRunAtSceneValue", &PlayerSettings_FOV::firstRunAtSceneValue);
    f.op("change", &PlayerSettings_FOV::change);
}

}  // namespace gloam
