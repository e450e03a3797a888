// The program's command line: exit codes, problem lines, the stored keys listing, and input that
// is recorded and played back to the same world.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/harness.h"
#include "support/layout_check.h"

using gloam::test::TempDir;

namespace {
// the test scenes, for the runs that open one
const std::string kTestScenes = " --test-scenes " + gloam::test::testScenesDir();
}  // namespace

namespace {

// Standard output and standard error are kept apart because the tests care which stream a line
// went to. A code of -1 means there is no exit status: the shell could not be started, or the
// process waited for was ended by a signal.
struct RunResult {
    int code = -1;
    std::string out, err;
};

// Runs the program to its end through the shell, with its output read from the pipe and its errors
// from a file. `args` is shell text: a path with spaces needs quotes, and '' reaches the program
// as an empty argument. The error file lives in a scratch folder of this call's own, so `tmp` has
// to outlast the reading of it.
RunResult gloamRun(const std::string& args) {
    TempDir tmp;
    std::string errFile = tmp.path() + "/stderr";
    std::string cmd = std::string(GLOAM_BINARY) + " " + args + " 2>" + errFile;
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    // The pipe is drained to its end before pclose; a program with more output than the pipe holds
    // would otherwise be stuck writing, or be cut off when the pipe closes.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    // pclose gives a wait status, not an exit code. After a crash a shell that is still there
    // reports 128 plus the signal number, and one replaced by the program leaves -1; neither
    // matches the 0, 1 or 2 the tests expect.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after pclose, when the program has ended and its error text is complete.
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

// Replaces the file's text; the folder must already be there, since a stream creates none and
// fails without a word. The temporary stream closes at the end of the statement, so a run started
// next sees the whole text.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

}  // namespace

TEST(CommandLine, ExitCodesNameTheProblem) {
    TempDir data;
    std::string d = " --data-dir " + data.path();
    RunResult ok = gloamRun("--headless --scene Sandbox --frames 5" + kTestScenes + d);
    EXPECT_EQ(ok.code, 0) << ok.err;
    // The scene is looked up as a name in the build list, so a path is refused even though it ends
    // in the name of a scene that the run above could open.
    RunResult unknown = gloamRun("--headless --scene ../scenes/Sandbox --frames 5" + kTestScenes + d);
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("is not in the build list"), std::string::npos);
    RunResult usage = gloamRun("--headless --frames many");
    EXPECT_EQ(usage.code, 2);
    EXPECT_NE(usage.err.find("--frames"), std::string::npos);
    // the console is the window's tools (and a player's build has none)
    RunResult console = gloamRun("--headless --console dump --frames 1" + d);
    EXPECT_EQ(console.code, 2);
    EXPECT_NE(console.err.find("--console: "), std::string::npos) << console.err;
}

TEST(CommandLine, AMalformedInputScriptFailsWithItsLine) {
    TempDir data;
    // The comment line counts: the bare `tap`, which lacks its button name, is the third line, and
    // the message must say 3.
    write(data.path() + "/bad.txt", "wait 2\n# fine\ntap\n");
    RunResult r = gloamRun("--headless --scene Sandbox --frames 5" + kTestScenes + " --data-dir " +
                           data.path() + " --input " + data.path() + "/bad.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("bad.txt:3:"), std::string::npos) << r.err;
    // This script is well formed, so its fault shows when the tap is played and no such button is
    // found. Five frames leave room for the wait before it. Both kinds of script error end with 1,
    // not with the 2 of a usage error.
    write(data.path() + "/missing.txt", "wait 1\ntap NoSuchButton\n");
    r = gloamRun("--headless --scene Sandbox --frames 5" + kTestScenes + " --data-dir " + data.path() +
                 " --input " + data.path() + "/missing.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("missing.txt:2: no active UI object named \"NoSuchButton\""), std::string::npos)
        << r.err;
}

