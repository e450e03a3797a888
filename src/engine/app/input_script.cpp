/*
 * Turns a text script of input commands into a checked list, then plays it frame by frame as
 * finger, key and controller events. parseInputScript refuses a bad line before the run starts;
 * setScript loads the list. Each beforeFrame call counts as one frame: it does the lifts and drags
 * that are due, then steering, the script and random touches, and last applies the touch board to
 * the world's input. All of these press through fingerDown, fingerMove and fingerUp, which also
 * write the recording, so random and steered runs can be played back as plain scripts.
 */
#include "engine/app/input_script.h"
#include "engine/core/text.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>

namespace gloam {

namespace {

// Takes the word only if the whole of it is a number: std::stof stops at the first character it
// cannot use, so "12px" gives used 2 against a size of 4 and fails. It throws on a word with no
// number and on overflow, which ends as false here; "inf" and "nan" do parse, and isfinite refuses
// them. On false, out may already have been written.
bool toFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

using Op = InputCommand::Op;

// The argument counts leave out the command's own name.
struct Shape {
    const char* name;
    Op op;
    int minArgs, maxArgs;
};
// These are the outer limits only. Commands with several forms, such as pad, down and walkto, are
// checked further in the switch: "down" with two arguments takes a finger and an object's name,
// with three a finger, X and Y.
constexpr Shape kShapes[] = {
    {"wait", Op::Wait, 1, 1},     {"tap", Op::Tap, 1, 1},      {"click", Op::Click, 1, 1},
    {"hold", Op::Hold, 2, 2},     {"down", Op::Down, 2, 3},    {"move", Op::Move, 3, 3},
    {"up", Op::Up, 1, 1},         {"drag", Op::Drag, 4, 4},    {"stick", Op::Stick, 3, 3},
    {"key", Op::Key, 2, 2},       {"text", Op::Text, 0, 1000}, {"quit", Op::Quit, 0, 0},
    {"walkto", Op::WalkTo, 1, 3}, {"face", Op::Face, 1, 2},    {"screenshot", Op::Screenshot, 1, 1},
    {"pad", Op::Pad, 1, 4},
};

// The index is the PadButton value in both directions, so the order must follow the enum. The
// assertion below catches a missing name, but not two that are swapped.
constexpr const char* kPadButtonNames[] = {"a",
                                           "b",
                                           "x",
                                           "y",
                                           "back",
                                           "guide",
                                           "start",
                                           "leftstick",
                                           "rightstick",
                                           "leftshoulder",
                                           "rightshoulder",
                                           "dpup",
                                           "dpdown",
                                           "dpleft",
                                           "dpright"};
static_assert(std::size(kPadButtonNames) == size_t(PadButton::Count));

// Commands that take a number of frames never take fewer than one.
constexpr long long kMaxFrames = 10'000'000;

// The newline is absent because lines are split at it first; the carriage return is here so that
// scripts with Windows line ends parse the same.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

const char* padButtonName(PadButton b) {
    return b < PadButton::Count ? kPadButtonNames[size_t(b)] : "none";
}

// PadButton::Count doubles as "no such button". The comparison is exact, so "A" is not found.
PadButton padButtonFromName(const std::string& name) {
    for (size_t i = 0; i < std::size(kPadButtonNames); ++i)
        if (name == kPadButtonNames[i]) return PadButton(i);
    return PadButton::Count;
}

// Stops at the first bad line with a "file:line: reason" message in error. The commands before
// that line are then still in out, so the result has to be checked before out is used.
bool parseInputScript(const std::string& text, const std::string& file, std::vector<InputCommand>& out,
                      std::string& error) {
    out.clear();
    // a byte-order mark before the first line is no part of it, as in the scene files
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    std::string_view rest(text);
    if (rest.substr(0, kBom.size()) == kBom) rest.remove_prefix(kBom.size());
    std::vector<std::string> words;
    // Blank and comment lines count too, so that n matches the line an editor shows.
    for (int n = 1; !rest.empty(); ++n) {
        size_t eol = rest.find('\n');
        // On a last line without a newline eol is npos: substr then takes all that is left, and
        // the next line drops it all, which ends the loop.
        std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        // A # starts a comment wherever it stands, even among the words of a text command.
        line = line.substr(0, line.find('#'));
        words.clear();
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && isBlank(line[i]))
                ++i;
            size_t from = i;
            while (i < line.size() && !isBlank(line[i]))
                ++i;
            if (i > from) words.emplace_back(line.substr(from, i - from));
        }
        if (words.empty()) continue;
        const std::string& name = words[0];
        auto where = [&] { return file + ":" + std::to_string(n) + ": "; };
        const Shape* shape = nullptr;
        for (auto& s : kShapes)
            if (name == s.name) shape = &s;
        if (!shape) {
            error = where() + "unknown command \"" + name + "\"";
            return false;
        }
        const int argc = int(words.size()) - 1;
        if (argc < shape->minArgs || argc > shape->maxArgs) {
            error = where() + "\"" + name + "\" takes " +
                    (shape->minArgs == shape->maxArgs
                         ? std::to_string(shape->minArgs)
                         : std::to_string(shape->minArgs) + " to " + std::to_string(shape->maxArgs)) +
                    " arguments";
            return false;
        }
        InputCommand c;
        c.line = n;
        c.op = shape->op;
        // the numbers are checked now, so that a bad script fails before it runs
        auto arg = [&](int k) -> const std::string& { return words[size_t(k) + 1]; };
        // The range is checked on the long long before the cast, and all limits passed in fit an
        // int, so the cast loses nothing.
        auto whole = [&](int k, long long lo, long long hi, int& to) {
            long long v = 0;
            if (!parseWholeNumber(arg(k), v) || v < lo || v > hi) {
                error = where() + "\"" + arg(k) + "\" is not a whole number from " + std::to_string(lo) +
                        " to " + std::to_string(hi);
                return false;
            }
            to = int(v);
            return true;
        };
        auto number = [&](int k, float& to) {
            if (!toFloat(arg(k), to)) {
                error = where() + "\"" + arg(k) + "\" is not a number";
                return false;
            }
            return true;
        };
        auto finger = [&](int k) { return whole(k, -1000, 1000, c.id); };
        auto frames = [&](int k) { return whole(k, 1, kMaxFrames, c.frames); };
        // The helpers set error themselves, so a false ok only has to reach the single return
        // after the switch.
        bool ok = true;
        switch (c.op) {
            case Op::Wait:
                // Wait is the one command that may take zero frames; step then goes straight on to
                // the next command.
                ok = whole(0, 0, kMaxFrames, c.frames);
                break;
            case Op::Tap:
            case Op::Click:
            case Op::Screenshot:
                c.name = arg(0);
                break;
            case Op::Hold:
                c.name = arg(0);
                ok = frames(1);
                break;
            case Op::Down:
                ok = finger(0);
                // The object's name is only stored here. Its place is looked up when the command
                // runs, as the UI may differ by then.
                if (ok && argc == 2)
                    c.name = arg(1), c.atName = true;
                else if (ok)
                    ok = number(1, c.x) && number(2, c.y);
                break;
            case Op::Move:
                ok = finger(0) && number(1, c.x) && number(2, c.y);
                break;
            case Op::Up:
                ok = finger(0);
                break;
            case Op::Drag:
                ok = finger(0) && number(1, c.x) && number(2, c.y) && frames(3);
                break;
            case Op::Stick:
                ok = number(0, c.x) && number(1, c.y) && frames(2);
                break;
            case Op::Key:
                if (arg(0) != "down" && arg(0) != "up") {
                    error = where() + "key takes \"down\" or \"up\" and a key name";
                    return false;
                }
                c.keyDown = arg(0) == "down";
                // The id field carries the key code here; for the touch commands it is the finger,
                // for pad the side or the button.
                c.id = int(keyFromName(arg(1)));
                if (KeyCode(c.id) == KeyCode::None) {
                    error = where() + "unknown key \"" + arg(1) + "\"";
                    return false;
                }
                break;
            case Op::Text:
                // The words are joined by single spaces, so a run of blanks in the script shrinks
                // to one. With no arguments the text stays empty.
                for (int k = 0; k < argc; ++k)
                    c.name += (k ? " " : "") + arg(k);
                break;
            case Op::Quit:
                break;
            case Op::Pad: {
                using P = InputDriver::PadOp;
                const std::string& what = arg(0);
                auto side = [&](int k) {
                    if (arg(k) == "left" || arg(k) == "right") {
                        c.id = arg(k) == "left" ? 0 : 1;
                        return true;
                    }
                    error = where() + "pad " + what + " takes left or right";
                    return false;
                };
                auto button = [&](int k) {
                    PadButton b = padButtonFromName(arg(k));
                    if (b == PadButton::Count) {
                        error = where() + "unknown controller button \"" + arg(k) + "\"";
                        return false;
                    }
                    c.id = int(b);
                    return true;
                };
                // Counts the arguments including the pad word itself: "pad stick left 0 1" has
                // four.
                auto count = [&](int n, const char* usage) {
                    if (argc == n) return true;
                    error = where() + "pad " + what + " " + usage;
                    return false;
                };
                auto inRange = [&](float v, float lo) {
                    if (v >= lo && v <= 1.0f) return true;
                    error = where() + "pad " + what + " takes values from " + (lo < 0 ? "-1" : "0") + " to 1";
                    return false;
                };
                if (what == "stick") {
                    c.pad = std::uint8_t(P::Stick);
                    // The order of the chain matters: count comes first, so that arg never reads
                    // past the words, and the ranges are checked only after both numbers have been
                    // read.
                    ok = count(4, "takes left or right and X Y") && side(1) && number(2, c.x) &&
                         number(3, c.y) && inRange(c.x, -1) && inRange(c.y, -1);
                } else if (what == "trigger") {
                    c.pad = std::uint8_t(P::Trigger);
                    ok = count(3, "takes left or right and a value") && side(1) && number(2, c.x) &&
                         inRange(c.x, 0);
                } else if (what == "button") {
                    c.pad = std::uint8_t(P::Button);
                    ok = count(3, "takes a button and down or up") && button(1);
                    if (ok && arg(2) != "down" && arg(2) != "up") {
                        error = where() + "pad button takes a button and down or up";
                        return false;
                    }
                    c.keyDown = ok && arg(2) == "down";
                } else if (what == "press") {
                    c.pad = std::uint8_t(P::Press);
                    ok = count(2, "takes a button") && button(1);
                } else if (what == "connect" || what == "disconnect") {
                    c.pad = std::uint8_t(what == "connect" ? P::Connect : P::Disconnect);
                    ok = count(1, "takes nothing more");
                } else {
                    error = where() + "pad takes stick, trigger, button, press, connect or disconnect";
                    return false;
                }
                break;
            }
            case Op::WalkTo:
            case Op::Face: {
                // X Z, or the name of an object; then, for walkto, the frames it may take
                float x = 0;
                // The first word decides the form. "walkto 3 4 600" has at 2 and reads the frames
                // from argument 2; "walkto Door 600" has at 1 and reads them from argument 1. An
                // object whose name is itself a number can therefore not be given by name.
                int at = toFloat(arg(0), x) ? 2 : 1;
                if (argc < at || argc > at + (c.op == Op::WalkTo ? 1 : 0)) {
                    error = where() + "\"" + name + "\" takes X Z or the name of an object" +
                            (c.op == Op::WalkTo ? ", then the frames it may take" : "");
                    return false;
                }
                if (at == 1)
                    c.name = arg(0), c.atName = true;
                else
                    ok = number(0, c.x) && number(1, c.y);
                if (ok && argc > at) ok = frames(at);
                break;
            }
        }
        if (!ok) return false;
        out.push_back(std::move(c));
    }
    return true;
}

