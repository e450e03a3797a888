#include "game/settings/BrightnessCalibration.h"

namespace gloam {

namespace {
constexpr const char* kCalibratedKey = "PlayerSettings_BrightnessCalibrated";
}

void BrightnessCalibration::start() {
    Panel->setActive(!SV->LoadBool(kCalibratedKey));
}

void BrightnessCalibration::Done() {
    SV->SaveBool(kCalibratedKey, true);
    Panel->setActive(false);
}

void BrightnessCalibration::reflect(Fields<BrightnessCalibration>& f) {
    f.field("SV", &BrightnessCalibration::SV);
    f.field("Panel", &BrightnessCalibration::Panel);
    f.op("Done", &BrightnessCalibration::Done);
}

}  // namespace gloam
