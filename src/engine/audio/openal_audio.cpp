#include "engine/audio/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace gloam {

namespace {
// How often unused clip buffers are let go and the device's connection is checked, in frames.
constexpr long long kHousekeepingFrames = 120;
// The mix keeps headroom: every voice sounds at this share of its gain, so that the loudest moment
// the game has (a stinger at full volume over the bed in the sewer's tunnel, reverb and all) stays
// under full scale. OpenAL Soft's output limiter stands behind it as the last guard.
constexpr float kMixGain = 0.7f;
}  // namespace

// OpenAL Soft's EFX reverb: two auxiliary effect slots that every voice sends to, so that the room
// the listener leaves can fade out while the room entered fades in. A slot is only loaded with a
// new room while it is silent, so a change of room never clicks.
struct Reverb {
    // How long a slot's gain stays at zero before its room is changed or let go: the device ramps
    // gains over its own updates, and a room cut before the ramp has run would click.
    static constexpr float kSettleSeconds = 0.2f;

    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALEFFECTFV effectfv = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
    LPALAUXILIARYEFFECTSLOTF slotf = nullptr;

    int slots = 0;  // 0: no reverb on this device
    bool eax = true;
    ALuint effect[2] = {0, 0}, slot[2] = {0, 0};
    const ReverbPreset* holds[2] = {nullptr, nullptr};
    float weight[2] = {0, 0};
    float silentFor[2] = {0, 0};
    const ReverbPreset* target = nullptr;

    template <class F>
    static bool get(F& f, const char* name) {
        f = reinterpret_cast<F>(alGetProcAddress(name));
        return f != nullptr;
    }

