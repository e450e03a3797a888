// Audio: clips, sources on objects, the listener, and one-shot sounds at a point.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/object.h"

namespace gloam {

// Mono samples in [-1, 1] at `sampleRate`; loaded from a file or synthesised by name. A clip may be
// made on demand: its length is known from the start and its samples are made at the first call of
// samples() (once, whichever thread asks), so that a run which never plays a clip never makes it.
class AudioClip : public Asset {
  public:
    static constexpr const char* kAssetName = "AudioClip";
    static constexpr AssetKind kKind = AssetKind::AudioClip;
    AudioClip(std::string name, int sampleRate, std::vector<float> samples)
        : Asset(std::move(name)),
          sampleRate_(sampleRate),
          frames_(samples.size()),
          samples_(std::move(samples)) {
        made_ = true;
    }
    AssetKind kind() const override { return kKind; }
    int sampleRate() const { return sampleRate_; }
    size_t frameCount() const { return frames_; }
    const std::vector<float>& samples() const {
        std::call_once(once_, [this] {
            if (made_) return;
            samples_ = makeSamples();
            samples_.resize(frames_, 0.0f);  // whatever was made, the clip keeps the length it promised
            made_ = true;
        });
        return samples_;
    }
    // Whether the samples exist yet.
    bool samplesMade() const { return made_; }
    float length() const { return sampleRate_ > 0 ? float(frames_) / float(sampleRate_) : 0.0f; }

  protected:
    // A clip of `frames` samples that makeSamples() makes at first use.
    AudioClip(std::string name, int sampleRate, size_t frames)
        : Asset(std::move(name)), sampleRate_(sampleRate), frames_(frames) {}
    virtual std::vector<float> makeSamples() const { return {}; }

  private:
    int sampleRate_;
    size_t frames_;
    mutable std::once_flag once_;
    mutable std::atomic<bool> made_{false};
    mutable std::vector<float> samples_;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// The player's volume controls: the master volume over everything, and one for each group of
// sounds (a source's `group`: "effects", the default, or "ambience" for beds and room tones).
enum class AudioGroup { Master, Effects, Ambience };

class AudioSource : public Behaviour {
    GLOAM_COMPONENT(AudioSource)
    AudioClipRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;    // plays every time the object becomes active
    float spatialBlend = 1.0f;  // 0: heard flat, 1: 3-D
    float minDistance = 1.0f;
    float maxDistance = 30.0f;
    std::string group = "effects";  // whose volume it follows: "effects" or "ambience"

    virtual void play() = 0;
    virtual void playOneShot(const AudioClipRef& c, float volumeScale = 1.0f) = 0;  // may overlap
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

    static void reflect(Fields<AudioSource>& f) {
        f.field("clip", &AudioSource::clip).optional();
        f.field("volume", &AudioSource::volume);
        f.field("pitch", &AudioSource::pitch);
        f.field("loop", &AudioSource::loop);
        f.field("playOnAwake", &AudioSource::playOnAwake);
        f.field("spatialBlend", &AudioSource::spatialBlend);
        f.field("minDistance", &AudioSource::minDistance);
        f.field("maxDistance", &AudioSource::maxDistance);
        f.field("group", &AudioSource::group);
    }
};

// The ears of the scene, on the player's camera. While no enabled listener is active, all is silent.
class AudioListener : public Behaviour {
    GLOAM_COMPONENT(AudioListener)
    static void reflect(Fields<AudioListener>&) {}
};

// What a floor is made of, on a collider's object: the footsteps of whoever walks on it come from its
// own set. A floor without one (or with fewer than two clips) leaves the walker its own set.
class Surface : public Component {
    GLOAM_COMPONENT(Surface)
    std::string kind;                     // "wood", "concrete", "water", ...
    std::vector<AudioClipRef> footsteps;  // the footstep clips of this floor

    static void reflect(Fields<Surface>& f) {
        f.field("kind", &Surface::kind);
        f.field("footsteps", &Surface::footsteps);
    }
};

class AudioService {
  public:
    virtual ~AudioService() = default;
    // Plays a clip once at a point in 3-D.
    virtual void playClipAtPoint(const AudioClipRef& clip, Vector3 position, float volume = 1.0f) = 0;
    // The player's volumes, 0 (silent) to 1 (as mixed), each 1 until set. A clip at a point is an
    // effect; a layered ambience (AmbienceLayers) is ambience.
    virtual void setVolume(AudioGroup group, float volume) = 0;
    virtual float volume(AudioGroup group) const = 0;
};

}  // namespace gloam
