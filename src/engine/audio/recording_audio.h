// The headless sound backend: plays nothing and keeps a record of every sound begun, for tests and
// for runs without an audio device. It never makes a clip's samples: a clip's length is known
// without them. Voices last as long as their clip would (in real time, as on a
// device), so isPlaying() and looping behave as they would with sound.
//
//   WiredWorld wired = makeWorld(setup);  // a headless setup (engine/app/app.h)
//   RecordingAudio& audio = *wired.recording;
//   for (const PlayRecord& p : audio.plays()) ... p.clip, p.position, p.time, p.heard ...
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/backend.h"

namespace gloam {

struct PlayRecord {
    enum class Kind {
        Play,     // AudioSource::play(), also through playOnAwake
        OneShot,  // AudioSource::playOneShot()
        AtPoint,  // AudioService::playClipAtPoint()
    };
    std::string clip;    // the clip's name
    Vector3 position;    // the source's world position when it began, or the point
    float time = 0;      // scaled game time when it began (the physics step's time inside one)
    bool heard = false;  // an enabled AudioListener was active in the scene
    Kind kind = Kind::Play;
    float volume = 1;     // the voice's gain when it began (source volume x scale, or the point's)
    std::string object;   // the source's object (or the ambience's), empty for a clip at a point
    long long frame = 0;  // the frame it began in
    std::string reverb;   // the reverb preset the listener heard it in; empty in no zone
    std::string surface;  // the kind of Surface under its source (a footstep's floor); empty if none
};

class RecordingAudio final : public AudioBackend {
  public:
    explicit RecordingAudio(World& world) : AudioBackend(world) {}
    ~RecordingAudio() override { stopEverything(); }

    // Every sound begun, in order.
    const std::vector<PlayRecord>& plays() const { return plays_; }
    // The sounds of one clip, in order.
    std::vector<PlayRecord> playsOf(std::string_view clip) const;
    size_t countOf(std::string_view clip) const;
    void clearPlays() { plays_.clear(); }

    // The clips sounding now (a looping clip sounds until stopped).
    std::vector<std::string> sounding() const;
    // The listener as the backend last saw it.
    bool listenerWasOn() const { return listenerPose().on; }
    Vector3 listenerPosition() const { return listenerPose().position; }
    // The reverb preset heard now; empty in no zone.
    std::string reverb() const { return reverbNow() ? reverbNow()->name : ""; }

  protected:
    bool deviceStart(Voice& v) override;
    void deviceUpdate(Voice&) override {}
    bool deviceFinished(const Voice& v) override;
    void deviceStop(Voice& v) override;
    void deviceListener(const ListenerPose&) override {}
    void voiceStarted(const Voice& v, bool heard) override;

  private:
    std::string surfaceUnder(const Voice& v);
    struct Live {
        std::uint64_t id;
        std::string clip;
    };
    std::vector<PlayRecord> plays_;
    std::vector<Live> live_;
};

}  // namespace gloam
