/*
 * Plays the part of an ad network inside the game: interstitials and banners are ordinary scene
 * objects, "loaded" after a set delay and filled or not by a random draw. Each ad holds the
 * client's Shared part, whose pointers to world and client become null when the client ends, so an
 * ad that outlives it tests them before use. A load only notes the time and draws the fill. An
 * interstitial then compares the clock whenever it is asked, while a banner leaves the waiting to
 * a script that looks every frame. An interstitial goes from load through show to close, and its
 * handlers run last.
 */
#include "engine/ads/local_ads.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/number_text.h"
#include "platform/ui.h"

namespace gloam {

// What the ads made by one client share with it; the client's end leaves them inert.
struct LocalAdClient::Shared {
    World* world = nullptr;
    LocalAdClient* client = nullptr;
    // One generator serves all ads of the client, so with a given seed the results depend on the
    // order of the loads.
    std::mt19937_64 rng;
    // Ads on screen are held here until they are closed, as a real client keeps a presented ad
    // alive whoever else still refers to it.
    std::vector<std::shared_ptr<InterstitialAd>> showing;

    double now() const { return world ? world->clock().unscaledFrameTime() : 0.0; }
    // Whether a load gets an ad, drawn at the moment of the load.
    bool drawFill(const std::string& unitId) {
        if (!client || unitId.empty()) return false;
        float rate = client->fillRate();
        // Rates of 1 and 0 are settled without a draw and leave the generator where it was.
        // Between them, a rate of 0.25 fills on a draw of 0.2 and not on 0.3.
        if (rate >= 1.0f) return true;
        if (rate <= 0.0f) return false;
        std::uniform_real_distribution<float> d(0.0f, 1.0f);
        return d(rng) < rate;
    }
    // Null once the client has ended; callers then skip the counting.
    Counts* counts() { return client ? &client->counts_ : nullptr; }
    void info(const std::string& line) {
        if (world) world->log().info(line);
    }
};

namespace {

// A full-screen (stretched) rectangle.
void stretch(Transform& t) {
    auto& r = t.rect();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    r.anchoredPosition = {0, 0};
}

// Only creates the label under its parent. The caller introduces the root to the world once the
// whole tree stands.
Text& addLabel(World& w, Transform& parent, const std::string& name, const std::string& text, int size,
               Vector2 anchor, Vector2 sizeDelta, Vector2 offset) {
    GameObject& go = w.createObject(name, &parent);
    auto& r = go.transform().rect();
    r.anchorMin = r.anchorMax = anchor;
    r.sizeDelta = sizeDelta;
    r.anchoredPosition = offset;
    Text& t = go.addComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.color = {0.92f, 0.92f, 0.9f, 1};
    return t;
}

// Shows a loaded banner once its load time has come; a load that got no ad shows nothing.
class AdBannerPresenter final : public Script {
    GLOAM_COMPONENT(AdBannerPresenter)
  public:
    // LocalBanner::load sets the next three fields anew for each load; this script only waits for
    // the time and switches the image on.
    double readyAt = 0;
    bool filled = false;
    bool shown = false;
    Ref<GameObject> image;
    void update() override {
        if (shown || !filled || !image) return;
        // The small margin absorbs rounding in the sum of start and delay: a load at 10 s with a
        // delay of 1.5 s shows in the first frame at 11.5 s or later.
        if (time().unscaledFrameTime() + 1e-9 < readyAt) return;
        shown = true;
        image->setActive(true);
        log().info("ADS: banner shown (local stand-in)");
    }
    static void reflect(Fields<AdBannerPresenter>&) {}
};

class LocalInterstitial final : public InterstitialAd,
                                public std::enable_shared_from_this<LocalInterstitial> {
  public:
    LocalInterstitial(std::shared_ptr<LocalAdClient::Shared> s, std::string unit)
        : s_(std::move(s)), unit_(std::move(unit)) {}
    ~LocalInterstitial() override { removeOverlay(); }

    void load(const AdRequest&) override {
        // Counted even when the next line turns the load away.
        if (auto* c = s_->counts()) ++c->interstitialLoads;
        if (state_ == State::Showing) return;  // the ad on screen stays until it is closed
        // A second load before the show discards the first result: the wait starts over and the
        // fill is drawn again.
        state_ = State::Loading;
        loadStart_ = s_->now();
        delay_ = s_->client ? s_->client->loadDelay() : 0.0f;
        filled_ = s_->drawFill(unit_);
    }

    bool isLoaded() const override {
        // There is no separate loaded state: the ad stays in Loading and the clock decides. After
        // the show the state has moved on, so one load gives at most one showing.
        return state_ == State::Loading && filled_ && s_->now() + 1e-9 >= loadStart_ + delay_;
    }

    void show() override {
        // The world needs its own test: without one now() is 0, and an ad filled at time 0 with no
        // delay would still count as loaded.
        if (!isLoaded() || !s_->world) return;
        state_ = State::Showing;
        if (auto* c = s_->counts()) ++c->interstitialsShown;
        buildOverlay(*s_->world);
        // Needs an ad owned by a shared_ptr, as makeInterstitial creates it. While it is in the
        // list, a caller dropping its own pointer does not take the overlay off the screen.
        s_->showing.push_back(shared_from_this());
        s_->info("ADS: interstitial shown (local stand-in)");
    }

    // An overlay that left with its scene ends the showing without a close.
    bool overlayGone() const { return state_ == State::Showing && !overlay_; }

    void onClosed(std::function<void(InterstitialAd& sender)> handler) override {
        // Handlers add up and stay for later closes. An empty one is dropped here because calling
        // it would throw.
        if (handler) handlers_.push_back(std::move(handler));
    }

    void close() {
        // Makes a second close do nothing, so a showing is counted once and its handlers run once.
        if (state_ != State::Showing) return;
        // The state changes before the handlers run, so a handler may call load() on this same ad
        // without being refused as still showing.
        state_ = State::Closed;
        removeOverlay();
        if (auto* c = s_->counts()) ++c->interstitialsClosed;
        s_->info("ADS: interstitial closed");
        // A handler may drop the last reference to this ad (a new request replaces it).
        auto keep = shared_from_this();
        std::erase(s_->showing, keep);
        // Runs a copy, since a handler may call onClosed and so grow the vector during the loop. A
        // handler added that way first runs at the next close.
        auto handlers = handlers_;
        for (auto& h : handlers)
            h(*this);
    }

  private:
    enum class State { Idle, Loading, Showing, Closed };

    void buildOverlay(World& w) {
        GameObject& root = w.createObject("AdOverlay");
        root.addComponent<Canvas>().sortingOrder = 32000;
        stretch(root.transform());

        GameObject& panel = w.createObject("AdImage", &root.transform());
        stretch(panel.transform());
        Image& img = panel.addComponent<Image>();
        img.color = {0.07f, 0.07f, 0.09f, 0.97f};  // takes every touch: nothing under the ad is pressed

        addLabel(w, panel.transform(), "AdTitle", "ADVERTISEMENT", 44, {0.5f, 0.5f}, {900, 80}, {0, 40});
        addLabel(w, panel.transform(), "AdNote", "local stand-in: no ad network is reached", 22, {0.5f, 0.5f},
                 {900, 40}, {0, -30});

        GameObject& close = w.createObject("AdCloseButton", &root.transform());
        auto& r = close.transform().rect();
        // Anchor and pivot both lie on the top right corner, so the 72 x 72 button sits 16 units
        // in from both edges.
        r.anchorMin = r.anchorMax = {1, 1};
        r.pivot = {1, 1};
        r.sizeDelta = {72, 72};
        r.anchoredPosition = {-16, -16};
        close.addComponent<Image>().color = {0.25f, 0.25f, 0.28f, 0.95f};
        Button& b = close.addComponent<Button>();
        // The listener belongs to the overlay's button, so it must not keep the ad alive. The lock
        // in it holds the ad for the length of close().
        std::weak_ptr<LocalInterstitial> weak = weak_from_this();
        b.onClick.addListener([weak] {
            if (auto self = weak.lock()) self->close();
        });
        addLabel(w, close.transform(), "AdCloseLabel", "X", 36, {0.5f, 0.5f}, {72, 72}, {0, 0});

        overlay_ = Ref<GameObject>(&root);
        w.introduce({&root});
    }

    void removeOverlay() {
        // Both close() and the destructor come here; the reset below leaves the second call
        // nothing to destroy.
        if (overlay_ && s_->world) s_->world->destroy(*overlay_);
        overlay_.reset();
    }

    std::shared_ptr<LocalAdClient::Shared> s_;
    std::string unit_;
    State state_ = State::Idle;
    double loadStart_ = 0;
    float delay_ = 0;
    bool filled_ = false;
    std::vector<std::function<void(InterstitialAd&)>> handlers_;
    Ref<GameObject> overlay_;
};

class LocalBanner final : public BannerView {
  public:
    LocalBanner(std::shared_ptr<LocalAdClient::Shared> s, std::string unit, AdSize size, AdPosition pos)
        : s_(std::move(s)), unit_(std::move(unit)), size_(size), pos_(pos) {}
    ~LocalBanner() override { remove(); }