TEST(CommandLine, CheckScenesPassesForTheShippedScenesAndTheTestScenesWhenAsked) {
    RunResult r = gloamRun("--check-scenes");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("MainMenu: ok"), std::string::npos) << r.out;
    // The test scenes must not slip into a plain check: Sandbox is named when its folder is given,
    // and not before.
    EXPECT_EQ(r.out.find("Sandbox"), std::string::npos) << r.out;
    r = gloamRun("--check-scenes" + kTestScenes);
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* scene : {"MainMenu", "Ending", "Sandbox", "Arena", "Rooms", "Scares"})
        EXPECT_NE(r.out.find(std::string(scene) + ": ok"), std::string::npos) << scene << "\n" << r.out;
}

TEST(CommandLine, CheckScenesNamesATextIdThatMissesALanguage) {
    TempDir assets;
    std::filesystem::create_directories(assets.path() + "/scenes");
    write(assets.path() + "/scenes/index.json", R"({"scenes": ["A"]})");
    write(assets.path() + "/scenes/A.json",
          R"({"objects": [{"id": "s", "name": "S", "components": [{"type": "Save"}]},
        {"name": "Sign", "components": [{"type": "Text", "textId": "sign"}, {"type": "Translator", "SV": "s",
                                                                           "textId": "sign"}]}]})");
    // Each entry has one fault: `sign` has nine languages and lacks "ko", while `odd` has those
    // nine and "ko" but adds "de". No object of the scene uses `odd`, so the check has to go
    // through the whole table and not just the ids in use.
    write(assets.path() + "/texts.json", R"({"texts": {
        "sign": {"en": "Keep out", "pt": "Não entre", "es": "No pasar", "ru": "Не входить", "ja": "立入禁止",
                 "pl": "Nie wchodzić", "zh": "禁止入内", "fr": "Défense d'entrer", "it": "Vietato entrare"},
        "odd": {"en": "Odd", "pt": "Estranho", "es": "Raro", "ru": "Странно", "ja": "変", "pl": "Dziwne",
                "ko": "이상해", "zh": "奇怪", "fr": "Bizarre", "it": "Strano", "de": "Seltsam"}}})");
    RunResult r = gloamRun("--check-scenes --assets " + assets.path());
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("A: ok"), std::string::npos) << "a missing language does not stop the scene";
    EXPECT_NE(r.err.find("texts.json: sign: no text in \"ko\" (Translator.COREANO_Text)"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("texts.json: odd: \"de\" is a language no text field takes"), std::string::npos)
        << r.err;
}

TEST(CommandLine, DumpPrefsListsKeysSortedWithTheirTypes) {
    TempDir data;
    {
        // The harness lives in a block of its own so that it is gone before the program opens the
        // same data folder. The keys are set in the order b, a, c, which lets the listing below
        // prove that it sorts.
        gloam::test::Harness h(data.path());
        auto& p = h.world().prefs();
        p.setInt("b_int", 7);
        p.setFloat("a_float", 2.5f);
        p.setString("c_text", "hello");
        // Commits by hand what a played frame would otherwise commit, as no frame runs here.
        h.world().storeModule()->commitFrame();
    }
    RunResult r = gloamRun("--dump-prefs --data-dir " + data.path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "a_float\tfloat\t2.5\nb_int\tint\t7\nc_text\ttext\thello\n");
}

