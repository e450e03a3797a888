// The ad manager in the main menu over the desktop's stand-in ad client: the requests of the
// first frame, the pop-up and its close, a second manager, a new scene's manager, and the banner.
#include "engine/scene/loader.h"
#include "game/ads/AdmobManager.h"
#include "scenarios/menus_fixture.h"

namespace gloam::test {
namespace {

using MenuAds = MenuScenes;

AdmobManager& manager(Harness& h) {
    return *h.component<AdmobManager>("AdManager");
}

TEST_F(MenuAds, TheFirstFrameRequestsFourTimesAndShowsNothingWhileLoading) {
    start("MainMenu");
    // Creation, start-up, the manager's own pop-up and the menu's pop-up, none finding an ad loaded.
    auto c = ads().counts();
    EXPECT_EQ(c.initializations, 1);
    EXPECT_EQ(c.interstitialsMade, 4);
    EXPECT_EQ(c.interstitialLoads, 4);
    EXPECT_EQ(c.interstitialsShown, 0);
    EXPECT_EQ(c.bannersMade, 0);
    EXPECT_EQ(AdmobManager::instance.get(), &manager(*h));
    EXPECT_TRUE(
        h->logged("ADS: local stand-in ad client, no ad network is reached (ads ready 2 s after a load, "
                  "100% filled)"));
    h->frames(1);
    EXPECT_EQ(ads().counts().interstitialsMade, 4);  // no retry timer
    EXPECT_EQ(h->find("AdOverlay"), nullptr);

    // A pop-up asked for while the ad still loads replaces it with a new request.
    manager(*h).ShowPopUp();
    EXPECT_EQ(ads().counts().interstitialsMade, 5);
    EXPECT_EQ(ads().counts().interstitialsShown, 0);
}

TEST_F(MenuAds, ALoadedPopUpShowsOverTheMenuAndItsCloseRequestsANewOne) {
    adDelay = 0;  // ads are ready the moment they are asked for
    start("MainMenu");
    auto c = ads().counts();
    EXPECT_EQ(c.interstitialsShown, 1);  // the manager's own pop-up found one loaded
    EXPECT_EQ(c.interstitialsMade, 3);   // creation, start-up, and the menu's pop-up (the ad was on screen)
    ASSERT_NE(h->find("AdCloseButton"), nullptr);

    // The ad lies over the menu: a touch on the title screen's button does not get through.
    play("tap LoginButton\nwait 1");
    EXPECT_TRUE(h->active("LoginCanvas"));

    play("tap AdCloseButton\nwait 1");
    EXPECT_EQ(ads().counts().interstitialsClosed, 1);
    EXPECT_EQ(ads().counts().interstitialsMade, 4);  // the close asked for the next one at once
    EXPECT_EQ(h->find("AdOverlay"), nullptr);
    EXPECT_TRUE(manager(*h).currentInterstitial()->isLoaded());
    play("tap LoginButton\nwait 1");
    EXPECT_FALSE(h->active("LoginCanvas"));

    // The next pop-up shows the ad that is ready; closing it once raises the event once.
    manager(*h).ShowPopUp();
    EXPECT_EQ(ads().counts().interstitialsShown, 2);
    play("tap AdCloseButton\nwait 5");
    EXPECT_EQ(ads().counts().interstitialsClosed, 2);
    EXPECT_EQ(ads().counts().interstitialsMade, 5);
}

TEST_F(MenuAds, AnAdThatNeverFillsIsReplacedByTheNextPopUp) {
    adDelay = 0;
    adFill = 0;
    start("MainMenu");
    EXPECT_EQ(ads().counts().interstitialsShown, 0);
    EXPECT_FALSE(manager(*h).currentInterstitial()->isLoaded());
    h->frames(200);
    manager(*h).ShowPopUp();
    EXPECT_EQ(ads().counts().interstitialsShown, 0);
    EXPECT_EQ(ads().counts().interstitialsMade, 5);
}

TEST_F(MenuAds, ASecondManagerRemovesItselfAndANewScenesManagerTakesOver) {
    start("MainMenu");
    Ref<AdmobManager> first(&manager(*h));
    std::string err;
    auto doc = parseJson(R"({"objects": [{"name": "SecondAds", "components": [{"type": "AdmobManager"}]}]})",
                         "second", err);
    SceneLoader loader(h->world(), assetsDir());
    BuildResult r = loader.build("Second", *doc);
    ASSERT_TRUE(r.ok());
    ads().resetCounts();
    h->world().introduce(r.roots);
    EXPECT_EQ(ads().counts().interstitialsMade, 1);  // its creation still asks for one ad
    EXPECT_EQ(ads().counts().initializations, 0);    // and then it does nothing more
    h->frames(1);
    EXPECT_EQ(h->object("SecondAds"), nullptr);
    EXPECT_EQ(AdmobManager::instance.get(), first.get());

    // The scene again: the old manager went with its scene, the new one is the live one.
    h->world().scenes().loadScene("MainMenu");
    h->frames(1);
    EXPECT_FALSE(first);
    ASSERT_NE(h->object("AdManager"), nullptr);
    EXPECT_EQ(AdmobManager::instance.get(), &manager(*h));
    EXPECT_TRUE(h->errorLog().empty()) << h->errorLog().front();
}

TEST_F(MenuAds, TheBannerSitsAtTheBottomCentreFromTheMenuUntilALevelIsChosen) {
    start("MainMenu");
    manager(*h).DestroyBanner();  // nothing asked for yet: nothing to destroy
    EXPECT_EQ(ads().counts().bannersDestroyed, 0);
    EXPECT_TRUE(h->errorLog().empty());

    play("tap LoginButton\nwait 1");
    EXPECT_EQ(ads().counts().bannersMade, 1);
    EXPECT_EQ(ads().counts().bannerLoads, 1);
    EXPECT_FALSE(h->active("AdBannerImage"));  // shown once loaded, two seconds on
    play("wait 125");
    ASSERT_TRUE(h->active("AdBannerImage"));
    Rect r = h->object("AdBannerImage")->transform().screenRect();
    EXPECT_FLOAT_EQ(r.width, 320);
    EXPECT_FLOAT_EQ(r.height, 50);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.x + r.width / 2, h->world().screenWidth() / 2.0f);

    play("tap PlayButton\nwait 1\ntap WarnContinueButton\nwait 1");
    EXPECT_EQ(ads().counts().bannersDestroyed, 1);
    EXPECT_EQ(h->object("AdBanner"), nullptr);
}

}  // namespace
}  // namespace gloam::test
