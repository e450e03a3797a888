#include "engine/store/sqlite_store.h"
#include "engine/core/text.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace gloam {

namespace fs = std::filesystem;

namespace {

// How long a write that something waits for (flush, delete every key, opening, quit) waits for
// another copy of the game that holds the write lock. The writer's steps for the frames never wait
// for it: they try again a moment later, with whatever the frames handed over meanwhile.
constexpr int kPatientWaitMs = 5000;
// When the writer tries again after the file was busy, or after a write failed (a full disk).
constexpr auto kBusyRetry = std::chrono::milliseconds(2);
constexpr auto kFailedRetry = std::chrono::milliseconds(16);
// A checkpoint is asked for after this many commits (about half a second of frames that move).
constexpr int kCheckpointEvery = 32;
// The writer restarts the WAL from its beginning only when a checkpoint has copied all of it. When
// commits come faster than checkpoints (a tight loop, storage that syncs slower than a frame), the
// WAL would grow without end: past this many pages the commit checkpoints first, on its own.
constexpr int kWalPagesLimit = 1000;
// Error lines about unreadable rows at most, per open.
constexpr int kRowComplaints = 10;
// How often a run that keeps its changes in memory looks whether the file can be written again.
constexpr auto kRetryEvery = std::chrono::seconds(1);
// After the first time, the store being busy is said only when a wait lasts this long.
constexpr auto kLongBusy = std::chrono::seconds(5);

const char* kindName(int k) {
    switch (k) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "text";
    }
}

// Errors that say nothing about the file's health: the file is left alone.
bool isTransient(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

bool isCorruption(int rc) {
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// For listings: one entry stays on one line.
std::string escaped(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A statement that is finalized on every path.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

std::string columnText(sqlite3_stmt* s, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// The first line of the file's integrity check: "ok" for a healthy file, else what is wrong.
// False when the check cannot run at all (rc says why).
bool integrityOf(sqlite3* db, std::string& first, int& rc) {
    Stmt s;
    if ((rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(5)", -1, &s.s, nullptr)) != SQLITE_OK)
        return false;
    first.clear();
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW)
        if (first.empty()) first = columnText(s.s, 0);
    return rc == SQLITE_DONE;
}

// Whether the file holds our one table (haveTable, or nothing yet): "" when it does, else what it
// holds instead. rc is set when the schema cannot be read at all.
std::string schemaProblem(sqlite3* db, bool& haveTable, int& rc) {
    haveTable = false;
    rc = SQLITE_OK;
    {
        Stmt s;
        if ((rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_schema", -1, &s.s,
                                     nullptr)) != SQLITE_OK)
            return sqlite3_errmsg(db);
        while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
            std::string type = columnText(s.s, 0), name = columnText(s.s, 1), table = columnText(s.s, 2);
            if (table != "prefs" && name != "prefs") continue;
            if (type == "table" && name == "prefs") {
                haveTable = true;
            } else if (type != "index") {
                rc = SQLITE_NOTADB;
                return "it is not a preference store (it has a " + escaped(type) + " \"" + escaped(name) +
                       "\")";
            }
        }
        if (rc != SQLITE_DONE) return sqlite3_errmsg(db);
        rc = SQLITE_OK;
    }
    if (!haveTable) return "";
    Stmt s;
    if ((rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs')", -1, &s.s, nullptr)) !=
        SQLITE_OK)
        return sqlite3_errmsg(db);
    std::vector<std::string> cols;
    bool keyIsPk = false;
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
        cols.push_back(columnText(s.s, 0));
        if (cols.back() == "key" && sqlite3_column_int(s.s, 1) == 1) keyIsPk = true;
    }
    if (rc != SQLITE_DONE) return sqlite3_errmsg(db);
    rc = SQLITE_OK;
    if (cols != std::vector<std::string>{"key", "kind", "value"} || !keyIsPk) {
        rc = SQLITE_NOTADB;
        return "it is not a preference store (its table \"prefs\" has other columns)";
    }
    return "";
}

// A file whose header names a later file format: this SQLite reads it but will not write it.
bool laterFormat(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char header[20] = {};
    f.read(reinterpret_cast<char*>(header), sizeof header);
    return f && header[18] > 2;
}

// The connection's last error; with what the system said where SQLite's own words do not tell it
// (a full disk, a folder, permissions).
std::string describe(sqlite3* db) {
    std::string msg = sqlite3_errmsg(db);
    switch (sqlite3_errcode(db)) {
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM:
            if (int e = sqlite3_system_errno(db); e != 0) msg += " (" + std::string(std::strerror(e)) + ")";
            break;
        default:
            break;
    }
    return msg;
}

// `path` as the path of an SQLite URI ("file:" + this): every byte but the plain ones percent-encoded.
std::string uriPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The store's own threads give way to the game's: woken, they never take the CPU from the thread
// that woke them, and they run in the time the game leaves.
void yieldToTheGame() {
#if defined(__linux__)
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
#endif
}

// Stops one of the store's threads, which waits on `wake` until `stop` is set (under `m`), and waits
// for it to end.
void stopThread(std::thread& t, std::mutex& m, bool& stop, std::condition_variable& wake) {
    if (!t.joinable()) return;
    {
        std::lock_guard lock(m);
        stop = true;
    }
    wake.notify_one();
    t.join();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

SqliteStore::SqliteStore(std::string folder, Log& log, Access access, Writer writer)
    : folder_(std::move(folder)), log_(log), access_(access), writerMode_(writer) {
    table_.reserve(256);
    dirty_.reserve(64);
    if (access_ == Access::ReadOnly) {
        path_ = (fs::path(folder_) / kFileName).string();
        readForListing();
        collectMail(true);
        return;
    }
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_, ec)) {
        say(true, "STORE: cannot make the data folder " + folder_ + ": " +
                      (ec ? ec.message() : std::string("it is not a folder")) +
                      "; settings and progress of this run are not kept");
        collectMail(true);
        return;
    }
    path_ = (fs::path(folder_) / kFileName).string();

    std::string unwritable = whyUnwritable();
    if (unwritable.empty() && !openPatiently()) {
        if (isCorruption(lastRc_))
            setAsideAndStartAfresh();
        else
            unwritable = lastError_;
    }
    if (!unwritable.empty()) keepInMemory(unwritable);
    writes_ = db_ != nullptr || retry_;
    if (db_) startCheckpointer();
    if (writes_) startPump();
    collectMail(true);
}

SqliteStore::~SqliteStore() {
    stopPump();
    if (writes_) {
        settle(Patience::Patient);
        // A file that went bad on the way asks for everything the run holds: that goes too.
        if (!dirty_.empty()) settle(Patience::Patient);
        if (size_t left = pendingChanges(); left > 0) {
            if (db_)
                say(true, "STORE: " + path_ + ": " + std::to_string(left) +
                              " changes could not be written at quit: " + lastError_);
            else if (retry_)
                say(true, "STORE: " + path_ + ": " + std::to_string(left) +
                              " changes of this run could not be written: " + unwritable_);
        }
    }
    stopCheckpointer();
    closeDatabase();
    collectMail(true);
}

std::string SqliteStore::sqlError() const {
    return db_ ? describe(db_) : "no database";
}

bool SqliteStore::fail(int rc, std::string what) {
    lastRc_ = rc;
    lastError_ = std::move(what);
    return false;
}

bool SqliteStore::sqlFail() {
    if (!db_) return fail(SQLITE_CANTOPEN, "it cannot be opened");
    return fail(sqlite3_extended_errcode(db_), sqlError());
}

bool SqliteStore::openPatiently() {
    bool retried = false;
    int busyTries = 0;
    while (true) {
        lastRc_ = SQLITE_OK;
        lastError_.clear();
        if (openDatabase() && loadTable(table_)) return true;
        closeDatabase();
        table_.clear();
        int code = lastRc_ & 0xff;
        // Another copy of the game may hold the file for a moment (while it makes the file or folds
        // its journal in): wait for it, a few seconds at most.
        if ((code == SQLITE_BUSY || code == SQLITE_LOCKED) && busyTries++ < 50) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + 2 * busyTries));
            continue;
        }
        // An error that does not say the file is damaged may be a race with another copy of the
        // game that is making the file right now: one more look.
        if (!isCorruption(lastRc_) && !retried && !isTransient(lastRc_)) {
            retried = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        return false;
    }
}

