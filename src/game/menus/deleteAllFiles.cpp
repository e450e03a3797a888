#include "game/menus/deleteAllFiles.h"

namespace gloam {

void deleteAllFiles::Crash() {
    prefs().deleteAll();
    scenes().loadScene(0);  // replaces this scene at the end of the frame
    time().setTimeScale(1);
}

void deleteAllFiles::DeleteAllFiles() {
    Crash();
    system().quit();
}

void deleteAllFiles::reflect(Fields<deleteAllFiles>& f) {
    f.field("player", &deleteAllFiles::player).optional();
    f.field("camera", &deleteAllFiles::camera).optional();
    f.field("canvas", &deleteAllFiles::canvas).optional();
    f.field("sun", &deleteAllFiles::sun).optional();
    f.field("input", &deleteAllFiles::input).optional();
    f.op("Crash", &deleteAllFiles::Crash);
    f.op("DeleteAllFiles", &deleteAllFiles::DeleteAllFiles);
}

}  // namespace gloam
