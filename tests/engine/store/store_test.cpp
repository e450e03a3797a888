// The preference store: values and their types, what reaches the disk and when, and reading it all
// back after a restart.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>

#include "engine/store/sqlite_store.h"
#include "kill_trials.h"

using namespace gloam;
namespace fs = std::filesystem;

namespace {

// Runs SqliteStore through its whole cycle: a write changes the entries in memory at once and
// counts as pending, commitFrame hands pending changes to the writer, and the writer puts them on
// disk, from its own thread or when the caller runs drain. flush waits until the file has caught
// up, while deleteAll and deleteWhere reach the file without a frame. The fixture's directory and
// log outlive the stores opened on them, so opening a second store after the first is destroyed
// plays a restart. Checks of the disk read the database through test::readRows instead of asking
// the store under test.
class StoreTest : public ::testing::Test {
  protected:
    test::StoreDir dir;
    MemoryLog log;
    // Builds a new store over the same directory on each call. A test that plays a restart must
    // let the earlier store be destroyed first, or it would read a file that store is still using.
    std::unique_ptr<SqliteStore> open(SqliteStore::Writer writer = SqliteStore::Writer::OwnThread) {
        return std::make_unique<SqliteStore>(dir.path(), log, SqliteStore::Access::ReadWrite, writer);
    }
};

TEST_F(StoreTest, AbsentKeysAndKeysOfAnotherTypeReadAsTheDefault) {
    auto s = open();
    EXPECT_EQ(s->getInt("none"), 0);
    EXPECT_EQ(s->getFloat("none"), 0.0f);
    EXPECT_EQ(s->getString("none"), "");
    // The caller's default comes back as given, and reading with one does not create the key:
    // hasKey below still says no.
    EXPECT_EQ(s->getInt("none", 7), 7);
    EXPECT_FALSE(s->hasKey("none"));

    s->setInt("i", 5);
    s->setFloat("f", 1.5f);
    s->setString("t", "words");
    EXPECT_EQ(s->getFloat("i"), 0.0f);
    EXPECT_EQ(s->getString("i"), "");
    EXPECT_EQ(s->getInt("f"), 0);
    // A type mismatch yields the caller's default, here -1, not a converted value and not a fixed
    // 0.
    EXPECT_EQ(s->getInt("t", -1), -1);
    EXPECT_TRUE(s->hasKey("i") && s->hasKey("f") && s->hasKey("t"));

    // A key takes the type of its last write.
    s->setString("i", "now a text");
    EXPECT_EQ(s->getInt("i"), 0);
    EXPECT_EQ(s->getString("i"), "now a text");
    // Keys are case-sensitive.
    EXPECT_FALSE(s->hasKey("I"));
    EXPECT_TRUE(log.errorLines().empty());
}

TEST_F(StoreTest, OnlyChangedValuesWaitForTheFrameCommit) {
    auto s = open();
    s->setFloat("x", 1.0f);
    s->setFloat("x", 2.0f);  // the same entry, changed twice in one frame
    s->setInt("n", 3);
    // Pending changes are counted by key, not by write: three writes to x and n make 2.
    EXPECT_EQ(s->pendingChanges(), 2u);
    s->commitFrame();
    s->flush();
    EXPECT_EQ(s->pendingChanges(), 0u);

    // Compared with the values already committed, so a game that writes the same state every frame
    // causes no disk work.
    s->setFloat("x", 2.0f);
    s->setInt("n", 3);
    EXPECT_EQ(s->pendingChanges(), 0u) << "an unchanged write is not a change";
    s->setFloat("x", -0.0f);
    s->setFloat("y", 0.0f);
    EXPECT_EQ(s->pendingChanges(), 2u) << "-0 differs from 2, and a new key is a change";
    // x already waits as -0.0f, so changing its type replaces that entry and the count stays at 2,
    // for x and y.
    s->setInt("x", 0);
    EXPECT_EQ(s->pendingChanges(), 2u);
    EXPECT_EQ(s->getInt("x"), 0);
    EXPECT_EQ(s->getFloat("x"), 0.0f) << "x is an integer now";
}

TEST_F(StoreTest, ValuesComeBackExactlyAfterARestart) {
    // These cover values that a trip through text or a double could alter: the sign of zero, the
    // smallest denormal, the infinities and the exact bits of two NaNs.
    const float floats[] = {0.0f,
                            -0.0f,
                            1.0f / 3.0f,
                            -123456.789f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0x7fc00001u),   // a NaN with a payload
                            std::bit_cast<float>(0xffa00000u)};  // a negative signalling NaN
    const std::int32_t ints[] = {0, 1, -1, INT32_MAX, INT32_MIN};
    // The explicit length of 10 keeps the bytes after the NUL; built from the literal alone, that
    // string would end at "nul". The quotes and the SQL text must come back as plain data.
    const std::string texts[] = {"",
                                 "plain",
                                 "it's a \"quote\"; DROP TABLE prefs; --",
                                 "tab\there\nnew line",
                                 std::string("nul\0inside", 10),
                                 "\xC3\xA7\xC3\xA3o \xE4\xB8\xAD\xE6\x96\x87"};
    {
        auto s = open();
        for (size_t i = 0; i < std::size(floats); ++i)
            s->setFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(ints); ++i)
            s->setInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < std::size(texts); ++i)
            s->setString("t" + std::to_string(i), texts[i]);
        // Twelve bytes with a NUL after the third. If keys were cut there, this one would be
        // stored as "key", which the hasKey check after the restart rules out.
        s->setInt(std::string("key\0with nul", 12), 9);
        s->setInt("'; DELETE FROM prefs; --", 4);
        s->commitFrame();
    }
    auto s = open();
    // Compared as bit patterns because a NaN never equals itself and -0.0f == 0.0f would hide a
    // lost sign.
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s->getFloat("f" + std::to_string(i))),
                  std::bit_cast<std::uint32_t>(floats[i]))
            << "float " << i;
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(s->getInt("i" + std::to_string(i)), ints[i]);
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(s->getString("t" + std::to_string(i)), texts[i]);
    EXPECT_EQ(s->getInt(std::string("key\0with nul", 12)), 9);
    EXPECT_FALSE(s->hasKey("key"));
    EXPECT_EQ(s->getInt("'; DELETE FROM prefs; --"), 4);
    // The message after the check is evaluated only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errorLines().empty()) << log.errorLines().front();
}

