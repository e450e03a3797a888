// Clip files through libsndfile, and the clip provider: a file first, else the built-in sound.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/audio/clip_cache.h"
#include "engine/audio/clips.h"

namespace gloam {

namespace fs = std::filesystem;

namespace {

constexpr double kMaxClipSeconds = 600.0;  // a clip is a sound, not an album

// Closes the handle on every way out of a scope, and a handle that never opened stays null and is
// skipped. It must not be copied: both copies would close the same handle.
struct SndFile {
    SNDFILE* f = nullptr;
    ~SndFile() {
        if (f) sf_close(f);
    }
};

// A name is looked up under assets/audio/; it must not climb out of there.
bool isSafeName(const std::string& name) {
    // This runs before the name is joined to a path. A backslash is refused because some platforms
    // take it as a folder separator.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    // Whole path parts are compared, so "doors/creak" and "a..b" pass while "doors/../x" does not.
    for (const auto& part : fs::path(name))
        if (part == ".." || part == ".") return false;
    return true;
}

// A file's bytes, already read, as libsndfile reads a file.
struct Bytes {
    // Only a reference is kept, so the string must outlive the sound handle that reads through it.
    // The position stays between 0 and the size, which the read below relies on.
    const std::string& data;
    sf_count_t at = 0;
};
sf_count_t bytesLength(void* user) {
    return sf_count_t(static_cast<Bytes*>(user)->data.size());
}
sf_count_t bytesSeek(sf_count_t offset, int whence, void* user) {
    auto& b = *static_cast<Bytes*>(user);
    sf_count_t base = whence == SEEK_CUR ? b.at : whence == SEEK_END ? sf_count_t(b.data.size()) : 0;
    // Seeks past either end stop at that end: in 100 bytes, SEEK_END with -10 gives 90, and with
    // +5 gives 100.
    b.at = std::clamp<sf_count_t>(base + offset, 0, sf_count_t(b.data.size()));
    return b.at;
}
sf_count_t bytesRead(void* ptr, sf_count_t count, void* user) {
    auto& b = *static_cast<Bytes*>(user);
    // The upper bound is what is left, so at 90 of 100 bytes a request for 64 copies 10. At the
    // end it returns 0, which libsndfile takes as end of file.
    sf_count_t n = std::clamp<sf_count_t>(count, 0, sf_count_t(b.data.size()) - b.at);
    std::memcpy(ptr, b.data.data() + b.at, size_t(n));
    b.at += n;
    return n;
}
// The callback table has a place for writing, but the handle is opened for reading only; 0 says
// that nothing was written.
sf_count_t bytesWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t bytesTell(void* user) {
    return static_cast<Bytes*>(user)->at;
}

// A built-in clip whose samples are made when first asked for, through the cache when there is one.
class MadeClip final : public AudioClip {
  public:
    // The frame count is passed up front, so the clip's length is known before any sample is made.
    MadeClip(const std::string& name, std::shared_ptr<const ClipCache> cache)
        : AudioClip(name, kSynthSampleRate, builtinClipFrames(name)), cache_(std::move(cache)) {}

  protected:
    std::vector<float> makeSamples() const override {
        return cache_ ? cache_->builtin(name()) : synthesizeClip(name());
    }

  private:
    std::shared_ptr<const ClipCache> cache_;
};

// Decodes the sound file read into `bytes`; errors name `path`.
std::shared_ptr<const AudioClip> decodeClip(const std::string& bytes, const std::string& path,
                                            const std::string& clipName, std::string& error) {
    SF_INFO info{};
    SndFile file;
    // The order is fixed by libsndfile's struct: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{bytesLength, bytesSeek, bytesRead, bytesWrite, bytesTell};
    Bytes source{bytes};
    file.f = sf_open_virtual(&io, SFM_READ, &info, &source);
    if (!file.f) {
        // There is no handle to ask after a failed open, so the library's own last error is read
        // with null.
        error = path + ": cannot be read as a sound file (" + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 64) {
        error = path + ": has " + std::to_string(info.channels) + " channels";
        return nullptr;
    }
    // This must come before the length check, which divides by the rate.
    if (info.samplerate < 1000 || info.samplerate > 384000) {
        error = path + ": has an unusable sample rate of " + std::to_string(info.samplerate) + " Hz";
        return nullptr;
    }
    if (info.frames <= 0) {
        error = path + ": holds no samples";
        return nullptr;
    }
    // Checked before the reserve below, so a header's claimed length cannot ask for more than 600
    // seconds of samples: 26,460,000 at 44.1 kHz.
    if (static_cast<double>(info.frames) / info.samplerate > kMaxClipSeconds) {
        error = path + ": is longer than " + std::to_string(static_cast<int>(kMaxClipSeconds)) + " seconds";
        return nullptr;
    }
    std::vector<float> mono;
    mono.reserve(static_cast<size_t>(info.frames));
    // Reads are counted in frames, not floats, so the block holds 4096 samples for each channel:
    // 8192 floats for stereo.
    std::vector<float> block(static_cast<size_t>(4096 * info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_float(file.f, block.data(), 4096);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c)
                sum += block[static_cast<size_t>(i * info.channels + c)];
            const float v = sum / static_cast<float>(info.channels);
            // The mean is clamped, not each channel: stereo 1.5 and 0.5 gives exactly 1.0, while
            // 1.5 and 0.9 gives 1.2 and is cut to 1.0. NaN is tested for first because a clamp
            // would let it through.
            mono.push_back(std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f);
        }
    }
    // The loop stops the same way at the end of the file and at a fault, so only the handle's
    // error tells them apart.
    if (sf_error(file.f) != SF_ERR_NO_ERROR) {
        error = path + ": is damaged (" + sf_strerror(file.f) + ")";
        return nullptr;
    }
    // The header's frame count was above zero, yet the decoder may still have delivered nothing.
    if (mono.empty()) {
        error = path + ": holds no samples";
        return nullptr;
    }
    return std::make_shared<AudioClip>(clipName, info.samplerate, std::move(mono));
}

}  // namespace

