// The console of the level builders' tools: one command a line, words split at spaces, "double
// quotes" around a word with spaces (\" and \\ inside them), several commands on a line apart by ";".
//
//   help                          the commands
//   load NAME                     opens the scene NAME of the build list (at the end of the frame)
//   teleport NAME | teleport X Y Z
//                                 puts the player where the object NAME stands (an active one of
//                                 that name, else any; on the ground beneath it), or at X Y Z
//   set KEY int|float|text VALUE  writes a stored key
//   dump [PREFIX]                 the stored keys (those that begin with PREFIX): key, type, value
//   stats [on|off]                --stats: the figures each second and the frame graph on screen
//   screenshot [FILE]             a PNG of the next frame, without the tools (by default under the
//                                 data folder's screenshots/)
//   run FILE                      plays an input script (engine/app/input_script.h) from now on
//   inspect [NAME]                opens the inspector, on the object NAME
//   clear                         empties the console's lines
//
// The parsing has no window: a command that cannot be read gets one line saying what is wrong.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace gloam {

class RunSession;
class GameObject;

struct ConsoleCommand {
    enum class Op { Help, Load, Teleport, Set, Dump, Stats, Screenshot, Run, Inspect, Clear };
    enum class Type { Int, Float, Text };
    Op op = Op::Help;
    std::string name;       // the scene, object, key, prefix or file
    bool atPoint = false;   // teleport: to `point`, not to the object `name`
    Vector3 point;          // teleport X Y Z
    Type type = Type::Int;  // set: the value's type
    std::int32_t intValue = 0;
    float floatValue = 0;
    std::string text;  // set: a text value
    int toggle = -1;   // stats: -1 switches, 0 off, 1 on
};

// Splits a line into commands at the ";" outside quotes (empty ones left out).
std::vector<std::string> splitConsoleLine(const std::string& line);
// Reads one command; false with one line in `error` ("teleport: ...") when it cannot be read.
bool parseConsoleCommand(const std::string& text, ConsoleCommand& out, std::string& error);

// The commands run on a session, the lines they print, and the history of what was typed, kept in
// a file between runs.
class Console {
  public:
    // `historyFile` empty: no history kept.
    Console(RunSession& session, std::string historyFile);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Runs a line: every command of it, in order. A line typed goes into the history; the
    // console's lines get it and what each command said.
    void submit(const std::string& line, bool typed = true);
    // Runs one command; what it said, one line each (also added to lines()).
    std::vector<std::string> run(const std::string& command);

    // What the console shows, oldest first (at most kMaxLines).
    const std::deque<std::string>& lines() const { return lines_; }
    void print(const std::string& line);
    // The lines typed, oldest first (at most kMaxHistory, repeats of the line before left out).
    const std::vector<std::string>& history() const { return history_; }

    // "inspect": the overlay opens the inspector on the object (null: on what it had).
    std::function<void(GameObject*)> onInspect;
    // "screenshot": the request is on its way (the overlay hides itself for that frame).
    std::function<void(bool pending)> onScreenshot;

    static constexpr size_t kMaxLines = 500, kMaxHistory = 200, kMaxLineBytes = 4096;

  private:
    void remember(const std::string& line);
    void saveHistory();

    RunSession& session_;
    std::string historyFile_;
    std::deque<std::string> lines_;
    std::vector<std::string> history_;
    bool historyWarned_ = false;
    std::shared_ptr<int> alive_;  // what the session calls back later checks that the console is there
};

}  // namespace gloam