TEST(CommandLine, CheckScenesWarnsWhenTwoThingsShareAStoredKey) {
    // KeyID 1 in the scene with sceneID 12 and KeyID 11 in the scene with sceneID 2 both store
    // under PlayerSettings_Key_112
    TempDir assets;
    std::filesystem::create_directories(assets.path() + "/scenes");
    write(assets.path() + "/scenes/index.json", R"({"scenes": ["A", "B"]})");
    // Builds the same scene for both files with just the two numbers changed. The stored name ends
    // in KeyID followed by sceneID with nothing between them, so "1" + "12" and "11" + "2" both
    // give 112.
    auto scene = [](int sceneId, int keyId) {
        return R"({"objects": [
          {"id": "save", "name": "Save", "components": [{"type": "Save", "sceneID": )" +
               std::to_string(sceneId) + R"(}]},
          {"id": "pause", "name": "Pause", "components": [{"type": "PauseMenuController"}]},
          {"id": "player", "name": "Player"},
          {"id": "prompt", "name": "Prompt"},
          {"id": "key", "name": "Key", "components": [{"type": "Key", "SV": "save", "KeyID": )" +
               std::to_string(keyId) +
               R"(, "KeyObject": "key", "Jogador": "player", "ButtonForShow": "prompt",
               "pause": "pause"}]}]})";
    };
    write(assets.path() + "/scenes/A.json", scene(12, 1));
    write(assets.path() + "/scenes/B.json", scene(2, 11));
    RunResult r = gloamRun("--check-scenes --assets " + assets.path());
    // The clash is a warning, and this test looks for its text alone; it makes no claim about the
    // exit code.
    EXPECT_NE(r.err.find("warning: stored key PlayerSettings_Key_112 is shared by"), std::string::npos)
        << r.err;
}

TEST(CommandLine, ALevelStartSaysOnceThatItSetsQualityOne) {
    TempDir data;
    RunResult r = gloamRun("--headless --scene House --frames 2 --data-dir " + data.path());
    EXPECT_EQ(r.code, 0) << r.err;
    // The output is split so that whole lines are compared. The expected message itself ends in 1,
    // so a search for "1" in the full text could not tell it from a line that holds nothing else.
    std::istringstream lines(r.out);
    std::vector<std::string> said;
    for (std::string l; std::getline(lines, l);)
        said.push_back(l);
    EXPECT_EQ(std::count(said.begin(), said.end(), "UNABLE TO ACESS THE PLAYER LEVEL QUALITY, SETTING 1"), 1)
        << r.out;
    EXPECT_EQ(std::count(said.begin(), said.end(), "1"), 0) << r.out;
}

