// The preference store on SQLite.
//
// One database file, "prefs.db", in the folder the app passes in (the player's data folder). The run
// reads and writes an in-memory table: a write of an unchanged value costs a lookup and a compare,
// a changed one marks its entry. At the end of the frame commitFrame() hands the marked entries to
// the store's writer, copied, and returns: the frame never waits for the disk. The writer writes all
// it was handed since its last write in one transaction (WAL journal, no sync on commit), each key
// once with its latest value, so frames land whole and in order (the three floats of a position
// together) and a writer that falls behind catches up in one write: what waits for it never holds
// more than one entry a key. A kill loses only what the writer had not written yet, never part of a
// frame. flush() (quit, signals, the app going to the background) and "delete every key" wait until
// everything handed over is on disk. WAL checkpoints run on a thread of their own, off the frame and
// off the writer.
//
// The writer runs on a thread of its own where the platform has threads; elsewhere (a web page
// without them) the game's loop calls drain() between frames, the same step the thread runs.
//
// A database whose content is damaged or not ours is renamed aside with a time stamp
// ("prefs.db.bad-YYYYMMDD-HHMMSS", never deleted), the error is logged, and the entries that still
// read back cleanly go into a new file. A file that is healthy but cannot be written (a read-only
// folder or file, a full disk, a journal that is not a file, permissions) is not damaged: it is left
// as it is, its entries are read without writing anything, and the run keeps its changes in memory,
// looking now and then whether the file can be written again. A second copy of the game using the
// same folder is safe: SQLite locks the file, a busy write keeps its changes for the next one, and
// each copy writes only the keys it changed. The log is written on the game's thread: what the
// writer has to say is logged at the next end of a frame.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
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
    // Who runs the writer: a thread of its own, or the caller, whose loop calls drain() between
    // frames (a platform without threads).
    enum class Writer { OwnThread, CallerDrains };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static constexpr Writer kPlatformWriter = Writer::CallerDrains;
#else
    static constexpr Writer kPlatformWriter = Writer::OwnThread;
