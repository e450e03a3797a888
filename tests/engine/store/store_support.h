// Looking at a store's file from outside, as another program would.
#pragma once

#include <sqlite3.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace gloam::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class StoreDir {
  public:
    StoreDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gloam-store-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~StoreDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    StoreDir(const StoreDir&) = delete;
    StoreDir& operator=(const StoreDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Every row of the file: key -> "kind value" (the value as SQLite prints it). Empty when the file
// cannot be read.
inline std::map<std::string, std::string> readRows(const std::string& path) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                auto text = [&](int c) {
                    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, c)))
                             : std::string("NULL");
                };
                rows[text(0)] = text(1) + " " + text(2);
            }
        }
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return rows;
}

// "ok" when the file passes SQLite's integrity check, else what the check (or the open) said.
inline std::string integrity(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result = "cannot open: " + std::string(sqlite3_errmsg(db));
    } else {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK) {
            result = sqlite3_errmsg(db);
        } else {
            int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW)
                result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            else
                result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return result;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace gloam::test
