// Audio clips: loaded by name from assets/audio/<name>.wav, .ogg or .flac, or made by the built-in
// synthesiser, so that the game ships without downloaded sound. A built-in clip is made when its
// samples are first asked for (a run that never plays it never makes it), and once made it is kept
// in the clip cache on disk, so the next run reads it back instead of making it again.
//
// Built-in clips (44.1 kHz mono; the same name always gives the same samples):
//   footstep_wood_1 .. footstep_wood_4          a shoe on old floorboards: heel and toe knocks with
//                                               the hollow ring of a plank, a faint creak on 2 and 4
//   footstep_concrete_1 .. footstep_concrete_4  a shoe on bare concrete: a hard, dry tick with a
//                                               gritty scuff and hardly any body
//   jump                                        push-off scuff, a cloth whoosh and a short breath
//   landing                                     a heavy body thud on both feet with a cloth rustle
//   door_unlock                                 a key rattling into a lock, the turn, the latch click
//                                               and the bolt's clunk
//   door_locked                                 a locked door tried three times: the handle and
//                                               latch clack, the door knocks in its frame
//   chain_rattle                                a heavy chain shaken twice: dense metal clinks
//   pickup                                      a hand grabbing something: rustle and a light clack
//   paper                                       a sheet of paper handled and unfolded: crinkles
//   camera_beep                                 the handheld camera's double beep (2.7 kHz)
//   scare_stinger                               the jump-scare hit: a sudden boom, a crash and a
//                                               screeching dissonant string cluster that dies away
//   ambience_loop                               a low room drone with a slow wind-like swell; it
//                                               loops without a seam (8 s)
//   door_creak                                  an old hinge creaking as a door swings
//   knocks                                      three knocks on a wooden door
//   footstep_water_1 .. footstep_water_4        a foot splashing into a shallow puddle and lifting
//                                               out: a slap, spray, bubbles and drops falling back
//   creak_1 .. creak_3                          the house settling: a slow groan of a beam or board
//   wind_gust_1, wind_gust_2                    wind swelling through a gap, a faint whistle in it
//   knock_distant_1, knock_distant_2            knocking far off: only the low thud comes through
//   drip_1 .. drip_3                            a drop falling into standing water
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace gloam {

inline constexpr int kSynthSampleRate = 44100;

struct BuiltinClip {
    const char* name;
    const char* description;
};

// Every built-in clip, in a fixed order.
const std::vector<BuiltinClip>& builtinClips();
bool isBuiltinClip(const std::string& name);

// The number of samples of a built-in clip, known without making it; 0 when there is no such clip.
size_t builtinClipFrames(const std::string& name);
// The samples of a built-in clip, made from its name; empty when there is no such clip.
std::vector<float> synthesizeClip(const std::string& name);
// How many times this process has made a built-in clip's samples.
long synthesizedClipCount();

// Reads a WAV, OGG or FLAC file through libsndfile, mixed down to mono. Null with `error` naming
// the file and the fault when it cannot be read.
std::shared_ptr<const AudioClip> loadClipFile(const std::string& path, const std::string& clipName,
                                              std::string& error);

// Writes a clip as a 16-bit PCM WAV file.
bool writeClipWav(const AudioClip& clip, const std::string& path, std::string& error);

// Renders every built-in clip to <folder>/<name>.wav (the folder is made if needed). Returns the
// number of files written, or -1 with `error`.
int writeBuiltinClips(const std::string& folder, std::string& error);

// The clip provider for Assets: <assets root>/audio/<name>.wav, .ogg or .flac first, else the
// built-in clip of that name, else an error naming the clip. A sound file that does not decode is
// reported in `log`, and the built-in clip of that name, if any, stands in for it; a file that the
// assets folder may not give (see readAssetFile) is an error either way. Built-in clips are made at
// first use, through `cache` when there is one.
class ClipCache;
Assets::Provider makeClipProvider(const Assets& assets, Log& log,
                                  std::shared_ptr<const ClipCache> cache = nullptr);

}  // namespace gloam
