/*
 * Turns the player's entry into a delayed scare image. onTriggerEnter() restarts StartScary(),
 * which waits, checks the camera, shows a drawn image and starts removeImage() to hide it.
 * showing_ is true between those last two steps, which tells onDisable() whether an image needs
 * taking down.
 */
#include "game/scares/RandomTriggers.h"

#include <string>

#include "platform/physics.h"

namespace gloam {

void RandomTriggers::start() {
    HaveFlashbackID0 = SV->LoadBool("PlayerSettings_HaveThisFlashback_0");
}

void RandomTriggers::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    // at most one scare waits per volume: the latest entry sets the time
    stopSequences("StartScary");
    startSequence(StartScary(), "StartScary");
}

Sequence RandomTriggers::StartScary() {
    co_await waitSeconds(kDelay);
    OldImage = RandomImage;
    // Tested after the wait, so the camera's state on entry does not matter. Leaving here keeps
    // RandomImage, and the next scare still compares with the last image shown.
    if (!cam->CamActive) {
        log().info("without cam");
        co_return;
    }
    JumpScare->gameObject().setActive(true);
    // The upper bound is left out, so the draw gives 1 to 7. Before the first scare OldImage is 0,
    // which no draw matches.
    RandomImage = system().randomRange(1, 8);
    if (RandomImage == OldImage) {
        // one more draw, which stands even when it repeats
        RandomImage = system().randomRange(1, 8);
        log().info("IMAGES EQUALS, RELOADING...");
    }
    log().info(std::to_string(RandomImage));
    JumpScare->sprite = imageNumber(RandomImage);
    showing_ = true;
    startSequence(removeImage(), "removeImage");
    cam->UseCam();
}

Sequence RandomTriggers::removeImage() {
    co_await waitSeconds(kShowTime);
    showing_ = false;
    JumpScare->gameObject().setActive(false);
}

void RandomTriggers::onDisable() {
    // An image this volume did not put up is left alone.
    if (!showing_) return;
    showing_ = false;
    if (Image* img = JumpScare.get()) img->gameObject().setActive(false);
}

// The default case serves 7 and also any number outside the range, so a valid reference always
// comes back.
const SpriteRef& RandomTriggers::imageNumber(int n) const {
    switch (n) {
        case 1:
            return image1;
        case 2:
            return image2;
        case 3:
            return image3;
        case 4:
            return image4;
        case 5:
            return image5;
        case 6:
            return image6;
        default:
            return image7;
    }
}

void RandomTriggers::reflect(Fields<RandomTriggers>& f) {
    f.field("RandomImage", &RandomTriggers::RandomImage).runtime();
    f.field("OldImage", &RandomTriggers::OldImage).runtime();
    f.field("image1", &RandomTriggers::image1);
    f.field("image2", &RandomTriggers::image2);
    f.field("image3", &RandomTriggers::image3);
    f.field("image4", &RandomTriggers::image4);
    f.field("image5", &RandomTriggers::image5);
    f.field("image6", &RandomTriggers::image6);
    f.field("image7", &RandomTriggers::image7);
    f.field("JumpScare", &RandomTriggers::JumpScare);
    f.field("SV", &RandomTriggers::SV);
    f.field("triggers", &RandomTriggers::triggers).optional();
    f.field("HaveFlashbackID0", &RandomTriggers::HaveFlashbackID0).runtime();
    f.field("cam", &RandomTriggers::cam);
}

}  // namespace gloam
