/*
 * Keeps synthesised clips as mono float WAV files, so that later runs can load them instead of
 * making them again. builtin() tries read() first and falls back to synthesis followed by write().
 * The file name is a hash of what determines the sound, and a comment inside the file repeats that
 * key with a checksum of the samples, which read() compares before it returns anything.
 */
#include "engine/audio/clip_cache.h"

#include <sndfile.h>

#include <cmath>

#include "engine/audio/clips.h"

// The build passes a digest of the synthesiser's source, so that a change to any sound changes the
// keys. Without one, every build is taken to make different sounds.
#ifndef GLOAM_SYNTH_DIGEST
#define GLOAM_SYNTH_DIGEST __DATE__ " " __TIME__
#endif

namespace gloam {

namespace {

// A cached clip is a sound, not an album: a file larger than this is not ours.
constexpr off_t kMaxFileBytes = 64l << 20;

// A change to the digest, name, rate or length gives another file name, so an outdated file is not
// found rather than having to be recognised and replaced.
std::string keyOf(const std::string& clip) {
    const std::string text = std::string(GLOAM_SYNTH_DIGEST) + "/" + clip + "/" +
                             std::to_string(kSynthSampleRate) + "/" + std::to_string(builtinClipFrames(clip));
    return hex64(fnv1a(text.data(), text.size()));
}

std::string checksumOf(const std::vector<float>& samples) {
    return hex64(fnv1a(samples.data(), samples.size() * sizeof(float)));
}

std::string commentOf(const std::string& clip, const std::vector<float>& samples) {
    return "gloam clip " + clip + " " + keyOf(clip) + " " + checksumOf(samples);
}

}  // namespace

ClipCache::ClipCache(std::string root, std::function<void(const std::string&)> warn)
    : folder_(std::move(root), "clips", "AUDIO: the clip cache", "clips are made every run",
              std::move(warn)) {}

std::string ClipCache::folder() const {
    return folder_.path();
}

std::string ClipCache::fileNameOf(const std::string& clip) {
    return keyOf(clip) + ".wav";
}

std::vector<float> ClipCache::read(const std::string& clip) const {
    const size_t frames = builtinClipFrames(clip);
    if (frames == 0) return {};
    FileDescriptor file(folder_.openToRead(fileNameOf(clip), kMaxFileBytes));
    if (!file.ok()) return {};
    SF_INFO info{};
    SNDFILE* f = sf_open_fd(file.fd, SFM_READ, &info, SF_FALSE);
    if (!f) return {};
    std::vector<float> samples;
    const char* comment = sf_get_string(f, SF_STR_COMMENT);
    // Copied now because the string belongs to the open handle and is gone after sf_close().
    const std::string said = comment ? comment : "";
    if (info.format == (SF_FORMAT_WAV | SF_FORMAT_FLOAT) && info.channels == 1 &&
        info.samplerate == kSynthSampleRate && info.frames == static_cast<sf_count_t>(frames)) {
        samples.resize(frames);
        if (sf_readf_float(f, samples.data(), info.frames) != info.frames) samples.clear();
    }
    sf_close(f);
    for (float v : samples)
        if (!std::isfinite(v) || std::fabs(v) > 1.0f) return {};
    // The checksum covers the raw bytes of the floats, so it matches only if they come back bit
    // for bit; storing them as float and not as integers makes that possible.
    if (samples.empty() || said != commentOf(clip, samples)) return {};
    return samples;
}

bool ClipCache::write(const std::string& clip, const std::vector<float>& samples) const {
    if (samples.empty() || samples.size() != builtinClipFrames(clip)) return false;
    return folder_.write(fileNameOf(clip), [&](int fd) {
        SF_INFO info{};
        info.samplerate = kSynthSampleRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
        if (!f) return false;
        bool ok = sf_set_string(f, SF_STR_COMMENT, commentOf(clip, samples).c_str()) == 0;
        const auto n = static_cast<sf_count_t>(samples.size());
        ok = ok && sf_writef_float(f, samples.data(), n) == n;
        // sf_close() stands first so that the handle is closed even when an earlier step failed.
        return sf_close(f) == 0 && ok;
    });
}

std::vector<float> ClipCache::builtin(const std::string& clip) const {
    if (auto kept = read(clip); !kept.empty()) return kept;
    auto made = synthesizeClip(clip);
    // The result is ignored: if the file cannot be written, the clip is still returned and is
    // simply made again next time.
    write(clip, made);
    return made;
}

}  // namespace gloam
