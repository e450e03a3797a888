/*
 * Handles finding the handheld camera. start() sets the scene from the stored flag, update() runs
 * the prompt check, and TakeCamera() makes the same changes during play, adding the sound, the
 * paper and the save.
 */
#include "game/camera/HaveCam.h"

#include "game/interaction/Proximity.h"

namespace gloam {

void HaveCam::start() {
    HaveCamera = SV->LoadBool("PlayerSettings_HaveCamera");
    // Both branches set every object, so the result does not depend on how the scene was laid out.
    // The sound is off in both: a camera taken earlier does not play it again.
    if (HaveCamera) {
        camButton->setActive(true);
        takeCamButton->setActive(false);
        cameraObject->setActive(false);
        AudioSource->setActive(false);
        DoorClosed->setActive(false);
        DoorOpened->setActive(true);
    } else {
        camButton->setActive(false);
        takeCamButton->setActive(true);
        cameraObject->setActive(true);
        AudioSource->setActive(false);
        DoorClosed->setActive(true);
        DoorOpened->setActive(false);
    }
}

void HaveCam::update() {
    // The condition passed last holds only until the camera is taken.
    proximity::check(camera, Jogador, ButtonForShow, Distancia, TmpDistancia, pause,
                     [this] { return !HaveCamera; });
}

void HaveCam::TakeCamera() {
    // A repeated press would otherwise replay the sound and show the paper again.
    if (HaveCamera) return;
    HaveCamera = true;
    camButton->setActive(true);
    takeCamButton->setActive(false);
    cameraObject->setActive(false);
    AudioSource->setActive(true);
    DoorClosed->setActive(false);
    DoorOpened->setActive(true);
    // Stored at the moment of taking, so that a later start() reading it finds the camera gone and
    // the door open.
    SV->SaveBool("PlayerSettings_HaveCamera", true);
    paper->ShowPaper();
    startSequence(reloadSound(), "reloadSound");
}

Sequence HaveCam::reloadSound() {
    co_await waitSeconds(1.5f);
    AudioSource->setActive(false);
}

void HaveCam::reflect(Fields<HaveCam>& f) {
    f.field("SV", &HaveCam::SV);
    f.field("HaveCamera", &HaveCam::HaveCamera).runtime();
    f.field("camButton", &HaveCam::camButton);
    f.field("takeCamButton", &HaveCam::takeCamButton);
    f.field("cameraObject", &HaveCam::cameraObject);
    f.field("paper", &HaveCam::paper);
    f.field("Jogador", &HaveCam::Jogador);
    f.field("camera", &HaveCam::camera);
    f.field("ButtonForShow", &HaveCam::ButtonForShow);
    f.field("Distancia", &HaveCam::Distancia);
    f.field("TmpDistancia", &HaveCam::TmpDistancia).runtime();
    f.field("pause", &HaveCam::pause);
    f.field("DoorClosed", &HaveCam::DoorClosed);
    f.field("DoorOpened", &HaveCam::DoorOpened);
    f.field("AudioSource", &HaveCam::AudioSource);
    f.op("TakeCamera", &HaveCam::TakeCamera);
}

}  // namespace gloam
