#include "engine/audio/clip_cache.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/audio/clips.h"

// The build passes a digest of the synthesiser's source, so that a change to any sound changes the
// keys. Without one, every build is taken to make different sounds.
#ifndef GLOAM_SYNTH_DIGEST
#define GLOAM_SYNTH_DIGEST __DATE__ " " __TIME__
#endif

namespace gloam {

namespace fs = std::filesystem;

namespace {

// A cached clip is a sound, not an album: a file larger than this is not ours.
constexpr off_t kMaxFileBytes = 64l << 20;

std::uint64_t fnv1a(const void* data, size_t n, std::uint64_t h = 0xcbf29ce484222325ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string hex(std::uint64_t v) {
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
    return s;
}

std::string keyOf(const std::string& clip) {
    const std::string text = std::string(GLOAM_SYNTH_DIGEST) + "/" + clip + "/" +
                             std::to_string(kSynthSampleRate) + "/" + std::to_string(builtinClipFrames(clip));
    return hex(fnv1a(text.data(), text.size()));
}

std::string checksumOf(const std::vector<float>& samples) {
    return hex(fnv1a(samples.data(), samples.size() * sizeof(float)));
}

std::string commentOf(const std::string& clip, const std::vector<float>& samples) {
    return "gloam clip " + clip + " " + keyOf(clip) + " " + checksumOf(samples);
}

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Opens (and, when asked, makes) a folder below `parent` without following a link.
int openSubfolder(int parent, const char* name, bool create) {
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return -1;
        fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return fd;
}

}  // namespace

std::string defaultCacheRoot() {
#ifdef __EMSCRIPTEN__
    return "";  // the page's files live in memory: a cache there would only hold every clip twice
#endif
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && x[0] == '/') return x;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.cache";
    return "";
}

ClipCache::ClipCache(std::string root, std::function<void(const std::string&)> warn)
    : root_(std::move(root)), warn_(std::move(warn)) {}

std::string ClipCache::folder() const {
    return root_.empty() ? "" : root_ + "/gloam/clips";
}

std::string ClipCache::fileNameOf(const std::string& clip) {
    return keyOf(clip) + ".wav";
}

void ClipCache::warnOnce(const std::string& why) const {
    if (warn_ && !warned_.exchange(true)) warn_(why);
}

int ClipCache::openFolder(bool create) const {
    if (root_.empty()) return -1;
    if (create) {
        std::error_code ec;
        fs::create_directories(root_, ec);
    }
    Fd root(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0) {
        if (create)
            warnOnce("AUDIO: the clip cache " + root_ + " cannot be opened (" + std::strerror(errno) + ")");
        return -1;
    }
    Fd gloam(openSubfolder(root.fd, "gloam", create));
    if (gloam.fd < 0) {
        if (create || errno == ELOOP || errno == ENOTDIR)
            warnOnce("AUDIO: the clip cache " + folder() + " cannot be used (" + std::strerror(errno) +
                     "); clips are made every run");
        return -1;
    }
    const int clips = openSubfolder(gloam.fd, "clips", create);
    if (clips < 0 && (create || errno == ELOOP || errno == ENOTDIR))
        warnOnce("AUDIO: the clip cache " + folder() + " cannot be used (" + std::strerror(errno) +
                 "); clips are made every run");
    return clips;
}

std::vector<float> ClipCache::read(const std::string& clip) const {
    const size_t frames = builtinClipFrames(clip);
    if (frames == 0) return {};
    Fd dir(openFolder(false));
    if (dir.fd < 0) return {};
    const std::string name = fileNameOf(clip);
    Fd file(::openat(dir.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (file.fd < 0) return {};
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) return {};
    SF_INFO info{};
    SNDFILE* f = sf_open_fd(file.fd, SFM_READ, &info, SF_FALSE);
    if (!f) return {};
    std::vector<float> samples;
    const char* comment = sf_get_string(f, SF_STR_COMMENT);
    const std::string said = comment ? comment : "";
    if (info.format == (SF_FORMAT_WAV | SF_FORMAT_FLOAT) && info.channels == 1 &&
        info.samplerate == kSynthSampleRate && info.frames == static_cast<sf_count_t>(frames)) {
        samples.resize(frames);
        if (sf_readf_float(f, samples.data(), info.frames) != info.frames) samples.clear();
    }
    sf_close(f);
    for (float v : samples)
        if (!std::isfinite(v) || std::fabs(v) > 1.0f) return {};
    if (samples.empty() || said != commentOf(clip, samples)) return {};
    return samples;
}

bool ClipCache::write(const std::string& clip, const std::vector<float>& samples) const {
    if (samples.empty() || samples.size() != builtinClipFrames(clip)) return false;
    Fd dir(openFolder(true));
    if (dir.fd < 0) return false;
    static std::atomic<unsigned> serial{0};
    const std::string name = fileNameOf(clip);
    const std::string temp =
        "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".part";
    bool ok = false;
    {
        Fd file(::openat(dir.fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.fd < 0) return false;
        SF_INFO info{};
        info.samplerate = kSynthSampleRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        if (SNDFILE* f = sf_open_fd(file.fd, SFM_WRITE, &info, SF_FALSE)) {
            ok = sf_set_string(f, SF_STR_COMMENT, commentOf(clip, samples).c_str()) == 0;
            const auto n = static_cast<sf_count_t>(samples.size());
            ok = ok && sf_writef_float(f, samples.data(), n) == n;
            ok = sf_close(f) == 0 && ok;
        }
    }
    if (ok) ok = ::renameat(dir.fd, temp.c_str(), dir.fd, name.c_str()) == 0;
    if (!ok) ::unlinkat(dir.fd, temp.c_str(), 0);
    return ok;
}

std::vector<float> ClipCache::builtin(const std::string& clip) const {
    if (auto kept = read(clip); !kept.empty()) return kept;
    auto made = synthesizeClip(clip);
    write(clip, made);
    return made;
}

}  // namespace gloam
