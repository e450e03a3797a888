#include "engine/audio/backend.h"

#include <algorithm>

#include "engine/audio/clips.h"

namespace gloam {

namespace {
// A clip played at a point uses the distances of a source left at its defaults.
constexpr float kPointMinDistance = 1.0f;
constexpr float kPointMaxDistance = 30.0f;
}  // namespace

// ---- the source ----

AudioBackend* BackendAudioSource::backend() const {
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

void BackendAudioSource::onDisable() {
    stop();
}

void BackendAudioSource::onDestroy() {
    stop();
}

// ---- the backend ----

AudioBackend::AudioBackend(World& world)
    : world_(world), host_(std::make_shared<BackendAudioSource::Host>()) {
    host_->backend = this;
}

AudioBackend::~AudioBackend() {
    host_->backend = nullptr;
}

void AudioBackend::registerTypes(TypeRegistry& types, Assets& assets) {
    std::weak_ptr<BackendAudioSource::Host> host = host_;
    types.add<AudioSource>([host] { return std::make_unique<BackendAudioSource>(host); });
    types.add<AudioListener>();
    assets.setProvider(AssetKind::AudioClip, makeClipProvider(assets, world_.log()));
}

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
    if (poseSent_ && p.on == pose_.on && p.position == pose_.position && p.rotation == pose_.rotation) return;
    pose_ = p;
    poseSent_ = true;
    deviceListener(pose_);
}

void AudioBackend::follow(Voice& v) {
    if (!v.owner) return;
    const AudioSource& s = *v.owner;
    v.position = s.transform().position();
    v.gain = std::max(0.0f, s.volume) * std::max(0.0f, v.volumeScale);
    v.pitch = std::clamp(s.pitch, 0.01f, 8.0f);
    v.loop = v.kind == VoiceKind::Play && s.loop;
    v.spatial = s.spatialBlend >= 0.5f;
    v.minDistance = std::max(0.01f, s.minDistance);
    v.maxDistance = std::max(v.minDistance, s.maxDistance);
}

void AudioBackend::start(Voice v) {
    if (!v.clip || v.clip->samples().empty() || v.clip->sampleRate() <= 0) return;
    syncListener();
    const bool heard = pose_.on;
    if (voices_.size() >= kMaxVoices) {
        for (size_t i = 0; i < voices_.size();)
            if (deviceFinished(voices_[i])) {
                deviceStop(voices_[i]);
                voices_.erase(voices_.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
    }
    if (voices_.size() >= kMaxVoices) {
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
    follow(v);
    if (!deviceStart(v)) return;
    voices_.push_back(std::move(v));
    voiceStarted(voices_.back(), heard);
}

void AudioBackend::sourcePlay(AudioSource& s) {
    for (size_t i = 0; i < voices_.size();)
        if (voices_[i].owner == &s && voices_[i].kind == VoiceKind::Play) {
            deviceStop(voices_[i]);
            voices_.erase(voices_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    Voice v;
    v.kind = VoiceKind::Play;
    v.owner = &s;
    v.ownerLife = s.lifetime();
    v.clip = s.clip;
    start(std::move(v));
}

void AudioBackend::sourcePlayOneShot(AudioSource& s, const AudioClipRef& clip, float volumeScale) {
    Voice v;
    v.kind = VoiceKind::OneShot;
    v.owner = &s;
    v.ownerLife = s.lifetime();
    v.clip = clip;
    v.volumeScale = volumeScale;
    start(std::move(v));
}

void AudioBackend::sourceStop(AudioSource& s) {
    for (size_t i = 0; i < voices_.size();)
        if (voices_[i].owner == &s) {
            deviceStop(voices_[i]);
            voices_.erase(voices_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
}

bool AudioBackend::sourcePlaying(const AudioSource& s) {
    for (auto& v : voices_)
        if (v.owner == &s && !deviceFinished(v)) return true;
    return false;
}

void AudioBackend::playClipAtPoint(const AudioClipRef& clip, Vector3 position, float volume) {
    if (!clip) return;
    Voice v;
    v.kind = VoiceKind::AtPoint;
    v.clip = clip;
    v.position = position;
    v.gain = std::max(0.0f, volume);
    v.minDistance = kPointMinDistance;
    v.maxDistance = kPointMaxDistance;
    start(std::move(v));
}

void AudioBackend::update(World&) {
    syncListener();
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        const bool ownerGone =
            v.owner && (v.ownerLife->released || v.ownerLife->destroyed || !v.owner->isActiveAndEnabled());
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

void AudioBackend::stopEverything() {
    for (auto& v : voices_)
        deviceStop(v);
    voices_.clear();
    host_->backend = nullptr;
}

}  // namespace gloam
