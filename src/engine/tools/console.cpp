/*
 * Turns console lines into commands and carries them out on the running session. A submitted line
 * is echoed, split at semicolons, and each piece goes through run(), which parses it completely
 * before it touches the world; a parse error is printed like any other answer. Scene loads,
 * screenshots and input scripts finish after run() has returned, and the last two report through
 * callbacks that first check a shared token, since the console may be gone by then. Typed lines
 * also enter a bounded history, which is read from a file at construction and rewritten when a
 * line is added.
 */
#include "engine/tools/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>

#include "engine/app/input_script.h"
#include "engine/app/session.h"
#include "engine/core/text.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/sqlite_store.h"
#include "engine/tools/scene_reload.h"

namespace gloam {

namespace fs = std::filesystem;

namespace {

// The words of a command; false with `error` when a quote is left open.
bool words(const std::string& text, std::vector<std::string>& out, std::string& error) {
    out.clear();
    size_t i = 0, n = text.size();
    while (i < n) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        // A quoted word is kept even when it is empty, so a pair of quotes counts as an argument;
        // the parser refuses it where a name is needed.
        std::string w;
        if (text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Only an escaped quote or backslash loses its leading backslash; before any other
                // character the backslash stays part of the word.
                if (c == '\\' && i < n && (text[i] == '"' || text[i] == '\\')) c = text[i++];
                w += c;
            }
            if (!closed) {
                error = "a quote is not closed";
                return false;
            }
        } else {
            // A quote inside an unquoted word is an ordinary character here: ab"c becomes one word
            // with the quote in it.
            while (i < n && text[i] != ' ' && text[i] != '\t')
                w += text[i++];
        }
        out.push_back(std::move(w));
    }
    return true;
}

bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The end check refuses trailing characters, as in 12abc. The limit is tested before
    // narrowing, because 1e39 is finite as a double but too large for a float.
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(d) ||
        std::fabs(d) > double(std::numeric_limits<float>::max()))
        return false;
    out = float(d);
    return true;
}

bool parseInt(const std::string& s, std::int32_t& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // Read in a wider type so that the 32-bit limits can be compared: 2147483648 parses, then is
    // refused instead of wrapping.
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size() || errno == ERANGE || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return false;
    out = std::int32_t(v);
    return true;
}

struct Usage {
    const char* name;
    ConsoleCommand::Op op;
    size_t least, most;  // words after the command's name
    const char* usage;
    const char* what;
};

// The parser takes names and word counts from this table and help prints it. A new command needs a
// row here and a case in run(); one whose arguments need checking also needs a case in
// parseConsoleCommand().
const Usage kCommands[] = {
    {"help", ConsoleCommand::Op::Help, 0, 0, "help", "these lines"},
    {"load", ConsoleCommand::Op::Load, 1, 1, "load NAME", "opens a scene of the build list"},
    {"teleport", ConsoleCommand::Op::Teleport, 1, 3, "teleport NAME | teleport X Y Z",
     "puts the player where an object stands, or at a point"},
    {"set", ConsoleCommand::Op::Set, 3, 3, "set KEY int|float|text VALUE", "writes a stored key"},
    {"dump", ConsoleCommand::Op::Dump, 0, 1, "dump [PREFIX]", "the stored keys"},
    {"stats", ConsoleCommand::Op::Stats, 0, 1, "stats [on|off]", "the frame figures and their graph"},
    {"screenshot", ConsoleCommand::Op::Screenshot, 0, 1, "screenshot [FILE]", "a PNG of the next frame"},
    {"run", ConsoleCommand::Op::Run, 1, 1, "run FILE", "plays an input script"},
    {"inspect", ConsoleCommand::Op::Inspect, 0, 1, "inspect [NAME]", "opens the inspector on an object"},
    {"clear", ConsoleCommand::Op::Clear, 0, 0, "clear", "empties the console"},
};

