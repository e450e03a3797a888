/*
 * Keeps named files in a per-kind folder under a cache root, and supplies the hash and hex
 * helpers. Reads and writes both reach the folder through openFolder, which walks down one
 * descriptor at a time; only a write makes missing subfolders. Failures come back as -1 or false,
 * and folder trouble is reported through a warning given at most once.
 */
#include "engine/core/cache_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace gloam {

// Passing one call's result as `h` of the next hashes the pieces as if they were joined; with n =
// 0, `h` comes back unchanged.
std::uint64_t fnv1a(const void* data, size_t n, std::uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string hex64(std::uint64_t v) {
    // Sixteen digits and the terminator; leading zeros keep the width fixed, so 255 gives
    // 00000000000000ff.
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
    return s;
}

FileDescriptor::~FileDescriptor() {
    if (fd >= 0) ::close(fd);
}

namespace {
// Opens (and, when asked, makes) a folder below `parent` without following a link.
int openSubfolder(int parent, const char* name, bool create) {
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        // EEXIST means another process or thread made it in between; the second open then decides
        // whether it is a usable folder.
        if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return -1;
        fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return fd;
}
}  // namespace

CacheFolder::CacheFolder(std::string root, std::string kind, std::string what, std::string otherwise,
                         std::function<void(const std::string&)> warn)
    : root_(std::move(root)),
      kind_(std::move(kind)),
      what_(std::move(what)),
      otherwise_(std::move(otherwise)),
      warn_(std::move(warn)) {}

std::string CacheFolder::path() const {
    return root_.empty() ? "" : root_ + "/" + kMadeThingsFolder + "/" + kind_;
}

void CacheFolder::warnOnce(const std::string& why) const {
    // The exchange hands back the old flag, so only the first caller warns.
    if (warn_ && !warned_.exchange(true)) warn_(why);
}

int CacheFolder::openFolder(bool create) const {
    if (root_.empty()) return -1;
    // the root is the game's own cache folder, made with the data folder: never made here
    FileDescriptor root(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.ok()) {
        if (create) warnOnce(what_ + " " + root_ + " cannot be opened (" + std::strerror(errno) + ")");
        return -1;
    }
    auto unusable = [&] {
        warnOnce(what_ + " " + path() + " cannot be used (" + std::strerror(errno) + "); " + otherwise_);
    };
    FileDescriptor gloam(openSubfolder(root.fd, kMadeThingsFolder, create));
    if (!gloam.ok()) {
        // When reading, a folder that is simply absent stays quiet: nothing has been kept yet.
        if (create || errno == ELOOP || errno == ENOTDIR) unusable();
        return -1;
    }
    const int folder = openSubfolder(gloam.fd, kind_.c_str(), create);
    if (folder < 0 && (create || errno == ELOOP || errno == ENOTDIR)) unusable();
    return folder;
}

int CacheFolder::openToRead(const std::string& name, off_t maxBytes) const {
    FileDescriptor dir(openFolder(false));
    if (!dir.ok()) return -1;
    // O_NONBLOCK keeps a FIFO under this name from stalling the open; the fstat check then turns
    // it down.
    FileDescriptor file(::openat(dir.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!file.ok()) return -1;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) return -1;
    const int fd = file.fd;
    // Ownership passes to the caller, who must close it; the destructor skips -1.
    file.fd = -1;
    return fd;
}

bool CacheFolder::write(const std::string& name, const std::function<bool(int fd)>& write) const {
    FileDescriptor dir(openFolder(true));
    if (!dir.ok()) return false;
    static std::atomic<unsigned> serial{0};
    // Process id and serial keep concurrent writers on separate temporary files.
    const std::string temp =
        "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".part";
    bool ok = false;
    {
        FileDescriptor file(
            ::openat(dir.fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.ok()) return false;
        ok = write(file.fd);
    }
    // The rename replaces any old file in one step, so readers never meet a half-written one.
    if (ok) ok = ::renameat(dir.fd, temp.c_str(), dir.fd, name.c_str()) == 0;
    if (!ok) ::unlinkat(dir.fd, temp.c_str(), 0);
    return ok;
}

}  // namespace gloam
