/*
 * Shows and hides the paper together with its HUD. HaveCam calls ShowPaper() directly; both
 * methods are also registered as operations. HaveCam.h includes this class's header, which
 * therefore only forward-declares HaveCam.
 */
#include "game/camera/Paper_Exit.h"

#include "game/camera/HaveCam.h"

namespace gloam {

void Paper_Exit::ShowPaper() {
    paper->setActive(true);
    paperHUD->setActive(true);
}

void Paper_Exit::ExitPaper() {
    paper->setActive(false);
    paperHUD->setActive(false);
}

void Paper_Exit::reflect(Fields<Paper_Exit>& f) {
    f.field("paper", &Paper_Exit::paper);
    f.field("paperHUD", &Paper_Exit::paperHUD);
    f.field("cam", &Paper_Exit::cam).optional();
    f.op("ShowPaper", &Paper_Exit::ShowPaper);
    f.op("ExitPaper", &Paper_Exit::ExitPaper);
}

}  // namespace gloam
