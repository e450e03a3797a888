// The system services on Linux: the clock as the locale's short time, the system language from
// the environment, links opened without a shell, quitting, the download cache, seeded random
// numbers, the game's settings file, quality levels, the brightness, rumbles and the target frame rate.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/system.h"

namespace gloam {

class DesktopSystem final : public SystemServices {
  public:
    DesktopSystem(Log& log, std::string assetsDir, std::string dataDir, std::uint64_t seed, bool headless);

    std::string shortTimeText() const override;
    SystemLanguage systemLanguage() const override;
    void openURL(const std::string& url) override;
    void quit() override { quitRequested_ = true; }
    bool clearCache() override;
    int randomRange(int minInclusive, int maxExclusive) override;
    float randomRange(float minInclusive, float maxInclusive) override;
    std::string setting(const std::string& key) const override;
    void setQualityLevel(int index, bool applyExpensiveChanges) override;
    int qualityLevel() const override { return quality_; }
    int qualityLevelCount() const override { return int(qualityNames_.size()); }
    std::string qualityLevelName(int index) const override;
    void setBrightness(float gamma) override;
    float brightness() const override { return brightness_; }
    void vibrate(float strength, int milliseconds) override;
    void setTargetFrameRate(int fps) override { targetFrameRate_ = fps; }
    int targetFrameRate() const override { return targetFrameRate_; }
    void setCursorLocked(bool locked) override { cursorLocked_ = locked; }
    bool cursorLocked() const override { return cursorLocked_; }

    bool quitRequested() const { return quitRequested_; }
    // For tests and the command line: a fixed clock text ("21:07", "9:07 PM"), a language.
    void setClockText(std::optional<std::string> t) { clock_ = std::move(t); }
    void setLanguage(std::optional<SystemLanguage> l) { language_ = l; }
    const std::vector<std::string>& openedLinks() const { return opened_; }
    // Where rumbles go: the front end with a device to shake sets it (SDL's controller rumble, the
    // browser's vibrate). Every rumble asked for is also kept, for tests.
    struct Rumble {
        float strength;
        int milliseconds;
    };
    void setRumbler(std::function<void(const Rumble&)> rumbler) { rumbler_ = std::move(rumbler); }
    const std::vector<Rumble>& rumbles() const { return rumbles_; }
    // The download cache: a folder the game made itself in the data folder (see clearCache).
    std::string cacheDir() const { return dataDir_ + "/cache"; }
    // Where what the game makes (pictures, sounds) is kept between runs: the cache folder when it is
    // the one the game made, else empty (nothing is kept). Its <cache>/gloam folder is the made
    // things' own: clearing the download cache leaves it.
    std::string madeThingsCache() const;

    // The language of a locale name such as "pt_BR.UTF-8" or "zh_TW".
    static SystemLanguage languageFromLocale(const std::string& locale);
    // Whether a text is an http or https address that can be handed to the system.
    static bool isOpenableUrl(const std::string& url);

  private:
    std::string cacheMarkPath() const;
    bool cacheIsOurs() const;
    void makeCache();

    Log& log_;
    std::string assets_, dataDir_;
    std::mt19937_64 rng_;
    bool headless_;
    bool quitRequested_ = false;
    bool cursorLocked_ = false;
    int quality_ = 0;
    std::vector<std::string> qualityNames_;
    float brightness_ = 1.0f;
    std::function<void(const Rumble&)> rumbler_;
    std::vector<Rumble> rumbles_;
    int targetFrameRate_ = 60;
    std::optional<std::string> clock_;
    std::optional<SystemLanguage> language_;
    std::map<std::string, std::string> settings_;
    std::vector<std::string> opened_;
    bool cacheLeftNoted_ = false;
};

}  // namespace gloam
