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
//
// The backend also keeps the sound of the place (engine/audio/soundscape.h): the reverb zone the
// listener stands in, chosen every frame and handed to the device, and the layered ambiences with
// their random events and their ducking under the scares' stingers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/reverb.h"
#include "engine/audio/soundscape.h"
#include "engine/core/world.h"

namespace gloam {

// The AudioSource that scene files and scripts get: it hands its work to the backend that made it.
class BackendAudioSource final : public AudioSource {
  public:
    using Host = AudioHost;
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
    // The player's volumes: effects and ambience scale their voices' gains, the master volume is the
    // listener's gain over both. Kept within [0, 1]; a value that is not a number leaves it as it was.
    void setVolume(AudioGroup group, float volume) override;
    float volume(AudioGroup group) const override;

    // Whether an enabled AudioListener is active in the scene right now.
    bool listenerOn();
    // Voices sounding (or not yet reclaimed).
    size_t voiceCount() const { return voices_.size(); }

    // Called by BackendAudioSource.
    void sourcePlay(AudioSource& s);
    void sourcePlayOneShot(AudioSource& s, const AudioClipRef& clip, float volumeScale);
    void sourceStop(AudioSource& s);
    bool sourcePlaying(const AudioSource& s);
    // Called by the zones and ambiences as they come and go.
    void zoneOn(ReverbZone& z, bool on);
    void ambienceOn(AmbienceLayers& a, bool on);

    // The preset the listener hears now (null: dry, in no zone).
    const ReverbPreset* reverbNow() const { return reverb_; }
    // The current gain of the first voice sounding that clip; -1 when none does.
    float gainOf(std::string_view clip) const;

  protected:
    enum class VoiceKind { Play, OneShot, AtPoint };
    struct Voice {
        std::uint64_t id = 0;
        VoiceKind kind = VoiceKind::AtPoint;
        const AudioSource* owner = nullptr;      // the source it follows; null for a clip at a point
        const Component* holder = nullptr;       // whose sound it is (the source, an ambience); may be null
        AmbienceLayers* ambience = nullptr;      // the ambience it belongs to, which ducks it
        std::shared_ptr<Lifetime> ownerLife;     // the holder's
        float baseGain = 1;                      // an ambience voice's gain before ducking
        AudioGroup group = AudioGroup::Effects;  // whose volume scales it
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
        float gain = 1;  // the master volume
    };

    // The device side. start() may refuse (no voice free on the device); finished() tells whether a
    // voice has run out; stop() releases it. Parameters of a voice change through update().
    virtual bool deviceStart(Voice& v) = 0;
    virtual void deviceUpdate(Voice& v) = 0;
    virtual bool deviceFinished(const Voice& v) = 0;
    virtual void deviceStop(Voice& v) = 0;
    virtual void deviceListener(const ListenerPose& pose) = 0;
    // The room the listener is in changed (null: none).
    virtual void deviceReverb(const ReverbPreset* preset) { (void)preset; }
    // Told of every voice that begins, with whether anyone can hear it.
    virtual void voiceStarted(const Voice& v, bool heard) { (void)v, (void)heard; }

    // Backends call this from their destructor, while their device still exists.
    void stopEverything();

    World& world_;
    const ListenerPose& listenerPose() const { return pose_; }

  private:
    AudioListener* currentListener();
    void syncListener();
    void syncReverb();
    void runAmbiences();
    void start(Voice v);
    void follow(Voice& v);
    // The group a source's voices belong to (an unknown name is logged once and heard as an effect).
    AudioGroup groupOf(const AudioSource& s);
    // Stops and forgets every voice `pred` picks.
    template <class Pred>
    void stopWhere(Pred pred);

    std::shared_ptr<AudioHost> host_;
    struct CacheNote {
        std::mutex mutex;
        std::string text;
        std::atomic<bool> waiting{false};
    };
    std::shared_ptr<CacheNote> cacheNote_ = std::make_shared<CacheNote>();
    std::vector<ReverbZone*> zones_;
    std::vector<AmbienceLayers*> ambiences_;
    const ReverbPreset* reverb_ = nullptr;
    bool reverbSent_ = false;
    double lastRealTime_ = -1;
    std::vector<Voice> voices_;
    std::uint64_t nextVoice_ = 1;
    Ref<AudioListener> listener_;
    ListenerPose pose_;
    bool poseSent_ = false;
    bool warnedVoices_ = false;
    float volumes_[3] = {1, 1, 1};  // by AudioGroup
    std::vector<std::string> warnedGroups_;
};

}  // namespace gloam