    void load(const AdRequest&) override {
        if (auto* c = s_->counts()) ++c->bannerLoads;
        if (destroyed_ || !s_->world) return;
        World& w = *s_->world;
        // The objects are made at the first load, not with the banner, and again if they have gone
        // with their scene.
        if (!root_) build(w);
        if (auto* p = presenter_.get()) {
            p->readyAt = s_->now() + (s_->client ? s_->client->loadDelay() : 0.0f);
            p->filled = s_->drawFill(unit_);
            // A reload hides a banner already on screen, and it stays hidden if the new draw gives
            // no ad.
            p->shown = false;
            if (p->image) p->image->setActive(false);
        }
    }

    void destroy() override {
        if (destroyed_) return;
        destroyed_ = true;
        // Only an explicit destroy() is counted; a banner that is merely released removes its
        // objects without it. Later loads are counted but build nothing.
        if (auto* c = s_->counts()) ++c->bannersDestroyed;
        remove();
    }

  private:
    void build(World& w) {
        GameObject& root = w.createObject("AdBanner");
        Canvas& canvas = root.addComponent<Canvas>();
        canvas.sortingOrder = 31000;
        // One reference unit is one pixel of the screen the banner was made on: 320 x 50 stay 320 x 50.
        canvas.referenceResolution = {float(w.screenWidth()), float(w.screenHeight())};
        stretch(root.transform());

        GameObject& img = w.createObject("AdBannerImage", &root.transform());
        auto& r = img.transform().rect();
        bool bottom = pos_ == AdPosition::Bottom;
        // Anchor and pivot share the chosen edge, so the banner lies flush against it, centred
        // across the screen.
        r.anchorMin = r.anchorMax = {0.5f, bottom ? 0.0f : 1.0f};
        r.pivot = {0.5f, bottom ? 0.0f : 1.0f};
        r.sizeDelta = {float(size_.width), float(size_.height)};
        img.addComponent<Image>().color = {0.12f, 0.12f, 0.14f, 0.95f};
        addLabel(w, img.transform(), "AdBannerLabel", "AD (local stand-in)", 18, {0.5f, 0.5f},
                 {float(size_.width), float(size_.height)}, {0, 0});
        img.setActive(false);

        // The script sits on the root, which stays active while the image is hidden.
        auto& p = root.addComponent<AdBannerPresenter>();
        p.image = Ref<GameObject>(&img);
        presenter_ = Ref<AdBannerPresenter>(&p);
        root_ = Ref<GameObject>(&root);
        w.introduce({&root});
    }