// The store here has its own writer thread, so commitFrame may return before the rows exist; the
// test has to wait for them before it reads the file.
TEST_F(StoreTest, AFrameReachesTheDiskWithoutWaitingForItAndAFlushWaitsForEverything) {
    auto s = open();
    s->setFloat("PlayerSettings_XYZ1x", 4.5f);
    s->commitFrame();
    // Another reader of the file (another copy of the game, a tool) sees it while this one runs.
    ASSERT_TRUE(test::waitUntilOnDisk(*s));
    auto rows = test::readRows(s->path());
    ASSERT_EQ(rows.count("PlayerSettings_XYZ1x"), 1u);
    EXPECT_EQ(rows["PlayerSettings_XYZ1x"], "float 4.5");

    s->setFloat("uncommitted", 1.0f);
    // A value that has been set but not committed is visible to this store only, not in the file.
    EXPECT_EQ(test::readRows(s->path()).count("uncommitted"), 0u);
    // A frame just handed over, and changes not handed over yet: the flush returns when both are on
    // disk.
    s->setFloat("handed", 2.0f);
    s->commitFrame();
    s->setFloat("uncommitted", 1.0f);
    s->flush();
    EXPECT_EQ(s->framesNotOnDisk(), 0u);
    rows = test::readRows(s->path());
    EXPECT_EQ(rows["handed"], "float 2.0");
    EXPECT_EQ(rows["uncommitted"], "float 1.0");
}

