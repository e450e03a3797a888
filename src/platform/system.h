// System services and engine settings the scripts use.
#pragma once

#include <string>

namespace gloam {

enum class SystemLanguage {
    Unknown,
    English,
    Portuguese,
    Spanish,
    Russian,
    Japanese,
    Polish,
    Korean,
    Chinese,  // generic Chinese
    ChineseSimplified,
    ChineseTraditional,
    French,
    Italian,
    German,
};

class SystemServices {
  public:
    virtual ~SystemServices() = default;
    // The device's local time as the locale's short time text (hours and minutes).
    virtual std::string shortTimeText() const = 0;
    virtual SystemLanguage systemLanguage() const = 0;
    // Opens an http or https address with the system's handler; anything else is refused (logged).
    virtual void openURL(const std::string& url) = 0;
    virtual void quit() = 0;
    // Clears the engine's cache of downloaded content.
    virtual bool clearCache() = 0;
    // Integers in [minInclusive, maxExclusive); floats in [min, max], both ends included.
    virtual int randomRange(int minInclusive, int maxExclusive) = 0;
    virtual float randomRange(float minInclusive, float maxInclusive) = 0;
    // A value of the game's settings file (assets/settings.json), or "" when absent.
    virtual std::string setting(const std::string& key) const = 0;

    // Engine settings.
    virtual void setQualityLevel(int index, bool applyExpensiveChanges = true) = 0;
    virtual int qualityLevel() const = 0;
    virtual int qualityLevelCount() const = 0;
    // The name a quality level goes by ("Low", "Medium", ...); "" outside the levels.
    virtual std::string qualityLevelName(int index) const = 0;
    // The picture's brightness: a gamma the last pass applies to the whole view (1 shows it as
    // drawn, above 1 lifts the dark, below 1 deepens it), kept within [0.5, 2.5].
    virtual void setBrightness(float gamma) = 0;
    virtual float brightness() const = 0;
    // A short rumble of the phone or of the player's controller, where there is one to rumble
    // (strength 0 .. 1). Nothing happens on a device without one.
    virtual void vibrate(float strength, int milliseconds) = 0;
    virtual void setTargetFrameRate(int fps) = 0;
    virtual int targetFrameRate() const = 0;
    virtual void setCursorLocked(bool locked) = 0;  // locks and hides, or frees and shows
    virtual bool cursorLocked() const = 0;
};

}  // namespace gloam
