// A jump-scare volume. Ten seconds of game time after the player's latest entry, if the handheld
// camera is then held up, one of seven scare images (drawn at random, drawn once more when it
// repeats the last one) fills the screen for 0.3 s and the camera is knocked down. With the camera
// lowered nothing shows and "without cam" goes to the log. The volume never switches off.
#pragma once

#include "game/camera/CamController.h"
#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class RandomTriggers : public Script {
    GLOAM_COMPONENT(RandomTriggers)
  public:
    SpriteRef image1;
    SpriteRef image2;
    SpriteRef image3;
    SpriteRef image4;
    SpriteRef image5;
    SpriteRef image6;
    SpriteRef image7;
    Ref<Image> JumpScare;  // the full-screen image; its object is shown and hidden
    Ref<Save> SV;
    Ref<GameObject> triggers;  // read by no step
    Ref<CamController> cam;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    // A volume switched off while its image is up takes the image down with it.
    void onDisable() override;

    static constexpr float kDelay = 10.0f;
    static constexpr float kShowTime = 0.3f;

    static void reflect(Fields<RandomTriggers>& f);

  private:
    Sequence StartScary();
    Sequence removeImage();
    const SpriteRef& imageNumber(int n) const;

    int RandomImage = 0;            // the image drawn last, 1 to 7
    int OldImage = 0;               // the image drawn before the current draw
    bool HaveFlashbackID0 = false;  // read by no step
    bool showing_ = false;          // the image is up and removeImage has yet to take it down
};

}  // namespace gloam