std::string SqliteStore::whyUnwritable() const {
    std::error_code ec;
    for (const char* side : {"-wal", "-shm"}) {
        std::string p = path_ + side;
        if (fs::exists(fs::symlink_status(p, ec)) && !fs::is_regular_file(p, ec))
            return "its " + std::string(side[1] == 'w' ? "journal " : "index ") + p + " is not a file";
    }
    // What the system says to reading and writing, asked before SQLite is (whose own error for
    // these is only "unable to open").
    auto refused = [](const std::string& p, int mode) { return ::access(p.c_str(), mode) != 0 ? errno : 0; };
    auto why = [](const std::string& what, int e) { return what + " (" + std::strerror(e) + ")"; };
    if (fs::is_regular_file(path_, ec)) {
        if (int e = refused(path_, R_OK)) return why("it cannot be read", e);
        if (int e = refused(path_, W_OK)) return why("it cannot be written", e);
    }
    if (int e = refused(folder_, W_OK)) return why("the folder " + folder_ + " cannot be written", e);
    return "";
}

bool SqliteStore::openDatabase() {
    std::error_code ec;
    if (fs::exists(path_, ec) && !fs::is_regular_file(path_, ec))
        return fail(SQLITE_NOTADB, "it is not a regular file");
    int rc = sqlite3_open_v2(path_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return db_ ? sqlFail() : fail(rc, sqlite3_errstr(rc));
    guard(db_);
    sqlite3_busy_timeout(db_, kPatientWaitMs);
    persistent_.store(true, std::memory_order_release);
    return true;
}

void SqliteStore::guard(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    // The file is data from the disk: never let it run code of its own or rewrite its schema.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // A damaged page is refused rather than read past its end.
    sqlite3_exec(db, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
}

bool SqliteStore::useJournal() {
    auto exec = [&](const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    {
        Stmt s;
        if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &s.s, nullptr) != SQLITE_OK)
            return sqlFail();
        if (sqlite3_step(s.s) != SQLITE_ROW) return sqlFail();
        if (columnText(s.s, 0) != "wal")
            say(true, "STORE: " + path_ + ": the WAL journal is not available here (journal mode " +
                          columnText(s.s, 0) + ")");
    }
    // No sync on commit (a killed process loses nothing the OS has); the checkpointer syncs.
    if (!exec("PRAGMA synchronous=NORMAL") || !exec("PRAGMA wal_autocheckpoint=0") ||
        !exec("PRAGMA journal_size_limit=1048576"))
        return sqlFail();
    return true;
}

bool SqliteStore::loadTable(Table& into) {
    // Integrity and schema first: a damaged file, or one that is not ours, is never written to.
    std::string first;
    int rc;
    if (!integrityOf(db_, first, rc)) return sqlFail();
    if (first != "ok") return fail(SQLITE_CORRUPT, "it fails its integrity check (" + escaped(first) + ")");
    bool haveTable = false;
    std::string notOurs = schemaProblem(db_, haveTable, rc);
    if (rc == SQLITE_NOTADB) return fail(SQLITE_NOTADB, notOurs);
    if (rc != SQLITE_OK) return sqlFail();
    if (sqlite3_db_readonly(db_, "main") == 1) {
        // SQLite will only read it: a header from a later format is the file's own content (it goes
        // aside and its entries move to a new file); anything else is the system's say.
        if (laterFormat(path_)) return fail(SQLITE_NOTADB, "it cannot be written to");
        return fail(SQLITE_READONLY, "it cannot be written");
    }
    if (!useJournal()) return false;
    if (!haveTable &&
        sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
                     "value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqlFail();
    // The checkpointer's own small table (see checkpointLoop).
    if (sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS store_meta (k TEXT PRIMARY KEY NOT NULL, v)", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        return sqlFail();

    // Every row into memory. A row that is not a valid entry is skipped (and left in the file).
    Scan scan = scanRows(db_, into, true);
    if (!scan.complete) return fail(scan.rc, scan.error);

    auto prep = [&](const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
    };
    if (!prep("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", &upsert_) ||
        !prep("BEGIN IMMEDIATE", &begin_) || !prep("COMMIT", &commit_) || !prep("ROLLBACK", &rollback_) ||
        !prep("DELETE FROM prefs", &clear_))
        return sqlFail();
    // After each commit SQLite tells the size of the WAL (this also keeps SQLite's own automatic
    // checkpoints off).
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int pages) {
            static_cast<SqliteStore*>(self)->walPages_ = pages;
            return SQLITE_OK;
        },
        this);
    // From here on a frame never waits for the lock.
    sqlite3_busy_timeout(db_, 0);
    return true;
}

SqliteStore::Scan SqliteStore::scanRows(sqlite3* db, Table& into, bool complain) {
    Scan scan;
    auto skip = [&](const std::string& key, const std::string& why) {
        if (++scan.skipped <= kRowComplaints && complain)
            say(true, "STORE: " + path_ + ": entry \"" + escaped(key) + "\" " + why + "; it is ignored");
    };
    auto take = [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT)
            return skip(columnText(s, 0), "has a key that is not a text");
        std::string key = columnText(s, 0);
        std::string kind = columnText(s, 1);
        int vt = sqlite3_column_type(s, 2);
        Value v;
        if (kind == "int") {
            sqlite3_int64 n = sqlite3_column_int64(s, 2);
            if (vt != SQLITE_INTEGER || n < INT32_MIN || n > INT32_MAX)
                return skip(key, "is not a 32-bit integer");
            v.kind = Kind::Int;
            v.i = static_cast<std::int32_t>(n);
        } else if (kind == "float") {
            v.kind = Kind::Float;
            sqlite3_int64 n = sqlite3_column_int64(s, 2);
            if (vt == SQLITE_FLOAT) {
                v.f = static_cast<float>(sqlite3_column_double(s, 2));
            } else if (vt == SQLITE_INTEGER && n >= 0 && n <= UINT32_MAX) {  // a NaN, kept as its bits
                v.f = std::bit_cast<float>(static_cast<std::uint32_t>(n));
            } else {
                return skip(key, "is not a float");
            }
        } else if (kind == "text") {
            if (vt != SQLITE_TEXT) return skip(key, "is not a text");
            v.kind = Kind::Text;
            v.s = columnText(s, 2);
        } else {
            return skip(key, "has an unknown type \"" + escaped(kind) + "\"");
        }
        bool added = false;
        into.node(into.add(key, &added)).value = std::move(v);
        scan.read += added;
    };

    // In key order; a damaged page stops the scan, and what lies beyond it is read from the other
    // end, back to the damage.
    sqlite3_value* last = nullptr;
    {
        Stmt s;
        if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &s.s, nullptr) !=
            SQLITE_OK) {
            scan.complete = false;
        } else {
            int rc;
            while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
                take(s.s);
                sqlite3_value_free(last);
                last = sqlite3_value_dup(sqlite3_column_value(s.s, 0));
            }
            scan.complete = rc == SQLITE_DONE;
        }
        if (!scan.complete) {
            scan.rc = sqlite3_extended_errcode(db);
            scan.error = sqlite3_errmsg(db);
        }
    }
    if (!scan.complete) {
        Stmt s;
        const char* sql = last ? "SELECT key, kind, value FROM prefs WHERE key > ?1 ORDER BY key DESC"
                               : "SELECT key, kind, value FROM prefs ORDER BY key DESC";
        if (sqlite3_prepare_v2(db, sql, -1, &s.s, nullptr) == SQLITE_OK) {
            if (last) sqlite3_bind_value(s.s, 1, last);
            while (sqlite3_step(s.s) == SQLITE_ROW)
                take(s.s);
        }
    }
    sqlite3_value_free(last);
    if (complain && scan.skipped > kRowComplaints)
        say(true, "STORE: " + path_ + ": " + std::to_string(scan.skipped) + " entries in all are ignored");
    return scan;
}

