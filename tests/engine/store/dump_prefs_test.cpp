// `gloam --dump-prefs` only reads: whatever the data folder holds, it lists what reads back and
// leaves the folder exactly as it was (no folder, database or journal made, nothing moved aside).
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdlib>

#include "store_support.h"

using namespace gloam;
namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code = -1;
    std::string out, err;
};

// The real program, run as the player (not as root). It is opened here and run through its open
// file, so the player need not be able to reach the build folder.
Outcome dumpPrefs(const std::string& dataDir) {
    int exe = open(GLOAM_BINARY, O_RDONLY);
    std::string r = test::inChild([&] {
        std::string tmp = (fs::temp_directory_path() / "gloam-dump-XXXXXX").string();
        if (!mkdtemp(tmp.data())) return std::string("no temporary folder");
        std::string cmd = "/proc/self/fd/" + std::to_string(exe) + " --dump-prefs --data-dir '" + dataDir +
                          "' 2>" + tmp + "/err";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return std::string("cannot run ") + cmd;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        int status = pclose(p);
        std::string err = test::readFile(tmp + "/err");
        std::error_code ec;
        fs::remove_all(tmp, ec);
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return std::to_string(code) + '\0' + out + '\0' + err;
    });
    close(exe);
    Outcome run;
    size_t a = r.find('\0'), b = a == std::string::npos ? a : r.find('\0', a + 1);
    if (b == std::string::npos) {
        run.err = r;
        return run;
    }
    run.code = std::atoi(r.substr(0, a).c_str());
    run.out = r.substr(a + 1, b - a - 1);
    run.err = r.substr(b + 1);
    return run;
}

std::string listing(std::initializer_list<int> notes) {
    std::string out;
    for (int i : notes)
        out += test::noteKey(i) + "\ttext\t" + test::noteText(i) + "\n";
    return out;
}

struct Folder {
    const char* name;
    std::function<void(const std::string& dataDir)> make;
    std::string out;
    int code;
    const char* err;  // a piece of what it says; "" for nothing
};

class DumpPrefs : public ::testing::TestWithParam<Folder> {};

TEST_P(DumpPrefs, ListsWhatReadsBackAndLeavesTheFolderAsItWas) {
    if (!test::canDropPrivileges())
        GTEST_SKIP() << "root cannot become \"nobody\" here, and root's writes pass any permission";
    test::StoreDir dir;
    chmod(dir.path().c_str(), 0755);
    std::string data = dir.path() + "/gloam";
    GetParam().make(data);
    test::giveToPlayer(dir.path());  // a folder the player could write, unless the case says not
    auto before = test::snapshot(dir.path());

    Outcome r = dumpPrefs(data);
    chmod(data.c_str(), 0755);

    EXPECT_EQ(r.code, GetParam().code) << r.err;
    EXPECT_EQ(r.out, GetParam().out) << r.err;
    if (*GetParam().err) {
        EXPECT_NE(r.err.find(GetParam().err), std::string::npos) << r.err;
    } else {
        EXPECT_EQ(r.err, "");
    }
    auto after = test::snapshot(dir.path());
    // The shared-memory index of a journal in use is SQLite's own scratch space, not data.
    if (after.count("gloam/prefs.db-shm") && before.count("gloam/prefs.db-shm"))
        after["gloam/prefs.db-shm"] = before["gloam/prefs.db-shm"];
    EXPECT_TRUE(after == before) << "the folder is left exactly as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DumpPrefs,
    ::testing::Values(Folder{"NoFolderYet", [](const std::string&) {}, "", 0, ""},
                      Folder{"AStore", [](const std::string& d) { test::writeRealStore(d, 3); },
                             listing({0, 1, 2}), 0, ""},
                      Folder{"AStoreWhoseLastFramesAreInItsJournal",
                             [](const std::string& d) {
                                 test::writeRealStore(d, 2);
                                 // A copy of the game killed in mid-run: its last frame is only in the
                                 // journal.
                                 std::fflush(nullptr);
                                 pid_t pid = fork();
                                 if (pid == 0) {
                                     MemoryLog log;
                                     auto* s = new SqliteStore(d, log);
                                     s->setString(test::noteKey(2), test::noteText(2));
                                     s->commitFrame();
                                     _exit(test::waitUntilOnDisk(*s) ? 0 : 1);
                                 }
                                 int status = 0;
                                 waitpid(pid, &status, 0);
                                 ASSERT_GT(fs::file_size(d + "/prefs.db-wal"), 0u);
                             },
                             listing({0, 1, 2}), 0, ""},
                      Folder{"AReadOnlyFolder",
                             [](const std::string& d) {
                                 test::writeRealStore(d, 3);
                                 chmod(d.c_str(), 0555);
                             },
                             listing({0, 1, 2}), 0, ""},
                      Folder{"ADamagedStore",
                             [](const std::string& d) {
                                 test::writeRealStore(d, 10);
                                 ASSERT_TRUE(test::damageOneEntry(d + "/prefs.db", test::noteKey(5)));
                             },
                             listing({0, 1, 2, 3, 4, 6, 7, 8, 9}), 1, "integrity check"},
                      Folder{"AFileThatCannotBeRead",
                             [](const std::string& d) {
                                 test::writeRealStore(d, 3);
                                 chmod((d + "/prefs.db").c_str(), 0);
                             },
                             "", 1, "Permission denied"},
                      Folder{"AFolderInPlaceOfTheFile",
                             [](const std::string& d) { fs::create_directories(d + "/prefs.db"); }, "", 1,
                             "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
