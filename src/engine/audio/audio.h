// Sound for a run: the OpenAL Soft backend on the desktop, the recording backend headless or when
// no audio device opens.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/openal_audio.h"
#include "engine/audio/recording_audio.h"

namespace gloam {

// Opens the output device (`device` names one; empty: the system's default). When none opens, the
// recording backend stands in and one line in the log says so.
std::unique_ptr<AudioModule> makeDesktopAudio(World& world, const std::string& device = "");

}  // namespace gloam
