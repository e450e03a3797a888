/*
 * Counts the batteries picked up and shows the count. start() reads the stored number, update()
 * refreshes the prompt and the text every frame, and TakeBattery(), registered as an operation,
 * raises and stores the number.
 */
#include "game/camera/Battery.h"

#include "game/interaction/Proximity.h"

namespace gloam {

std::string batteryCounterText(int count) {
    return std::to_string(count) + " / 10";
}

void Battery::start() {
    userBatterys = SV->LoadInt("PlayerSettings_Batterys");
}

void Battery::update() {
    proximity::check(Pilha, Jogador, ButtonForShow, Distancia, TmpDistancia, pause);
    pilhas->text = batteryCounterText(userBatterys);
}

void Battery::TakeBattery() {
    // With 9 held the else branch stores 10 and removes the battery; with 10, or a stored 12, this
    // copy becomes 10 and the save is left alone.
    if (userBatterys > 9) {
        userBatterys = 10;
    } else {
        userBatterys = userBatterys + 1;
        SV->SaveInt("PlayerSettings_Batterys", userBatterys);
        destroy(gameObject());
    }
    // Runs in both cases, since destroy() does not end this method.
    ButtonForShow->setActive(false);
}

void Battery::onDestroy() {
    // The step that runs after the press in the same frame showed the prompt again; nothing would
    // hide it once the battery has gone.
    if (GameObject* p = ButtonForShow.get()) p->setActive(false);
}

void Battery::reflect(Fields<Battery>& f) {
    f.field("userBatterys", &Battery::userBatterys).runtime();
    f.field("SV", &Battery::SV);
    f.field("Jogador", &Battery::Jogador);
    f.field("Pilha", &Battery::Pilha);
    f.field("ButtonForShow", &Battery::ButtonForShow);
    f.field("Distancia", &Battery::Distancia);
    f.field("TmpDistancia", &Battery::TmpDistancia).runtime();
    f.field("pause", &Battery::pause);
    f.field("pilhas", &Battery::pilhas);
    f.op("TakeBattery", &Battery::TakeBattery);
}

}  // namespace gloam
