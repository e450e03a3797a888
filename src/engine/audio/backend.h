// What every sound backend shares: audio sources on objects and their voices, one-shot clips at a
// point, the listener that follows the enabled AudioListener of the scene, and silence while there
// is none. A backend (OpenAL Soft, the recording one) supplies only the device side of a voice.
//
// Sources behave as a game engine's do:
//   - a source with playOnAwake plays its clip every time it becomes active (its object activated,
//     the component enabled), and every sound of a source stops when it becomes inactive;
//   - play() restarts the source's own voice with its current clip (looping when `loop` is set);
//   - playOneShot() starts an extra voice that may overlap the others and never loops;
//   - a source's voices follow its position, volume and pitch every frame;
//   - spatialBlend below 0.5 is heard flat, otherwise in 3-D with inverse-distance attenuation
//     between minDistance (full volume) and maxDistance (no further attenuation).
// A clip at a point plays once at full volume in 3-D, with the default distances of a source.
// At most kMaxVoices sound at once; past that the oldest one-shot is cut short.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.h"

namespace gloam {

class AudioBackend;

// The AudioSource that scene files and scripts get: it hands its work to the backend that made it.
class BackendAudioSource final : public AudioSource {
  public:
    struct Host {
        AudioBackend* backend = nullptr;  // null once the backend is gone
    };
    explicit BackendAudioSource(std::weak_ptr<Host> host) : host_(std::move(host)) {}

    void play() override;
    void playOneShot(const AudioClipRef& c, float volumeScale = 1.0f) override;
    void stop() override;
    bool isPlaying() const override;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    AudioBackend* backend() const;
    std::weak_ptr<Host> host_;
    bool warnedInactive_ = false;
    bool warnedNoClip_ = false;
};

class AudioBackend : public AudioModule {
  public:
    static constexpr size_t kMaxVoices = 64;

    explicit AudioBackend(World& world);
    ~AudioBackend() override;

    void registerTypes(TypeRegistry& types, Assets& assets) override;
    void update(World& world) override;
    void playClipAtPoint(const AudioClipRef& clip, Vector3 position, float volume = 1.0f) override;

    // Whether an enabled AudioListener is active in the scene right now.
    bool listenerOn();
    // Voices sounding (or not yet reclaimed).
    size_t voiceCount() const { return voices_.size(); }

    // Called by BackendAudioSource.
    void sourcePlay(AudioSource& s);
    void sourcePlayOneShot(AudioSource& s, const AudioClipRef& clip, float volumeScale);
    void sourceStop(AudioSource& s);
    bool sourcePlaying(const AudioSource& s);

  protected:
    enum class VoiceKind { Play, OneShot, AtPoint };
    struct Voice {
        std::uint64_t id = 0;
        VoiceKind kind = VoiceKind::AtPoint;
        const AudioSource* owner = nullptr;  // null for a clip at a point
        std::shared_ptr<Lifetime> ownerLife;
        AudioClipRef clip;
        float volumeScale = 1;
        double startRealTime = 0;  // unscaled seconds; sound runs in real time
        // What the device should make of it now.
        Vector3 position;
        float gain = 1, pitch = 1, minDistance = 1, maxDistance = 30;
        bool loop = false, spatial = true;
        unsigned handle = 0;  // the device's own
    };
    struct ListenerPose {
        bool on = false;
        Vector3 position;
        Quaternion rotation;
    };

    // The device side. start() may refuse (no voice free on the device); finished() tells whether a
    // voice has run out; stop() releases it. Parameters of a voice change through update().
    virtual bool deviceStart(Voice& v) = 0;
    virtual void deviceUpdate(Voice& v) = 0;
    virtual bool deviceFinished(const Voice& v) = 0;
    virtual void deviceStop(Voice& v) = 0;
    virtual void deviceListener(const ListenerPose& pose) = 0;
    // Told of every voice that begins, with whether anyone can hear it.
    virtual void voiceStarted(const Voice& v, bool heard) { (void)v, (void)heard; }

    // Backends call this from their destructor, while their device still exists.
    void stopEverything();

    World& world_;
    const ListenerPose& listenerPose() const { return pose_; }

  private:
    AudioListener* currentListener();
    void syncListener();
    void start(Voice v);
    void follow(Voice& v);

    std::shared_ptr<BackendAudioSource::Host> host_;
    std::vector<Voice> voices_;
    std::uint64_t nextVoice_ = 1;
    Ref<AudioListener> listener_;
    ListenerPose pose_;
    bool poseSent_ = false;
    bool warnedVoices_ = false;
};

}  // namespace gloam
