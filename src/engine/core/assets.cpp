#include "engine/core/assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace gloam {

namespace {

struct Freed {
    void operator()(char* p) const { std::free(p); }
};
using RealPath = std::unique_ptr<char, Freed>;

// A name as a message shows it: control characters (a newline in a file's name, say) as '?', so
// that a message stays one line.
std::string shown(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

// `path` is what the caller named (shown in errors), `joined` the same file as the system finds it.
FileRead readUnder(const std::string& root, const std::string& joined, const std::string& path,
                   std::string& bytes, std::string& error) {
    bytes.clear();
    auto fail = [&](FileRead r, const std::string& why) {
        error = shown(path) + ": " + why;
        return r;
    };
    auto failErrno = [&](int e) {
        if (e == ENOENT || e == ENOTDIR) return fail(FileRead::Missing, "no such file");
        return fail(FileRead::Refused, std::string("cannot be read (") + std::strerror(e) + ")");
    };
    if (joined.find('\0') != std::string::npos) return fail(FileRead::Refused, "is not a file name");
    RealPath realRoot(::realpath(root.c_str(), nullptr));
    if (!realRoot) return failErrno(errno);
    RealPath real(::realpath(joined.c_str(), nullptr));
    if (!real) return failErrno(errno);
    std::string inside = realRoot.get();
    if (inside.back() != '/') inside += '/';
    if (std::strncmp(real.get(), inside.c_str(), inside.size()) != 0)
        return fail(FileRead::Refused, "leads out of " + shown(root));
    // The resolved path has no links left: O_NOFOLLOW refuses one put in its place since, and the
    // file is looked at before it is opened, as opening a FIFO or a device can block or act.
    struct stat before {};
    if (::stat(real.get(), &before) != 0) return failErrno(errno);
    if (!S_ISREG(before.st_mode))
        return fail(FileRead::Refused, std::string("is not a regular file (") + kindOf(before.st_mode) + ")");
    auto tooLarge = [&] {
        return fail(FileRead::Refused, "is larger than " + std::to_string(kMaxAssetFileBytes >> 20) + " MB");
    };
    if (std::uintmax_t(before.st_size) > kMaxAssetFileBytes) return tooLarge();
    int fd = ::open(real.get(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failErrno(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failErrno(errno);
    if (!S_ISREG(st.st_mode) || st.st_dev != before.st_dev || st.st_ino != before.st_ino)
        return fail(FileRead::Refused, "changed while it was opened");
    // Read straight into the result, with room for one byte more than the file had when it was
    // looked at: a file that grows past the limit meanwhile is refused too.
    size_t got = 0;
    bytes.resize(std::min(size_t(st.st_size), kMaxAssetFileBytes) + 1);
    for (;;) {
        if (got == bytes.size()) {
            if (got > kMaxAssetFileBytes) {
                bytes.clear();
                return tooLarge();
            }
            bytes.resize(std::min(got * 2, kMaxAssetFileBytes + 1));
        }
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            bytes.clear();
            return failErrno(e);
        }
        if (n == 0) break;
        got += size_t(n);
    }
    if (got > kMaxAssetFileBytes) {
        bytes.clear();
        return tooLarge();
    }
    bytes.resize(got);
    return FileRead::Ok;
}

}  // namespace

FileRead readAssetFile(const std::string& root, const std::string& relative, std::string& bytes,
                       std::string& error) {
    std::string path = relative.empty() ? root : root + "/" + relative;
    return readUnder(root, path, path, bytes, error);
}

FileRead readFileInFolder(const std::string& path, std::string& bytes, std::string& error) {
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return readUnder(folder, path, path, bytes, error);
}

bool assetPresent(const std::string& root, const std::string& relative) {
    struct stat st {};
    return ::lstat((root + "/" + relative).c_str(), &st) == 0;
}

}  // namespace gloam
