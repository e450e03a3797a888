#include "game/settings/PlayerSettings_Sensi.h"

#include "game/settings/NumberText.h"

namespace gloam {

void PlayerSettings_Sensi::start() {
    // Nothing stored reads 0; each slider brings it into its own range, and the controller gets
    // the slider's value.
    SensiX->setValue(SV->LoadFloat("PlayerSettings_SensiX"));
    SensiY->setValue(SV->LoadFloat("PlayerSettings_SensiY"));
    fps->m_MouseLook.XSensitivity = SensiX->value();
    fps->m_MouseLook.YSensitivity = SensiY->value();
    SensiXTxt->text = numberText(SensiX->value());
    SensiYTxt->text = numberText(SensiY->value());
}

void PlayerSettings_Sensi::update() {
    fps->m_MouseLook.XSensitivity = SensiX->value();
    fps->m_MouseLook.YSensitivity = SensiY->value();
    SensiXTxt->text = numberText(SensiX->value());
    SensiYTxt->text = numberText(SensiY->value());
    SV->SaveFloat("PlayerSettings_SensiX", SensiX->value());
    SV->SaveFloat("PlayerSettings_SensiY", SensiY->value());
}

void PlayerSettings_Sensi::reflect(Fields<PlayerSettings_Sensi>& f) {
    f.field("fps", &PlayerSettings_Sensi::fps);
    f.field("SV", &PlayerSettings_Sensi::SV);
    f.field("SensiX", &PlayerSettings_Sensi::SensiX);
    f.field("SensiY", &PlayerSettings_Sensi::SensiY);
    f.field("SensiXTxt", &PlayerSettings_Sensi::SensiXTxt);
    f.field("SensiYTxt", &PlayerSettings_Sensi::SensiYTxt);
}

}  // namespace gloam
