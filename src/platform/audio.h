// Audio: clips, sources on objects, the listener, and one-shot sounds at a point.
#pragma once

#include <memory>
#include <vector>

#include "platform/asset.h"
#include "platform/object.h"

namespace gloam {

// Mono samples in [-1, 1] at `sampleRate`; loaded from a file or synthesised by name.
class AudioClip : public Asset {
public:
    static constexpr const char* kAssetName = "AudioClip";
    static constexpr AssetKind kKind = AssetKind::AudioClip;
    AudioClip(std::string name, int sampleRate, std::vector<float> samples)
        : Asset(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)) {}
    AssetKind kind() const override { return kKind; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }
    float length() const { return sampleRate_ > 0 ? float(samples_.size()) / float(sampleRate_) : 0.0f; }

private:
    int sampleRate_;
    std::vector<float> samples_;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSource : public Behaviour {
    GLOAM_COMPONENT(AudioSource)
    AudioClipRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;   // plays every time the object becomes active
    float spatialBlend = 1.0f;  // 0: heard flat, 1: 3-D
    float minDistance = 1.0f;
    float maxDistance = 30.0f;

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
    }
};

// The ears of the scene, on the player's camera. While no enabled listener is active, all is silent.
class AudioListener : public Behaviour {
    GLOAM_COMPONENT(AudioListener)
    static void reflect(Fields<AudioListener>&) {}
};

class AudioService {
public:
    virtual ~AudioService() = default;
    // Plays a clip once at a point in 3-D.
    virtual void playClipAtPoint(const AudioClipRef& clip, Vector3 position, float volume = 1.0f) = 0;
};

}  // namespace gloam
