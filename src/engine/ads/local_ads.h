// The ad client of the desktop build. No ad network can be reached from here, so this is a local
// stand-in behind the ad-client interface: it initialises at once, loads interstitials after a
// delay (real time) and fills them at a given rate, shows a loaded interstitial as a full-screen
// overlay in the open scene (a canvas on top with an image and a close button "AdCloseButton")
// and raises the closed event once when that button is pressed; banners of 320 x 50
// density-independent pixels sit at the bottom centre once loaded, until destroyed.
//
// Its two numbers come from the game's settings file (assets/settings.json):
//   "ads.localLoadDelaySeconds"  seconds from a load to the ad being ready (default 2)
//   "ads.localFillRate"          share of loads that get an ad, 0 to 1 (default 1)
// A value that is not a number in range is reported in the error log and the default is used.
#pragma once

#include <memory>
#include <random>
#include <string>

#include "engine/core/world.h"
#include "platform/ads.h"

namespace gloam {

class LocalAdClient final : public AdClient {
  public:
    static constexpr float kDefaultLoadDelay = 2.0f;
    static constexpr float kDefaultFillRate = 1.0f;
    static constexpr const char* kDelayKey = "ads.localLoadDelaySeconds";
    static constexpr const char* kFillKey = "ads.localFillRate";

    explicit LocalAdClient(World& world, std::uint64_t seed = 1);
    ~LocalAdClient() override;

    void initialize(std::function<void(const std::string& status)> onComplete) override;
    std::shared_ptr<InterstitialAd> makeInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<BannerView> makeBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;

    float loadDelay() const { return loadDelay_; }
    float fillRate() const { return fillRate_; }
    void setLoadDelay(float seconds) { loadDelay_ = seconds < 0 ? 0 : seconds; }
    void setFillRate(float rate) { fillRate_ = rate < 0 ? 0 : (rate > 1 ? 1 : rate); }

    // What the game asked of the client, for tests and the log.
    struct Counts {
        int initializations = 0;
        int interstitialsMade = 0;
        int interstitialLoads = 0;
        int interstitialsShown = 0;
        int interstitialsClosed = 0;
        int bannersMade = 0;
        int bannerLoads = 0;
        int bannersDestroyed = 0;
    };
    const Counts& counts() const { return counts_; }
    void resetCounts() { counts_ = {}; }

    // Engine side, used by the ads it made.
    struct Shared;

  private:
    World& world_;
    float loadDelay_ = kDefaultLoadDelay;
    float fillRate_ = kDefaultFillRate;
    Counts counts_;
    std::shared_ptr<Shared> shared_;
    bool warnedInterstitialId_ = false, warnedBannerId_ = false;
};

std::unique_ptr<LocalAdClient> makeLocalAdClient(World& world);

}  // namespace gloam
