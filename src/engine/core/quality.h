// The engine's quality levels, kept as data in assets/quality.json and chosen by index.
#pragma once

#include <string>
#include <vector>

namespace gloam {

// Cheaper forms of the image effects for the lowest levels; each effect still shows when on.
struct EffectForms {
    int antialiasTaps = 9;        // the edge smoothing's taps of the scene: 9, or 3 (edges softened)
    bool colorFringes = true;     // the vignette's colour fringes toward the corners
    bool gradeTable = false;      // colour correction by curves, lookup and ramp from one baked table
    bool glowWithShafts = false;  // glow and sun shafts in one small target, read once
};

struct QualityLevel {
    std::string name = "Default";
    float renderScale = 1.0f;  // share of the window's pixels the 3-D view renders at (0.25 .. 1)
    int shadowSize = 1024;     // the shadow map's side in pixels; 0: no shadows
    int lightCount = 8;        // lights that shade a frame (1 .. 8)
    int effectQuality = 2;     // 0 .. 2: taps, levels and samples of the image effects
    int waterQuality = 2;      // the best water level allowed (0 .. 2)
    EffectForms effects;       // in the file as fields of the level ("antialiasTaps", ...)
};

// The levels of a quality file. On a missing or broken file, or a bad entry, returns the built-in
// levels with `error` naming the file and what is wrong; values out of range are clamped.
std::vector<QualityLevel> loadQualityLevels(const std::string& path, std::string& error);
// The built-in seven levels (index 0 lowest), used when there is no file.
std::vector<QualityLevel> defaultQualityLevels();

}  // namespace gloam
