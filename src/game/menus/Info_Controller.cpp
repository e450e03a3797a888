/*
 * Swaps menu1 and menu3 on one call, with usingMenu remembering that menu3 was the last one shown.
 * RemoveAllSets hides all four menus but leaves usingMenu alone, so the next GoToInfoMenu goes by
 * the flag and not by what is visible.
 */
#include "game/menus/Info_Controller.h"

namespace gloam {

void Info_Controller::RemoveAllSets() {
    menu1->setActive(false);
    menu2->setActive(false);
    menu3->setActive(false);
    menu4->setActive(false);
}

void Info_Controller::GoToInfoMenu() {
    if (usingMenu) {
        menu1->setActive(true);
        menu3->setActive(false);
        usingMenu = false;
    } else {
        menu1->setActive(false);
        menu3->setActive(true);
        usingMenu = true;
    }
}

void Info_Controller::reflect(Fields<Info_Controller>& f) {
    f.field("menu1", &Info_Controller::menu1);
    f.field("menu2", &Info_Controller::menu2);
    f.field("menu3", &Info_Controller::menu3);
    f.field("menu4", &Info_Controller::menu4);
    f.field("usingMenu", &Info_Controller::usingMenu).runtime();
    f.op("RemoveAllSets", &Info_Controller::RemoveAllSets);
    f.op("GoToInfoMenu", &Info_Controller::GoToInfoMenu);
}

}  // namespace gloam