InputDriver::InputDriver(World& world) : world_(world) {}

// Starts the script from the top and drops any steering, old error and quit. Fingers that are
// down, drags under way and queued lifts are left as they are.
void InputDriver::setScript(std::vector<InputCommand> commands, std::string file) {
    commands_ = std::move(commands);
    file_ = std::move(file);
    pc_ = 0;
    blockFrames_ = 0;
    error_.clear();
    quit_ = false;
    steer_.active = false;
}

// The same seed starts the same series of random draws, so a run repeats as long as the world it
// plays in does too.
void InputDriver::setMonkey(std::uint64_t seed) {
    monkey_ = true;
    rng_.seed(seed ^ 0x9e3779b97f4a7c15ull);
}

// Opening with "w" empties a file that is already there.
bool InputDriver::setRecord(const std::string& path, std::string& error) {
    rec_.reset(std::fopen(path.c_str(), "w"));
    if (!rec_) {
        error = path + ": cannot be written";
        return false;
    }
    std::fprintf(rec_.get(),
                 "# input recorded by gloam; play it back with --input and the same --dt and --seed\n");
    // beforeFrame raises frame_ before it makes any event, so frame 1 is the base that needs no
    // wait. An event in frame 5 is written after "wait 4"; on playback that wait is set in frame 1
    // and runs out in frame 5.
    lastRecordedFrame_ = 1;
    return true;
}

