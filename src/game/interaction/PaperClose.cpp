/*
 * Hides the view object and nothing else; an owner's state, such as GirlPic's Using, stays as it
 * was.
 */
#include "game/interaction/PaperClose.h"

namespace gloam {

void PaperClose::ClosePaper() {
    paperHud->setActive(false);
}

void PaperClose::reflect(Fields<PaperClose>& f) {
    f.field("paperHud", &PaperClose::paperHud);
    f.op("ClosePaper", &PaperClose::ClosePaper);
}

}  // namespace gloam
