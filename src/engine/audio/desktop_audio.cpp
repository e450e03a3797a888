/*
 * Tries to open an OpenAL device and, when that fails, logs why and returns a backend that only
 * records sounds.
 */
#include "engine/audio/audio.h"

namespace gloam {

std::unique_ptr<AudioModule> makeDesktopAudio(World& world, const std::string& device) {
    std::string error;
    if (auto al = OpenAlAudio::open(world, device, error)) return al;
    world.log().info("AUDIO: no sound (" + error + "); sounds are recorded, not played");
    return std::make_unique<RecordingAudio>(world);
}

}  // namespace gloam
