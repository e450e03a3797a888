#include "game/menus/deleteAllFiles.h"

namespace gloam {

void deleteAllFiles::Crash() {
    prefs().deleteAll();
    scenes().loadScene(0);  // replaces this scene at the end of the frame
    time().setTimeScale(1);
    resetting_ = true;
}

void deleteAllFiles::lateUpdate() {
    if (!resetting_) return;
    // The scene leaves at the end of this frame; what its per-frame steps stored since the reset
    // must not outlive it, or the next visit would resume where the player stood.
    resetting_ = false;
    prefs().deleteAll();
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
    f.field("ctrl", &deleteAllFiles::ctrl).optional();
    f.op("Crash", &deleteAllFiles::Crash);
    f.op("DeleteAllFiles", &deleteAllFiles::DeleteAllFiles);
}

}  // namespace gloam
