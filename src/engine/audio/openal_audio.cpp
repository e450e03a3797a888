#include "engine/audio/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
#define ALC_CONNECTED 0x313  // OpenAL Soft's disconnect extension; the browser's OpenAL lacks the header
#endif

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace gloam {

namespace {
// How often unused clip buffers are let go and the device's connection is checked, in frames.
constexpr long long kHousekeepingFrames = 120;
}  // namespace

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
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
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

void OpenAlAudio::update(World& world) {
    impl_->makeCurrent();
    AudioBackend::update(world);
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
    alSourcef(src, AL_GAIN, gain);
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
    alListenerf(AL_GAIN, pose.on ? 1.0f : 0.0f);
    if (!pose.on) return;
    const Vector3 at = pose.rotation * Vector3::forward(), up = pose.rotation * Vector3::up();
    const ALfloat orientation[6] = {at.x, at.y, -at.z, up.x, up.y, -up.z};
    alListener3f(AL_POSITION, pose.position.x, pose.position.y, -pose.position.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace gloam
