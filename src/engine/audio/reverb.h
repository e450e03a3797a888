// The rooms a sound can be heard in: reverb presets by name, for the ReverbZone components of a
// scene. Each is a set of EAX reverb properties for OpenAL Soft's EFX reverb.
//
//   default     an ordinary room of the house (decay 0.4 s)
//   bedroom     a small furnished bedroom: short and soft, the highs taken off (0.55 s)
//   corridor    a narrow carpeted passage (0.3 s)
//   bathroom    bare tiles: bright and ringing (1.5 s)
//   stairwell   a tall shaft of plaster and wood: the steps ring up and down it (1.5 s)
//   basement    bare stone walls and a low ceiling (2.3 s)
//   duct        a sheet-metal crawl duct: close, hollow and boxy (1.2 s)
//   tunnel      the sewer's brick tunnel over water: long, dark and booming (2.8 s)
#pragma once

#include <AL/efx-presets.h>

#include <string>
#include <vector>

namespace gloam {

struct ReverbPreset {
    std::string name;
    const char* description;
    EFXEAXREVERBPROPERTIES properties;
    float decayTime() const { return properties.flDecayTime; }
};

// Every preset, in a fixed order.
const std::vector<ReverbPreset>& reverbPresets();
// The preset of that name, or null.
const ReverbPreset* findReverbPreset(const std::string& name);
// The names, for messages: "default, bedroom, ...".
std::string reverbPresetNames();

}  // namespace gloam
