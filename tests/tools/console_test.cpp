// The console: its commands read and refused with one line saying what is wrong, and what each does
// to a running session; its history kept between runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/store/sqlite_store.h"
#include "tools_fixture.h"

namespace gloam {
namespace {

// Runs each line through the parser and compares whether it read, the exact refusal text and, for
// lines that read, the op. The checks after the table look at the values the parser fills in and
// at how semicolons split a line.
TEST(ConsoleCommands, AreReadOrRefusedWithOneLine) {
    using Op = ConsoleCommand::Op;
    // The rows above the blank line read, the rows below it are refused. Three words after
    // teleport count as coordinates, so "1 2 x" is blamed on x, while "1 2" gets the usage line.
    // "1e39" is refused because it lies beyond a float's range, which ends near 3.4e38.
    const struct {
        const char* line;
        const char* error;  // "" when it reads
        // Compared only when the line reads; the refused rows carry Op::Help as a filler.
        Op op;
    } cases[] = {
        {"help", "", Op::Help},
        {"load Arena", "", Op::Load},
        {"teleport Door", "", Op::Teleport},
        {"teleport \"Front Door\"", "", Op::Teleport},
        {"teleport 1 2.5 -3", "", Op::Teleport},
        {"set PlayerSettings_Bloom0 int 1", "", Op::Set},
        {"set Speed float -0.25", "", Op::Set},
        {"set Name text \"two words\"", "", Op::Set},
        {"set Empty text \"\"", "", Op::Set},
        {"dump", "", Op::Dump},
        {"dump PlayerSettings_", "", Op::Dump},
        {"stats", "", Op::Stats},
        {"stats off", "", Op::Stats},
        {"screenshot", "", Op::Screenshot},
        {"screenshot /tmp/a.png", "", Op::Screenshot},
        {"run walk.txt", "", Op::Run},
        {"inspect Lamp", "", Op::Inspect},
        {"  clear  ", "", Op::Clear},

        {"", "type a command (help lists them)", Op::Help},
        {"jump", "unknown command \"jump\" (help lists the commands)", Op::Help},
        {"Load Arena", "unknown command \"Load\" (help lists the commands)", Op::Help},
        {"load", "load: usage: load NAME", Op::Help},
        {"load a b", "load: usage: load NAME", Op::Help},
        {"load \"\"", "load: the name is empty", Op::Help},
        {"teleport", "teleport: usage: teleport NAME | teleport X Y Z", Op::Help},
        {"teleport 1 2", "teleport: usage: teleport NAME | teleport X Y Z", Op::Help},
        {"teleport 1 2 x", "teleport: \"x\" is not a number (X Y Z; a name with spaces goes in quotes)",
         Op::Help},
        {"teleport 1 nan 3", "teleport: \"nan\" is not a number (X Y Z; a name with spaces goes in quotes)",
         Op::Help},
        {"teleport 1 2 1e39", "teleport: \"1e39\" is not a number (X Y Z; a name with spaces goes in quotes)",
         Op::Help},
        {"teleport \"Front Door", "a quote is not closed", Op::Help},
        {"set Key int", "set: usage: set KEY int|float|text VALUE", Op::Help},
        {"set Key int 1 2", "set: usage: set KEY int|float|text VALUE", Op::Help},
        {"set \"\" int 1", "set: the key is empty", Op::Help},
        {"set Key bool 1", "set: \"bool\" is not a type of stored value (int, float or text)", Op::Help},
        {"set Key int 1.5", "set: \"1.5\" is not a whole number from -2147483648 to 2147483647", Op::Help},
        {"set Key int 2147483648", "set: \"2147483648\" is not a whole number from -2147483648 to 2147483647",
         Op::Help},
        {"set Key int \"\"", "set: \"\" is not a whole number from -2147483648 to 2147483647", Op::Help},
        {"set Key float inf", "set: \"inf\" is not a finite number", Op::Help},
        {"set Key float 1,5", "set: \"1,5\" is not a finite number", Op::Help},
        {"set Name text two words", "set: usage: set KEY int|float|text VALUE", Op::Help},
        {"dump a b", "dump: usage: dump [PREFIX]", Op::Help},
        {"stats maybe", "stats: \"maybe\" is neither on nor off", Op::Help},
        {"screenshot a b", "screenshot: usage: screenshot [FILE]", Op::Help},
        {"run", "run: usage: run FILE", Op::Help},
        {"clear now", "clear: usage: clear", Op::Help},
        {"help me", "help: usage: help", Op::Help},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Fresh for each case, so nothing left by the line before can satisfy a check.
        ConsoleCommand cmd;
        std::string error;
        bool ok = parseConsoleCommand(c.line, cmd, error);
        // An empty expected error means the line must read: its first character is then the
        // terminating zero.
        EXPECT_EQ(ok, *c.error == 0);
        // A line that reads counts as having no error, so a line that reads against expectation
        // also fails here, with the missing message shown.
        EXPECT_EQ(ok ? "" : error, c.error);
        if (ok) EXPECT_EQ(cmd.op, c.op);
    }

    // what the words say
    ConsoleCommand cmd;
    // The parses below share cmd and error, so each check looks only at fields that the line just
    // parsed gives.
    std::string error;
    ASSERT_TRUE(parseConsoleCommand("teleport 1 2.5 -3", cmd, error));
    EXPECT_TRUE(cmd.atPoint);
    EXPECT_EQ(cmd.point, (Vector3{1, 2.5f, -3}));
    ASSERT_TRUE(parseConsoleCommand(R"(set "a \"b\" c" text "x\\y")", cmd, error));
    EXPECT_EQ(cmd.name, "a \"b\" c");
    EXPECT_EQ(cmd.type, ConsoleCommand::Type::Text);
    EXPECT_EQ(cmd.text, "x\\y");
    ASSERT_TRUE(parseConsoleCommand("set K int -2147483648", cmd, error));
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(cmd.intValue, -2147483647 - 1);
    // A semicolon inside quotes does not split, the empty piece between ";;" is dropped, and the
    // spaces around a piece stay, as in " dump ".
    EXPECT_EQ(splitConsoleLine(R"(set a text "x;y"; dump ;; stats)"),
              (std::vector<std::string>{R"(set a text "x;y")", " dump ", " stats"}));
}

// The table is centred at height 0.4 and is 0.8 high, so its top is at 0.8, with the lamp above it
// at 1. Mark hangs at height 3 without a collider, so a player sent there has to come down to the
// floor.
std::string level() {
    return test::playerLevel(R"(
        {"id": "table", "name": "Table", "position": [10, 0.4, 10], "scale": [2, 0.8, 2],
         "components": [{"type": "BoxCollider"}]},
        {"id": "mark", "name": "Mark", "position": [-5, 3, 7]},
        {"id": "lamp", "name": "Lamp", "position": [10, 1, 10]})");
}

class ConsoleRun : public test::ToolsFixture {
  protected:
    // The scene file has to be on disk before a test calls start(), which opens it.
    ConsoleRun() { writeScene("Probe", level()); }
    std::vector<std::string> run(const std::string& line) { return tools->console().run(line); }
    // Needs a started session whose open scene has a player.
    Vector3 stands() { return findPlayer(session->world())->transform().position(); }
};

TEST_F(ConsoleRun, TeleportPutsThePlayerOnTheGroundBesideAnObjectOrAtAPoint) {
    start();
    pump(30);  // the player stands on the floor
    // The height of the player's position when standing on the floor. On a higher surface the same
    // offset is added to that surface's height.
    float height = stands().y;
    auto said = run("teleport Mark");
    ASSERT_EQ(said.size(), 1u);
    // Only the text up to x is compared; the height after it is checked as a number on the next
    // line.
    EXPECT_TRUE(said[0].starts_with("teleport: the player stands at (-5.00, ")) << said[0];
    EXPECT_NEAR(stands().y, height, 1e-3f);
    // Some frames of play must not carry the player away from the spot.
    pump(10);
    EXPECT_NEAR(stands().x, -5, 0.05f);
    EXPECT_NEAR(stands().z, 7, 0.05f);
    // the lamp stands over a table: the player stands on the table
    run("teleport Lamp");
    // The table's top is at 0.4 + 0.8 / 2 = 0.8, and the player's own offset comes on top.
    EXPECT_NEAR(stands().y, 0.8f + height, 1e-3f);
    run("teleport 3 4 5");
    // Coordinates are taken as given, with no search for ground. No frame runs before the check,
    // so the player has had no time to fall and the comparison can be exact.
    EXPECT_EQ(stands(), (Vector3{3, 4, 5}));
    EXPECT_EQ(run("teleport Nobody"), std::vector<std::string>{"teleport: no object named \"Nobody\""});
    EXPECT_EQ(run("teleport LookArea"),
              std::vector<std::string>{"teleport: \"LookArea\" is on the screen, not in the world"});
    // Both refusals left the player at the last point.
    EXPECT_EQ(stands(), (Vector3{3, 4, 5}));
}

TEST_F(ConsoleRun, SetWritesStoredKeysThatDumpLists) {
    start();
    EXPECT_EQ(run("set Console_Int int -3"), std::vector<std::string>{"Console_Int = -3 (int)"});
    run("set Console_Float float 0.5");
    run("set \"Console Text\" text \"a b\"");
    pump(1);  // the frame's end writes them
    Prefs& prefs = session->world().prefs();
    EXPECT_EQ(prefs.getInt("Console_Int"), -3);
    EXPECT_EQ(prefs.getFloat("Console_Float"), 0.5f);
    EXPECT_EQ(prefs.getString("Console Text"), "a b");
    session->world().storeModule()->flush();  // the writer may still hold the frame
    MemoryLog log;
    // A second, read-only store on the same folder shows what reached the disk rather than what
    // the session holds in memory.
    EXPECT_EQ(SqliteStore(dataDir(), log, SqliteStore::Access::ReadOnly).getInt("Console_Int"), -3);
    // The keys come sorted, not in the order they were set: a space sorts before an underscore, so
    // "Console Text" leads. The count closes the list, even when it is 0.
    EXPECT_EQ(run("dump Console"),
              (std::vector<std::string>{"Console Text = \"a b\" (text)", "Console_Float = 0.5 (float)",
                                        "Console_Int = -3 (int)", "3 keys from Console"}));
    EXPECT_EQ(run("dump Nothing"), std::vector<std::string>{"0 keys from Nothing"});
}

TEST_F(ConsoleRun, LoadStatsScreenshotAndInspect) {
    start();
    auto load = run("load Nowhere");
    ASSERT_EQ(load.size(), 1u);
    // Only the two ends of the scene list are compared, so the scenes between them can change
    // without breaking the test.
    EXPECT_TRUE(load[0].starts_with("load: no scene \"Nowhere\" in the build list (MainMenu, ")) << load[0];
    EXPECT_TRUE(load[0].ends_with(", Probe, Other)")) << load[0];
    // A load takes effect at the end of a frame, so one must pass before the unchanged scene
    // proves the refusal.
    pump(1);
    EXPECT_EQ(session->world().scenes().activeSceneName(), "Probe");
    EXPECT_EQ(run("load Other"), std::vector<std::string>{"load: Other opens at the end of the frame"});
    pump(1);
    EXPECT_EQ(session->world().scenes().activeSceneName(), "Other");
    EXPECT_NE(object("Elsewhere"), nullptr);

    EXPECT_FALSE(session->statsOn());
    // A bare stats flips the state, while "stats on" sets it: off becomes on, stays on, then flips
    // back to off.
    EXPECT_EQ(run("stats"), std::vector<std::string>{"stats on"});
    EXPECT_TRUE(session->statsOn());
    EXPECT_EQ(run("stats on"), std::vector<std::string>{"stats on"});
    EXPECT_EQ(run("stats"), std::vector<std::string>{"stats off"});
    EXPECT_FALSE(session->statsOn());

    // a run without a screen has no frame to take; the console says so when the frame comes
    run("screenshot " + dir.path() + "/shot.png");
    // The command only leaves a request; the next frame answers it and clears it, even when there
    // is no picture to take.
    EXPECT_TRUE(tools->screenshotPending());
    pump(1);
    EXPECT_FALSE(tools->screenshotPending());
    EXPECT_EQ(tools->console().lines().back(), "screenshot: a run without a screen draws no frame to take");

    EXPECT_EQ(run("inspect Elsewhere"), std::vector<std::string>{"inspect: Elsewhere"});
    EXPECT_TRUE(tools->inspectorOpen);
    EXPECT_EQ(tools->inspector().selected(), object("Elsewhere"));
    EXPECT_EQ(run("inspect Nobody"), std::vector<std::string>{"inspect: no object named \"Nobody\""});
}

TEST_F(ConsoleRun, RunPlaysAScriptWhoseFailureEndsItAndNotTheGame) {
    start();
    std::string walk = dir.path() + "/walk.txt", broken = dir.path() + "/broken.txt";
    std::ofstream(walk) << "walkto 5 5\n";
    std::ofstream(broken) << "wait 2\ntap NoSuchButton\n";
    EXPECT_EQ(run("run " + walk),
              std::vector<std::string>{"run: " + walk + " (1 commands) plays from the next frame"});
    // Stops as soon as the script reports its end, or after 600 frames; the check below tells the
    // two apart.
    for (int i = 0; i < 600 && tools->console().lines().back() != "run: " + walk + " played"; ++i)
        pump(1);
    EXPECT_EQ(tools->console().lines().back(), "run: " + walk + " played");
    // Height is left out: the distance is measured on the ground, in x and z.
    EXPECT_LT((Vector2{stands().x, stands().z} - Vector2{5, 5}).magnitude(), 0.5f);

    run("run " + broken);
    pump(5);
    EXPECT_TRUE(tools->console().lines().back().starts_with("run: " + broken + ":2: "))
        << tools->console().lines().back();
    EXPECT_TRUE(session->running());
    pump(3);
    // The failed script does not turn the session's result into a failure.
    EXPECT_EQ(session->finish(), 0);

    const struct {
        std::string line, said;
    } refused[] = {
        {"run " + dir.path(), "run: " + dir.path() + " is a folder, not an input script"},
        {"run " + dir.path() + "/none.txt", "run: " + dir.path() + "/none.txt: "},
    };
    // These answers come from the command itself, with no frame needed, and only their beginning
    // is compared.
    for (auto& r : refused) {
        auto said = run(r.line);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_TRUE(said[0].starts_with(r.said)) << said[0];
    }
    // A walkto without a place is refused while the file is read, so the error comes back from run
    // at once, unlike the missing button, which showed only during play.
    std::ofstream(broken) << "walkto\n";
    EXPECT_EQ(run("run " + broken)[0].substr(0, ("run: " + broken + ":1: ").size()),
              "run: " + broken + ":1: ");
}

TEST_F(ConsoleRun, TheHistoryIsKeptBetweenRuns) {
    start();
    // A typed line is one entry in the history, however many commands it holds.
    tools->console().submit("stats on; stats off");
    tools->console().submit("dump");
    tools->console().submit("dump");  // a repeat is kept once
    // A blank line leaves no entry.
    tools->console().submit("   ");
    EXPECT_EQ(tools->console().history(), (std::vector<std::string>{"stats on; stats off", "dump"}));
    EXPECT_EQ(tools->console().lines().front(), "> stats on; stats off");
    // lines not typed (--console) run, and stay out of the history
    tools->queue("stats on", false);
    pump(1);
    EXPECT_TRUE(session->statsOn());
    EXPECT_EQ(tools->console().history().size(), 2u);
    // Five more than the limit, each different so that none is dropped as a repeat.
    for (int i = 0; i < int(Console::kMaxHistory) + 5; ++i)
        tools->console().submit("teleport " + std::to_string(i) + " 1 0");
    // Both must be gone before the next start, so that the history can only come from the data
    // folder.
    tools.reset();
    session.reset();

    start();
    auto& history = tools->console().history();
    // Stops the test on a wrong size, since front() and back() below need entries.
    ASSERT_EQ(history.size(), Console::kMaxHistory);
    EXPECT_EQ(history.back(), "teleport " + std::to_string(Console::kMaxHistory + 4) + " 1 0");
    // The numbers run from 0 to kMaxHistory + 4; keeping the last kMaxHistory drops 0 to 4 and the
    // older lines, so 5 is the oldest left.
    EXPECT_EQ(history.front(), "teleport 5 1 0");
    // the file is replaced whole: nothing of the writing is left beside it
    for (auto& e : std::filesystem::directory_iterator(dataDir()))
        EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace gloam
