// The desktop's stand-in ad client: its settings, the delay and fill of loads, the overlay of a
// shown interstitial and its close, banners, and ads whose scene has gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ads/local_ads.h"
#include "engine/app/system_services.h"
#include "engine/ui/ui_system.h"
#include "support/harness.h"

using namespace gloam;

namespace {

// A world with only what the client needs, reading `settings` as the game's settings file.
struct AdWorld {
    explicit AdWorld(const std::string& settings) {
        std::ofstream(dir.path() + "/settings.json") << settings;
        world.setUi(std::make_unique<UiSystem>());
        world.setSystem(std::make_unique<DesktopSystem>(world.log(), dir.path(), dir.path(), 1, true));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.frame(1.0f / 60.0f);
    }
    test::TempDir dir;
    World world;
};

TEST(LocalAds, SettingsComeFromTheSettingsFileAndBadOnesAreReported) {
    {
        AdWorld w(R"({"ads.localLoadDelaySeconds": 0.5, "ads.localFillRate": 0.25})");
        LocalAdClient c(w.world);
        EXPECT_FLOAT_EQ(c.loadDelay(), 0.5f);
        EXPECT_FLOAT_EQ(c.fillRate(), 0.25f);
        EXPECT_TRUE(w.world.memoryLog().errorLines().empty());
    }
    {
        AdWorld w(R"({"ads.localLoadDelaySeconds": "soon", "ads.localFillRate": 3})");
        LocalAdClient c(w.world);
        EXPECT_FLOAT_EQ(c.loadDelay(), LocalAdClient::kDefaultLoadDelay);
        EXPECT_FLOAT_EQ(c.fillRate(), LocalAdClient::kDefaultFillRate);
        auto& errors = w.world.memoryLog().errorLines();
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(
            errors[0],
            "ADS: assets/settings.json: \"ads.localLoadDelaySeconds\" is \"soon\", not a number of seconds "
            "from 0 to 3600; using 2");
        EXPECT_NE(errors[1].find("\"ads.localFillRate\" is \"3\", not a share from 0 to 1; using 1"),
                  std::string::npos);
    }
}

TEST(LocalAds, AnInterstitialIsReadyAfterTheDelayWhenItFills) {
    AdWorld w("{}");
    LocalAdClient c(w.world);
    c.setLoadDelay(0.5f);
    auto ad = c.makeInterstitial("unit");
    EXPECT_FALSE(ad->isLoaded());  // not before its load
    ad->load(AdRequest{});
    w.frames(29);
    EXPECT_FALSE(ad->isLoaded());
    w.frames(2);
    EXPECT_TRUE(ad->isLoaded());

    // About the configured share of loads fill; none for an ad without a unit id.
    c.setLoadDelay(0);
    c.setFillRate(0.3f);
    int filled = 0;
    for (int i = 0; i < 1000; ++i) {
        auto a = c.makeInterstitial("unit");
        a->load(AdRequest{});
        filled += a->isLoaded();
    }
    EXPECT_NEAR(filled, 300, 60);
    c.setFillRate(1);
    auto none = c.makeInterstitial("");
    none->load(AdRequest{});
    EXPECT_FALSE(none->isLoaded());
    ASSERT_EQ(w.world.memoryLog().errorLines().size(), 1u);  // said once, however often asked
    c.makeInterstitial("")->load(AdRequest{});
    EXPECT_EQ(w.world.memoryLog().errorLines().size(), 1u);
}

TEST(LocalAds, AShownAdCoversTheScreenAndItsCloseButtonRaisesTheEventOnce) {
    AdWorld w("{}");
    LocalAdClient c(w.world);
    c.setLoadDelay(0);
    int closed = 0;
    std::weak_ptr<InterstitialAd> watch;
    {
        auto ad = c.makeInterstitial("unit");
        ad->onClosed([&](InterstitialAd&) { ++closed; });
        ad->show();  // not loaded yet: nothing
        EXPECT_EQ(w.world.find("AdOverlay"), nullptr);
        ad->load(AdRequest{});
        ad->show();
        EXPECT_FALSE(ad->isLoaded());
        ad->show();  // once on screen, it is not shown again
        EXPECT_EQ(c.counts().interstitialsShown, 1);
        watch = ad;
    }
    // Whoever asked for it let go; on screen it stays alive until closed.
    ASSERT_FALSE(watch.expired());
    GameObject* button = w.world.find("AdCloseButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(UiSystem::hitTest(w.world, {640, 360}), w.world.find("AdImage"));  // the game gets no touches

    TouchBoard board;
    for (int step = 0; step < 3; ++step) {
        w.world.input().beginFrame();
        if (step == 0) board.down(0, screenCentre(*button));
        if (step == 1) board.up(0);
        board.apply(w.world.input());
        w.world.frame(1.0f / 60.0f);
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(c.counts().interstitialsClosed, 1);
    EXPECT_EQ(w.world.find("AdOverlay"), nullptr);
    EXPECT_TRUE(watch.expired());
}

TEST(LocalAds, BannersShowAtTheBottomOnceLoadedAndGoWhenDestroyedOrLetGo) {
    AdWorld w("{}");
    LocalAdClient c(w.world);
    c.setLoadDelay(0.25f);
    auto banner = c.makeBanner("unit", AdSize::banner(), AdPosition::Bottom);
    banner->load(AdRequest{});
    w.frames(1);
    EXPECT_EQ(w.world.find("AdBannerImage"), nullptr);  // still loading: hidden
    w.frames(15);
    GameObject* img = w.world.find("AdBannerImage");
    ASSERT_NE(img, nullptr);
    Rect r = img->transform().screenRect();
    EXPECT_EQ((std::vector<float>{r.x, r.y, r.width, r.height}), (std::vector<float>{480, 0, 320, 50}));
    banner->destroy();
    banner->destroy();
    w.frames(1);
    EXPECT_EQ(c.counts().bannersDestroyed, 1);
    EXPECT_EQ(w.world.find("AdBanner"), nullptr);
    banner->load(AdRequest{});  // a destroyed banner stays gone
    w.frames(30);
    EXPECT_EQ(w.world.find("AdBanner"), nullptr);

    // A banner nobody holds any more leaves the screen with it.
    auto other = c.makeBanner("unit", AdSize::banner(), AdPosition::Top);
    other->load(AdRequest{});
    w.frames(20);
    ASSERT_NE(w.world.find("AdBannerImage"), nullptr);
    EXPECT_FLOAT_EQ(w.world.find("AdBannerImage")->transform().screenRect().y, 720 - 50);
    other.reset();
    w.frames(1);
    EXPECT_EQ(w.world.find("AdBanner"), nullptr);
}

TEST(LocalAds, AnAdOnScreenWhenItsSceneUnloadsLeavesNothingBehind) {
    AdWorld w("{}");
    LocalAdClient c(w.world);
    c.setLoadDelay(0);
    auto ad = c.makeInterstitial("unit");
    auto banner = c.makeBanner("unit", AdSize::banner(), AdPosition::Bottom);
    ad->load(AdRequest{});
    ad->show();
    banner->load(AdRequest{});
    w.world.unloadAll();
    ad.reset();
    banner->destroy();
    auto next = c.makeInterstitial("unit");  // the client lets go of the ad whose overlay went
    next->load(AdRequest{});
    next->show();
    w.frames(2);
    EXPECT_NE(w.world.find("AdCloseButton"), nullptr);
    EXPECT_TRUE(w.world.memoryLog().errorLines().empty());
}

}  // namespace
