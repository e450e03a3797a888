// A database file that is broken, cut short or not ours is moved aside with its bytes intact, the
// error says which file and where it went, and the run goes on with a store that works and holds
// the entries that still read back cleanly.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "engine/store/sqlite_store.h"
#include "store_support.h"

using namespace gloam;
namespace fs = std::filesystem;

namespace {

using test::writeRealStore;

// Runs statements on the file directly through SQLite, past the store, to put in what the store
// itself would not write. The connection is closed before returning, so the store then opens a
// file that this helper no longer holds.
void sql(const std::string& path, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // The message is allocated by SQLite and has to be freed by it. It is null when there was no
    // error, which sqlite3_free accepts.
    sqlite3_free(err);
    sqlite3_close(db);
}

// Lists what was moved aside, files and directories alike, by the start of the name. A name with
// "-wal" in it is the write-ahead log that belongs to a database, so it is not counted as one
// more. The order of a directory listing is not fixed, so callers must not rely on it.
std::vector<fs::path> movedAside(const std::string& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) {
        auto name = e.path().filename().string();
        if (name.rfind("prefs.db.bad-", 0) == 0 && name.find("-wal") == std::string::npos)
            out.push_back(e.path());
    }
    return out;
}

// One way to break a store. make leaves the broken thing at db, and also gets the folder because
// writeRealStore works on that.
struct Damage {
    const char* name;
    std::function<void(const std::string& dir, const std::string& db)> make;
};
// GoogleTest finds this by argument lookup and prints the name of the case, where it would
// otherwise print the raw bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class DamagedFileTest : public ::testing::TestWithParam<Damage> {};