    void open(ALCdevice* dev) {
        if (alcIsExtensionPresent(dev, "ALC_EXT_EFX") != ALC_TRUE) return;
        if (!get(genEffects, "alGenEffects") || !get(deleteEffects, "alDeleteEffects") ||
            !get(effecti, "alEffecti") || !get(effectf, "alEffectf") || !get(effectfv, "alEffectfv") ||
            !get(genSlots, "alGenAuxiliaryEffectSlots") ||
            !get(deleteSlots, "alDeleteAuxiliaryEffectSlots") || !get(sloti, "alAuxiliaryEffectSloti") ||
            !get(slotf, "alAuxiliaryEffectSlotf"))
            return;
        ALCint sends = 0;
        alcGetIntegerv(dev, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
        const int want = std::clamp(static_cast<int>(sends), 0, 2);
        alGetError();
        for (int i = 0; i < want; ++i) {
            genEffects(1, &effect[i]);
            genSlots(1, &slot[i]);
            if (alGetError() != AL_NO_ERROR) break;
            slotf(slot[i], AL_EFFECTSLOT_GAIN, 0.0f);
            slots = i + 1;
        }
        if (slots == 0) return;
        effecti(effect[0], AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
        eax = alGetError() == AL_NO_ERROR;
    }
    void close() {
        for (int i = 0; i < slots; ++i) {
            sloti(slot[i], AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
            deleteSlots(1, &slot[i]);
            deleteEffects(1, &effect[i]);
        }
        slots = 0;
    }

    void load(int i, const ReverbPreset& preset) {
        const EFXEAXREVERBPROPERTIES& r = preset.properties;
        const ALuint e = effect[i];
        if (eax) {
            effecti(e, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
            effectf(e, AL_EAXREVERB_DENSITY, r.flDensity);
            effectf(e, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
            effectf(e, AL_EAXREVERB_GAIN, r.flGain);
            effectf(e, AL_EAXREVERB_GAINHF, r.flGainHF);
            effectf(e, AL_EAXREVERB_GAINLF, r.flGainLF);
            effectf(e, AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
            effectf(e, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
            effectf(e, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
            effectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
            effectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
            effectfv(e, AL_EAXREVERB_REFLECTIONS_PAN, r.flReflectionsPan);
            effectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
            effectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
            effectfv(e, AL_EAXREVERB_LATE_REVERB_PAN, r.flLateReverbPan);
            effectf(e, AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
            effectf(e, AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
            effectf(e, AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
            effectf(e, AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
            effectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
            effectf(e, AL_EAXREVERB_HFREFERENCE, r.flHFReference);
            effectf(e, AL_EAXREVERB_LFREFERENCE, r.flLFReference);
            effectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
            effecti(e, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
        } else {  // the standard reverb takes the properties it has
            effecti(e, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
            effectf(e, AL_REVERB_DENSITY, r.flDensity);
            effectf(e, AL_REVERB_DIFFUSION, r.flDiffusion);
            effectf(e, AL_REVERB_GAIN, r.flGain);
            effectf(e, AL_REVERB_GAINHF, r.flGainHF);
            effectf(e, AL_REVERB_DECAY_TIME, r.flDecayTime);
            effectf(e, AL_REVERB_DECAY_HFRATIO, r.flDecayHFRatio);
            effectf(e, AL_REVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
            effectf(e, AL_REVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
            effectf(e, AL_REVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
            effectf(e, AL_REVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
            effectf(e, AL_REVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
            effectf(e, AL_REVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
            effecti(e, AL_REVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
        }
        sloti(slot[i], AL_EFFECTSLOT_EFFECT, static_cast<ALint>(e));  // the slot takes a copy
        holds[i] = &preset;
    }

    // Moves the rooms' weights toward the target by `dt` seconds of the blend.
    void advance(float dt) {
        if (slots == 0) return;
        const float step = dt / kReverbBlendSeconds;
        int keep = -1;  // the slot that holds the target
        for (int i = 0; i < slots; ++i)
            if (target && holds[i] == target) keep = i;
        if (target && keep < 0) {
            int quiet = 0;
            for (int i = 1; i < slots; ++i)
                if (weight[i] < weight[quiet]) quiet = i;
            // a slot takes another room only when it is empty, or silent long enough on the device
            if (!holds[quiet] || (weight[quiet] <= 0.0f && silentFor[quiet] >= kSettleSeconds)) {
                load(quiet, *target);
                keep = quiet;
            }
        }
        int weakest = 0;
        for (int i = 1; i < slots; ++i)
            if (weight[i] < weight[weakest]) weakest = i;
        for (int i = 0; i < slots; ++i) {
            float goal = i == keep ? 1.0f : 0.0f;
            // with the target nowhere yet, the weaker room makes way for it and the other holds
            if (target && keep < 0 && i != weakest) goal = weight[i];
            const float before = weight[i];
            weight[i] = goal > before ? std::min(goal, before + step) : std::max(goal, before - step);
            if (weight[i] != before) slotf(slot[i], AL_EFFECTSLOT_GAIN, std::sqrt(weight[i]));  // equal power
            // a room faded out (and silent on the device a little while, so that its last gain ramp
            // has run) costs the mixer nothing more
            silentFor[i] = weight[i] > 0.0f ? 0.0f : silentFor[i] + dt;
            if (silentFor[i] >= kSettleSeconds && holds[i] && i != keep) {
                sloti(slot[i], AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
                holds[i] = nullptr;
            }
        }
    }
};

struct OpenAlAudio::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string name;
    bool canTellDisconnect = false;
    bool lost = false;
    bool warnedSources = false;
    bool warnedBuffer = false;
    long long frames = 0;

    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint id = 0;
    };
    std::unordered_map<const AudioClip*, Buffer> buffers;
    std::vector<ALuint> freeSources;
    Reverb reverb;

    // Another world's device may have been made current since.
    void makeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // The buffer holding a clip's samples, uploaded at first use; 0 when the device refused it.
    ALuint bufferFor(const AudioClipRef& clip, Log& log) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end()) {
            if (it->second.clip.lock() == clip) return it->second.id;
            alDeleteBuffers(1, &it->second.id);  // a clip freed long ago; its address came back
            buffers.erase(it);
        }
        std::vector<ALshort> pcm(clip->samples().size());
        std::transform(clip->samples().begin(), clip->samples().end(), pcm.begin(), [](float v) {
            return static_cast<ALshort>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        });
        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        if (alGetError() == AL_NO_ERROR)
            alBufferData(id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(ALshort)),
                         clip->sampleRate());
        if (const ALenum e = alGetError(); e != AL_NO_ERROR) {
            if (id) alDeleteBuffers(1, &id);
            if (!warnedBuffer)
                log.error("AUDIO: the device refused the clip \"" + clip->name() + "\" (OpenAL error " +
                          std::to_string(e) + ")");
            warnedBuffer = true;
            return 0;
        }
        buffers[clip.get()] = {clip, id};
        return id;
    }

    void dropUnusedBuffers() {
        for (auto it = buffers.begin(); it != buffers.end();)
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = buffers.erase(it);
            } else {
                ++it;
            }
    }
};

std::unique_ptr<OpenAlAudio> OpenAlAudio::open(World& world, const std::string& device, std::string& error) {
    ALCdevice* dev = alcOpenDevice(device.empty() ? nullptr : device.c_str());
    if (!dev) {
        error = device.empty() ? "the default audio device did not open"
                               : "the audio device \"" + device + "\" did not open";
        return nullptr;
    }
    // Two sends for the rooms' reverb, and the output limiter as the last guard against clipping.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 2, ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    ALCcontext* ctx = alcCreateContext(dev, attributes);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        error = "the audio device opened but refused a context (ALC error " +
                std::to_string(alcGetError(dev)) + ")";
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->device = dev;
    impl->context = ctx;
    if (const ALCchar* n = alcGetString(dev, ALC_DEVICE_SPECIFIER)) impl->name = n;
    impl->canTellDisconnect = alcIsExtensionPresent(dev, "ALC_EXT_disconnect") == ALC_TRUE;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, 0.0f);  // silent until a listener is seen
    impl->reverb.open(dev);
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(world, std::move(impl)));
}

OpenAlAudio::OpenAlAudio(World& world, std::unique_ptr<Impl> impl)
    : AudioBackend(world), impl_(std::move(impl)) {}

OpenAlAudio::~OpenAlAudio() {
    impl_->makeCurrent();
    stopEverything();
    if (!impl_->freeSources.empty())
        alDeleteSources(static_cast<ALsizei>(impl_->freeSources.size()), impl_->freeSources.data());
    for (auto& [clip, b] : impl_->buffers)
        alDeleteBuffers(1, &b.id);
    impl_->reverb.close();
    if (alcGetCurrentContext() == impl_->context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

const std::string& OpenAlAudio::deviceName() const {
    return impl_->name;
}

size_t OpenAlAudio::bufferCount() const {
    return impl_->buffers.size();
}

float OpenAlAudio::listenerGain() {
    impl_->makeCurrent();
    ALfloat g = -1;
    alGetListenerf(AL_GAIN, &g);
    return g;
}

int OpenAlAudio::reverbSlots() const {
    return impl_->reverb.slots;
}

void OpenAlAudio::deviceReverb(const ReverbPreset* preset) {
    impl_->reverb.target = preset;
}

void OpenAlAudio::update(World& world) {
    impl_->makeCurrent();
    AudioBackend::update(world);
    impl_->reverb.advance(world.clock().unscaledDeltaTime());
    if (++impl_->frames % kHousekeepingFrames != 0) return;
    impl_->dropUnusedBuffers();
    if (impl_->canTellDisconnect && !impl_->lost) {
        ALCint connected = 1;
        alcGetIntegerv(impl_->device, ALC_CONNECTED, 1, &connected);
        if (!connected) {
            impl_->lost = true;
            world_.log().error("AUDIO: the audio device \"" + impl_->name +
                               "\" was lost; the game goes on without sound");
        }
    }
}

namespace {
void applyVoice(ALuint src, float gain, float pitch, bool loop, bool spatial, Vector3 p, float minD,
                float maxD) {
    alSourcef(src, AL_GAIN, gain * kMixGain);
    alSourcef(src, AL_PITCH, pitch);
    alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (spatial) {
        alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(src, AL_POSITION, p.x, p.y, -p.z);
        alSourcef(src, AL_REFERENCE_DISTANCE, minD);
        alSourcef(src, AL_MAX_DISTANCE, maxD);
        alSourcef(src, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(src, AL_POSITION, 0, 0, 0);
        alSourcef(src, AL_ROLLOFF_FACTOR, 0.0f);
    }
}
}  // namespace

bool OpenAlAudio::deviceStart(Voice& v) {
    impl_->makeCurrent();
    const ALuint buffer = impl_->bufferFor(v.clip, world_.log());
    if (!buffer) return false;
    ALuint src = 0;
    if (!impl_->freeSources.empty()) {
        src = impl_->freeSources.back();
        impl_->freeSources.pop_back();
    } else {
        alGetError();
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR) {
            if (!impl_->warnedSources)
                world_.log().error("AUDIO: the device has no voice free; \"" + v.clip->name() +
                                   "\" is not played");
            impl_->warnedSources = true;
            return false;
        }
    }
    alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
    for (int i = 0; i < impl_->reverb.slots; ++i)
        alSource3i(src, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(impl_->reverb.slot[i]), i,
                   AL_FILTER_NULL);
    applyVoice(src, v.gain, v.pitch, v.loop, v.spatial, v.position, v.minDistance, v.maxDistance);
    alSourcePlay(src);
    v.handle = src;
    return true;
}

void OpenAlAudio::deviceUpdate(Voice& v) {
    applyVoice(v.handle, v.gain, v.pitch, v.loop, v.spatial, v.position, v.minDistance, v.maxDistance);
}

bool OpenAlAudio::deviceFinished(const Voice& v) {
    impl_->makeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(v.handle, AL_SOURCE_STATE, &state);
    return state != AL_PLAYING && state != AL_PAUSED;  // stopped, or never started (a lost device)
}

void OpenAlAudio::deviceStop(Voice& v) {
    impl_->makeCurrent();
    alSourceStop(v.handle);
    alSourcei(v.handle, AL_BUFFER, 0);
    impl_->freeSources.push_back(v.handle);
    v.handle = 0;
}

void OpenAlAudio::deviceListener(const ListenerPose& pose) {
    impl_->makeCurrent();
    alListenerf(AL_GAIN, pose.on ? pose.gain : 0.0f);
    if (!pose.on) return;
    const Vector3 at = pose.rotation * Vector3::forward(), up = pose.rotation * Vector3::up();
    const ALfloat orientation[6] = {at.x, at.y, -at.z, up.x, up.y, -up.z};
    alListener3f(AL_POSITION, pose.position.x, pose.position.y, -pose.position.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace gloam
