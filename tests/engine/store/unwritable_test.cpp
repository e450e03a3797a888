// A store the game can read but not write (a read-only folder or file, a full disk, a journal that
// is not a file) is read and left as it is: the run plays with its entries and keeps its changes in
// memory, and writes them once the file can be written again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "store_support.h"

using namespace gloam;
namespace fs = std::filesystem;

namespace {

// What a run in the child saw, as "name=value" lines.
std::map<std::string, std::string> parse(const std::string& report) {
    std::map<std::string, std::string> out;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            out["unexpected"] += line;
            continue;
        }
        std::string& v = out[line.substr(0, eq)];
        v += (v.empty() ? "" : " | ") + line.substr(eq + 1);
    }
    return out;
}

std::string lines(const std::string& name, const std::vector<std::string>& all) {
    std::string out = name + "s=" + std::to_string(all.size()) + "\n";
    for (auto& l : all)
        out += name + "=" + l + "\n";
    return out;
}

struct Unwritable {
    const char* name;
    std::function<void(const std::string& dir, const std::string& db)> make;
    int entries;       // what the run reads of the three in the file
    const char* says;  // what the error line names as the problem
};

class UnwritableStore : public ::testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableStore, IsReadAndLeftAsItIsAndTheRunKeepsItsChangesInMemory) {
    if (!test::canDropPrivileges())
        GTEST_SKIP() << "root cannot become \"nobody\" here, and root's writes pass any permission";
    test::StoreDir dir;
    std::string db = dir.path() + "/prefs.db";
    test::writeRealStore(dir.path(), 3);
    chmod(dir.path().c_str(), 0755);
    GetParam().make(dir.path(), db);
    test::giveToPlayer(dir.path());
    auto before = test::snapshot(dir.path());

    auto seen = parse(test::inChild([&] {
        MemoryLog log;
        std::string r;
        {
            SqliteStore s(dir.path(), log);
            r = "entries=" + std::to_string(s.entries().size()) + "\n" +
                "persistent=" + std::to_string(s.persistent()) + "\n" +
                "note1=" + s.getString(test::noteKey(1)) + "\n";
            s.setInt("PlayerSettings_Key_11", 1);
            s.commitFrame();
            s.flush();
            r += "key=" + std::to_string(s.getInt("PlayerSettings_Key_11")) + "\n";
        }
        return r + lines("error", log.errorLines());
    }));
    chmod(dir.path().c_str(), 0755);
    chmod(db.c_str(), 0644);

    EXPECT_EQ(seen["entries"], std::to_string(GetParam().entries)) << seen["error"];
    if (GetParam().entries > 0) {
        EXPECT_EQ(seen["note1"], test::noteText(1));
    }
    EXPECT_EQ(seen["persistent"], "0");
    EXPECT_EQ(seen["key"], "1") << "the run keeps its own changes";
    // One line at open, one at quit for the change that could not be written.
    EXPECT_EQ(seen["errors"], "2") << seen["error"];
    EXPECT_NE(seen["error"].find("1 changes of this run could not be written"), std::string::npos)
        << seen["error"];
    EXPECT_NE(seen["error"].find(db + ": "), std::string::npos) << seen["error"];
    EXPECT_NE(seen["error"].find(GetParam().says), std::string::npos) << seen["error"];
    EXPECT_EQ(seen["unexpected"], "");
    EXPECT_TRUE(test::snapshot(dir.path()) == before) << "nothing is made, moved aside or changed";
}

