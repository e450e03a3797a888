#include "game/interaction/Dev_Room.h"

namespace gloam {

void Dev_Room::ConstCode() {
    // An unset code matches no text at all, not even an empty field.
    if (CodeToAcess.empty() || input->text() != CodeToAcess) return;
    DoorOpen->setActive(true);
    DoorClose->setActive(false);
}

void Dev_Room::reflect(Fields<Dev_Room>& f) {
    f.field("DoorClose", &Dev_Room::DoorClose);
    f.field("DoorOpen", &Dev_Room::DoorOpen);
    f.field("CodeToAcess", &Dev_Room::CodeToAcess);
    f.field("input", &Dev_Room::input);
    f.op("ConstCode", &Dev_Room::ConstCode);
}

}  // namespace gloam