    void remove() {
        if (root_ && s_->world) s_->world->destroy(*root_);
        root_.reset();
        presenter_.reset();
    }

    std::shared_ptr<LocalAdClient::Shared> s_;
    std::string unit_;
    AdSize size_;
    AdPosition pos_;
    bool destroyed_ = false;
    Ref<GameObject> root_;
    Ref<AdBannerPresenter> presenter_;
};

// A number from the settings file, or the default (with an error) when it is absent-but-wrong.
float settingNumber(World& w, const char* key, float fallback, float lo, float hi, const char* what) {
    std::string v = w.system().setting(key);
    if (v.empty()) return fallback;
    float out = 0;
    // The bounds themselves are allowed: with 0 to 1, "1" passes and "1.5" falls back. NaN needs
    // the isfinite test, as it would slip through both comparisons.
    if (readNumber(v, out) != NumberRead::Ok || !std::isfinite(out) || out < lo || out > hi) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", double(fallback));
        w.log().error(std::string("ADS: assets/settings.json: \"") + key + "\" is \"" + v + "\", not " +
                      what + "; using " + buf);
        return fallback;
    }
    return out;
}

}  // namespace

LocalAdClient::LocalAdClient(World& world, std::uint64_t seed)
    : world_(world), shared_(std::make_shared<Shared>()) {
    shared_->world = &world;
    shared_->client = this;
    shared_->rng.seed(seed);
    loadDelay_ = settingNumber(world, kDelayKey, kDefaultLoadDelay, 0.0f, 3600.0f,
                               "a number of seconds from 0 to 3600");
    fillRate_ = settingNumber(world, kFillKey, kDefaultFillRate, 0.0f, 1.0f, "a share from 0 to 1");
}