INSTANTIATE_TEST_SUITE_P(
    Stores, UnwritableStore,
    ::testing::Values(Unwritable{"AReadOnlyFolder",
                                 [](const std::string& dir, const std::string&) { chmod(dir.c_str(), 0555); },
                                 3, "the folder "},
                      Unwritable{"AReadOnlyFile",
                                 [](const std::string&, const std::string& db) { chmod(db.c_str(), 0444); },
                                 3, "cannot be written"},
                      Unwritable{"AFileThatCannotBeRead",
                                 [](const std::string&, const std::string& db) { chmod(db.c_str(), 0); }, 0,
                                 "cannot be read (Permission denied)"},
                      Unwritable{"AJournalThatIsAFolder",
                                 [](const std::string&, const std::string& db) {
                                     fs::create_directory(db + "-wal");
                                 },
                                 3, "prefs.db-wal is not a file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnwritableStore, AFullDiskAtStartIsReadAndWritingStartsAgainWhenSpaceReturns) {
    test::StoreDir dir;
    std::string db = dir.path() + "/prefs.db";
    test::writeRealStore(dir.path(), 3);

    auto seen = parse(test::inChild(
        [&] {
            // The disk is full: not one byte more can be written to any file (a file size limit of
            // zero; the kernel refuses the write as it does on a full disk, with EFBIG for ENOSPC).
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            rlimit full = limit;
            full.rlim_cur = 0;
            if (setrlimit(RLIMIT_FSIZE, &full) != 0) return std::string("cannot limit the file size");
            MemoryLog log;
            SqliteStore s(dir.path(), log);
            std::string r = "entries=" + std::to_string(s.entries().size()) + "\n" +
                            "persistent=" + std::to_string(s.persistent()) + "\n";
            r += lines("error", log.errorLines());
            s.setInt("PlayerSettings_Key_11", 1);
            s.setFloat("PlayerSettings_XYZ1x", 2.5f);
            for (int f = 0; f < 10; ++f)
                s.commitFrame();
            r += "waiting=" + std::to_string(s.pendingChanges()) + "\n";

            setrlimit(RLIMIT_FSIZE, &limit);  // space again
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while ((s.pendingChanges() > 0 || !s.persistent()) && std::chrono::steady_clock::now() < until) {
                s.setFloat("PlayerSettings_XYZ1x", 3.5f);  // the frames go on moving the player
                s.commitFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
            r += "afterwards=" + std::to_string(s.persistent()) + " " + std::to_string(s.pendingChanges()) +
                 "\n";
            // Written by the frames, not by the quit.
            r += "rows=" + std::to_string(test::readRows(db).size()) + "\n";

            // The disk fills up again while the game runs: the frames go on until the store says it
            // cannot write, and for a while after; then it has space again.
            setrlimit(RLIMIT_FSIZE, &full);
            size_t before = log.errorLines().size();
            s.setFloat("PlayerSettings_XYZ1x", 4.5f);
            s.commitFrame();
            until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (log.errorLines().size() == before && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                s.commitFrame();
            }
            for (int f = 0; f < 20; ++f) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                s.commitFrame();
            }
            r += "full=" + std::to_string(s.pendingChanges()) + "\n";
            setrlimit(RLIMIT_FSIZE, &limit);
            s.commitFrame();
            s.flush();
            r += "space=" + std::to_string(s.pendingChanges()) + "\n";
            r += "rows=" + test::readRows(db)["PlayerSettings_XYZ1x"] + "\n";
            r += lines("later error", log.errorLines());
            r += lines("info", log.infoLines());
            return r;
        },
        false));

    EXPECT_EQ(seen["entries"], "3") << seen["error"];
    EXPECT_EQ(seen["persistent"], "0");
    EXPECT_EQ(seen["errors"], "1") << seen["error"];
    EXPECT_NE(seen["error"].find(db + ": "), std::string::npos) << seen["error"];
    EXPECT_EQ(seen["waiting"], "2") << "the changes wait in memory for space";
    EXPECT_EQ(seen["afterwards"], "1 0") << seen["info"];
    EXPECT_EQ(seen["rows"], "5 | float 4.5");
    EXPECT_NE(seen["info"].find("writing again"), std::string::npos) << seen["info"];
    EXPECT_EQ(seen["full"], "1");
    EXPECT_EQ(seen["space"], "0");
    EXPECT_EQ(seen["later errors"], "2") << "one line for the disk that filled up: " << seen["later error"];
    EXPECT_EQ(seen["infos"], "2") << seen["info"];
    EXPECT_EQ(seen["unexpected"], "");

    auto rows = test::readRows(db);
    EXPECT_EQ(rows["PlayerSettings_Key_11"], "int 1");
    EXPECT_EQ(rows["PlayerSettings_XYZ1x"], "float 4.5");
    EXPECT_EQ(rows[test::noteKey(2)], "text " + test::noteText(2));
    EXPECT_EQ(test::integrity(db), "ok");
}

}  // namespace
