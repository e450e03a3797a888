/*
 * Reads the stored seconds once at start and rebuilds the shown text every frame, so a change of
 * the form texts appears at once while the time itself stays as read.
 */
#include "game/menus/PlayTimeText.h"

#include "game/menus/PlayTimeCounter.h"
#include "game/menus/text_forms.h"

namespace gloam {

void PlayTimeText::start() {
    Seconds = SV->LoadInt(PlayTimeCounter::kKey);
}

void PlayTimeText::update() {
    textPlayed->text = formatPlayTime(Seconds, minutesForm->text, hoursForm->text);
}

void PlayTimeText::reflect(Fields<PlayTimeText>& f) {
    f.field("SV", &PlayTimeText::SV);
    f.field("textPlayed", &PlayTimeText::textPlayed);
    f.field("minutesForm", &PlayTimeText::minutesForm);
    f.field("hoursForm", &PlayTimeText::hoursForm);
    f.field("Seconds", &PlayTimeText::Seconds).runtime();
}

}  // namespace gloam
