// Shows the time played that PlayTimeCounter keeps, as a player reads a time ("12 min 30 s",
// "1 h 04 min"). The two forms are texts of the scene kept in the language in force by their own
// Translators; they need not be drawn.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class PlayTimeText : public Script {
    GLOAM_COMPONENT(PlayTimeText)
  public:
    Ref<Save> SV;           // the shared settings' Save, where the time is counted
    Ref<Text> textPlayed;   // where it is shown
    Ref<Text> minutesForm;  // under an hour: {m} and {ss}
    Ref<Text> hoursForm;    // from an hour on: {h} and {mm}
    int Seconds = 0;        // the time read at start-up

    void start() override;
    void update() override;
    static void reflect(Fields<PlayTimeText>& f);
};

}  // namespace gloam
