// Looking at a store's file from outside, as another program would.
#pragma once

#include <sqlite3.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/sqlite_store.h"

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

// Waits until the writer has put every frame handed to it on disk (ten seconds at most); false when
// it has not.
inline bool waitUntilOnDisk(const SqliteStore& s) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s.framesNotOnDisk() > 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The threads this process runs now.
inline size_t threadsOfThisProcess() {
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// The keys of the notes read, and their texts, as the game stores them.
inline std::string noteKey(int i) {
    return "PlayerSettings_Readed" + std::to_string(i) + "1";
}
inline std::string noteText(int i) {
    return "note " + std::to_string(i);
}

// A real store file of `keys` notes, closed by the game.
inline void writeRealStore(const std::string& dir, int keys) {
    MemoryLog log;
    SqliteStore s(dir, log);
    for (int i = 0; i < keys; ++i)
        s.setString(noteKey(i), noteText(i));
    s.commitFrame();
}

// One bad byte in the table page: the entry of `key` no longer reads as a valid entry, while
// every other entry of the page still does. False when the file does not hold the key as expected.
inline bool damageOneEntry(const std::string& db, const std::string& key) {
    std::string bytes = readFile(db);
    size_t at = bytes.find(key);
    // Each entry's record starts with its header: its size (4), then the types of key, kind and
    // value; the key's type (a text of key.size() bytes) stands three bytes before the key.
    if (at == std::string::npos || at < 3 || bytes[at - 4] != 4 ||
        static_cast<unsigned char>(bytes[at - 3]) != key.size() * 2 + 13)
        return false;
    bytes[at - 3] = 0x7f;
    writeFile(db, bytes);
    return true;
}

// The user id that runs where permissions must bite: root passes every permission check, so a test
// running as root plays the player as "nobody" in a child process.
constexpr uid_t kNobody = 65534;

inline bool runsAsRoot() {
    return geteuid() == 0;
}

// In a child process: from now on as "nobody" when the tests run as root. False when that failed.
inline bool dropPrivileges() {
    if (!runsAsRoot()) return true;
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// Whether a child process can run as "nobody" here (not where no such user can be taken on).
inline bool canDropPrivileges() {
    pid_t pid = fork();
    if (pid == 0) _exit(dropPrivileges() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `path`, and everything in it, made the unprivileged player's (a no-op when the tests do not run
// as root).
inline void giveToPlayer(const std::string& path) {
    if (!runsAsRoot()) return;
    if (chown(path.c_str(), kNobody, kNobody) != 0) std::perror(path.c_str());
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) return;
    for (auto& e : std::filesystem::recursive_directory_iterator(path, ec))
        if (chown(e.path().c_str(), kNobody, kNobody) != 0) std::perror(e.path().c_str());
}

// Runs `body` in a child process (without root's privileges unless `asPlayer` is false) and returns
// what it returned; a child that could not drop them or died says so instead.
inline std::string inChild(const std::function<std::string()>& body, bool asPlayer = true) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out =
            !asPlayer || dropPrivileges() ? body() : std::string("cannot drop root's privileges");
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "\nthe child ended with status " + std::to_string(status);
    return out;
}

// Every file and folder under `dir`, with the bytes of each file: what a test compares to show
// that nothing in a folder was made, moved or changed.
inline std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) return out;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
        std::string rel = std::filesystem::relative(e.path(), dir, ec).string();
        out[rel] = e.is_directory() ? std::string("<folder>") : readFile(e.path().string());
    }
    return out;
}

}  // namespace gloam::test
