/*
 * Shows or hides a figure by testing the clock, the player's distance and the camera's night mode
 * afresh in every frame. Only the renderer is switched, so update keeps running while the figure
 * is hidden and can bring it back.
 */
#include "game/scares/Samara.h"

namespace gloam {

void Samara::awake() {
    hora = system().shortTimeText();
    if (!getComponent<MeshRenderer>())
        log().error("Samara: " + gameObject().name() + " has no MeshRenderer to show the apparition with");
}

void Samara::update() {
    hora = system().shortTimeText();
    DistanciaDoPlayer = Vector3::distance(transform().position(), Player->position());
    // The distance test is strict: with DistanciaMaxima 3, a player at exactly 3 sees nothing, one
    // at 3.1 can.
    if (hora == TimeForShow && DistanciaDoPlayer > DistanciaMaxima && cam->UsingNight)
        ShowSamara();
    else
        HideSamara();
    // Turns while hidden too, so the figure already faces the player when it appears.
    transform().lookAt(*Player);
}

void Samara::ShowSamara() {
    if (auto* r = getComponent<MeshRenderer>()) r->setEnabled(true);
}

void Samara::HideSamara() {
    if (auto* r = getComponent<MeshRenderer>()) r->setEnabled(false);
}

void Samara::reflect(Fields<Samara>& f) {
    f.field("hora", &Samara::hora).runtime();
    f.field("Player", &Samara::Player);
    f.field("DistanciaDoPlayer", &Samara::DistanciaDoPlayer).runtime();
    f.field("DistanciaMaxima", &Samara::DistanciaMaxima);
    f.field("TimeForShow", &Samara::TimeForShow);
    f.field("cam", &Samara::cam);
}

}  // namespace gloam
