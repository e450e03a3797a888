#include "game/ads/AdmobManager.h"

namespace gloam {

Ref<AdmobManager> AdmobManager::instance;

void AdmobManager::awake() {
    if (!instance) {
        instance = Ref<AdmobManager>(this);
    } else if (instance.get() != this) {
        destroy(gameObject());
    }
    RequestInterstitial();
}

void AdmobManager::start() {
    // A manager that found another one live at its creation is on its way out: it initialises
    // nothing and shows nothing, so that two managers never put two ads on screen.
    if (instance.get() != this) return;
    ads().initialize([](const std::string&) {});
    RequestInterstitial();
    ShowPopUp();
}

void AdmobManager::RequestInterstitial() {
    interstitial = ads().makeInterstitial(system().setting(kInterstitialUnitKey));
    Ref<AdmobManager> self(this);
    interstitial->onClosed([self](InterstitialAd& sender) {
        if (AdmobManager* m = self.get()) m->HandleOnAdClosed(sender);
    });
    AdRequest request;
    interstitial->load(request);
}

void AdmobManager::ShowPopUp() {
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
    } else {
        RequestInterstitial();
    }
}

void AdmobManager::HandleOnAdClosed(InterstitialAd&) {
    RequestInterstitial();
}

void AdmobManager::RequestBanner() {
    bannerView = ads().makeBanner(system().setting(kBannerUnitKey), AdSize::banner(), AdPosition::Bottom);
    AdRequest request;
    bannerView->load(request);
}

void AdmobManager::DestroyBanner() {
    if (bannerView) bannerView->destroy();
}

void AdmobManager::reflect(Fields<AdmobManager>& f) {
    f.op("ShowPopUp", &AdmobManager::ShowPopUp);
    f.op("RequestBanner", &AdmobManager::RequestBanner);
    f.op("DestroyBanner", &AdmobManager::DestroyBanner);
}

}  // namespace gloam
