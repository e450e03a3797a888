// The ad-network client.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace gloam {

struct AdRequest {};  // a default request: no options

struct AdSize {
    int width = 320, height = 50;  // density-independent pixels
    static AdSize banner() { return {}; }
};

enum class AdPosition { Bottom, Top };

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void load(const AdRequest& request) = 0;  // returns at once
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    // Called once each time the user closes this interstitial after it was shown.
    virtual void onClosed(std::function<void(InterstitialAd& sender)> handler) = 0;
};

class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void destroy() = 0;
};

class AdClient {
  public:
    virtual ~AdClient() = default;
    virtual void initialize(std::function<void(const std::string& status)> onComplete) = 0;
    virtual std::shared_ptr<InterstitialAd> makeInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<BannerView> makeBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) = 0;
};

}  // namespace gloam