SqliteStore::Reading SqliteStore::readWithoutWriting(Table& into, bool complain) {
    Reading r;
    std::error_code ec;
    if (!fs::exists(path_, ec)) return r;
    r.exists = true;
    if (!fs::is_regular_file(path_, ec)) {
        r.problem = "it is not a regular file";
        return r;
    }
    // A journal with commits in it holds the last frames: the file is read through it (SQLite makes
    // its shared-memory index for that when there is none). Otherwise the file alone is read as
    // immutable, which takes no lock and makes no journal or index.
    bool viaJournal = fs::is_regular_file(path_ + "-wal", ec) && fs::file_size(path_ + "-wal", ec) > 0;
    while (true) {
        sqlite3* db = nullptr;
        std::string uri = "file:" + uriPath(path_) + (viaJournal ? "?mode=ro" : "?immutable=1");
        int rc = sqlite3_open_v2(uri.c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        struct Close {
            sqlite3* db;
            ~Close() { sqlite3_close_v2(db); }
        } close{db};
        std::string first;
        bool checked = false;
        if (rc == SQLITE_OK) {
            guard(db);
            sqlite3_busy_timeout(db, kPatientWaitMs);
            checked = integrityOf(db, first, rc);
        }
        // Not damage, but no way in: a journal that cannot be used here (no index can be made, another
        // copy of the game holds it) leaves the file alone to read.
        if (!checked && !isCorruption(rc)) {
            if (viaJournal) {
                viaJournal = false;
                continue;
            }
            r.problem = db ? describe(db) : sqlite3_errstr(rc);
            return r;
        }
        r.opened = true;
        bool haveTable = false;
        std::string notOurs = schemaProblem(db, haveTable, rc);
        if (rc != SQLITE_OK) {
            r.problem = notOurs;
            return r;
        }
        if (!checked)
            r.problem = describe(db);
        else if (first != "ok")
            r.problem = "it fails its integrity check (" + escaped(first) + ")";
        if (haveTable) {
            r.scan = scanRows(db, into, complain);
            if (!r.scan.complete && r.problem.empty()) r.problem = r.scan.error;
        }
        r.intact = r.problem.empty();
        return r;
    }
}

void SqliteStore::readForListing() {
    Reading r = readWithoutWriting(table_, true);
    if (!r.exists || r.intact) return;
    say(true,
        "STORE: " + path_ + ": " + r.problem + "; " +
            (r.opened ? "the " + std::to_string(r.scan.read) + " entries that read back are listed; " : "") +
            "the file is left as it is");
}

void SqliteStore::keepInMemory(const std::string& why) {
    Reading r = readWithoutWriting(table_, true);
    unwritable_ = why;
    retry_ = true;
    nextTry_ = std::chrono::steady_clock::now() + kRetryEvery;
    std::string read;
    if (r.opened && r.intact)
        read = table_.empty() ? "" : "its " + std::to_string(table_.size()) + " entries are read, and ";
    else if (r.opened)
        read = "it is damaged too (" + r.problem + "): the " + std::to_string(table_.size()) +
               " entries that read back are used, and ";
    else if (r.exists && why.rfind("it cannot be read", 0) != 0)
        read = "it cannot be read either (" + r.problem + "), and ";
    say(true, "STORE: " + path_ + ": " + why + "; " + read +
                  "this run keeps its changes in memory until the file can be written");
}

bool SqliteStore::reopen() {
    nextTry_ = std::chrono::steady_clock::now() + kRetryEvery;
    if (!whyUnwritable().empty()) return false;
    lastRc_ = SQLITE_OK;
    lastError_.clear();
    Table disk;
    if (!openDatabase() || !loadTable(disk)) {
        closeDatabase();
        if (!isCorruption(lastRc_)) return false;
        retry_ = false;
        recoverFromCorruption();
        return db_ != nullptr;
    }
    retry_ = false;
    // Keys on disk that this run does not hold (it could not read them, or another copy of the game
    // wrote them meanwhile) join it, unless the run deleted every key.
    if (!unwritten_.clear) {
        std::lock_guard lock(mailMutex_);
        std::swap(adopt_, disk);
        adoptAsOf_ = unwritten_.through;
        adoptWaiting_ = true;
        mail_.store(true, std::memory_order_release);
    }
    say(false, "STORE: " + path_ + ": writing again; the " + std::to_string(unwritten_.size()) +
                   " changes this run kept in memory go into the file");
    startCheckpointer();
    return true;
}

void SqliteStore::setAsideAndStartAfresh() {
    std::string why = lastError_;
    Table salvaged;
    readWithoutWriting(salvaged, false);
    std::string kept = salvaged.empty() ? "; the game goes on with an empty store"
                                        : "; the " + std::to_string(salvaged.size()) +
                                              " entries that read back cleanly go into a new file";
    if (!moveAside(why, kept)) {
        std::swap(table_, salvaged);
        say(true, "STORE: " + path_ + ": " +
                      (table_.empty() ? ""
                                      : "the " + std::to_string(table_.size()) +
                                            " entries that read back are used, but ") +
                      "settings and progress of this run are not kept");
        return;
    }
    if (!openPatiently()) {
        std::swap(table_, salvaged);
        say(true, "STORE: " + path_ + ": a fresh database cannot be made: " + lastError_ +
                      "; settings and progress of this run are not kept");
        return;
    }
    // Nothing that reads back is lost: those entries go into the new file (a key that another copy
    // of the game wrote there in the meantime stays as that copy wrote it).
    for (auto& n : salvaged.nodes()) {
        bool added = false;
        std::uint32_t i = table_.add(n.key(), &added);
        if (!added) continue;
        table_.node(i).value = std::move(n.value);
        table_.node(i).value.dirty = false;
        markDirty(i);
    }
    if (salvaged.empty()) return;
    // They are the first frame the writer writes; what does not go now goes with the frames.
    writes_ = true;
    Outcome o = settle(Patience::Patient);
    if (o.tried && o.result == CommitResult::Done)
        say(false, "STORE: " + path_ + ": the " + std::to_string(salvaged.size()) +
                       " entries that read back are in the new file");
}

void SqliteStore::closeDatabase() {
    for (auto** s : {&upsert_, &begin_, &commit_, &rollback_, &clear_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    persistent_.store(false, std::memory_order_release);
}

bool SqliteStore::moveAside(const std::string& why, const std::string& then) {
    std::string base = path_ + ".bad-" + localTimeStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(path_, target, ec);
    if (ec) {
        say(true, "STORE: " + path_ + ": " + why + "; it cannot be moved aside: " + ec.message());
        return false;
    }
    std::error_code wec;
    if (fs::exists(path_ + "-wal", wec)) fs::rename(path_ + "-wal", target + "-wal", wec);
    fs::remove(path_ + "-shm", wec);
    say(true, "STORE: " + path_ + ": " + why + "; moved aside to " + target + then);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The in-memory table

void SqliteStore::markDirty(std::uint32_t index) {
    changedThisFrame_ = true;
    Value& v = table_.node(index).value;
    if (v.dirty) return;
    v.dirty = true;
    dirty_.push_back(index);
}

template <class Same>
bool SqliteStore::unchanged(const std::string& key, Same same, std::uint32_t& index) {
    bool added = false;
    index = table_.add(key, &added);
    return !added && same(table_.node(index).value);
}

void SqliteStore::setInt(const std::string& key, std::int32_t v) {
    std::uint32_t i;
    if (unchanged(
            key, [&](const Value& e) { return e.kind == Kind::Int && e.i == v; }, i))
        return;
    Value& e = table_.node(i).value;
    e.kind = Kind::Int;
    e.i = v;
    e.s.clear();
    markDirty(i);
}

void SqliteStore::setFloat(const std::string& key, float v) {
    std::uint32_t i;
    auto bits = std::bit_cast<std::uint32_t>(v);  // -0 differs from 0, and a NaN is itself
    if (unchanged(
            key,
            [&](const Value& e) {
                return e.kind == Kind::Float && std::bit_cast<std::uint32_t>(e.f) == bits;
            },
            i))
        return;
    Value& e = table_.node(i).value;
    e.kind = Kind::Float;
    e.f = v;
    e.s.clear();
    markDirty(i);
}

void SqliteStore::setString(const std::string& key, const std::string& v) {
    std::uint32_t i;
    if (unchanged(
            key, [&](const Value& e) { return e.kind == Kind::Text && e.s == v; }, i))
        return;
    Value& e = table_.node(i).value;
    e.kind = Kind::Text;
    e.s = v;
    markDirty(i);
}

std::int32_t SqliteStore::getInt(const std::string& key, std::int32_t fallback) const {
    const Value* e = table_.get(key);
    return e && e->kind == Kind::Int ? e->i : fallback;
}

float SqliteStore::getFloat(const std::string& key, float fallback) const {
    const Value* e = table_.get(key);
    return e && e->kind == Kind::Float ? e->f : fallback;
}

std::string SqliteStore::getString(const std::string& key, const std::string& fallback) const {
    const Value* e = table_.get(key);
    return e && e->kind == Kind::Text ? e->s : fallback;
}

bool SqliteStore::hasKey(const std::string& key) const {
    return table_.find(key) != Table::kNone;
}

void SqliteStore::deleteAll() {
    clearTable();
    settleDeletion("every key was deleted");
}

void SqliteStore::deleteWhere(const std::function<bool(std::string_view key)>& doomed) {
    std::vector<std::pair<std::string, Value>> kept;
    size_t gone = 0;
    for (auto& n : table_.nodes()) {
        if (doomed(n.key()))
            ++gone;
        else
            kept.emplace_back(std::string(n.key()), n.value);
    }
    if (gone == 0) return;
    clearTable();
    // The kept entries join the hand-over that begins with the deletion: one transaction has both.
    for (auto& [key, v] : kept) {
        std::uint32_t i = table_.add(key);
        Value& e = table_.node(i).value;
        e.kind = v.kind;
        e.i = v.i;
        e.f = v.f;
        e.s = std::move(v.s);
        if (writes_) markDirty(i);
    }
    settleDeletion("keys were deleted");
}

void SqliteStore::clearTable() {
    for (auto i : dirty_)
        table_.node(i).value.dirty = false;
    dirty_.clear();
    table_.clear();
    changedThisFrame_ = false;
    if (!writes_) return;
    // Whatever older frame still waits for the writer, or is being retried by it, never lands after
    // this: the writer takes the deletion with every change it has not written yet, and the deletion
    // goes first.
    clearedIn_ = ++frames_;
    std::lock_guard lock(mailMutex_);
    pending_.reset();
    ++handOverGeneration_;
    pending_.clear = true;
    pending_.through = clearedIn_;
    work_ = true;
}

void SqliteStore::settleDeletion(const char* what) {
    if (!writes_) return;
    Outcome o = settle(Patience::Patient);
    if (o.tried && o.result != CommitResult::Done) {
        say(true, "STORE: " + path_ + ": " + what + " in memory, but not yet on disk: " + o.error +
                      "; trying again at the end of the frame");
        collectMail(true);
    }
}

size_t SqliteStore::pendingChanges() const {
    std::uint64_t written = written_.load(std::memory_order_acquire);
    size_t n = clearedIn_ > written ? 1 : 0;
    for (auto& e : table_.nodes())
        n += e.value.dirty || e.value.handed > written;
    return n;
}

size_t SqliteStore::writerBacklog() const {
    std::lock_guard lock(mailMutex_);
    return pending_.count + backlog_.load(std::memory_order_relaxed);
}

std::vector<SqliteStore::Entry> SqliteStore::entries() const {
    std::vector<const Table::Node*> sorted;
    sorted.reserve(table_.size());
    for (auto& n : table_.nodes())
        sorted.push_back(&n);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->key() < b->key(); });
    std::vector<Entry> out;
    out.reserve(sorted.size());
    for (auto* e : sorted) {
        Entry x;
        const Value& v = e->value;
        x.key = escaped(std::string(e->key()));
        x.type = kindName(static_cast<int>(v.kind));
        switch (v.kind) {
            case Kind::Int:
                x.value = std::to_string(v.i);
                break;
            case Kind::Float: {
                char buf[32];
                auto r = std::to_chars(buf, buf + sizeof buf, v.f);
                x.value.assign(buf, r.ptr);
                break;
            }
            case Kind::Text:
                x.value = escaped(v.s);
                break;
        }
        out.push_back(std::move(x));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The hand-over

SqliteStore::Table::Node& SqliteStore::HandOver::append() {
    if (count == blocks.size() * kBlock) blocks.push_back(std::make_unique<Table::Node[]>(kBlock));
    return at(count++);
}

void SqliteStore::HandOver::reset() {
    count = 0;
    clear = false;
    through = 0;
}

void SqliteStore::Batch::reset() {
    clear = false;
    through = 0;
    entries.clear();
}

void SqliteStore::Batch::absorb(HandOver& newer) {
    if (newer.clear) reset();  // every key deleted since: nothing older is written
    clear = clear || newer.clear;
    for (size_t i = 0; i < newer.count; ++i) {
        auto& n = newer.at(i);
        Value& v = entries.node(entries.add(n.key(), n.hash)).value;
        std::swap(v, n.value);
    }
    through = newer.through;
    newer.reset();
}

void SqliteStore::commitFrame() {
    if (mail_.load(std::memory_order_acquire)) collectMail(false);
    if (changedThisFrame_) {
        ++frames_;
        changedThisFrame_ = false;
    }
    if (dirty_.empty()) return;
    if (!writes_) {
        // Nothing of this run can be kept: the changes stay in memory only.
        for (auto i : dirty_)
            table_.node(i).value.dirty = false;
        dirty_.clear();
        written_.store(frames_, std::memory_order_release);
        return;
    }
    handOver(false);
    if (drainAtFrameEnd_) step(Patience::Frame);
}

void SqliteStore::handOver(bool wait) {
    if (dirty_.empty()) return;
    std::unique_lock lock(mailMutex_, std::defer_lock);
    if (wait)
        lock.lock();
    else if (!lock.try_lock())
        return;  // the writer holds the hand-over for a moment: these changes go with the next frame's
    for (auto i : dirty_) {
        auto& n = table_.node(i);
        Value& v = n.value;
        Table::Node* entry;
        if (v.queuedIn == handOverGeneration_) {
            entry = &pending_.at(v.queuedAt);
        } else {
            v.queuedIn = handOverGeneration_;
            v.queuedAt = static_cast<std::uint32_t>(pending_.count);
            entry = &pending_.append();
            entry->setKey(n.key(), n.hash);
        }
        Value& to = entry->value;
        to.kind = v.kind;
        to.i = v.i;
        to.f = v.f;
        to.s = v.s;
        v.dirty = false;
        v.handed = frames_;
    }
    pending_.through = frames_;
    work_ = true;
    bool wake = pumpWaiting_;
    lock.unlock();
    dirty_.clear();
    if (wake) wake_.notify_one();
}

void SqliteStore::say(bool error, std::string line) {
    std::lock_guard lock(mailMutex_);
    notes_.push_back({error, std::move(line)});
    mail_.store(true, std::memory_order_release);
}

void SqliteStore::collectMail(bool wait) {
    std::unique_lock lock(mailMutex_, std::defer_lock);
    if (wait)
        lock.lock();
    else if (!lock.try_lock())
        return;
    std::vector<Note> notes;
    std::swap(notes, notes_);
    Table adopt;
    bool adopting = adoptWaiting_;
    std::uint64_t asOf = adoptAsOf_;
    if (adopting) std::swap(adopt, adopt_);
    bool everything = wantEverything_;
    adoptWaiting_ = wantEverything_ = false;
    mail_.store(false, std::memory_order_relaxed);
    lock.unlock();

    for (auto& n : notes) {
        if (n.error)
            log_.error(n.line);
        else
            log_.info(n.line);
    }
    // Entries the writer found on disk join the run, unless every key was deleted since.
    if (adopting && clearedIn_ <= asOf) {
        for (auto& n : adopt.nodes()) {
            bool added = false;
            std::uint32_t i = table_.add(n.key(), n.hash, &added);
            if (!added) continue;
            table_.node(i).value = std::move(n.value);
            table_.node(i).value.dirty = false;
            table_.node(i).value.handed = 0;
        }
    }
    // A fresh file: everything the run holds goes into it.
    if (everything)
        for (std::uint32_t i = 0; i < table_.size(); ++i)
            markDirty(i);
}

SqliteStore::Outcome SqliteStore::settle(Patience patience) {
    if (changedThisFrame_) {
        ++frames_;
        changedThisFrame_ = false;
    }
    handOver(true);
    Outcome o;
    step(patience, &o);
    collectMail(true);
    return o;
}

void SqliteStore::betweenFrames() {
    if (writerMode_ == Writer::CallerDrains) drain();
}

void SqliteStore::drain() {
    step(Patience::Frame);
    collectMail(false);
}

void SqliteStore::startPump() {
    if (writerMode_ != Writer::OwnThread || pump_.joinable()) return;
    pumpStop_ = false;
    try {
        pump_ = std::thread([this] { pumpLoop(); });
    } catch (const std::system_error& e) {
        drainAtFrameEnd_ = true;
        say(true, "STORE: " + path_ + ": the writer's thread cannot be started (" + e.what() +
                      "); each frame writes its own changes");
    }
}

void SqliteStore::stopPump() {
    stopThread(pump_, mailMutex_, pumpStop_, wake_);
}

void SqliteStore::pumpLoop() {
    yieldToTheGame();
    std::optional<std::chrono::steady_clock::time_point> again;
    std::unique_lock lock(mailMutex_);
    auto ready = [&] { return pumpStop_ || work_; };
    while (true) {
        pumpWaiting_ = true;
        if (again)
            wake_.wait_until(lock, *again, ready);
        else
            wake_.wait(lock, ready);
        pumpWaiting_ = false;
        if (pumpStop_) return;
        work_ = false;
        lock.unlock();
        again = step(Patience::Frame);
        lock.lock();
    }
}

// ---------------------------------------------------------------------------------------------
// The writer

std::optional<std::chrono::steady_clock::time_point> SqliteStore::step(Patience patience, Outcome* outcome) {
    std::lock_guard stepLock(stepMutex_);
    {
        std::lock_guard lock(mailMutex_);
        if (!pending_.empty()) {
            std::swap(pending_, taken_);
            ++handOverGeneration_;
        }
    }
    if (!taken_.empty()) unwritten_.absorb(taken_);
    backlog_.store(unwritten_.size(), std::memory_order_relaxed);
    const bool patient = patience != Patience::Frame;
    if (outcome) outcome->tried = db_ != nullptr;
    if (unwritten_.empty()) {
        // Onto the device: the WAL is synced and copied into the database file.
        if (patience == Patience::Flush && db_)
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return std::nullopt;
    }
    auto now = std::chrono::steady_clock::now();
    auto discard = [&] {
        // Nothing of this run can be kept any more.
        written_.store(unwritten_.through, std::memory_order_release);
        unwritten_.reset();
        backlog_.store(0, std::memory_order_relaxed);
    };
    if (!db_) {
        if (!retry_) {
            discard();
            return std::nullopt;
        }
        // Now and then a look whether the file can be written again (a full disk with space again).
        if ((!patient && now < nextTry_) || !reopen()) return nextTry_;
        if (!db_) {
            discard();
            return std::nullopt;
        }
        if (unwritten_.empty()) return std::nullopt;  // written into the fresh file already
    }
    if (!patient && now < notBefore_) return notBefore_;

    CommitResult r = commit(unwritten_, patient ? kPatientWaitMs : 0);
    if (outcome) {
        outcome->tried = true;
        outcome->result = r;
        outcome->error = lastError_;
    }
    if (r == CommitResult::Done) {
        written_.store(unwritten_.through, std::memory_order_release);
        unwritten_.reset();
        backlog_.store(0, std::memory_order_relaxed);
        handle(r);
        if (patience == Patience::Flush)
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return std::nullopt;
    }
    // A frame's step says what went wrong; a patient step leaves that to its caller, but for a file
    // that went bad (it is set aside) and a flush that failed to write (as a frame's step would).
    bool failed = r == CommitResult::Failed;
    if (!patient || (failed && (patience == Patience::Flush || isCorruption(lastRc_)))) handle(r);
    if (unwritten_.empty()) return std::nullopt;
    notBefore_ = now + (r == CommitResult::Busy ? kBusyRetry : kFailedRetry);
    if (patient) {
        // The writer's thread tries again, with the frames, once the wait is over.
        {
            std::lock_guard lock(mailMutex_);
            work_ = true;
        }
        wake_.notify_one();
    }
    return notBefore_;
}

SqliteStore::CommitResult SqliteStore::commit(Batch& batch, int busyWaitMs) {
    if (batch.empty()) return CommitResult::Done;
    // The checkpointer's WAL restart never runs in the middle of this transaction.
    std::lock_guard writeLock(writeMutex_);
    if (walPages_ >= kWalPagesLimit) {
        // After the checkpointer's pass, if one runs now (a checkpoint beside it would do nothing).
        std::lock_guard passLock(checkpointing_);
        int inWal = 0, copied = 0;
        if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &inWal, &copied) == SQLITE_OK)
            ownCheckpoints_.fetch_add(1, std::memory_order_relaxed);
        walPages_ = 0;  // known again after this commit
    }
    if (busyWaitMs > 0) sqlite3_busy_timeout(db_, busyWaitMs);
    struct RestoreTimeout {
        sqlite3* db;
        bool on;
        ~RestoreTimeout() {
            if (on) sqlite3_busy_timeout(db, 0);
        }
    } restore{db_, busyWaitMs > 0};

    auto failed = [&](int rc, bool inTransaction) {
        sqlFail();
        if (inTransaction) {
            sqlite3_step(rollback_);
            sqlite3_reset(rollback_);
        }
        return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? CommitResult::Busy
                                                                          : CommitResult::Failed;
    };
    int rc = sqlite3_step(begin_);
    if (rc != SQLITE_DONE) {
        CommitResult r = failed(rc, false);
        sqlite3_reset(begin_);
        return r;
    }
    sqlite3_reset(begin_);
    if (batch.clear) {
        rc = sqlite3_step(clear_);
        if (rc != SQLITE_DONE) {
            CommitResult r = failed(rc, true);
            sqlite3_reset(clear_);
            return r;
        }
        sqlite3_reset(clear_);
    }
    for (auto& n : batch.entries.nodes()) {
        std::string_view key = n.key();
        const Value& v = n.value;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, kindName(static_cast<int>(v.kind)), -1, SQLITE_STATIC);
        switch (v.kind) {
            case Kind::Int:
                sqlite3_bind_int(upsert_, 3, v.i);
                break;
            case Kind::Float:
                // SQLite turns a NaN into NULL: a NaN is kept as its bits.
                if (v.f != v.f)
                    sqlite3_bind_int64(upsert_, 3, std::bit_cast<std::uint32_t>(v.f));
                else
                    sqlite3_bind_double(upsert_, 3, static_cast<double>(v.f));
                break;
            case Kind::Text:
                sqlite3_bind_text(upsert_, 3, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC);
                break;
        }
        rc = sqlite3_step(upsert_);
        if (rc != SQLITE_DONE) {
            CommitResult r = failed(rc, true);
            sqlite3_reset(upsert_);
            sqlite3_clear_bindings(upsert_);
            return r;
        }
        sqlite3_reset(upsert_);
    }
    sqlite3_clear_bindings(upsert_);
    rc = sqlite3_step(commit_);
    if (rc != SQLITE_DONE) {
        CommitResult r = failed(rc, true);
        sqlite3_reset(commit_);
        return r;
    }
    sqlite3_reset(commit_);

    commits_.fetch_add(1);
    if (++commitsSinceCheckpoint_ >= kCheckpointEvery) {
        commitsSinceCheckpoint_ = 0;
        if (checkpointer_.joinable()) {
            {
                std::lock_guard lock(ckMutex_);
                ckRequested_ = true;
            }
            ckWake_.notify_one();
        } else {
            // No checkpointer here (no threads): the writer folds the WAL in itself.
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
    }
    return CommitResult::Done;
}

void SqliteStore::handle(CommitResult r) {
    switch (r) {
        case CommitResult::Done:
            if (busyReported_ || failuresInARow_ > 0) say(false, "STORE: " + path_ + ": writing again");
            busyReported_ = false;
            busy_ = false;
            failuresInARow_ = 0;
            break;
        case CommitResult::Busy: {
            // Another copy of the game holds the lock: the changes wait for a later write. Two copies
            // take turns at it every frame: that is said once; later only a wait that lasts.
            auto now = std::chrono::steady_clock::now();
            if (!busy_) busySince_ = now;
            busy_ = true;
            if (!busyReported_ && (!busySaid_ || now - busySince_ >= kLongBusy)) {
                say(false,
                    "STORE: " + path_ + ": busy (another copy of the game?); changes wait for a later frame");
                busyReported_ = busySaid_ = true;
            }
            break;
        }
        case CommitResult::Failed:
            if (isCorruption(lastRc_)) {
                recoverFromCorruption();
                break;
            }
            // Disk full, read-only, I/O errors: keep the changes; say so once, then now and then.
            if (failuresInARow_++ % 600 == 0)
                say(true, "STORE: " + path_ + ": cannot write " + std::to_string(unwritten_.size()) +
                              " changes: " + lastError_ + "; they are kept for a later frame");
            break;
    }
}

void SqliteStore::recoverFromCorruption() {
    // The file went bad under us: it goes aside and a fresh one receives everything in memory.
    std::string why = "it went bad while writing (" + lastError_ + ")";
    stopCheckpointer();
    closeDatabase();
    Table disk;
    if (!moveAside(why, "; its entries go into a new file") || !openDatabase() || !loadTable(disk)) {
        say(true, "STORE: " + path_ + ": a fresh database cannot be made: " + lastError_ +
                      "; settings and progress of this run are no longer kept");
        closeDatabase();
        retry_ = false;
        written_.store(unwritten_.through, std::memory_order_release);
        unwritten_.reset();
        return;
    }
    {
        // The run's whole table goes into the fresh file with the next frame; what another copy of
        // the game wrote there meanwhile stays and joins the run, unless every key was deleted.
        std::lock_guard lock(mailMutex_);
        if (!unwritten_.clear) {
            std::swap(adopt_, disk);
            adoptAsOf_ = unwritten_.through;
            adoptWaiting_ = true;
        }
        wantEverything_ = true;
        work_ = true;
        mail_.store(true, std::memory_order_release);
    }
    startCheckpointer();
    if (commit(unwritten_, kPatientWaitMs) == CommitResult::Done) {
        written_.store(unwritten_.through, std::memory_order_release);
        unwritten_.reset();
    } else {
        say(true, "STORE: " + path_ + ": cannot write the store again: " + lastError_);
    }
}

void SqliteStore::flush() {
    if (!writes_) {
        commitFrame();
        return;
    }
    Outcome o = settle(Patience::Flush);
    if (o.tried && o.result == CommitResult::Busy) {
        say(true, "STORE: " + path_ + ": still busy after " + std::to_string(kPatientWaitMs / 1000) + " s; " +
                      std::to_string(pendingChanges()) + " changes are not written yet");
        collectMail(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Checkpoints, off the frame

void SqliteStore::startCheckpointer() {
    if (checkpointer_.joinable() || !db_ || writerMode_ != Writer::OwnThread) return;
    ckStop_ = false;
    ckRequested_ = false;
    try {
        checkpointer_ = std::thread([this] { checkpointLoop(); });
    } catch (const std::system_error&) {
        // The writer checkpoints itself, as where there are no threads.
    }
}

void SqliteStore::stopCheckpointer() {
    stopThread(checkpointer_, ckMutex_, ckStop_, ckWake_);
}

void SqliteStore::checkpointLoop() {
    yieldToTheGame();
    sqlite3* ck = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &ck, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(ck);
        return;  // commits go on; the WAL is folded in when the store closes
    }
    sqlite3_extended_result_codes(ck, 1);
    sqlite3_db_config(ck, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(ck, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(ck, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_exec(ck, "PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=1048576", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* restart = nullptr;
    sqlite3_prepare_v3(ck, "INSERT OR REPLACE INTO store_meta (k, v) VALUES ('wal restarts', ?1)", -1,
                       SQLITE_PREPARE_PERSISTENT, &restart, nullptr);
    std::int64_t restarts = 0;

    std::unique_lock lock(ckMutex_);
    while (true) {
        ckWake_.wait(lock, [&] { return ckRequested_ || ckStop_; });
        if (ckStop_) break;
        ckRequested_ = false;
        lock.unlock();
        // Passive: copies what it can without ever blocking the writer (the syncs happen here).
        std::uint64_t before = commits_.load();
        int inWal = 0, copied = 0;
        int rc;
        {
            std::lock_guard passLock(checkpointing_);
            rc = sqlite3_wal_checkpoint_v2(ck, nullptr, SQLITE_CHECKPOINT_PASSIVE, &inWal, &copied);
        }
        // When all of the WAL is in the database, the next write starts it over from its beginning,
        // and SQLite syncs the WAL's header then. That write is made here, between two frames, so
        // the frame's commit never waits for that sync.
        if (rc == SQLITE_OK && inWal > 0 && copied == inWal && restart) {
            std::lock_guard writeLock(writeMutex_);
            if (commits_.load() == before) {
                sqlite3_bind_int64(restart, 1, ++restarts);
                sqlite3_step(restart);
                sqlite3_reset(restart);
            }
        }
        lock.lock();
    }
    lock.unlock();
    sqlite3_finalize(restart);
    sqlite3_close_v2(ck);
}

}  // namespace gloam