TEST_F(StoreTest, FramesHandedOverWhileTheWriterDoesNotRunLandAsOneWholeTransaction) {
    // The writer's step run by the game's own loop, as on a platform without threads.
    size_t threads = test::threadsOfThisProcess();
    auto s = open(SqliteStore::Writer::CallerDrains);
    s->setInt("PlayerSettings_Key_11", 1);
    s->commitFrame();
    EXPECT_EQ(test::readRows(s->path()).count("PlayerSettings_Key_11"), 0u) << "the frame only hands it over";
    EXPECT_EQ(s->framesNotOnDisk(), 1u);
    s->drain();
    EXPECT_EQ(s->framesNotOnDisk(), 0u);
    EXPECT_EQ(test::readRows(s->path())["PlayerSettings_Key_11"], "int 1");

    // A writer far behind: a thousand frames wait as one entry a key, and land in one transaction.
    std::error_code ec;
    // Taken after the first drain, so the later size check measures only what the thousand frames
    // add.
    auto walBefore = fs::file_size(s->path() + "-wal", ec);
    for (int f = 1; f <= 1000; ++f) {
        s->setFloat("PlayerSettings_XYZ1x", test::killX(f));
        s->setFloat("PlayerSettings_XYZ1y", test::killY(f));
        s->setFloat("PlayerSettings_XYZ1z", test::killZ(f));
        s->commitFrame();
    }
    EXPECT_EQ(s->framesNotOnDisk(), 1000u);
    // A later frame overwrites the waiting entry of the same key, so 1000 frames of 3 keys leave 3
    // entries, while framesNotOnDisk still counts every frame.
    EXPECT_EQ(s->writerBacklog(), 3u) << "waiting entries, one a key";
    EXPECT_EQ(test::readRows(s->path()).count("PlayerSettings_XYZ1x"), 0u);
    s->drain();
    EXPECT_EQ(s->framesNotOnDisk(), 0u);
    EXPECT_EQ(s->writerBacklog(), 0u);
    auto rows = test::readRows(s->path());
    // The rows hold the values of frame 1000: the last write of each key wins.
    EXPECT_EQ(rows["PlayerSettings_XYZ1x"], "float 250.0");
    EXPECT_EQ(rows["PlayerSettings_XYZ1y"], "float -1500.0");
    EXPECT_EQ(rows["PlayerSettings_XYZ1z"], "float 1000.125");
    // Allows 16384 bytes of growth. One transaction per frame would append pages to the journal a
    // thousand times and go far past that.
    EXPECT_LT(fs::file_size(s->path() + "-wal", ec), walBefore + 4 * 4096)
        << "one transaction of a page or two";
    // The first count was taken before the store was opened, so a thread started by the
    // constructor would show here.
    EXPECT_EQ(test::threadsOfThisProcess(), threads) << "no thread of its own";
    EXPECT_TRUE(log.errorLines().empty());
}

TEST_F(StoreTest, DeleteEveryKeyEmptiesMemoryAndDiskAtOnce) {
    {
        auto s = open();
        s->setInt("PlayerSettings_Key_32", 1);
        s->setFloat("PlayerSettings_Render0", 150.0f);
        s->commitFrame();
        // Never handed to the writer, so deleteAll has to drop it from the pending changes as
        // well; otherwise the next commitFrame would bring it back.
        s->setString("pending", "not yet committed");
        s->deleteAll();
        EXPECT_FALSE(s->hasKey("PlayerSettings_Key_32"));
        EXPECT_FALSE(s->hasKey("pending"));
        EXPECT_EQ(s->pendingChanges(), 0u);
        EXPECT_TRUE(test::readRows(s->path()).empty()) << "the file is emptied without waiting for a frame";

        s->setInt("after", 1);  // a write after the reset lands as usual
        s->commitFrame();
    }
    auto s = open();
    EXPECT_EQ(s->entries().size(), 1u);
    EXPECT_EQ(s->getInt("after"), 1);
}

