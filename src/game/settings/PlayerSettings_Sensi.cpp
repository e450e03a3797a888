/*
 * Carries the two sliders' values to the controller's mouse look and to the texts, once in start
 * and again in each update, which also saves them. Every axis has its own StoredSlider: load may
 * hold a value back there, and update then asks it before saving. The controller thus follows the
 * sliders, never the store directly.
 */
#include "game/settings/PlayerSettings_Sensi.h"

#include "game/settings/NumberText.h"
#include "game/settings/StoredKey.h"

namespace gloam {

void PlayerSettings_Sensi::load(Save& sv, const char* key, Slider& slider, StoredSlider& stored) {
    bool unusable = StoredSlider::unusable(sv, key, slider);
    // An unusable value counts as a first run although its key exists.
    const bool firstRun = unusable || !isStored(sv, key);
    if (!(firstRun && firstRunAtSceneValue)) slider.setValue(firstRun ? 0.0f : sv.LoadFloat(key));
    // Reads the slider back instead of holding the 0 it was given, because shouldStore compares
    // with the slider's own value: on a slider that starts at 0.5, it is 0.5 that must be held.
    if (unusable) stored.holdBack(slider.value());
}

void PlayerSettings_Sensi::start() {
    // Nothing stored reads 0; each slider brings it into its own range, and the controller gets
    // the slider's value.
    load(*SV, "PlayerSettings_SensiX", *SensiX, storedX_);
    load(*SV, "PlayerSettings_SensiY", *SensiY, storedY_);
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
    // Each axis is judged alone, so a held-back X does not keep Y from being stored.
    if (storedX_.shouldStore(*SensiX)) SV->SaveFloat("PlayerSettings_SensiX", SensiX->value());
    if (storedY_.shouldStore(*SensiY)) SV->SaveFloat("PlayerSettings_SensiY", SensiY->value());
}

void PlayerSettings_Sensi::reflect(Fields<PlayerSettings_Sensi>& f) {
    f.field("fps", &PlayerSettings_Sensi::fps);
    f.field("SV", &PlayerSettings_Sensi::SV);
    f.field("SensiX", &PlayerSettings_Sensi::SensiX);
    f.field("SensiY", &PlayerSettings_Sensi::SensiY);
    f.field("SensiXTxt", &PlayerSettings_Sensi::SensiXTxt);
    f.field("SensiYTxt", &PlayerSettings_Sensi::SensiYTxt);
    f.field("firstRunAtSceneValue", &PlayerSettings_Sensi::firstRunAtSceneValue);
}

}  // namespace gloam
