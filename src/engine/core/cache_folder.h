// The game's cache on disk: things it makes (sounds, pictures) kept once made, so that a run reads
// them back instead of making them again. The root is the cache folder the game made in its data
// folder; each kind has a folder of its own, <root>/gloam/<kind>.
//
// Nothing in the cache is trusted blindly, and nothing is written outside it: the folders are
// opened without following a link (a gloam/ or <kind>/ that is a link makes the cache unusable),
// a kept file is read only when it is a regular file (never through a link) of a sane size, and
// whoever reads it checks what it holds (its callers keep a digest of the contents in each file).
// Files are written beside their place under a unique name and moved into place, so two runs at
// once never see half a file.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace gloam {

// The folder under the root that holds every kind of made thing.
inline constexpr const char* kMadeThingsFolder = "gloam";

// A 64-bit FNV-1a digest (continued from `h`), and its 16 hex digits: what the cache's keys and
// checksums are made of.
std::uint64_t fnv1a(const void* data, size_t n, std::uint64_t h = 0xcbf29ce484222325ull);
std::string hex64(std::uint64_t v);

// A descriptor closed when it goes.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int f = -1) : fd(f) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    bool ok() const { return fd >= 0; }
};

class CacheFolder {
  public:
    // The folder <root>/gloam/<kind> (made when first written to; the root must be there). `warn` hears,
    // once, why the cache cannot be used, if it cannot: "<what> <folder> cannot be used (<why>);
    // <otherwise>".
    CacheFolder(std::string root, std::string kind, std::string what, std::string otherwise,
                std::function<void(const std::string&)> warn = {});

    // <root>/gloam/<kind>; empty without a root.
    std::string path() const;
    // A kept file opened to read: a regular file of at most `maxBytes`, reached through no link.
    int openToRead(const std::string& name, off_t maxBytes) const;
    // Keeps a file: `write` writes it through the descriptor it is given (false when it failed);
    // the file then takes its place whole. False when the cache cannot be used or writing failed.
    bool write(const std::string& name, const std::function<bool(int fd)>& write) const;

  private:
    // The folder opened without following links (made when `create`); -1 when it cannot be used.
    int openFolder(bool create) const;
    void warnOnce(const std::string& why) const;

    std::string root_, kind_, what_, otherwise_;
    std::function<void(const std::string&)> warn_;
    mutable std::atomic<bool> warned_{false};
};

}  // namespace gloam