TEST(CommandLine, AnEmptyFolderNameOrAFolderForAnInputScriptIsAnError) {
    TempDir data;
    const std::string run = "--headless --scene Sandbox --frames 2" + kTestScenes + " ";
    // The quotes in '' are for the shell, which would otherwise drop the empty value and let the
    // option take the next word or none. A folder given as the script is a usage error with code
    // 2, unlike a script that opens but holds a bad line.
    const struct {
        std::string args, says;
    } cases[] = {
        {run + "--data-dir ''", "--data-dir"},
        {run + "--data-dir " + data.path() + " --input ''", "--input"},
        {run + "--data-dir " + data.path() + " --input " + data.path(), data.path() + ": is a folder"},
        {"--dump-prefs --data-dir ''", "--data-dir"},
    };
    for (auto& c : cases) {
        RunResult r = gloamRun(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST(CommandLine, AnInputScriptMayBeginWithAByteOrderMark) {
    TempDir data;
    // The three escaped bytes are the UTF-8 byte order mark. A hex escape runs on as long as hex
    // digits follow; `w` is not one, so the last escape ends there. A command starting with a
    // letter from a to f would need the literal split in two.
    write(data.path() + "/bom.txt", "\xEF\xBB\xBFwait 1\ntap NoSuchButton\n");
    RunResult r = gloamRun("--headless --scene Sandbox --frames 5" + kTestScenes + " --data-dir " +
                           data.path() + " --input " + data.path() + "/bom.txt");
    EXPECT_EQ(r.code, 1);
    // the first line is read as a command, so the run gets as far as the second
    EXPECT_NE(r.err.find("bom.txt:2: no active UI object named \"NoSuchButton\""), std::string::npos)
        << r.err;
}

TEST(CommandLine, AMonkeyRunPlaysAllItsFrames) {
    // runs that once met the progress reset's or the exit page's buttons within their frames
    const struct {
        const char* scene;
        int seed, frames;
    } runs[] = {{"Rooms", 10, 8000}, {"House", 12, 5000}};
    // The fixed seed makes each run repeatable, and a data folder of its own keeps one run's
    // progress out of the next. A game that quit early could still exit with 0, which is why the
    // frame count in the stats line is checked as well.
    for (auto& run : runs) {
        TempDir data;
        RunResult r = gloamRun("--headless --stats" + kTestScenes + " --scene " + run.scene + " --seed " +
                               std::to_string(run.seed) + " --monkey " + std::to_string(run.frames) +
                               " --data-dir " + data.path());
        EXPECT_EQ(r.code, 0) << run.scene << "\n" << r.err;
        EXPECT_NE(r.out.find("stats: " + std::to_string(run.frames) + " frames played"), std::string::npos)
            << run.scene << ": " << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
    }
}

TEST(CommandLine, ALevelStartClearsOnlyTheCacheFolderTheGameMadeAndFollowsNoLink) {
    namespace fs = std::filesystem;
    TempDir root;
    const std::string level = "--headless --scene Arena --frames 2" + kTestScenes + " --data-dir ";
    // Makes a folder with one file in it and returns the file's path, whose survival later shows
    // that the folder was not emptied.
    auto folderWithAFile = [&](const std::string& path) {
        fs::create_directories(path);
        write(path + "/keep.bin", "not the game's");
        return path + "/keep.bin";
    };

    // the data folder's cache is a link to a folder of someone else's
    std::string linked = folderWithAFile(root.path() + "/elsewhere");
    fs::create_directories(root.path() + "/a");
    fs::create_directory_symlink(root.path() + "/elsewhere", root.path() + "/a/cache");
    // the data folder is one that already had a cache folder of its own
    std::string theirs = folderWithAFile(root.path() + "/b/cache");
    for (auto* data : {"/a", "/b"}) {
        RunResult r = gloamRun(level + root.path() + data);
        EXPECT_EQ(r.code, 0) << r.err;
    }
    // The file is checked by its real path and the link by is_symlink, which looks at the link
    // itself: a start that deleted through the link fails the first check, one that removed or
    // replaced the link fails the second.
    EXPECT_TRUE(fs::exists(linked));
    EXPECT_TRUE(fs::is_symlink(root.path() + "/a/cache"));
    EXPECT_TRUE(fs::exists(theirs));

    // the cache folder the game made itself is emptied at the next level start, the links in it
    // removed without following them; the pictures and sounds the game made and keeps there stay
    RunResult first = gloamRun(level + root.path() + "/c");
    ASSERT_EQ(first.code, 0) << first.err;
    std::string cache = root.path() + "/c/cache";
    ASSERT_TRUE(fs::is_directory(cache));
    write(cache + "/stale.bin", "old download");
    fs::create_directories(cache + "/clips");
    std::string beyond = folderWithAFile(root.path() + "/beyond");
    // The link sits one level down, inside `clips`, so that a clearing which goes into subfolders
    // meets it too.
    fs::create_directory_symlink(root.path() + "/beyond", cache + "/clips/link");
    fs::create_directories(cache + "/gloam/images");
    write(cache + "/gloam/images/made.img", "a picture the game painted");
    RunResult second = gloamRun(level + root.path() + "/c");
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_TRUE(fs::is_directory(cache));
    std::vector<std::string> left;
    // The iterator does not enter linked folders by default, so a link left behind would be listed
    // as one entry. Its order is unspecified, hence the sort before comparing.
    for (auto& e : fs::recursive_directory_iterator(cache))
        left.push_back(fs::relative(e.path(), cache).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"gloam", "gloam/images", "gloam/images/made.img"}));
    EXPECT_TRUE(fs::exists(beyond));

    // a made things' folder that is a link is taken away like any other link, and not followed
    fs::remove_all(cache + "/gloam");
    fs::create_directory_symlink(root.path() + "/beyond", cache + "/gloam");
    RunResult third = gloamRun(level + root.path() + "/c");
    EXPECT_EQ(third.code, 0) << third.err;
    EXPECT_TRUE(fs::is_empty(cache));
    EXPECT_TRUE(fs::exists(beyond));
}

// --dump-ui: one line per element on the screen that --size and --safe-area make, the same that a
// run in the test's own process describes; bad sizes, insets and DPIs are usage errors.
TEST(CommandLine, DumpUiDescribesTheScreenOfTheSizeAsked) {
    TempDir dir;
    std::string dump = dir.path() + "/ui.tsv";
    RunResult r = gloamRun(
        "--headless --scene MainMenu --frames 3 --size 2400x1080 --safe-area 96,24,96,48 --dpi 405 "
        "--dump-ui " +
        dump + " --data-dir " + dir.path() + "/data");
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream f(dump);
    std::stringstream text;
    text << f.rdbuf();
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(text, line);) {
        rows.emplace_back();
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            rows.back().push_back(cell);
        // getline yields no cell after a final tab, so an empty last column has to be added by
        // hand. The backdrop's row ends in three empty cells: its eight tabs give eight cells from
        // the loop, and this makes the ninth.
        if (!line.empty() && line.back() == '\t') rows.back().push_back("");
        EXPECT_EQ(rows.back().size(), 9u) << line;
    }
    // Gives the first row with that path, or an empty one when there is none; check the size
    // before indexing into the result.
    auto row = [&](const std::string& path) {
        for (auto& r : rows)
            if (r[0] == path) return r;
        return std::vector<std::string>{};
    };
    EXPECT_EQ(row("LoginCanvas/LoginBackdrop"),
              (std::vector<std::string>{"LoginCanvas/LoginBackdrop", "Image", "0", "0", "2400", "1080", "",
                                        "", ""}))
        << "a backdrop covers the glass";
    auto button = row("LoginCanvas/LoginButton");
    ASSERT_EQ(button.size(), 9u);
    EXPECT_EQ(button[1], "Button");
    // With insets 96,24,96,48 the width is 2400 - 96 - 96 = 2208 and the height 1080 - 24 - 48 =
    // 1008. The y is 48, the fourth inset and not the second.
    EXPECT_EQ(button[2] + " " + button[3] + " " + button[4] + " " + button[5], "96 48 2208 1008")
        << "the safe area";
    auto label = row("LoginCanvas/LoginButton/LoginLabel");
    ASSERT_EQ(label.size(), 9u);
    EXPECT_EQ(label[8], "TAP TO ENTER");
    EXPECT_GT(std::stof(label[6]), 0);

    // the same screen described in this process, by the layout tests' own means
    gloam::test::Harness h;
    // Size, insets, DPI, scene and frame count must equal the command line above, since the two
    // dumps are compared as whole texts. Change one side and the other has to follow.
    h.world().setScreenSize(2400, 1080);
    h.world().setSafeAreaInsets({96, 24, 96, 48});
    h.world().setScreenDpi(405);
    ASSERT_TRUE(h.open("MainMenu").empty());
    h.frames(3);
    EXPECT_EQ(text.str(), gloam::formatUiDump(gloam::describeUi(h.world(), gloam::test::measuringTexts())));

    // Most of these are malformed, but 10x10 and 700,0,700,0 parse well and are refused for their
    // numbers. The escaped quotes are shell quoting for an empty file name.
    for (const char* bad : {"--size 2400", "--size 10x10", "--size 2400x1080x2", "--safe-area 1,2,3",
                            "--safe-area 1,2,3,x", "--safe-area 700,0,700,0", "--dpi 0", "--dump-ui \"\""}) {
        RunResult u = gloamRun(std::string("--headless --scene MainMenu --frames 1 ") + bad);
        EXPECT_EQ(u.code, 2) << bad;
        EXPECT_FALSE(u.err.empty()) << bad;
    }
}