// Writes the frames passed since the last recorded event as one wait, then the event. Events of
// the same frame follow each other with no wait between them and so play back in one frame.
void InputDriver::record(const std::string& line) {
    if (!rec_) return;
    if (frame_ > lastRecordedFrame_) {
        std::fprintf(rec_.get(), "wait %lld\n", frame_ - lastRecordedFrame_);
        lastRecordedFrame_ = frame_;
    }
    std::fprintf(rec_.get(), "%s\n", line.c_str());
    // Flushing after each event keeps the recording usable up to its last line if the run ends
    // abruptly.
    std::fflush(rec_.get());
}

namespace {
// Nine significant digits are enough for a float to read back as exactly the same value.
std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}
}  // namespace

void InputDriver::fingerDown(int id, Vector2 p) {
    board_.down(id, p);
    if (rec_) record("down " + std::to_string(id) + " " + num(p.x) + " " + num(p.y));
}
// A move to where the finger already is does nothing, which keeps such lines out of the recording.
void InputDriver::fingerMove(int id, Vector2 p) {
    if (board_.isDown(id) && board_.position(id) == p) return;
    board_.move(id, p);
    if (rec_) record("move " + std::to_string(id) + " " + num(p.x) + " " + num(p.y));
}
void InputDriver::fingerUp(int id) {
    board_.up(id);
    // monkeyFrame reads this, to put no finger down in a frame in which one was lifted.
    lifted_ = frame_;
    if (rec_) record("up " + std::to_string(id));
}
// Keys go straight to the world's input, unlike touches, which wait on the board until the end of
// beforeFrame.
void InputDriver::keyEvent(KeyCode k, bool down) {
    world_.input().setKey(k, down);
    if (rec_) record(std::string("key ") + (down ? "down " : "up ") + keyName(k));
}