std::string withQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// World::find() has the first say; the walk over the world's objects is the second try, and the
// first exact match wins. Null when neither finds the name.
GameObject* objectNamed(World& world, const std::string& name) {
    if (GameObject* go = world.find(name)) return go;
    for (GameObject* go : world.objects())
        if (go->name() == name) return go;
    return nullptr;
}

std::string point(Vector3 p) {
    char b[96];
    // snprintf cuts off very large coordinates at the end of the buffer instead of writing past
    // it.
    std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return b;
}

// The ground beneath a point (trigger volumes and the player's capsule left out), if any.
bool groundBelow(World& world, Vector3 from, const Collider* ignore, float& y) {
    // The ray reaches 100 units down; on a miss y is left untouched, so callers must look at the
    // result first.
    RaycastHit hit;
    if (!world.physics().raycast(from, Vector3::down(), 100.0f, hit, ignore, false)) return false;
    y = hit.point.y;
    return true;
}

}  // namespace

// Cuts a line at semicolons outside quotes, keeping quotes and escapes for words() to read later.
// The line set k text "a;b"; dump gives two pieces, the first with its inner semicolon intact. A
// quote left open takes the rest of the line into one piece, which words() then reports.
std::vector<std::string> splitConsoleLine(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // The escaped pair is copied whole, so an escaped quote does not end the quoted part.
        if (inQuotes && c == '\\' && i + 1 < line.size()) {
            cur += c;
            cur += line[++i];
            continue;
        }
        if (c == '"') inQuotes = !inQuotes;
        if (c == ';' && !inQuotes) {
            out.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.push_back(cur);
    // Blank pieces go, so a trailing semicolon or an empty line runs nothing rather than printing
    // an error.
    std::erase_if(out, [](const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; });
    return out;
}

// Fills `out` only as far as parsing got: on false, `error` is the result to use and `out` may be
// half filled.
bool parseConsoleCommand(const std::string& text, ConsoleCommand& out, std::string& error) {
    std::vector<std::string> w;
    if (!words(text, w, error)) return false;
    if (w.empty()) {
        error = "type a command (help lists them)";
        return false;
    }
    const Usage* u = nullptr;
    for (auto& c : kCommands)
        if (w[0] == c.name) u = &c;
    if (!u) {
        error = "unknown command " + withQuotes(w[0]) + " (help lists the commands)";
        return false;
    }
    // A copy, because the erase below removes the first word and the messages further down still
    // need it.
    const std::string cmd = w[0];
    w.erase(w.begin());
    // The table can only give a range, so teleport with two words, neither a name nor a full
    // point, is refused separately.
    if (w.size() < u->least || w.size() > u->most ||
        (u->op == ConsoleCommand::Op::Teleport && w.size() == 2)) {
        error = cmd + ": usage: " + u->usage;
        return false;
    }
    out = ConsoleCommand{};
    out.op = u->op;
    // The first argument lands in `name` whatever the command: a scene, an object, a key, a prefix
    // or a file. Teleport to a point clears it again.
    if (!w.empty()) out.name = w[0];
    switch (u->op) {
        case ConsoleCommand::Op::Teleport:
            if (w.size() == 3) {
                float f[3];
                for (int i = 0; i < 3; ++i)
                    if (!parseFloat(w[size_t(i)], f[i])) {
                        error = "teleport: " + withQuotes(w[size_t(i)]) +
                                " is not a number (X Y Z; a name with spaces goes in quotes)";
                        return false;
                    }
                out.atPoint = true;
                out.point = {f[0], f[1], f[2]};
                out.name.clear();
            }
            break;
        case ConsoleCommand::Op::Set: {
            if (out.name.empty()) {
                error = "set: the key is empty";
                return false;
            }
            const std::string& type = w[1];
            const std::string& value = w[2];
            if (type == "int") {
                out.type = ConsoleCommand::Type::Int;
                if (!parseInt(value, out.intValue)) {
                    error =
                        "set: " + withQuotes(value) + " is not a whole number from -2147483648 to 2147483647";
                    return false;
                }
            } else if (type == "float") {
                out.type = ConsoleCommand::Type::Float;
                if (!parseFloat(value, out.floatValue)) {
                    error = "set: " + withQuotes(value) + " is not a finite number";
                    return false;
                }
            } else if (type == "text") {
                out.type = ConsoleCommand::Type::Text;
                out.text = value;
            } else {
                error = "set: " + withQuotes(type) + " is not a type of stored value (int, float or text)";
                return false;
            }
            break;
        }
        case ConsoleCommand::Op::Stats:
            // Without an argument `toggle` keeps its default; run() takes a negative value as a
            // request to flip the current state.
            if (!w.empty()) {
                if (w[0] != "on" && w[0] != "off") {
                    error = "stats: " + withQuotes(w[0]) + " is neither on nor off";
                    return false;
                }
                out.toggle = w[0] == "on" ? 1 : 0;
            }
            break;
        case ConsoleCommand::Op::Load:
        case ConsoleCommand::Op::Run:
        case ConsoleCommand::Op::Screenshot:
        case ConsoleCommand::Op::Inspect:
            // Quotes with nothing between them pass the word count but name nothing. No argument
            // at all is accepted here, since screenshot and inspect may stand alone.
            if (!w.empty() && w[0].empty()) {
                error = cmd + ": the name is empty";
                return false;
            }
            break;
        // Dump comes here too: an empty prefix is valid for it and matches every key.
        default:
            break;
    }
    return true;
}

Console::Console(RunSession& session, std::string historyFile)
    : session_(session), historyFile_(std::move(historyFile)), alive_(std::make_shared<int>(0)) {
    // With no file name the history lives in memory only; saveHistory() makes the same test.
    if (historyFile_.empty()) return;
    std::string text, error;
    if (readFileInFolder(historyFile_, text, error) != FileRead::Ok) return;  // none yet
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, std::min<size_t>(end - start, kMaxLineBytes));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) history_.push_back(std::move(line));
        // Steps over the newline. After a last line without one, this lands past the end of the
        // text and ends the loop.
        start = end + 1;
    }
    // Drops from the front, so the newest lines survive.
    if (history_.size() > kMaxHistory) history_.erase(history_.begin(), history_.end() - long(kMaxHistory));
}