LocalAdClient::~LocalAdClient() {
    // Cleared before any ad is let go, because an interstitial's destructor would otherwise reach
    // for the world.
    shared_->world = nullptr;
    shared_->client = nullptr;
    // Ads still on screen hold the shared part; let them go (they touch no world any more).
    auto showing = std::move(shared_->showing);
    // A showing ad holds the shared part and the shared part holds the ad; emptying the list
    // breaks that circle.
    shared_->showing.clear();
}

void LocalAdClient::initialize(std::function<void(const std::string& status)> onComplete) {
    ++counts_.initializations;
    char buf[160];
    std::snprintf(
        buf, sizeof buf,
        "ADS: local stand-in ad client, no ad network is reached (ads ready %g s after a load, %g%% "
        "filled)",
        double(loadDelay_), double(fillRate_) * 100.0);
    world_.log().info(buf);
    // Called before initialize returns, not in a later frame.
    if (onComplete) onComplete("local stand-in: ready");
}

std::shared_ptr<InterstitialAd> LocalAdClient::makeInterstitial(const std::string& adUnitId) {
    ++counts_.interstitialsMade;
    // Logged once per client. The ad is still made, and drawFill refuses its empty id at every
    // load.
    if (adUnitId.empty() && !warnedInterstitialId_) {
        warnedInterstitialId_ = true;
        world_.log().error(
            "ADS: an interstitial was asked for with no ad unit id (\"ads.interstitialUnitId\" in "
            "assets/settings.json); it will never fill");
    }
    // Ads whose overlay left with its scene never reach close(), so they are swept from the list
    // here. The cast holds because LocalInterstitial::show is what fills the list.
    std::erase_if(shared_->showing,
                  [](auto& ad) { return static_cast<LocalInterstitial&>(*ad).overlayGone(); });
    return std::make_shared<LocalInterstitial>(shared_, adUnitId);
}

std::shared_ptr<BannerView> LocalAdClient::makeBanner(const std::string& adUnitId, AdSize size,
                                                      AdPosition position) {
    ++counts_.bannersMade;
    // Has its own flag, so a warning about interstitials does not silence this one.
    if (adUnitId.empty() && !warnedBannerId_) {
        warnedBannerId_ = true;
        world_.log().error(
            "ADS: a banner was asked for with no ad unit id (\"ads.bannerUnitId\" in "
            "assets/settings.json); it will never fill");
    }
    return std::make_shared<LocalBanner>(shared_, adUnitId, size, position);
}

std::unique_ptr<LocalAdClient> makeLocalAdClient(World& world) {
    return std::make_unique<LocalAdClient>(world);
}

}  // namespace gloam
