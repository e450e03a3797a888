// The preference store on SQLite.
//
// One database file, "prefs.db", in the folder the app passes in (the player's data folder). The run
// reads and writes an in-memory table: a write of an unchanged value costs a lookup and a compare,
// a changed one marks its entry. commitFrame() writes the marked entries of the frame in one
// transaction (WAL journal, no sync on commit), so a kill loses at most the frame being written and
// never tears it: the three floats of a position land together or not at all. WAL checkpoints run
// on a thread of their own, never inside a frame's commit.
//
// A database whose content is damaged or not ours is renamed aside with a time stamp
// ("prefs.db.bad-YYYYMMDD-HHMMSS", never deleted), the error is logged, and the entries that still
// read back cleanly go into a new file. A file that is healthy but cannot be written (a read-only
// folder or file, a full disk, a journal that is not a file, permissions) is not damaged: it is left
// as it is, its entries are read without writing anything, and the run keeps its changes in memory,
// looking now and then whether the file can be written again. A second copy of the game using the
// same folder is safe: SQLite locks the file, a busy frame keeps its changes for the next frame, and
// each copy writes only the keys it changed.
#pragma once

#include <atomic>
#include <chrono>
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
    // What the store may do to the data folder. ReadOnly (listings: gloam --dump-prefs) makes no
    // folder or file, moves nothing aside and writes nothing; it reads what is there.
    enum class Access { ReadWrite, ReadOnly };
    // Opens (or creates) `folder`/prefs.db; the folder is made when missing.
    SqliteStore(std::string folder, Log& log, Access access = Access::ReadWrite);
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

    // The database file, and whether the run writes to it now (false: it could not be opened, made
    // or written, and the run keeps its values in memory; the log says why).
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

    // Every entry of an open file's table that reads back cleanly, into `into`.
    struct Scan {
        size_t read = 0, skipped = 0;
        bool complete = true;  // false: damage stopped the scan (rc and error say where)
        int rc = 0;
        std::string error;
    };
    Scan scanRows(sqlite3* db, Table& into, bool complain);
    // The file's entries, read without writing anything to the folder.
    struct Reading {
        bool exists = false, opened = false, intact = false;
        std::string problem;  // why it is not intact
        Scan scan;
    };
    Reading readWithoutWriting(Table& into, bool complain);

    bool openDatabase();                // false: lastRc_ and lastError_ say why
    bool openPatiently();               // openDatabase and loadTable, waiting out another copy of the game
    bool loadTable(Table& into);        // integrity, schema, then every row
    bool useJournal();                  // WAL, no sync on commit, no automatic checkpoints
    std::string whyUnwritable() const;  // "" when nothing stops writing before SQLite is asked
    static void guard(sqlite3* db);     // the connection's settings for a file from the disk
    void closeDatabase();
    bool moveAside(const std::string& why, const std::string& then);
    void setAsideAndStartAfresh();  // the file is damaged (lastError_ says how)
    void keepInMemory(const std::string& why);
    bool reopen();  // true: the file is written to again
    void readForListing();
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
    Access access_;
    // In memory for now; the file is looked at again from nextTry_ on.
    bool retry_ = false;
    std::string unwritable_;
    std::chrono::steady_clock::time_point nextTry_;
    bool busy_ = false, busyReported_ = false, busySaid_ = false;
    std::chrono::steady_clock::time_point busySince_;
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
