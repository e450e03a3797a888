/*
 * Shows a calibration panel until its choice is confirmed, and redraws the panel's marks in every
 * frame from a copy of their first colours, so they follow the brightness as it changes.
 */
#include "game/settings/BrightnessCalibration.h"

#include <cmath>

namespace gloam {

namespace {
constexpr const char* kCalibratedKey = "PlayerSettings_BrightnessCalibrated";
}

void BrightnessCalibration::start() {
    Panel->setActive(!SV->LoadBool(kCalibratedKey));
    for (auto& m : Marks)
        shades_.push_back(m ? m->color : Color{});
}

void BrightnessCalibration::update() {
    if (!Panel->activeSelf()) return;
    // the same gamma the last pass of the view applies
    const float inverse = 1.0f / system().brightness();
    for (size_t i = 0; i < Marks.size() && i < shades_.size(); ++i) {
        if (!Marks[i]) continue;
        const Color& c = shades_[i];
        // Computed from the stored shade, since starting from the drawn colour would add the gamma
        // again each frame. At brightness 2 a shade of 0.25 is drawn as 0.5; alpha stays as it
        // was.
        Marks[i]->color = {std::pow(c.r, inverse), std::pow(c.g, inverse), std::pow(c.b, inverse), c.a};
    }
}

void BrightnessCalibration::Done() {
    SV->SaveBool(kCalibratedKey, true);
    Panel->setActive(false);
}

void BrightnessCalibration::reflect(Fields<BrightnessCalibration>& f) {
    f.field("SV", &BrightnessCalibration::SV);
    f.field("Panel", &BrightnessCalibration::Panel);
    f.field("Marks", &BrightnessCalibration::Marks).optional();
    f.op("Done", &BrightnessCalibration::Done);
}

}  // namespace gloam