Console::~Console() = default;

void Console::print(const std::string& line) {
    lines_.push_back(line);
    while (lines_.size() > kMaxLines)
        lines_.pop_front();
}

// `typed` decides only whether the line enters the history. The pieces run in order, and one that
// fails does not stop those after it.
void Console::submit(const std::string& line, bool typed) {
    if (typed) remember(line);
    print("> " + line);
    for (auto& command : splitConsoleLine(line))
        run(command);
}

void Console::remember(const std::string& line) {
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    // Cut before the comparison, so an overlong line entered twice still matches its stored form
    // and is not added again. Only an immediate repeat is skipped; an older duplicate stays.
    std::string kept = line.substr(0, kMaxLineBytes);
    if (!history_.empty() && history_.back() == kept) return;
    history_.push_back(kept);
    if (history_.size() > kMaxHistory) history_.erase(history_.begin());
    saveHistory();
}

// A new file beside the old one, on the disk before it takes the old one's name: a crash leaves
// the old history or the new, never half of one.
void Console::saveHistory() {
    if (historyFile_.empty()) return;
    std::string text;
    for (auto& h : history_)
        text += h + "\n";
    // The process id keeps two running games from writing into the same temporary file.
    std::string temp = historyFile_ + ".new-" + std::to_string(::getpid());
    // The file is created readable and writable by its owner only, and the open fails if a
    // symbolic link has the temporary name.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    // write() may take fewer bytes than asked, so the loop goes on from `done`; a call interrupted
    // by a signal is simply repeated.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    // The reason is copied out now because close() and unlink() below may change errno.
    std::string why = ok ? "" : std::strerror(errno);
    if (ok && ::fsync(fd) != 0) ok = false, why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    if (ok && ::rename(temp.c_str(), historyFile_.c_str()) != 0) ok = false, why = std::strerror(errno);
    if (!ok) {
        ::unlink(temp.c_str());
        // Told once per console: the history is saved after each added line, and a folder that
        // cannot be written would otherwise repeat the message every time.
        if (!historyWarned_) print("history: " + historyFile_ + " cannot be written (" + why + ")");
        historyWarned_ = true;
    }
}

