// The clip cache: built-in clips kept on disk once made, so that a run reads them back instead of
// making them again. A clip is kept as <root>/gloam/clips/<key>.wav (32-bit float, mono), where the
// key is a digest of the synthesiser's own source, the clip's name, its rate and its length: a
// change to any sound gives new keys, and the old files are simply never asked for again.
//
// Nothing in the cache is trusted blindly. A file is used only when it is a regular file (a link is
// never followed, neither to a file nor to the gloam/ and clips/ folders), reads as a WAV of the
// expected format and length, and carries in its comment the clip's name, its key and a checksum
// of its samples that the samples match; anything else is ignored and made anew. Files are written
// beside their place under a unique name and moved into place, so two runs at once never see half
// a file, and nothing is ever written outside the clips folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/cache_folder.h"

namespace gloam {

class ClipCache {
  public:
    // The cache under `root` (the game's cache folder; nothing is kept when it is missing). `warn` hears,
    // once, why the cache cannot be used, if it cannot.
    explicit ClipCache(std::string root, std::function<void(const std::string&)> warn = {});

    // The clips folder: <root>/gloam/clips.
    std::string folder() const;
    // The file name a built-in clip is kept under.
    static std::string fileNameOf(const std::string& clip);

    // The clip's samples from its file, when that is whole and ours; empty otherwise.
    std::vector<float> read(const std::string& clip) const;
    // Keeps the clip's samples; false when the cache cannot be used.
    bool write(const std::string& clip, const std::vector<float>& samples) const;
    // A built-in clip's samples: read back, else made and kept.
    std::vector<float> builtin(const std::string& clip) const;

  private:
    CacheFolder folder_;
};

}  // namespace gloam
