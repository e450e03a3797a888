#include "engine/audio/reverb.h"

namespace gloam {

namespace {

ReverbPreset preset(const char* name, const char* description, EFXEAXREVERBPROPERTIES p) {
    return {name, description, p};
}

// A crawl duct is a small pipe, but not one that rings for seconds.
EFXEAXREVERBPROPERTIES duct() {
    EFXEAXREVERBPROPERTIES p = EFX_REVERB_PRESET_PIPE_SMALL;
    p.flDecayTime = 1.2f;
    p.flLateReverbGain = 1.4f;
    return p;
}

// A small bedroom: a short, soft room; the bed and the curtains take the edge off the highs.
EFXEAXREVERBPROPERTIES bedroom() {
    EFXEAXREVERBPROPERTIES p = EFX_REVERB_PRESET_ROOM;
    p.flDecayTime = 0.55f;
    p.flGainHF = 0.4f;
    p.flDecayHFRatio = 0.6f;
    return p;
}

}  // namespace

const std::vector<ReverbPreset>& reverbPresets() {
    static const std::vector<ReverbPreset> presets = {
        preset("default", "an ordinary room of the house", EFX_REVERB_PRESET_ROOM),
        preset("bedroom", "a small furnished bedroom", bedroom()),
        preset("corridor", "a narrow carpeted passage", EFX_REVERB_PRESET_CARPETEDHALLWAY),
        preset("bathroom", "bare tiles", EFX_REVERB_PRESET_BATHROOM),
        preset("stairwell", "a tall shaft of plaster and wood", EFX_REVERB_PRESET_HALLWAY),
        preset("basement", "bare stone walls and a low ceiling", EFX_REVERB_PRESET_STONEROOM),
        preset("duct", "a sheet-metal crawl duct", duct()),
        preset("tunnel", "the sewer's brick tunnel over water", EFX_REVERB_PRESET_SEWERPIPE),
    };
    return presets;
}

const ReverbPreset* findReverbPreset(const std::string& name) {
    for (auto& p : reverbPresets())
        if (p.name == name) return &p;
    return nullptr;
}

std::string reverbPresetNames() {
    std::string s;
    for (auto& p : reverbPresets())
        s += (s.empty() ? "" : ", ") + p.name;
    return s;
}

}  // namespace gloam