// A new game: the levels' keys go and the settings stay, on disk at once and in one transaction,
// changes of the frame under way included.
TEST_F(StoreTest, DeletingSomeKeysKeepsTheOthersInMemoryAndOnDiskAtOnce) {
    // Key_11 and Door_11 match by their final 1, XYZ1x by "1x" and LastRead0 by its full name.
    // Render0 and Qualidade0 match none of these and must survive.
    auto doomed = [](std::string_view k) {
        return k.ends_with("1") || k.ends_with("1x") || k == "PlayerSettings_LastRead0";
    };
    {
        auto s = open();
        s->setInt("PlayerSettings_Key_11", 1);
        s->setFloat("PlayerSettings_XYZ1x", 3.5f);
        s->setFloat("PlayerSettings_Render0", 98.0f);
        s->setString("PlayerSettings_LastRead0", "PlayerSettings_Readed11");
        s->commitFrame();
        s->setInt("PlayerSettings_Qualidade0", 4);  // not committed yet: kept
        s->setInt("PlayerSettings_Door_11", 1);     // not committed yet: deleted
        // Also writes the pending changes it keeps: Qualidade0 is in the file below although no
        // commitFrame followed it.
        s->deleteWhere(doomed);
        for (const char* k : {"PlayerSettings_Key_11", "PlayerSettings_XYZ1x", "PlayerSettings_LastRead0",
                              "PlayerSettings_Door_11"})
            EXPECT_FALSE(s->hasKey(k)) << k;
        EXPECT_FLOAT_EQ(s->getFloat("PlayerSettings_Render0"), 98.0f);
        EXPECT_EQ(s->getInt("PlayerSettings_Qualidade0"), 4);
        EXPECT_EQ(s->pendingChanges(), 0u);
        auto rows = test::readRows(s->path());  // without waiting for a frame
        EXPECT_EQ(rows, (std::map<std::string, std::string>{{"PlayerSettings_Qualidade0", "int 4"},
                                                            {"PlayerSettings_Render0", "float 98.0"}}));
        s->deleteWhere(doomed);  // nothing left to delete: nothing changes
        EXPECT_EQ(s->pendingChanges(), 0u);
        s->setInt("after", 1);
        s->commitFrame();
    }
    auto s = open();
    // Render0, Qualidade0 and "after" make the three.
    EXPECT_EQ(s->entries().size(), 3u);
    EXPECT_EQ(s->getInt("after"), 1);
    EXPECT_EQ(s->getInt("PlayerSettings_Qualidade0"), 4);
    EXPECT_TRUE(log.errorLines().empty());
}

// An older frame that still waits for the writer, or that the writer is still trying to write
// (another copy of the game holds the file), never lands after "delete every key".
struct OlderFrame {
    const char* name;
    // With CallerDrains the frame stays waiting simply because the test does not call drain before
    // the delete.
    SqliteStore::Writer writer;
    // When true, a second connection holds the write lock, so the writer thread has taken the
    // frame but cannot finish it.
    bool fileHeldByAnotherCopy;
};

class DeleteEveryKey : public ::testing::TestWithParam<OlderFrame> {};

