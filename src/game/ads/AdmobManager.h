// The ad manager: keeps an interstitial ad requested or ready at all times, shows it on request
// (the pop-up), asks for a fresh one whenever one is closed, and offers a bottom banner. At most
// one manager is live; each scene that shows ads holds its own.
#pragma once

#include <memory>

#include "platform/gloam.h"

namespace gloam {

class AdmobManager : public Script {
    GLOAM_COMPONENT(AdmobManager)
  public:
    // The live ad manager; reads as none once its scene object is destroyed.
    static Ref<AdmobManager> instance;

    // The settings (assets/settings.json) that hold the ad network's identifiers of the placements.
    static constexpr const char* kBannerUnitKey = "ads.bannerUnitId";
    static constexpr const char* kInterstitialUnitKey = "ads.interstitialUnitId";

    void awake() override;
    void start() override;

    void ShowPopUp();
    void RequestBanner();
    void DestroyBanner();

    // The interstitial of the last request (for tests and tools).
    const std::shared_ptr<InterstitialAd>& currentInterstitial() const { return interstitial; }

    static void reflect(Fields<AdmobManager>& f);

  private:
    void RequestInterstitial();
    void HandleOnAdClosed(InterstitialAd& sender);

    std::shared_ptr<BannerView> bannerView;
    std::shared_ptr<InterstitialAd> interstitial;
};

}  // namespace gloam