// Runs for each Damage below: break the file, open a store on it, write one entry, then open it
// again. The first opening must report and move the file, and the second must find nothing wrong.
TEST_P(DamagedFileTest, IsMovedAsideAndTheRunGoesOnWithWhatReadsBack) {
    test::StoreDir dir;
    std::string db = dir.path() + "/prefs.db";
    GetParam().make(dir.path(), db);
    // Looked up before the store opens, because afterwards a new database stands at this path. A
    // directory has no bytes to compare later.
    bool wasDirectory = fs::is_directory(db);
    std::string before = wasDirectory ? "" : test::readFile(db);

    MemoryLog log;
    {
        // The inner block closes the store before the files are looked at.
        SqliteStore s(dir.path(), log);
        // If the count is neither 0 nor 1, there is a second line, and that is the unexpected one
        // worth printing.
        ASSERT_EQ(log.errorLines().size(), 1u) << (log.errorLines().empty() ? "" : log.errorLines()[1]);
        const std::string& line = log.errorLines()[0];
        EXPECT_NE(line.find(db), std::string::npos) << line;
        EXPECT_NE(line.find("moved aside to " + db + ".bad-"), std::string::npos) << line;
        // The store must be working on a file again, and not just keeping its entries in memory.
        EXPECT_TRUE(s.persistent());
        // Only what read back cleanly: entries exactly as the game wrote them into the damaged file.
        for (auto& e : s.entries()) {
            // Takes the note's number back out of the key: "PlayerSettings_Readed31" gives 31, and
            // 31 / 10 is note 3, whose key and text must both match. A key of another form leaves
            // i at -1 and fails. When nothing could be read back, the loop has nothing to check.
            int i = -1;
            std::sscanf(e.key.c_str(), "PlayerSettings_Readed%d", &i);
            EXPECT_TRUE(i >= 0 && e.key == test::noteKey(i / 10) && e.value == test::noteText(i / 10))
                << e.key << " = " << e.value;
        }
        // A key that is not one of the notes, so finding it at the second opening proves that the
        // new file takes writes.
        s.setInt("PlayerSettings_Key_11", 1);
        s.commitFrame();
    }
    auto aside = movedAside(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    if (!wasDirectory) {
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both binary files on a failure.
        EXPECT_TRUE(test::readFile(aside[0].string()) == before) << "the damaged file is kept as it was";
    }
    EXPECT_EQ(test::integrity(db), "ok");

    // Drops the line from the first opening, so that whatever is in the log now comes from the
    // second.
    log.clear();
    SqliteStore again(dir.path(), log);
    EXPECT_TRUE(log.errorLines().empty());
    EXPECT_EQ(again.getInt("PlayerSettings_Key_11"), 1);
}

// The name of a case becomes part of the test's name, so it has to be unique and made of letters
// and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest,
                         ::testing::Values(Damage{"Garbage",
                                                  [](const std::string&, const std::string& db) {
                                                      // A fixed seed gives the same garbage on every run,
                                                      // so a failure can be repeated.
                                                      std::mt19937 rng(7);
                                                      std::string bytes(6000, '\0');
                                                      for (auto& b : bytes)
                                                          b = static_cast<char>(rng());
                                                      test::writeFile(db, bytes);
                                                  }},
                                           Damage{"Text",
                                                  [](const std::string&, const std::string& db) {
                                                      test::writeFile(db, "volume=0.5\n");
                                                  }},
                                           Damage{"TruncatedMidPage",
                                                  [](const std::string& dir, const std::string& db) {
                                                      writeRealStore(dir, 2000);
                                                      // Three whole pages of 4096 bytes and 100 bytes of a
                                                      // fourth, so the file ends in the middle of a page.
                                                      fs::resize_file(db, 4096 * 3 + 100);
                                                  }},
                                           Damage{"TruncatedToHalf",
                                                  [](const std::string& dir, const std::string& db) {
                                                      writeRealStore(dir, 2000);
                                                      // The division rounds down to whole pages: 25 pages
                                                      // are 102400 bytes, half is 51200, and that becomes
                                                      // 12 pages or 49152 bytes. The file ends cleanly
                                                      // between two pages, and what gives it away is that
                                                      // pages are missing.
                                                      fs::resize_file(db,
                                                                      fs::file_size(db) / 2 / 4096 * 4096);
                                                  }},
                                           Damage{"PagesOverwritten",
                                                  [](const std::string& dir, const std::string& db) {
                                                      writeRealStore(dir, 2000);
                                                      std::string bytes = test::readFile(db);
                                                      // Makes sure the range overwritten below lies inside
                                                      // the file.
                                                      ASSERT_GT(bytes.size(), 4096u * 6);
                                                      // Bytes 12296 to 20479: the fourth page keeps its
                                                      // first 8 bytes and the fifth is lost whole. The
                                                      // start of the file stays good, so it still looks
                                                      // like a database.
                                                      for (size_t i = 4096 * 3 + 8; i < 4096 * 5; ++i)
                                                          bytes[i] = static_cast<char>(0xA5);
                                                      test::writeFile(db, bytes);
                                                  }},
                                           Damage{"HeaderOnly",
                                                  [](const std::string&, const std::string& db) {
                                                      // The length 16 is given so that the zero byte at
                                                      // the end of the signature is kept. With the 84
                                                      // bytes after it this makes 100, the size of a
                                                      // SQLite header: the signature is right and every
                                                      // other field is nonsense.
                                                      test::writeFile(db,
                                                                      std::string("SQLite format 3\0", 16) +
                                                                          std::string(84, '\xff'));
                                                  }},
                                           Damage{"ForeignTable",
                                                  [](const std::string&, const std::string& db) {
                                                      // A sound SQLite database whose prefs table has
                                                      // other columns. Being able to open the file is not
                                                      // enough; the table must be the one the store
                                                      // expects.
                                                      sql(db,
                                                          "CREATE TABLE prefs (name TEXT, setting BLOB); "
                                                          "INSERT INTO prefs VALUES ('a', 1);");
                                                  }},
                                           Damage{"TriggerOnTheTable",
                                                  [](const std::string& dir, const std::string& db) {
                                                      // The entries are fine, but every insert into prefs
                                                      // would also run the trigger's own statement, so a
                                                      // file like this is not accepted as the store's.
                                                      writeRealStore(dir, 3);
                                                      sql(db,
                                                          "CREATE TABLE log (k); CREATE TRIGGER spy AFTER "
                                                          "INSERT ON prefs BEGIN "
                                                          "INSERT INTO log VALUES (new.key); END;");
                                                  }},
                                           Damage{"ADirectory",
                                                  [](const std::string&, const std::string& db) {
                                                      // SQLite cannot open a directory as a database, yet
                                                      // it occupies the path, so it has to be moved away
                                                      // like a file.
                                                      fs::create_directory(db);
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

// SQLite takes a file of zero bytes for a new database, so there is nothing to report or to move.
TEST(DamagedFile, AnEmptyFileIsAnEmptyStoreNotADamagedOne) {
    test::StoreDir dir;
    test::writeFile(dir.path() + "/prefs.db", "");
    MemoryLog log;
    SqliteStore s(dir.path(), log);
    EXPECT_TRUE(log.errorLines().empty());
    EXPECT_TRUE(movedAside(dir.path()).empty());
    s.setInt("k", 1);
    s.commitFrame();
    // The store is still open when the rows are read from the file, so the write has to be out
    // first.
    s.flush();
    EXPECT_EQ(test::readRows(s.path())["k"], "int 1");
}

TEST(DamagedFile, EntriesThatAreNotValidAreSkippedAndTheRestLoads) {
    test::StoreDir dir;
    writeRealStore(dir.path(), 1);
    std::string db = dir.path() + "/prefs.db";
    // One good row and five bad ones: an unknown type, a word where a number belongs, 2 to the
    // power of 40 which does not fit a 32-bit int, a NULL, and a number stored as text.
    sql(db,
        "INSERT INTO prefs VALUES ('good', 'int', 3);"
        "INSERT INTO prefs VALUES ('weird', 'colour', 1);"
        "INSERT INTO prefs VALUES ('wordy', 'int', 'three');"
        "INSERT INTO prefs VALUES ('huge', 'int', 1099511627776);"
        "INSERT INTO prefs VALUES ('nullfloat', 'float', NULL);"
        "INSERT INTO prefs VALUES ('numtext', 'text', 12);");
    MemoryLog log;
    {
        SqliteStore s(dir.path(), log);
        EXPECT_EQ(s.getInt("good"), 3);
        EXPECT_EQ(s.getString("PlayerSettings_Readed01"), "note 0");
        for (const char* k : {"weird", "wordy", "huge", "nullfloat", "numtext"})
            EXPECT_FALSE(s.hasKey(k)) << k;
        // One line for each bad row; the good row and the note give none.
        ASSERT_EQ(log.errorLines().size(), 5u);
        // Counts matching lines, so the order in which the bad rows are reported does not matter.
        size_t named = 0;
        for (auto& l : log.errorLines())
            named += l.find("\"weird\" has an unknown type \"colour\"") != std::string::npos;
        EXPECT_EQ(named, 1u);
        EXPECT_TRUE(movedAside(dir.path()).empty()) << "one bad entry does not cost the player the rest";
        // A write of such a key replaces it.
        s.setInt("wordy", 3);
    }
    // There was no commitFrame after the write above, so this also shows that closing the store
    // saves what is pending.
    auto rows = test::readRows(db);
    EXPECT_EQ(rows["wordy"], "int 3");
    EXPECT_EQ(rows["weird"], "colour 1") << "left in the file as it was";
}

TEST(DamagedFile, AFileThatCanBeReadButNotWrittenGoesAsideAndItsEntriesComeAlong) {
    test::StoreDir dir;
    writeRealStore(dir.path(), 5);
    std::string db = dir.path() + "/prefs.db";
    std::string bytes = test::readFile(db);
    // Byte 18 of the header is the version needed for writing. The one needed for reading is byte
    // 19, which stays as it was, so the entries can still be read and carried over.
    bytes[18] = 3;  // a file format version this SQLite may read but not write
    test::writeFile(db, bytes);

    MemoryLog log;
    {
        SqliteStore s(dir.path(), log);
        ASSERT_EQ(log.errorLines().size(), 1u);
        EXPECT_NE(log.errorLines()[0].find("cannot be written to; moved aside to"), std::string::npos)
            << log.errorLines()[0];
        EXPECT_EQ(s.getString("PlayerSettings_Readed31"), "note 3");
        s.setInt("PlayerSettings_Key_11", 1);
    }
    ASSERT_EQ(movedAside(dir.path()).size(), 1u);
    // Compared with the changed bytes: the file is moved as the store found it, version byte
    // included.
    EXPECT_TRUE(test::readFile(movedAside(dir.path())[0].string()) == bytes);
    auto rows = test::readRows(db);
    EXPECT_EQ(rows["PlayerSettings_Readed31"], "text note 3");
    EXPECT_EQ(rows["PlayerSettings_Key_11"], "int 1");
    // The five notes that came along and the one new key.
    EXPECT_EQ(rows.size(), 6u);
}

// With a single entry damaged, the other nine must be carried over, both in the open store and in
// the new file.
TEST(DamagedFile, TheEntriesThatReadBackCleanlyGoIntoTheNewStore) {
    test::StoreDir dir;
    std::string db = dir.path() + "/prefs.db";
    writeRealStore(dir.path(), 10);
    ASSERT_TRUE(test::damageOneEntry(db, test::noteKey(5)));
    // Read before the store opens, as the copy to compare the moved file with.
    std::string damaged = test::readFile(db);

    MemoryLog log;
    {
        SqliteStore s(dir.path(), log);
        ASSERT_EQ(log.errorLines().size(), 1u);
        EXPECT_NE(log.errorLines()[0].find("moved aside to " + db + ".bad-"), std::string::npos)
            << log.errorLines()[0];
        EXPECT_EQ(s.entries().size(), 9u);
        // A key that is not there reads as an empty string, which is what the damaged note 5 must
        // give.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(s.getString(test::noteKey(i)), i == 5 ? "" : test::noteText(i)) << i;
    }
    auto aside = movedAside(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(test::readFile(aside[0].string()) == damaged) << "the damaged file is kept as it was";
    // Read after the store has closed, so the nine entries were really written to the new file and
    // not just held in memory.
    auto rows = test::readRows(db);
    EXPECT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[test::noteKey(9)], "text " + test::noteText(9));
    EXPECT_EQ(test::integrity(db), "ok");
}

// Both rounds normally fall within the same second, so a name made from the time alone would be
// the same twice, and the second move would replace the first file.
TEST(DamagedFile, MovingAsideTwiceInOneSecondKeepsBothFiles) {
    test::StoreDir dir;
    std::string db = dir.path() + "/prefs.db";
    for (const char* bytes : {"first broken file", "second broken file"}) {
        // From the second round on this overwrites the new database that the previous store left
        // at the path.
        test::writeFile(db, bytes);
        MemoryLog log;
        SqliteStore s(dir.path(), log);
        EXPECT_EQ(log.errorLines().size(), 1u);
    }
    auto aside = movedAside(dir.path());
    ASSERT_EQ(aside.size(), 2u);
    // Compared as sets because the directory listing may give the two files in either order.
    std::set<std::string> contents{test::readFile(aside[0].string()), test::readFile(aside[1].string())};
    EXPECT_EQ(contents, (std::set<std::string>{"first broken file", "second broken file"}));
}

}  // namespace
