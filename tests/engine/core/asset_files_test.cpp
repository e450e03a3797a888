// The reader of the game's own files: what it reads, and what it refuses without reading.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/core/assets.h"
#include "support/harness.h"

using namespace gloam;
namespace fs = std::filesystem;

// Builds a small tree in a temporary folder and reads from it through a link to its root. Each row
// of the table gives a path, the outcome expected and a part of the message, and the loop checks
// outcome, bytes and message together. The last two reads name a file by its whole path, where the
// allowed folder is the one the file is named in.
TEST(AssetFiles, ReadsWhatLiesInTheFolderHoweverItIsReachedAndRefusesTheRest) {
    test::TempDir tmp;
    fs::path base(tmp.path());
    fs::create_directories(base / "real" / "scenes");
    fs::create_directories(base / "real" / "shared");
    std::ofstream(base / "real" / "shared" / "a.json") << "inside";
    std::ofstream(base / "secret.txt") << "outside";
    // the folder itself may be reached through a link, and links may point within it
    fs::create_directory_symlink(base / "real", base / "assets");
    // The target is relative to the link's own folder: from scenes it goes up to real and down
    // into shared, so it stays within the root.
    fs::create_symlink("../shared/a.json", base / "real" / "scenes" / "linked.json");
    fs::create_symlink(base / "secret.txt", base / "real" / "scenes" / "out.json");
    fs::create_symlink(base / "real" / "shared", base / "real" / "scenes" / "dir");
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((base / "real" / "scenes" / "pipe.json").c_str(), 0600), 0);
    const std::string root = (base / "assets").string();
    struct Case {
        const char* relative;
        FileRead result;
        const char* error;  // a part of the message
    } cases[] = {
        {"shared/a.json", FileRead::Ok, ""},
        {"scenes/linked.json", FileRead::Ok, ""},
        {"scenes/../shared/a.json", FileRead::Ok, ""},
        {"scenes/dir/a.json", FileRead::Ok, ""},
        {"scenes/none.json", FileRead::Missing, "scenes/none.json: no such file"},
        {"scenes/out.json", FileRead::Refused, "scenes/out.json: leads out of "},
        {"../secret.txt", FileRead::Refused, "leads out of "},
        {"scenes/pipe.json", FileRead::Refused, "is not a regular file (a FIFO)"},
        {"scenes", FileRead::Refused, "is not a regular file (a folder)"},
    };
    for (auto& c : cases) {
        std::string bytes, error;
        EXPECT_EQ(readAssetFile(root, c.relative, bytes, error), c.result) << c.relative << ": " << error;
        if (c.result == FileRead::Ok) {
            EXPECT_EQ(bytes, "inside") << c.relative;
        } else {
            EXPECT_TRUE(bytes.empty()) << c.relative;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.relative << ": " << error;
            // "outside" is the content of secret.txt: finding it in a message would mean that a
            // refused file had been read.
            EXPECT_EQ(error.find("outside"), std::string::npos) << error;
        }
    }
    // a file named by its path is held to its own folder
    std::string bytes, error;
    EXPECT_EQ(readFileInFolder(root + "/shared/a.json", bytes, error), FileRead::Ok) << error;
    // The same link was read above, when the root was assets; here the folder is scenes, and
    // ../shared lies outside it.
    EXPECT_EQ(readFileInFolder(root + "/scenes/linked.json", bytes, error), FileRead::Refused);
}
