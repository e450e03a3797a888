/*
 * Turns what sources, ambiences and point clips ask for into voices, and keeps them in step with
 * the scene. Requests build a Voice and pass through start(), which makes room, fills in the
 * current gain and position and hands it to the device. Each update() refreshes the listener
 * first, since the reverb choice and the placing of ambience events read its pose, and then drops
 * or follows the voices. Sources reach the backend through a shared host, whose pointer is cleared
 * when the backend goes.
 */
#include "engine/audio/backend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/clip_cache.h"
#include "engine/audio/clips.h"

namespace gloam {

namespace {
// A clip played at a point uses the distances of a source left at its defaults.
constexpr float kPointMinDistance = 1.0f;
constexpr float kPointMaxDistance = 30.0f;
}  // namespace

// ---- the source ----

AudioBackend* BackendAudioSource::backend() const {
    // Looked up afresh on each call: a source may outlive its backend, and then the host has
    // expired or its pointer is null, so play() and stop() do nothing and isPlaying() is false.
    auto h = host_.lock();
    return h ? h->backend : nullptr;
}

void BackendAudioSource::play() {
    AudioBackend* b = backend();
    if (!b || !clip) return;
    if (!isActiveAndEnabled()) {
        if (!warnedInactive_)
            services().log().info("AudioSource on \"" + name() +
                                  "\": cannot play while its object is inactive or the source is disabled");
        warnedInactive_ = true;
        return;
    }
    b->sourcePlay(*this);
}

void BackendAudioSource::playOneShot(const AudioClipRef& c, float volumeScale) {
    AudioBackend* b = backend();
    if (!b) return;
    if (!c) {
        if (!warnedNoClip_)
            services().log().error("AudioSource on \"" + name() + "\": playOneShot was given no clip");
        warnedNoClip_ = true;
        return;
    }
    if (!isActiveAndEnabled()) {
        if (!warnedInactive_)
            services().log().info("AudioSource on \"" + name() +
                                  "\": cannot play while its object is inactive or the source is disabled");
        warnedInactive_ = true;
        return;
    }
    b->sourcePlayOneShot(*this, c, volumeScale);
}

void BackendAudioSource::stop() {
    if (AudioBackend* b = backend()) b->sourceStop(*this);
}

bool BackendAudioSource::isPlaying() const {
    AudioBackend* b = backend();
    return b && b->sourcePlaying(*this);
}

void BackendAudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

// Silences one-shots as well as the source's own voice, because sourceStop() picks voices by
// holder and not by kind.
void BackendAudioSource::onDisable() {
    stop();
}

void BackendAudioSource::onDestroy() {
    stop();
}

// ---- the backend ----

AudioBackend::AudioBackend(World& world) : world_(world), host_(std::make_shared<AudioHost>()) {
    host_->backend = this;
}

AudioBackend::~AudioBackend() {
    host_->backend = nullptr;
}

void AudioBackend::registerTypes(TypeRegistry& types, Assets& assets) {
    std::weak_ptr<AudioHost> host = host_;
    types.add<AudioSource>([host] { return std::make_unique<BackendAudioSource>(host); });
    types.add<AudioListener>();
    types.add<Surface>();
    types.add<ReverbZone>([host] { return std::make_unique<ReverbZone>(host); });
    types.add<AmbienceLayers>([host] { return std::make_unique<AmbienceLayers>(host); });
    // a clip may be made on any thread and after this world is gone: the cache's word on why it
    // cannot be used waits in the note for the next frame to log it
    std::weak_ptr<CacheNote> note = cacheNote_;
    auto cache = std::make_shared<ClipCache>(assets.cacheRoot(), [note](const std::string& why) {
        if (auto n = note.lock()) {
            std::lock_guard lock(n->mutex);
            n->text = why;
            n->waiting = true;
        }
    });
    assets.setProvider(AssetKind::AudioClip, makeClipProvider(assets, world_.log(), std::move(cache)));
}

// Keeps the listener found before for as long as it is enabled, so a second one switched on does
// not take over. Otherwise the first usable one in the world's order is taken.
AudioListener* AudioBackend::currentListener() {
    if (AudioListener* l = listener_.get(); l && l->isActiveAndEnabled()) return l;
    listener_.reset();
    for (AudioListener* l : world_.componentsOf<AudioListener>()) {
        if (l->isDestroyed() || !l->isActiveAndEnabled()) continue;
        listener_ = Ref<AudioListener>(l);
        return l;
    }
    return nullptr;
}

bool AudioBackend::listenerOn() {
    return currentListener() != nullptr;
}

void AudioBackend::syncListener() {
    ListenerPose p;
    if (AudioListener* l = currentListener()) {
        p.on = true;
        p.position = l->transform().position();
        p.rotation = l->transform().rotation();
    }
    p.gain = volumes_[int(AudioGroup::Master)];
    if (poseSent_ && p.on == pose_.on && p.position == pose_.position && p.rotation == pose_.rotation &&
        p.gain == pose_.gain)
        return;
    pose_ = p;
    poseSent_ = true;
    deviceListener(pose_);
}

void AudioBackend::setVolume(AudioGroup group, float volume) {
    // clamp() would let NaN through, since its comparisons are false, and the gains multiplied by
    // it would become NaN too.
    if (std::isnan(volume)) return;
    volumes_[int(group)] = std::clamp(volume, 0.0f, 1.0f);
}

float AudioBackend::volume(AudioGroup group) const {
    return volumes_[int(group)];
}

// Asked when a voice is made, so changing a source's group does not move voices that already
// sound.
AudioGroup AudioBackend::groupOf(const AudioSource& s) {
    if (s.group == "ambience") return AudioGroup::Ambience;
    if (s.group != "effects" &&
        std::find(warnedGroups_.begin(), warnedGroups_.end(), s.name()) == warnedGroups_.end()) {
        warnedGroups_.push_back(s.name());
        world_.log().error("AUDIO: " + s.name() + ": AudioSource.group: no group \"" + s.group +
                           "\" (there are effects, ambience); the source sounds as an effect");
    }
    return AudioGroup::Effects;
}

// Rebuilds the gain from its factors instead of scaling the old one, so repeated calls do not
// drift: a baseGain of 0.8, an ambience ducked to 0.5 and a group volume of 0.5 give 0.2. A voice
// without an owner keeps the position, pitch and distances it was started with.
void AudioBackend::follow(Voice& v) {
    const float groupVolume = volumes_[int(v.group)];
    if (v.ambience) v.gain = v.baseGain * v.ambience->level * groupVolume;
    if (!v.owner) {
        if (!v.ambience) v.gain = v.baseGain * groupVolume;
        return;
    }
    const AudioSource& s = *v.owner;
    v.position = s.transform().position();
    v.gain = std::max(0.0f, s.volume) * std::max(0.0f, v.volumeScale) * groupVolume;
    v.pitch = std::clamp(s.pitch, 0.01f, 8.0f);
    v.loop = v.kind == VoiceKind::Play && s.loop;
    v.spatial = s.spatialBlend >= 0.5f;
    v.minDistance = std::max(0.01f, s.minDistance);
    v.maxDistance = std::max(v.minDistance, s.maxDistance);
}

void AudioBackend::start(Voice v) {
    // Voices that get past this have a clip, which is why gainOf() and the ducking test can read
    // its name unchecked.
    if (!v.clip || v.clip->frameCount() == 0 || v.clip->sampleRate() <= 0) return;
    // A sound can start before the frame's update(), so the pose is brought up to date before
    // asking whether anyone hears it.
    syncListener();
    const bool heard = pose_.on;
    // Finished voices stay listed until the next update(), so they are given up before a sounding
    // one is cut.
    if (voices_.size() >= kMaxVoices) stopWhere([&](const Voice& o) { return deviceFinished(o); });
    if (voices_.size() >= kMaxVoices) {
        // New voices are appended and erasing keeps the order, so the first match is the oldest.
        // Looping voices are spared unless the whole list loops; then the oldest of them goes.
        auto victim = std::find_if(voices_.begin(), voices_.end(), [](const Voice& o) { return !o.loop; });
        if (victim == voices_.end()) victim = voices_.begin();
        if (!warnedVoices_)
            world_.log().info("AUDIO: more than " + std::to_string(kMaxVoices) +
                              " sounds at once; the oldest are cut short");
        warnedVoices_ = true;
        deviceStop(*victim);
        voices_.erase(victim);
    }
    v.id = nextVoice_++;
    v.startRealTime = world_.clock().unscaledFrameTime();
    // Has to come before deviceStart(), which would otherwise see a source's voice with default
    // gain, pitch and distances.
    follow(v);
    if (!deviceStart(v)) return;
    voices_.push_back(std::move(v));
    voiceStarted(voices_.back(), heard);
}

template <class Pred>
void AudioBackend::stopWhere(Pred pred) {
    for (size_t i = 0; i < voices_.size();)
        if (pred(voices_[i])) {
            deviceStop(voices_[i]);
            voices_.erase(voices_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
}

void AudioBackend::sourcePlay(AudioSource& s) {
    stopWhere([&](const Voice& v) { return v.owner == &s && v.kind == VoiceKind::Play; });
    Voice v;
    v.kind = VoiceKind::Play;
    v.owner = &s;
    v.holder = &s;
    v.ownerLife = s.lifetime();
    v.clip = s.clip;
    v.group = groupOf(s);
    start(std::move(v));
}

void AudioBackend::sourcePlayOneShot(AudioSource& s, const AudioClipRef& clip, float volumeScale) {
    Voice v;
    v.kind = VoiceKind::OneShot;
    v.owner = &s;
    v.holder = &s;
    v.ownerLife = s.lifetime();
    v.clip = clip;
    v.group = groupOf(s);
    v.volumeScale = volumeScale;
    start(std::move(v));
}

void AudioBackend::sourceStop(AudioSource& s) {
    stopWhere([&](const Voice& v) { return v.holder == &s; });
}

bool AudioBackend::sourcePlaying(const AudioSource& s) {
    for (auto& v : voices_)
        if (v.owner == &s && !deviceFinished(v)) return true;
    return false;
}

// With no holder, this sound ends when the clip runs out, when its place is needed or in
// stopEverything(). It keeps the default group, so the effects volume scales it.
void AudioBackend::playClipAtPoint(const AudioClipRef& clip, Vector3 position, float volume) {
    if (!clip) return;
    Voice v;
    v.kind = VoiceKind::AtPoint;
    v.clip = clip;
    v.position = position;
    v.baseGain = std::max(0.0f, volume);
    v.minDistance = kPointMinDistance;
    v.maxDistance = kPointMaxDistance;
    start(std::move(v));
}

void AudioBackend::update(World&) {
    // The atomic flag is read without the lock, so frames with nothing to report skip the mutex.
    // There is one slot: a second reason arriving before the next frame replaces the first.
    if (cacheNote_->waiting) {
        std::lock_guard lock(cacheNote_->mutex);
        world_.log().info(cacheNote_->text);
        cacheNote_->waiting = false;
    }
    syncListener();
    syncReverb();
    runAmbiences();
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        // The order of the tests matters: ownerLife is shared and can be read after the holder is
        // gone, while the holder itself may be touched only once it is known to be neither
        // released nor destroyed.
        const bool ownerGone =
            v.holder && (v.ownerLife->released || v.ownerLife->destroyed || !v.holder->isActiveAndEnabled());
        if (ownerGone || deviceFinished(v)) {
            deviceStop(v);
            voices_.erase(voices_.begin() + static_cast<long>(i));
            continue;
        }
        follow(v);
        deviceUpdate(v);
        ++i;
    }
}

float AudioBackend::gainOf(std::string_view clip) const {
    for (auto& v : voices_)
        if (v.clip->name() == clip) return v.gain;
    return -1;
}

// ---- the sound of the place ----

void AudioBackend::zoneOn(ReverbZone& z, bool on) {
    // Removing it first keeps a zone that is switched on again from being listed twice. The list
    // holds raw pointers, so a zone must be switched off before it is freed.
    zones_.erase(std::remove(zones_.begin(), zones_.end(), &z), zones_.end());
    if (!on) return;
    zones_.push_back(&z);
    if (!findReverbPreset(z.preset))
        world_.log().error("AUDIO: " + z.name() + ": ReverbZone.preset: no preset \"" + z.preset +
                           "\" (there are " + reverbPresetNames() + "); the zone sounds as \"default\"");
}

void AudioBackend::syncReverb() {
    const ReverbZone* best = nullptr;
    if (pose_.on) {
        float bestVolume = 0;
        for (const ReverbZone* z : zones_) {
            if (!z->contains(pose_.position)) continue;
            const float volume = z->worldVolume();
            // A higher priority wins, and among equals the smaller zone: at priority 0 a closet of
            // volume 12 inside a house of 900 is chosen, but a zone of 2000 at priority 1 beats
            // both. A full tie goes to the zone listed first.
            if (!best || z->priority > best->priority ||
                (z->priority == best->priority && volume < bestVolume)) {
                best = z;
                bestVolume = volume;
            }
        }
    }
    const ReverbPreset* preset = nullptr;
    if (best) {
        preset = findReverbPreset(best->preset);
        if (!preset) preset = findReverbPreset("default");
    }
    if (reverbSent_ && preset == reverb_) return;
    reverb_ = preset;
    reverbSent_ = true;
    deviceReverb(reverb_);
}

void AudioBackend::ambienceOn(AmbienceLayers& a, bool on) {
    ambiences_.erase(std::remove(ambiences_.begin(), ambiences_.end(), &a), ambiences_.end());
    // Needed when switching on as well: a repeated activation would otherwise leave the earlier
    // bed sounding under the new one. When switching off, it removes the voices whose ambience
    // pointer follow() would still read.
    stopWhere([&](const Voice& v) { return v.ambience == &a; });
    if (!on) return;
    ambiences_.push_back(&a);
    // every activation begins a fresh run of events, the same one for the same scene and seed
    a.random = SoundRandom(SoundRandom::seedOf(a.name()) ^ static_cast<std::uint64_t>(a.seed));
    a.level = 1;
    const float now = world_.clock().time();
    a.nextAt.assign(a.layers.size(), 0.0f);
    a.lastClip.assign(a.layers.size(), -1);
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const AmbienceLayer& l = a.layers[i];
        a.nextAt[i] =
            now + a.random.range(std::max(0.0f, l.minInterval), std::max(l.minInterval, l.maxInterval));
    }
    if (a.bed) {
        Voice v;
        v.kind = VoiceKind::Play;
        v.holder = &a;
        v.ambience = &a;
        v.group = AudioGroup::Ambience;
        v.ownerLife = a.lifetime();
        v.clip = a.bed;
        v.baseGain = std::max(0.0f, a.bedVolume);
        v.loop = true;
        v.spatial = false;
        start(std::move(v));
    }
}

void AudioBackend::runAmbiences() {
    // Ducking runs on unscaled time, as the sounds do, while the events below fall due in world
    // time. The first call gets a dt of 0.
    const double realNow = world_.clock().unscaledFrameTime();
    const float dt = lastRealTime_ < 0 ? 0.0f : static_cast<float>(realNow - lastRealTime_);
    lastRealTime_ = realNow;
    const float now = world_.clock().time();
    // the list may change under a voice's start; walk a copy
    const std::vector<AmbienceLayers*> live = ambiences_;
    for (AmbienceLayers* a : live) {
        // ducked while any of its clips sounds
        bool duck = false;
        for (auto& v : voices_)
            for (auto& c : a->duckFor)
                if (c && v.clip->name() == c->name()) duck = true;
        const float floor = std::clamp(a->duckVolume, 0.0f, 1.0f);
        // The level moves in a straight line, so the whole way from 1 down to the floor takes
        // duckAttack seconds. With duckVolume 0.25, duckAttack 0.5 and a frame of 0.1 s, one step
        // is 0.75 * 0.1 / 0.5 = 0.15.
        const float span = std::max(1e-3f, 1.0f - floor);
        if (duck)
            a->level = std::max(floor, a->level - span * dt / std::max(1e-3f, a->duckAttack));
        else
            a->level = std::min(1.0f, a->level + span * dt / std::max(1e-3f, a->duckRelease));

        for (size_t i = 0; i < a->layers.size() && i < a->nextAt.size(); ++i) {
            const AmbienceLayer& l = a->layers[i];
            if (now < a->nextAt[i]) continue;
            // Counted from now and set before the clips are looked at: a late frame brings one
            // event per layer instead of a burst, and an empty layer waits out its interval.
            a->nextAt[i] =
                now + a->random.range(std::max(0.05f, l.minInterval), std::max(l.minInterval, l.maxInterval));
            const int n = static_cast<int>(l.clips.size());
            if (n == 0) continue;
            // never the clip of last time, while there is another
            int k = a->random.below(n > 1 && a->lastClip[i] >= 0 ? n - 1 : n);
            if (n > 1 && a->lastClip[i] >= 0 && k >= a->lastClip[i]) ++k;
            a->lastClip[i] = k;
            if (!l.clips[size_t(k)]) continue;
            // A full circle in radians, level around the listener. These draws share one
            // generator, so adding or reordering one changes the events that follow.
            const float bearing = a->random.range(0.0f, 6.2831853f);
            const float distance =
                a->random.range(std::max(0.1f, l.minDistance), std::max(l.minDistance, l.maxDistance));
            const float height = a->random.range(l.minHeight, std::max(l.minHeight, l.maxHeight));
            Voice v;
            v.kind = VoiceKind::AtPoint;
            v.holder = a;
            v.ambience = a;
            v.group = AudioGroup::Ambience;
            v.ownerLife = a->lifetime();
            v.clip = l.clips[size_t(k)];
            v.baseGain = std::max(0.0f, l.volume);
            v.pitch = std::clamp(a->random.range(l.minPitch, std::max(l.minPitch, l.maxPitch)), 0.25f, 4.0f);
            v.position =
                pose_.position + Vector3{std::cos(bearing) * distance, height, std::sin(bearing) * distance};
            // placed at its reference distance, it is as loud as asked and heard from its side
            v.minDistance = std::max(0.1f, std::sqrt(distance * distance + height * height));
            v.maxDistance = std::max(v.minDistance, kPointMaxDistance);
            start(std::move(v));
        }
    }
}

// Runs while the derived class still exists, because the base destructor could no longer reach its
// device functions. Clearing the host keeps sources destroyed later from calling into them.
void AudioBackend::stopEverything() {
    for (auto& v : voices_)
        deviceStop(v);
    voices_.clear();
    host_->backend = nullptr;
}

}  // namespace gloam
