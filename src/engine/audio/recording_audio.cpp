/*
 * Imitates a sound device by bookkeeping alone. deviceStart lists a voice in live_, deviceFinished
 * works out from the clock whether its clip would have ended, and deviceStop takes it off the
 * list. voiceStarted separately appends to plays_, so the log outlasts the voices it describes.
 */
#include "engine/audio/recording_audio.h"

#include <algorithm>

#include "platform/physics.h"

namespace gloam {

std::vector<PlayRecord> RecordingAudio::playsOf(std::string_view clip) const {
    std::vector<PlayRecord> out;
    for (auto& p : plays_)
        if (p.clip == clip) out.push_back(p);
    return out;
}

size_t RecordingAudio::countOf(std::string_view clip) const {
    return static_cast<size_t>(
        std::count_if(plays_.begin(), plays_.end(), [&](auto& p) { return p.clip == clip; }));
}

std::vector<std::string> RecordingAudio::sounding() const {
    std::vector<std::string> out;
    for (auto& l : live_)
        out.push_back(l.clip);
    return out;
}

bool RecordingAudio::deviceStart(Voice& v) {
    v.handle = static_cast<unsigned>(v.id);
    live_.push_back({v.id, v.clip->name()});
    return true;
}

bool RecordingAudio::deviceFinished(const Voice& v) {
    if (v.loop) return false;
    // Pitch scales the elapsed real time: a 2 s clip at pitch 2 is finished after 1 s, at pitch
    // 0.5 after 4 s.
    const double played = (world_.clock().unscaledFrameTime() - v.startRealTime) * v.pitch;
    return played >= static_cast<double>(v.clip->length());
}

void RecordingAudio::deviceStop(Voice& v) {
    // Matches by id, not clip name, because several voices may sound the same clip; an id that
    // isn't listed changes nothing.
    live_.erase(std::remove_if(live_.begin(), live_.end(), [&](const Live& l) { return l.id == v.id; }),
                live_.end());
}

// The floor under a source: what a ray straight down from it meets first, within a step or two.
std::string RecordingAudio::surfaceUnder(const Voice& v) {
    PhysicsModule* physics = world_.physicsModule();
    // A voice without an owner, or a world without physics, gets an empty surface.
    if (!v.owner || !physics) return "";
    constexpr float kReach = 2.5f;
    const Collider* own = v.owner->getComponent<Collider>();
    RaycastHit hit;
    if (!physics->raycast(v.position, Vector3::down(), kReach, hit, own, false) || !hit.collider) return "";
    const Surface* s = hit.collider->getComponent<Surface>();
    return s ? s->kind : "";
}

void RecordingAudio::voiceStarted(const Voice& v, bool heard) {
    PlayRecord r;
    r.clip = v.clip->name();
    r.position = v.position;
    r.time = world_.clock().time();
    r.heard = heard;
    r.kind = v.kind == VoiceKind::Play      ? PlayRecord::Kind::Play
             : v.kind == VoiceKind::OneShot ? PlayRecord::Kind::OneShot
                                            : PlayRecord::Kind::AtPoint;
    r.volume = v.gain;
    // The released flag is checked before the holder is followed; a released owner leaves the
    // object name empty.
    if (v.holder && !v.ownerLife->released) r.object = v.holder->gameObject().name();
    r.frame = world_.clock().frameCount();
    if (reverbNow()) r.reverb = reverbNow()->name;
    r.surface = surfaceUnder(v);
    plays_.push_back(std::move(r));
}

}  // namespace gloam
