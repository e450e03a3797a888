#include "game/settings/PlayerSettings_Render.h"

#include "game/settings/NumberText.h"

namespace gloam {

void PlayerSettings_Render::start() {
    if (StoredSlider::unusable(*SV, "PlayerSettings_Render", *slide)) {
        // as on a first run, but what the store holds stays until the player chooses
        slide->setValue(kFirstRunDistance);
        playerCam->farClipPlane = slide->value();
        stored_.holdBack(slide->value());
        return;
    }
    playerCam->farClipPlane = SV->LoadFloat("PlayerSettings_Render");
    slide->setValue(playerCam->farClipPlane);
    // The key as the Save composes it: the key text followed by the scene number.
    if (prefs().hasKey("PlayerSettings_Render" + std::to_string(SV->sceneID))) return;
    slide->setValue(kFirstRunDistance);
    playerCam->farClipPlane = slide->value();
    SV->SaveFloat("PlayerSettings_Render", slide->value());
}

void PlayerSettings_Render::update() {
    slide->setValue(mathf::roundHalfEven(slide->value()));
    playerCam->farClipPlane = slide->value();
    textValue->text = numberText(slide->value());
    if (stored_.shouldStore(*slide)) SV->SaveFloat("PlayerSettings_Render", slide->value());
}

void PlayerSettings_Render::reflect(Fields<PlayerSettings_Render>& f) {
    f.field("playerCam", &PlayerSettings_Render::playerCam);
    f.field("slide", &PlayerSettings_Render::slide);
    f.field("textValue", &PlayerSettings_Render::textValue);
    f.field("SV", &PlayerSettings_Render::SV);
}

}  // namespace gloam