// Runs one command that is already split off. Each answer is printed and also returned, so a
// caller can read the outcome directly; lines printed later by the callbacks are not in the
// returned list.
std::vector<std::string> Console::run(const std::string& command) {
    std::vector<std::string> said;
    auto say = [&](const std::string& line) {
        said.push_back(line);
        print(line);
    };
    ConsoleCommand c;
    std::string error;
    if (!parseConsoleCommand(command, c, error)) {
        say(error);
        return said;
    }
    World& world = session_.world();
    // Expires once the console has released its token, which lets a late callback find out before
    // it uses `this`.
    std::weak_ptr<int> alive = alive_;
    switch (c.op) {
        case ConsoleCommand::Op::Help:
            for (auto& u : kCommands)
                say(std::string(u.usage) + "  -  " + u.what);
            break;
        case ConsoleCommand::Op::Load: {
            SceneManager& scenes = *session_.wired().scenes;
            // Checked before anything is requested, so a mistyped name leaves the current scene
            // alone and gets the list of valid ones.
            if (scenes.indexOf(c.name) < 0) {
                std::string list;
                for (auto& s : scenes.buildList())
                    list += (list.empty() ? "" : ", ") + s;
                say("load: no scene " + withQuotes(c.name) + " in the build list (" + list + ")");
                break;
            }
            world.scenes().loadScene(c.name);
            say("load: " + c.name + " opens at the end of the frame");
            break;
        }
        case ConsoleCommand::Op::Teleport: {
            GameObject* player = findPlayer(world);
            if (!player) {
                say("teleport: there is no active object tagged \"Player\"");
                break;
            }
            Vector3 to = c.point;
            // Coordinates are used exactly as typed; only a named target is adjusted to the
            // ground.
            if (!c.atPoint) {
                GameObject* target = objectNamed(world, c.name);
                if (!target) {
                    say("teleport: no object named " + withQuotes(c.name));
                    break;
                }
                if (target->transform().isRect()) {
                    say("teleport: " + withQuotes(c.name) + " is on the screen, not in the world");
                    break;
                }
                // the player stands on the ground beneath the object, as high as it stands now
                const Collider* own = player->getComponent<Collider>();
                Vector3 here = player->transform().position();
                to = target->transform().position();
                float under = 0, ground = 0;
                // The player's present height above its ground is carried over. Standing at y 1
                // over ground at 0 gives 1, so over ground at 3 the player is put at 4. With no
                // ground beneath the player, 1 is assumed.
                float height = groundBelow(world, here, own, under) ? here.y - under : 1.0f;
                // The ray starts half a unit above the target, so that ground level with the
                // object's own position is still below the start. When nothing is hit, the player
                // goes to the object's exact position.
                if (groundBelow(world, to + Vector3{0, 0.5f, 0}, own, ground)) to.y = ground + height;
            }
            player->transform().setPosition(to);
            say("teleport: the player stands at " + point(to));
            break;
        }
        case ConsoleCommand::Op::Set: {
            Prefs& prefs = world.prefs();
            switch (c.type) {
                case ConsoleCommand::Type::Int:
                    prefs.setInt(c.name, c.intValue);
                    say(c.name + " = " + std::to_string(c.intValue) + " (int)");
                    break;
                case ConsoleCommand::Type::Float: {
                    prefs.setFloat(c.name, c.floatValue);
                    char b[48];
                    // Nine significant digits are enough to read back the same float, so the line
                    // shows what was really stored: 0.1 appears as 0.100000001.
                    std::snprintf(b, sizeof b, "%.9g", double(c.floatValue));
                    say(c.name + " = " + b + " (float)");
                    break;
                }
                case ConsoleCommand::Type::Text:
                    prefs.setString(c.name, c.text);
                    say(c.name + " = " + withQuotes(c.text) + " (text)");
                    break;
            }
            break;
        }
        case ConsoleCommand::Op::Dump: {
            SqliteStore* store = session_.wired().store;
            if (!store) {
                say("dump: this build has no preference store");
                break;
            }
            size_t n = 0;
            for (auto& e : store->entries()) {
                // A key shorter than the prefix compares unequal, and an empty prefix equals the
                // start of every key.
                if (e.key.compare(0, c.name.size(), c.name) != 0) continue;
                say(e.key + " = " + (e.type == "text" ? withQuotes(e.value) : e.value) + " (" + e.type + ")");
                ++n;
            }
            say(std::to_string(n) + (n == 1 ? " key" : " keys") + (c.name.empty() ? "" : " from " + c.name));
            break;
        }
        case ConsoleCommand::Op::Stats: {
            bool on = c.toggle < 0 ? !session_.statsOn() : c.toggle == 1;
            session_.setStats(on);
            say(on ? "stats on" : "stats off");
            break;
        }
        case ConsoleCommand::Op::Screenshot: {
            std::string path = c.name;
            if (path.empty()) {
                std::string folder = session_.setup().dataDir + "/screenshots";
                std::error_code ec;
                fs::create_directories(folder, ec);
                path = folder + "/gloam-" + localTimeStamp() + ".png";
            }
            // The hook hears true before the request and false once the result has been printed,
            // so whatever it switches must stay switched until the callback runs.
            if (onScreenshot) onScreenshot(true);
            session_.requestScreenshot(path, [this, alive, path](const std::string& err) {
                // Must come first: print() and onScreenshot belong to the console, which may have
                // been destroyed while the picture was pending.
                if (alive.expired()) return;
                print(err.empty() ? "screenshot: wrote " + path : "screenshot: " + err);
                if (onScreenshot) onScreenshot(false);
            });
            say("screenshot: " + path + " at the next frame");
            break;
        }
        case ConsoleCommand::Op::Run: {
            std::error_code ec;
            // With an error code this returns false for a path that does not exist, so a missing
            // file goes on to the read below, whose message is printed.
            if (fs::is_directory(c.name, ec)) {
                say("run: " + c.name + " is a folder, not an input script");
                break;
            }
            std::string text;
            if (readFileInFolder(c.name, text, error) != FileRead::Ok) {
                say("run: " + error);
                break;
            }
            std::vector<InputCommand> cmds;
            // The whole script is parsed before any of it plays, so a mistake in a late line means
            // that nothing is played.
            if (!parseInputScript(text, c.name, cmds, error)) {
                say("run: " + error);
                break;
            }
            // Counted before the commands are moved into the session, for the message below.
            size_t n = cmds.size();
            std::string file = c.name;
            // `file` is captured by value because the callback runs after `c` and the other locals
            // are gone.
            session_.playScript(std::move(cmds), file, [this, alive, file](const std::string& err) {
                if (alive.expired()) return;
                print(err.empty() ? "run: " + file + " played" : "run: " + err);
            });
            say("run: " + file + " (" + std::to_string(n) + " commands) plays from the next frame");
            break;
        }
        case ConsoleCommand::Op::Inspect: {
            GameObject* go = nullptr;
            // A name that matches nothing stops here, while no name leaves `go` null and the hook
            // is still called, with null.
            if (!c.name.empty() && !(go = objectNamed(world, c.name))) {
                say("inspect: no object named " + withQuotes(c.name));
                break;
            }
            if (onInspect) onInspect(go);
            if (go) say("inspect: " + go->name());
            break;
        }
        case ConsoleCommand::Op::Clear:
            // The echo of the clear command goes too, since submit() printed it earlier; the typed
            // history is not touched.
            lines_.clear();
            break;
    }
    return said;
}

}  // namespace gloam