TEST_P(DeleteEveryKey, IsNotOvertakenByAnOlderFrameThatWasNotWrittenYet) {
    test::StoreDir dir;
    MemoryLog log;
    // Gives the file rows of its own, so an empty table afterwards shows that stored rows went
    // too, not just the waiting frame.
    test::writeRealStore(dir.path(), 2);
    std::string db = dir.path() + "/prefs.db";
    {
        SqliteStore s(dir.path(), log, SqliteStore::Access::ReadWrite, GetParam().writer);
        sqlite3* other = nullptr;
        std::thread letGo;
        if (GetParam().fileHeldByAnotherCopy) {
            ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
            // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first
            // statement and leave the file writable.
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        s.setInt("PlayerSettings_Key_11", 1);
        s.commitFrame();
        if (other) {
            // The frames go on until the writer has tried and found the file busy.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            auto busy = [&] {
                for (auto& l : log.infoLines())
                    if (l.find(": busy") != std::string::npos) return true;
                return false;
            };
            // The ten-second limit turns a writer that never reports busy into a failed test
            // instead of a hang.
            while (!busy() && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                s.commitFrame();
            }
            ASSERT_TRUE(busy());
            // The lock is released from another thread so that deleteAll can start on this one
            // while the file is still held, and has to outlast the wait of 200 ms.
            letGo = std::thread([other] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            });
        }
        // Still 1 after all the commits in the loop above: a frame without changes adds nothing to
        // wait for.
        EXPECT_EQ(s.framesNotOnDisk(), 1u);
        s.deleteAll();
        // The thread uses the other connection, so it must end before the close. In the case
        // without a second connection the pointer is null, and sqlite3_close does nothing with it.
        if (letGo.joinable()) letGo.join();
        sqlite3_close(other);
        EXPECT_TRUE(test::readRows(db).empty());
        EXPECT_FALSE(s.hasKey("PlayerSettings_Key_11"));
        EXPECT_EQ(s.pendingChanges(), 0u);
        // The writer runs on, as it would frame after frame.
        s.drain();
        s.commitFrame();
        s.flush();
        EXPECT_TRUE(test::readRows(db).empty());
    }
    MemoryLog again;
    // A fresh store reads only the file, so an older frame that landed late would show up here as
    // an entry.
    SqliteStore s(dir.path(), again);
    EXPECT_TRUE(s.entries().empty());
    EXPECT_TRUE(log.errorLines().empty()) << log.errorLines().front();
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DeleteEveryKey,
    ::testing::Values(OlderFrame{"WaitingForTheWriter", SqliteStore::Writer::CallerDrains, false},
                      OlderFrame{"BeingRetriedByTheWriterThread", SqliteStore::Writer::OwnThread, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, EntriesListEveryKeySortedWithItsTypeAndValue) {
    auto s = open();
    // Written out of order to show the sorting. The tab must come out as a backslash and a t,
    // which keeps an entry on one line, and 0.1f as "0.1" without the digits of its binary value.
    s->setString("b", "two\twords");
    s->setInt("a", -3);
    s->setFloat("c", 0.1f);
    s->setFloat("d", std::numeric_limits<float>::infinity());
    auto e = s->entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].key + "|" + e[0].type + "|" + e[0].value, "a|int|-3");
    EXPECT_EQ(e[1].key + "|" + e[1].type + "|" + e[1].value, "b|text|two\\twords");
    EXPECT_EQ(e[2].key + "|" + e[2].type + "|" + e[2].value, "c|float|0.1");
    EXPECT_EQ(e[3].key + "|" + e[3].type + "|" + e[3].value, "d|float|inf");
}

// Takes the directory, log and open() from StoreTest and adds the writer as the parameter, so the
// same run is measured with both kinds.
class LongRun : public StoreTest, public ::testing::WithParamInterface<SqliteStore::Writer> {};

TEST_P(LongRun, TheWalStaysSmall) {
    // Ten minutes of frames that each move the player, back to back, faster than any checkpoint
    // keeps up with: the journal must still not grow without bound (about 4 MB at most). Where the
    // game's loop runs the writer, it writes every frame, checkpoints included.
    auto s = open(GetParam());
    // 36000 frames are ten minutes at 60 frames a second.
    for (int f = 0; f < 36000; ++f) {
        // A float holds whole numbers exactly up to 16777216, so each frame's position differs
        // from the last and every frame has something to write.
        s->setFloat("PlayerSettings_XYZ1x", static_cast<float>(f));
        s->setFloat("PlayerSettings_XYZ1y", static_cast<float>(f) * 0.5f);
        s->setFloat("PlayerSettings_XYZ1z", static_cast<float>(-f));
        s->commitFrame();
        if (GetParam() == SqliteStore::Writer::CallerDrains) s->drain();
    }
    std::error_code ec;
    auto wal = fs::file_size(s->path() + "-wal", ec);
    EXPECT_FALSE(ec);
    // The limit of 6 MB leaves room above the expected 4 MB.
    EXPECT_LT(wal, 6u * 1024 * 1024) << "WAL of " << wal << " bytes";
    EXPECT_TRUE(log.errorLines().empty());
    // Destroying the store closes its connection; SQLite then checkpoints the journal and removes
    // it, as this was the last connection to the file.
    s.reset();
    EXPECT_FALSE(fs::exists(dir.path() + "/prefs.db-wal")) << "folded into the database at quit";
    EXPECT_EQ(open()->getFloat("PlayerSettings_XYZ1z"), -35999.0f);
}

