// Any bytes as the preference store's database file: it opens, or is moved aside and the run goes
// on with an empty store; it never crashes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/world.h"
#include "engine/store/sqlite_store.h"

using namespace gloam;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const fs::path dir = fs::temp_directory_path() / "gloam-fuzz-store";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    {
        std::ofstream f(dir / SqliteStore::kFileName, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    MemoryLog log;
    {
        SqliteStore store(dir.string(), log);
        (void)store.entries();
        store.setInt("k", 1);
        store.setString("t", "x");
        store.commitFrame();
        (void)store.getInt("k");
        store.flush();
    }
    return 0;
}