// The file is read whole first and decoded from memory, so libsndfile never opens the path itself.
std::shared_ptr<const AudioClip> loadClipFile(const std::string& path, const std::string& clipName,
                                              std::string& error) {
    std::string bytes;
    if (readFileInFolder(path, bytes, error) != FileRead::Ok) return nullptr;
    return decodeClip(bytes, path, clipName, error);
}

bool writeClipWav(const AudioClip& clip, const std::string& path, std::string& error) {
    if (clip.sampleRate() <= 0 || clip.samples().empty()) {
        error = "audio clip \"" + clip.name() + "\" has no samples to write";
        return false;
    }
    // Written beside the target and moved over it, so a failed write leaves the old file whole.
    const std::string temp = path + ".part";
    SF_INFO info{};
    info.samplerate = clip.sampleRate();
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    {
        // The inner scope closes the file before the rename, since closing is what completes the
        // WAV header.
        SndFile file;
        file.f = sf_open(temp.c_str(), SFM_WRITE, &info);
        if (!file.f) {
            error = temp + ": cannot be written (" + sf_strerror(nullptr) + ")";
            return false;
        }
        // Without this, samples beyond full scale would wrap round to the opposite sign when
        // turned into 16-bit integers.
        sf_command(file.f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        const auto n = static_cast<sf_count_t>(clip.samples().size());
        if (sf_writef_float(file.f, clip.samples().data(), n) != n) {
            // The message is taken while the handle is still open. The handle is then set to null
            // so that the destructor does not close it a second time.
            error = temp + ": write failed (" + sf_strerror(file.f) + ")";
            sf_close(file.f);
            file.f = nullptr;
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        // The message is built before the clean-up, which reuses and overwrites the same error
        // code.
        error = path + ": cannot be replaced (" + ec.message() + ")";
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Makes each clip afresh, without the cache, and stops at the first failure: if the third fails,
// the first two files stay but the result is -1. A folder that already exists is no error.
int writeBuiltinClips(const std::string& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = folder + ": cannot be made (" + ec.message() + ")";
        return -1;
    }
    int written = 0;
    for (const auto& b : builtinClips()) {
        AudioClip clip(b.name, kSynthSampleRate, synthesizeClip(b.name));
        if (!writeClipWav(clip, (fs::path(folder) / (std::string(b.name) + ".wav")).string(), error))
            return -1;
        ++written;
    }
    return written;
}

// The provider holds the assets and the log by reference, so both must outlive it; the cache is
// shared and may be null.
Assets::Provider makeClipProvider(const Assets& assets, Log& log, std::shared_ptr<const ClipCache> cache) {
    return [&assets, &log, cache](const std::string& name,
                                  std::string& error) -> std::shared_ptr<const Asset> {
        if (!isSafeName(name)) {
            error = "audio clip \"" + name + "\": not a clip name (names are looked up under audio/)";
            return nullptr;
        }
        const std::string& root = assets.root();
        std::string broken;
        // The order sets the preference: the first file that decodes wins, and one that does not
        // decode lets the next extension have its turn.
        for (const char* ext : {".wav", ".ogg", ".flac"}) {
            const std::string file = "audio/" + name + ext;
            if (!assetPresent(root, file)) continue;
            std::string bytes, why;
            // a file the folder may not give (a link out of it, a FIFO) is an error, built-in or not
            if (readAssetFile(root, file, bytes, why) != FileRead::Ok) {
                error = "audio clip \"" + name + "\": " + why;
                return nullptr;
            }
            if (auto clip = decodeClip(bytes, root + "/" + file, name, why)) return clip;
            // Only the first fault is kept, so with a bad .wav and a bad .ogg the message is about
            // the .wav.
            if (broken.empty()) broken = why;
        }
        if (isBuiltinClip(name)) {
            if (!broken.empty())
                log.error("audio clip \"" + name + "\": " + broken + "; the built-in sound plays instead");
            // No samples are made here; the clip makes them when they are first asked for.
            return std::make_shared<MadeClip>(name, cache);
        }
        if (!broken.empty())
            error = "audio clip \"" + name + "\": " + broken;
        else
            error = "audio clip \"" + name + "\": no " + root + "/audio/" + name +
                    ".wav, .ogg or .flac and no built-in sound of that name";
        return nullptr;
    };
}

}  // namespace gloam