#endif
    // Opens (or creates) `folder`/prefs.db; the folder is made when missing.
    SqliteStore(std::string folder, Log& log, Access access = Access::ReadWrite,
                Writer writer = kPlatformWriter);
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
    // The kept keys go back into the table after the deletion and reach the disk in the same
    // transaction as it.
    void deleteWhere(const std::function<bool(std::string_view key)>& doomed) override;

    // StoreModule
    // Hands the frame's changes to the writer.
    void commitFrame() override;
    // Returns when everything changed so far is on disk (or the store said why it cannot be).
    void flush() override;
    // With Writer::CallerDrains: the writer's step.
    void betweenFrames() override;
    std::uint64_t framesOnDisk() const override {
        return written_.load(std::memory_order_acquire);
    }

    // The writer's step: writes what was handed over since its last step, in one transaction. The
    // writer's thread runs it; with Writer::CallerDrains the game's loop calls it between frames.
    void drain();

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
    const std::string& path() const {
        return path_;
    }
    bool persistent() const {
        return persistent_.load(std::memory_order_acquire);
    }
    // Entries changed and not on disk yet (a "delete every key" that waits counts as one). It looks
    // through the whole table: for messages and tests, not for every frame.
    size_t pendingChanges() const;
    // Frames whose changes are not all on disk yet: a kill now loses those. One while the writer
    // writes the last frame, zero once it is done.
    std::uint64_t framesNotOnDisk() const {
        return frames_ - written_.load(std::memory_order_acquire);
    }
    // Entries handed to the writer that it has not written yet (one a key, however many frames).
    size_t writerBacklog() const;

    // Checkpoints the writer had to make itself (the WAL outgrew what the checkpointer keeps up
    // with); zero in a run at frame rate.
    int ownCheckpoints() const {
        return ownCheckpoints_.load(std::memory_order_relaxed);
    }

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
        std::uint64_t handed = 0;  // the frame that handed this value to the writer
        // Where the value waits in the hand-over (while queuedIn is the hand-over's generation).
        std::uint64_t queuedIn = 0;
        std::uint32_t queuedAt = 0;
    };
    using Table = KeyTable<Value>;

    // The frames' changes waiting for the writer: each key once, with its latest value (a later
    // change of a key overwrites its entry in place, found through the run's table, so a hand-over
    // never hashes, and its storage, in blocks, never moves), after every key was deleted when
    // `clear` is set; up to frame `through`.
    struct HandOver {
        static constexpr size_t kBlock = 256;
        std::vector<std::unique_ptr<Table::Node[]>> blocks;
        size_t count = 0;
        bool clear = false;
        std::uint64_t through = 0;
        bool empty() const { return !clear && count == 0; }
        Table::Node& at(size_t i) { return blocks[i / kBlock][i % kBlock]; }
        Table::Node& append();
        void reset();
    };
    // Changes the writer holds: the latest value of each key changed in frames up to `through`,
    // after every key was deleted when `clear` is set.
    struct Batch {
        bool clear = false;
        std::uint64_t through = 0;
        Table entries;
        bool empty() const { return !clear && entries.empty(); }
        size_t size() const { return entries.size() + (clear ? 1 : 0); }
        void reset();
        // What was handed over after this batch joins it (and the hand-over is left empty).
        void absorb(HandOver& newer);
    };

    // The entry of `key` for a write: true when the write changes nothing.
    template <class Same>
    bool unchanged(const std::string& key, Same same, std::uint32_t& index);
    void markDirty(std::uint32_t index);
    // Empties the table and hands the deletion to the writer; settleDeletion waits for the disk.
    void clearTable();
    void settleDeletion(const char* what);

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
    CommitResult commit(Batch& batch, int busyWaitMs);
    void handle(CommitResult r);
    void recoverFromCorruption();
    bool fail(int rc, std::string what);
    bool sqlFail();  // records the connection's last error
    std::string sqlError() const;

    // The main thread's side of the hand-over.
    void handOver(bool wait);     // the frame's changes into pending_ (wait: even when the writer holds it)
    void collectMail(bool wait);  // what the writer left for the game's thread: log lines, entries
    // A line for the log, from either side (logged on the game's thread).
    void say(bool error, std::string line);

    // The writer's side. How hard a step tries: a frame's step gives way to a busy file and waits
    // between tries; a patient one waits for the file (a few seconds) and tries whatever the time,
    // and its caller says what failed; a flush is patient, says its failures as a frame's step does,
    // and checkpoints when it is done.
    enum class Patience { Frame, Patient, Flush };
    struct Outcome {
        bool tried = false;  // a database was there to write to
        CommitResult result = CommitResult::Done;
        std::string error;
    };
    // One step: what was handed over is written, or kept for a later step; returns when the step
    // wants to run again even if nothing new comes (a busy or full disk, a file to look at again).
    std::optional<std::chrono::steady_clock::time_point> step(Patience patience, Outcome* outcome = nullptr);
    // Hands everything over and runs a patient step on this thread; logs what it brought.
    Outcome settle(Patience patience);
    void startPump();
    void stopPump();
    void pumpLoop();

    void startCheckpointer();
    void stopCheckpointer();
    void checkpointLoop();

    std::string folder_, path_;
    Log& log_;
    Access access_;
    Writer writerMode_;

    // The game's thread only.
    Table table_;
    std::vector<std::uint32_t> dirty_;  // indices of the entries changed since the last hand-over
    std::uint64_t frames_ = 0;          // frames that changed something
    bool changedThisFrame_ = false;
    std::uint64_t clearedIn_ = 0;   // the frame of the last "delete every key"
    bool writes_ = false;           // false: nothing this run changes can ever reach a file
    bool drainAtFrameEnd_ = false;  // no thread could be started: the frame runs the writer

    // Between the two sides, under mailMutex_.
    mutable std::mutex mailMutex_;
    HandOver pending_;                      // handed over, not yet taken by the writer
    std::uint64_t handOverGeneration_ = 1;  // a new one each time the writer takes pending_
    struct Note {
        bool error;
        std::string line;
    };
    std::vector<Note> notes_;
    Table adopt_;  // entries found on disk that the run does not hold: they join it
    std::uint64_t adoptAsOf_ = 0;
    bool adoptWaiting_ = false, wantEverything_ = false;
    bool pumpWaiting_ = false, work_ = false, pumpStop_ = false;
    std::condition_variable wake_;
    std::atomic<bool> mail_{false};
    std::atomic<std::uint64_t> written_{0};  // every frame up to this one is on disk
    std::atomic<size_t> backlog_{0};         // entries of unwritten_, for writerBacklog()
    std::atomic<bool> persistent_{false};
    std::thread pump_;

    // The writer's (one step at a time: stepMutex_).
    std::mutex stepMutex_;
    Batch unwritten_;  // taken from pending_, not yet on disk
    HandOver taken_;   // pending_'s storage while the writer takes it in
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    int lastRc_ = 0;
    std::string lastError_;
    // In memory for now; the file is looked at again from nextTry_ on.
    bool retry_ = false;
    std::string unwritable_;
    std::chrono::steady_clock::time_point nextTry_;
    // A busy or failed write is tried again from notBefore_ on.
    std::chrono::steady_clock::time_point notBefore_;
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
    // Held by the writer's commit and by the checkpointer's WAL restart, so they never meet.
    std::mutex writeMutex_;
    // Held by the checkpointer's pass, and by the writer's own checkpoint, which waits for it.
    std::mutex checkpointing_;
    std::atomic<std::uint64_t> commits_{0};
    int walPages_ = 0;
    std::atomic<int> ownCheckpoints_{0};
};

}  // namespace gloam