INSTANTIATE_TEST_SUITE_P(Writers, LongRun,
                         ::testing::Values(SqliteStore::Writer::OwnThread, SqliteStore::Writer::CallerDrains),
                         [](const auto& info) {
                             return info.param == SqliteStore::Writer::OwnThread ? "WriterThread"
                                                                                 : "WriterOnTheGameLoop";
                         });

TEST_F(StoreTest, AFolderThatCannotBeMadeKeepsTheRunInMemory) {
    // A regular file stands where a parent folder is needed, so creating the folder below it fails
    // whatever the user's permissions are.
    std::string file = dir.path() + "/not_a_folder";
    { std::ofstream(file) << "x"; }
    size_t threads = test::threadsOfThisProcess();
    SqliteStore s(file + "/gloam", log);
    // An ASSERT, because the next line reads element 0 of the list.
    ASSERT_EQ(log.errorLines().size(), 1u);
    EXPECT_NE(log.errorLines()[0].find(file + "/gloam"), std::string::npos) << log.errorLines()[0];
    EXPECT_FALSE(s.persistent());
    s.setInt("k", 2);
    s.commitFrame();
    EXPECT_EQ(s.framesNotOnDisk(), 0u) << "nothing waits for a writer that has nowhere to write";
    s.flush();
    EXPECT_EQ(s.getInt("k"), 2);
    // Without a file a commit still clears the pending count, so the changes do not pile up over a
    // long run.
    EXPECT_EQ(s.pendingChanges(), 0u);
    EXPECT_EQ(test::threadsOfThisProcess(), threads);
}

TEST_F(StoreTest, TheFolderIsMadeWhenMissing) {
    std::string deep = dir.path() + "/a/b/gloam";
    {
        SqliteStore s(deep, log);
        // No commitFrame or flush follows, so it is the destructor that must write this for the
        // second store to read 1.
        s.setInt("k", 1);
    }
    EXPECT_TRUE(fs::exists(deep + "/prefs.db"));
    SqliteStore s(deep, log);
    EXPECT_EQ(s.getInt("k"), 1);
    EXPECT_TRUE(log.errorLines().empty());
}

}  // namespace

namespace {

TEST(StoreTable, ThousandsOfKeysThatDifferInTheirLastDigitsStayApart) {
    test::StoreDir dir;
    MemoryLog log;
    SqliteStore s(dir.path(), log);
    // The keys share a long prefix and differ only at the end, so a lookup that compared or hashed
    // only the start would mix them up.
    for (int i = 0; i < 20000; ++i)
        s.setInt("PlayerSettings_Key_" + std::to_string(i), i);
    s.setInt("", -1);  // the empty key is a key like any other
    std::string longKey(300, 'k');
    s.setString(longKey + "1", "one");  // longer than any key the game composes
    s.setString(longKey + "2", "two");
    // The default of -2 is never stored, so a missing key cannot pass for a value.
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(s.getInt("PlayerSettings_Key_" + std::to_string(i), -2), i) << i;
    EXPECT_EQ(s.getInt(""), -1);
    EXPECT_FALSE(s.hasKey("PlayerSettings_Key_20000"));
    EXPECT_EQ(s.getString(longKey + "1"), "one");
    EXPECT_EQ(s.getString(longKey + "2"), "two");
    EXPECT_FALSE(s.hasKey(longKey));
    // 20000 numbered keys, the empty key and the two long ones; every one is new, so the pending
    // count is the same.
    EXPECT_EQ(s.entries().size(), 20003u);
    EXPECT_EQ(s.pendingChanges(), 20003u);
    s.commitFrame();
    s.flush();
    MemoryLog again;
    // Opened while the first store is still alive, so it depends on the flush above and not on a
    // write at destruction.
    SqliteStore reopened(dir.path(), again);
    EXPECT_EQ(reopened.getString(longKey + "2"), "two");
    EXPECT_EQ(reopened.getInt("PlayerSettings_Key_19999"), 19999);
}

}  // namespace
