// The preference store on SQLite.
//
// One database file, "prefs.db", in the folder the app passes in (the player's data folder). The run
// reads and writes an in-memory table: a write of an unchanged value costs a lookup and a compare,
// a changed one marks its entry. commitFrame() writes the marked entries of the frame in one
// transaction (WAL journal, no sync on commit), so a kill loses at most the frame being written and
// never tears it: the three floats of a position land together or not at all. WAL checkpoints run
// on a thread of their own, never inside a frame's commit.
//
// A database that cannot be opened, fails its integrity check or is not ours is renamed aside with
// a time stamp ("prefs.db.bad-YYYYMMDD-HHMMSS"), the error is logged and the run goes on with an
// empty store. A second copy of the game using the same folder is safe: SQLite locks the file, a
// busy frame keeps its changes for the next frame, and each copy writes only the keys it changed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/store/key_table.h"
#include "platform/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gloam {

class SqliteStore final : public StoreModule {
  public:
    // Opens (or creates) `folder`/prefs.db; the folder is made when missing.
    SqliteStore(std::string folder, Log& log);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Prefs
    void setInt(const std::string& key, std::int32_t v) override;
    std::int32_t getInt(const std::string& key, std::int32_t fallback = 0) const override;
    void setFloat(const std::string& key, float v) override;
    float getFloat(const std::string& key, float fallback = 0.0f) const override;
    void setString(const std::string& key, const std::string& v) override;
    std::string getString(const std::string& key, const std::string& fallback = "") const override;
    bool hasKey(const std::string& key) const override;
    void deleteAll() override;

    // StoreModule
    void commitFrame() override;
    void flush() override;

    // One stored entry, for listings (gloam --dump-prefs): `type` is "int", "float" or "text";
    // `value` is the value as text (floats in the shortest form that reads back exactly). Tabs,
    // line breaks and backslashes in keys and texts are written as \t, \n, \r and \\ so that one
    // entry stays one line.
    struct Entry {
        std::string key;
        std::string type;
        std::string value;
    };
    // Every entry, sorted by key.
    std::vector<Entry> entries() const;

    // The database file, and whether the run has one (false: it could not be opened or made, and
    // the run keeps its values in memory only; the log says why).
    const std::string& path() const { return path_; }
    bool persistent() const { return db_ != nullptr; }
    // Entries changed since the last commit that reached the disk.
    size_t pendingChanges() const { return dirty_.size() + (clearPending_ ? 1 : 0); }

    // Checkpoints the frame's commit had to make itself (the WAL outgrew what the checkpointer keeps
    // up with); zero in a run at frame rate.
    int ownCheckpoints() const { return ownCheckpoints_; }

    // The database file name inside the data folder.
    static constexpr const char* kFileName = "prefs.db";

  private:
    enum class Kind : std::uint8_t { Int, Float, Text };
    struct Value {
        Kind kind = Kind::Int;
        bool dirty = false;
        std::int32_t i = 0;
        float f = 0;
        std::string s;
    };
    using Table = KeyTable<Value>;

    // The entry of `key` for a write: true when the write changes nothing.
    template <class Same>
    bool unchanged(const std::string& key, Same same, std::uint32_t& index);
    void markDirty(std::uint32_t index);

    bool openDatabase();  // false: lastRc_ and lastError_ say why
    bool loadTable();     // integrity, schema, then every row into table_
    bool useJournal();    // WAL, no sync on commit, no automatic checkpoints
    void closeDatabase();
    bool moveAside(const std::string& why, bool entriesKept = false);
    enum class CommitResult { Done, Busy, Failed };
    CommitResult commit(int busyWaitMs);
    void handle(CommitResult r);
    void recoverFromCorruption();
    bool fail(int rc, std::string what);
    bool sqlFail();  // records the connection's last error
    std::string sqlError() const;

    void startCheckpointer();
    void stopCheckpointer();
    void checkpointLoop();

    std::string folder_, path_;
    Log& log_;
    Table table_;
    std::vector<std::uint32_t> dirty_;  // indices of the entries changed since the last commit
    bool clearPending_ = false;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    int lastRc_ = 0;
    std::string lastError_;
    bool busyReported_ = false;
    int failuresInARow_ = 0;

    // The checkpointer: its own connection, woken every kCheckpointEvery commits.
    std::thread checkpointer_;
    std::mutex ckMutex_;
    std::condition_variable ckWake_;
    bool ckRequested_ = false;
    bool ckStop_ = false;
    int commitsSinceCheckpoint_ = 0;
    // Held by a frame's commit and by the checkpointer's WAL restart, so they never meet.
    std::mutex writeMutex_;
    std::atomic<std::uint64_t> commits_{0};
    int walPages_ = 0;
    int ownCheckpoints_ = 0;
};

}  // namespace gloam