void InputDriver::padConnected(bool connected) {
    Input& in = world_.input();
    if (in.padConnected() == connected) return;
    in.setPadConnected(connected);
    // A queued release would otherwise still come due and call padButton, which connects the
    // controller again.
    if (!connected) padReleases_.clear();
    if (rec_) record(connected ? "pad connect" : "pad disconnect");
}

// Using a button implies a controller, so the connection is made, and recorded, first. A button
// already in the wanted state gives no event.
void InputDriver::padButton(PadButton b, bool down) {
    if (b >= PadButton::Count) return;
    padConnected(true);
    Input& in = world_.input();
    if (in.padButton(b) == down) return;
    in.setPadButton(b, down);
    if (rec_) record(std::string("pad button ") + padButtonName(b) + (down ? " down" : " up"));
}

// Triggers are held to 0 to 1 and stick axes to -1 to 1. Infinity and NaN are dropped before the
// clamp, and before the controller counts as connected.
void InputDriver::padAxis(PadAxis a, float value) {
    if (a >= PadAxis::Count || !std::isfinite(value)) return;
    bool trigger = a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger;
    value = mathf::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    padConnected(true);
    Input& in = world_.input();
    if (in.padAxis(a) == value) return;
    in.setPadAxis(a, value);
    if (!rec_) return;
    if (trigger) {
        record(std::string("pad trigger ") + (a == PadAxis::LeftTrigger ? "left " : "right ") + num(value));
    } else {
        // The script's stick command names both axes, so a change in one is recorded with the
        // other's present value: LeftX going to 0.5 while LeftY is 0 writes "pad stick left 0.5
        // 0".
        bool left = a == PadAxis::LeftX || a == PadAxis::LeftY;
        float x = in.padAxis(left ? PadAxis::LeftX : PadAxis::RightX);
        float y = in.padAxis(left ? PadAxis::LeftY : PadAxis::RightY);
        record(std::string("pad stick ") + (left ? "left " : "right ") + num(x) + " " + num(y));
    }
}

void InputDriver::padCommand(const InputCommand& c) {
    switch (PadOp(c.pad)) {
        case PadOp::Stick:
            padAxis(c.id == 0 ? PadAxis::LeftX : PadAxis::RightX, c.x);
            padAxis(c.id == 0 ? PadAxis::LeftY : PadAxis::RightY, c.y);
            break;
        case PadOp::Trigger:
            padAxis(c.id == 0 ? PadAxis::LeftTrigger : PadAxis::RightTrigger, c.x);
            break;
        case PadOp::Button:
            padButton(PadButton(c.id), c.keyDown);
            break;
        case PadOp::Press:
            padButton(PadButton(c.id), true);
            // The button stays down for one frame: beforeFrame lets it go at the start of the
            // next, before the script goes on. The script itself does not wait, so the commands
            // after a press run in the same frame.
            padReleases_.push_back({PadButton(c.id), frame_ + 1});
            break;
        case PadOp::Connect:
        case PadOp::Disconnect:
            padConnected(PadOp(c.pad) == PadOp::Connect);
            break;
    }
}

// The result is false each time, so that a caller can report and stop with one return.
bool InputDriver::fail(const InputCommand& c, const std::string& what) {
    error_ = file_ + ":" + std::to_string(c.line) + ": " + what;
    return false;
}

// On null the error is already set, so callers just return false.
GameObject* InputDriver::uiObject(const InputCommand& c, const std::string& name) {
    GameObject* go = findActiveUiObject(world_, name);
    if (!go) fail(c, "no active UI object named \"" + name + "\"");
    return go;
}

// Gives the lowest id that the board does not hold and that has no lift queued. Without the second
// check an old lift could raise the new finger that took over its id.
int InputDriver::freeFinger() const {
    for (int id = 0;; ++id)
        if (!board_.has(id)) {
            bool pending = false;
            for (auto& r : releases_)
                if (r.id == id) pending = true;
            if (!pending) return id;
        }
}

// The request is cleared as it is handed over, so each is seen once. An empty string means there
// is none.
std::string InputDriver::takeScreenshotRequest() {
    return std::exchange(screenshot_, std::string());
}

// False means stop, whether from a failed command, an interruption or quit. The frame's touches
// are still applied before it returns.
bool InputDriver::beforeFrame() {
    ++frame_;
    // buttons of "pad press" that are due to come up
    for (size_t i = 0; i < padReleases_.size();) {
        if (padReleases_[i].atFrame <= frame_) {
            padButton(padReleases_[i].button, false);
            // Erasing moves the next entry to index i, so i advances only when nothing was
            // removed.
            padReleases_.erase(padReleases_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // lifts that are due
    for (size_t i = 0; i < releases_.size();) {
        if (releases_[i].atFrame <= frame_) {
            fingerUp(releases_[i].id);
            releases_.erase(releases_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // fingers in motion
    for (size_t i = 0; i < motions_.size();) {
        Motion& m = motions_[i];
        ++m.done;
        // done has already been raised, so a drag over 4 frames goes through 0.25, 0.5, 0.75 and 1
        // and ends on its target. With no frames it goes there at once instead of dividing by
        // zero.
        float t = m.frames > 0 ? float(m.done) / float(m.frames) : 1.0f;
        fingerMove(m.id, Vector2::lerp(m.from, m.to, t));
        if (m.done >= m.frames) {
            // The lift is queued for the next frame, so the finger spends one frame at the end of
            // its path before it goes up.
            if (m.releaseAtEnd) releases_.push_back({m.id, frame_ + 1});
            motions_.erase(motions_.begin() + long(i));
        } else {
            ++i;
        }
    }
    bool ok = true;
    if (steer_.active) ok = steer(commands_[size_t(std::max<long long>(0, (long long)pc_ - 1))]);
    if (ok && !steer_.active) {
        // With "wait 2" set in frame 5, frame 6 leaves 1 and frame 7 reaches 0 and runs the script
        // on in that same frame.
        if (blockFrames_ > 0) --blockFrames_;
        if (blockFrames_ == 0) ok = step();
    }
    if (monkey_) monkeyFrame();
    pad_.update(world_, board_);
    // This comes last, so that the touches from the lifts, drags, steering, script and random
    // presses above all reach the game in the frame they were made.
    board_.apply(world_.input());
    return ok && !quit_;
}

// Runs commands until one needs later frames, so that keys, moves, text and the like share a
// frame. False comes with error_ set, except after an interruption, which sets interrupted_
// instead.
bool InputDriver::step() {
    while (pc_ < commands_.size()) {
        // a stop asked for from outside (a signal) ends the reading here, whatever the frame holds
        if (interrupt_ && interrupt_()) {
            interrupted_ = true;
            return false;
        }
        const InputCommand& c = commands_[pc_++];
        switch (c.op) {
            case Op::Wait:
                if (c.frames > 0) {
                    blockFrames_ = c.frames;
                    return true;
                }
                break;
            case Op::Tap:
            case Op::Hold: {
                GameObject* go = uiObject(c, c.name);
                if (!go) return false;
                int id = freeFinger();
                fingerDown(id, screenCentre(*go));
                int n = c.op == Op::Hold ? c.frames : 1;
                // The lift and the block end together: a hold of 3 frames begun in frame 10 lifts
                // in frame 13, and since lifts come before the script there, the next command
                // finds the finger up.
                releases_.push_back({id, frame_ + n});
                blockFrames_ = n;
                return true;
            }
            case Op::Click: {
                // down and up before the frame: the press reaches the game all the same
                GameObject* go = uiObject(c, c.name);
                if (!go) return false;
                int id = freeFinger();
                fingerDown(id, screenCentre(*go));
                fingerUp(id);
                break;
            }
            case Op::Down: {
                Vector2 p{c.x, c.y};
                if (c.atName) {
                    GameObject* go = uiObject(c, c.name);
                    if (!go) return false;
                    p = screenCentre(*go);
                }
                fingerDown(c.id, p);
                break;
            }
            case Op::Move:
                if (!board_.isDown(c.id)) return fail(c, "finger " + std::to_string(c.id) + " is not down");
                fingerMove(c.id, {c.x, c.y});
                break;
            case Op::Up:
                if (!board_.isDown(c.id)) return fail(c, "finger " + std::to_string(c.id) + " is not down");
                fingerUp(c.id);
                break;
            case Op::Drag: {
                if (!board_.isDown(c.id)) return fail(c, "finger " + std::to_string(c.id) + " is not down");
                Vector2 from = board_.position(c.id);
                // X and Y are an offset from where the finger is now, not a place on the screen.
                // The finger stays down at the end, so that further drags can follow until an up
                // command lifts it.
                motions_.push_back({c.id, from, from + Vector2{c.x, c.y}, c.frames, 0, false});
                blockFrames_ = c.frames;
                return true;
            }
            case Op::Stick: {
                GameObject* go = uiObject(c, "Joystick");
                if (!go) return false;
                auto* js = go->getComponent<Joystick>();
                if (!js) return fail(c, "the object named \"Joystick\" has no joystick");
                auto [centre, radius] = joystickReach(*go, *js);
                int id = freeFinger();
                fingerDown(id, centre);
                // The push is cut to the unit circle: 1, 1 becomes about 0.71, 0.71, which keeps
                // the finger within the joystick's reach.
                Vector2 target = centre + Vector2::clampMagnitude({c.x, c.y}, 1.0f) * radius;
                // the push reaches its place on the next frame and is held there
                motions_.push_back({id, centre, target, 1, 0, false});
                releases_.push_back({id, frame_ + c.frames});
                blockFrames_ = c.frames;
                return true;
            }
            case Op::Key:
                keyEvent(KeyCode(c.id), c.keyDown);
                break;
            case Op::Text:
                world_.input().addTextInput(c.name);
                if (rec_) record("text " + c.name);
                break;
            case Op::Quit:
                quit_ = true;
                return true;
            case Op::Screenshot:
                // The name waits for takeScreenshotRequest; a second screenshot command before
                // then replaces it.
                screenshot_ = c.name;
                break;
            case Op::Pad:
                padCommand(c);
                break;
            case Op::WalkTo:
            case Op::Face: {
                // The command keeps the ground point in x and y, so its y is the world's Z.
                steer_.x = c.x;
                steer_.z = c.y;
                if (c.atName) {
                    // the object where it stands now: an active one of that name, else any
                    GameObject* go = world_.find(c.name);
                    if (!go)
                        for (auto* o : world_.objects())
                            if (o->name() == c.name) go = o;
                    if (!go) return fail(c, "no object named \"" + c.name + "\"");
                    steer_.x = go->transform().position().x;
                    steer_.z = go->transform().position().z;
                }
                steer_.walk = c.op == Op::WalkTo;
                // Without a count in the script, a walk gets 1200 frames and a turn 300.
                steer_.framesLeft = c.frames > 0 ? c.frames : (steer_.walk ? 1200 : 300);
                steer_.line = c.line;
                steer_.active = true;
                // An id of -1 means steering has no finger down; steer puts them down as it needs
                // them.
                steer_.stickId = steer_.lookId = -1;
                steer_.lastSign = 0;
                return steer(c);
            }
        }
    }
    // The end of the script does not end the run: frames go on until a quit or until the caller
    // stops.
    return true;
}

namespace {

// What a random finger never presses: the controls bound to an operation that erases the player's
// progress or ends the run. A run of random touches is there to play all of its frames.
constexpr std::string_view kOffLimits[] = {
    "deleteAllFiles.Crash",           // the progress reset
    "deleteAllFiles.DeleteAllFiles",  // the progress reset, then quitting
    "MainMenuController.CloseGame",   // quitting
    "NewGame.StartOver",              // a new game: the levels' progress goes
};

// Looks through the described fields of each component for events, and compares the call each one
// is bound to with the list above. The match is on the exact text, so a renamed operation has to
// be renamed in the list too. Components without a type table are passed over.
bool endsOrErases(World& world, GameObject& go) {
    for (auto& c : go.components()) {
        const ComponentType* type = world.types().find(c->typeName());
        if (!type || !type->table) continue;
        for (auto& field : type->table->fields) {
            if (field.type->kind != ValueKind::Event) continue;
            auto* event = static_cast<const UIEvent*>(field.access(type->self(c.get())));
            for (auto& b : event->bindings())
                for (auto op : kOffLimits)
                    if (b.call == op) return true;
        }
    }
    return false;
}

PointerHandler* activeHandler(GameObject& go) {
    for (auto& c : go.components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled()) return h;
    return nullptr;
}

GameObject* pressedAt(World& world, Vector2 p) {
    return UiSystem::pressTargetAt(world, p);
}

}  // namespace

// Where a finger pressing the touch area `area` lands on the area itself: its middle, or the point
// nearest it that no control on top covers (the look area lies under the right thumb's buttons).
Vector2 openSpot(World& world, GameObject& area) {
    Rect r = area.transform().screenRect();
    Vector2 best = r.center();
    if (pressedAt(world, best) == &area) return best;
    // Negative means no open point has been found yet. If none turns up, the middle is returned
    // although it is covered.
    float bestDistance = -1;
    constexpr int kSteps = 12;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j) {
            // The 13 by 13 points run from 5% to 95% of each side: across a width of 200 they go
            // from 10 to 190, clear of the edges.
            Vector2 p{r.x + r.width * (0.05f + 0.9f * float(i) / kSteps),
                      r.y + r.height * (0.05f + 0.9f * float(j) / kSteps)};
            float d = Vector2::distance(p, r.center());
            if (pressedAt(world, p) == &area && (bestDistance < 0 || d < bestDistance)) {
                best = p;
                bestDistance = d;
            }
        }
    return best;
}

namespace {

bool aListIsOpen(World& world) {
    for (auto* dd : world.componentsOf<Dropdown>())
        if (dd->isExpanded() && dd->isActiveAndEnabled()) return true;
    return false;
}

}  // namespace

// Steers the player with touches only: a look drag turns it toward the point and, for walkto, a
// finger on the joystick pushes it forward until it stands within half a unit.
bool InputDriver::steer(const InputCommand& c) {
    GameObject* player = nullptr;
    auto tagged = world_.findAllWithTag("Player");
    if (!tagged.empty()) player = tagged.front();
    if (!player) return fail(c, "there is no active object tagged \"Player\" to steer");
    Vector3 pos = player->transform().position();
    Vector3 fwd = player->transform().forward();
    Vector2 toTarget{steer_.x - pos.x, steer_.z - pos.z};
    float dist = toTarget.magnitude();
    // Yaw is measured from +Z toward +X, so facing +X is 90 degrees. toTarget holds the Z
    // difference in its y, which is why the next line passes x and y in the same order.
    float yawNow = std::atan2(fwd.x, fwd.z) * mathf::kRad2Deg;
    float yawWant = std::atan2(toTarget.x, toTarget.y) * mathf::kRad2Deg;
    // Brings the difference into -180 to 180, the shorter way round: from 170 to -170 it is 20,
    // not -340.
    float err = std::remainder(yawWant - yawNow, 360.0f);
    // A point nearly straight behind: keep turning the way the last frame turned, so that the
    // sign of a half turn does not flip from frame to frame.
    if (std::fabs(err) > 170.0f && steer_.lastSign != 0)
        err = std::copysign(std::fabs(err), float(steer_.lastSign));
    steer_.lastSign = err > 0 ? 1 : (err < 0 ? -1 : 0);
    // A walk ends by distance alone, whichever way the player faces. A turn ends within 2 degrees,
    // or when the point is at the player's own place, where there is no direction to face.
    bool arrived = steer_.walk ? dist < 0.5f : std::fabs(err) < 2.0f || dist < 1e-3f;
    auto release = [&] {
        if (steer_.lookId >= 0 && board_.isDown(steer_.lookId)) fingerUp(steer_.lookId);
        if (steer_.stickId >= 0 && board_.isDown(steer_.stickId)) fingerUp(steer_.stickId);
        steer_.lookId = steer_.stickId = -1;
    };
    if (arrived) {
        release();
        steer_.active = false;
        blockFrames_ = 1;  // the lifts land in this frame; the script goes on in the next
        return true;
    }
    // The count covers calls of steer, the first one included: with a limit of 1 the first call
    // goes ahead and the second fails. Both fingers are lifted before failing, so that none stays
    // down.
    if (--steer_.framesLeft < 0) {
        release();
        steer_.active = false;
        char b[160];
        std::snprintf(b, sizeof b, "%s (%.2f, %.2f) not reached in time: the player stands at (%.2f, %.2f)",
                      steer_.walk ? "walkto" : "face", steer_.x, steer_.z, pos.x, pos.z);
        return fail(c, b);
    }
    // look: a finger on the look area moves right to turn right
    GameObject* look = findActiveUiObject(world_, "LookArea");
    // This limit lies below the 2 degrees that end a turn, so the drag does not stop short of
    // arriving.
    if (look && std::fabs(err) >= 1.0f) {
        // The finger only lands in this frame; the drag starts with the next call.
        if (steer_.lookId < 0 || !board_.isDown(steer_.lookId)) {
            steer_.lookId = freeFinger();
            fingerDown(steer_.lookId, openSpot(world_, *look));
        } else {
            Vector2 p = board_.position(steer_.lookId);
            // The step shrinks with the angle left, so that the turn eases in: 90 degrees gives
            // 31.5, cut to 30, while 20 degrees gives 7.
            float dx = mathf::clamp(err * 0.35f, -30.0f, 30.0f);
            Rect r = look->transform().screenRect();
            if (p.x + dx < r.x + 2 || p.x + dx > r.x + r.width - 2) {
                fingerUp(steer_.lookId);  // start a new drag from the middle next frame
                steer_.lookId = -1;
            } else {
                fingerMove(steer_.lookId, {p.x + dx, p.y});
            }
        }
    } else if (steer_.lookId >= 0 && board_.isDown(steer_.lookId)) {
        fingerUp(steer_.lookId);
        steer_.lookId = -1;
    }
    // walk: push the joystick forward while roughly facing the point
    if (steer_.walk) {
        GameObject* js = findActiveUiObject(world_, "Joystick");
        auto* joy = js ? js->getComponent<Joystick>() : nullptr;
        // With no active joystick nothing pushes the player, and a walk that does not arrive some
        // other way ends when its frames run out.
        if (joy) {
            auto [centre, radius] = joystickReach(*js, *joy);
            // When 30 degrees or more off, the finger rests at the centre, so the player turns
            // before walking. After that the push follows the distance: full from 1 unit outward,
            // 0.7 at 0.7 units, to slow down near the point.
            float push = std::fabs(err) < 30.0f ? mathf::clamp(dist, 0.35f, 1.0f) : 0.0f;
            if (steer_.stickId < 0 || !board_.isDown(steer_.stickId)) {
                steer_.stickId = freeFinger();
                fingerDown(steer_.stickId, centre);
            } else {
                fingerMove(steer_.stickId, centre + Vector2{0, push * radius});
            }
        }
    }
    return true;
}

void InputDriver::monkeyFrame() {
    std::uniform_int_distribution<int> pct(0, 99);
    // About a quarter of the frames try to put a finger down.
    if (pct(rng_) >= 25) return;
    // A finger lifted in this frame may press a button that opens something over the place looked
    // at below before the new finger lands (the reset's question over the advanced panel): a
    // frame in which a finger lifts puts none down.
    if (lifted_ == frame_) return;
    // the active HUD elements a finger could press, but for those that end the run or erase progress
    std::vector<GameObject*> targets;
    for (auto* go : UiSystem::drawOrder(world_))
        if (activeHandler(*go) && !endsOrErases(world_, *go)) targets.push_back(go);
    // This also protects the next line, where size() - 1 would wrap round on an empty list.
    if (targets.empty()) return;
    GameObject* go = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(rng_)];
    Rect r = go->transform().screenRect();
    int id = freeFinger();
    // Ids 0 to 9 allow ten fingers at most; with all of them taken, the frame adds none.
    if (id > 9) return;
    // The distribution needs its upper bound to be no lower than its lower one. On an element 1
    // wide, the max makes both r.x + 1.
    std::uniform_real_distribution<float> ux(r.x + 1, std::max(r.x + 1, r.x + r.width - 1));
    std::uniform_real_distribution<float> uy(r.y + 1, std::max(r.y + 1, r.y + r.height - 1));
    Vector2 p{ux(rng_), uy(rng_)};
    // Another control may lie over the one chosen; the press goes to that one, so it is the one
    // looked at. (An open list takes the press itself.)
    if (!aListIsOpen(world_))
        if (GameObject* pressed = pressedAt(world_, p); pressed && endsOrErases(world_, *pressed)) return;
    fingerDown(id, p);
    int frames = std::uniform_int_distribution<int>(1, 40)(rng_);
    std::uniform_real_distribution<float> d(-120, 120);
    // The finger drifts up to 120 each way on both axes over 1 to 40 frames. The final true queues
    // its lift, since no script command will follow to raise it.
    motions_.push_back({id, p, p + Vector2{d(rng_), d(rng_)}, frames, 0, true});
}

}  // namespace gloam
