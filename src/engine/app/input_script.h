// Input scripts: timed input played through the same touches a player makes.
//
//   # comments, one command a line
//   wait N               N frames
//   tap NAME             pointer down at the centre of the active UI object NAME, up the next frame
//   click NAME           pointer down and up at the centre of NAME before this frame (a tap shorter
//                        than a frame: down in this frame, up in the next)
//   hold NAME N          pointer down on NAME for N frames
//   down ID NAME | down ID X Y     a finger (ID >= 0; a negative ID is the mouse) goes down
//   move ID X Y          that finger moves to X, Y (pixels, origin bottom left)
//   up ID                that finger lifts
//   drag ID DX DY N      finger ID moves by DX, DY pixels over N frames
//   stick X Y N          pushes the on-screen joystick toward X, Y in -1..1 for N frames, then lets go
//   key down K | key up K
//   text WORDS           types WORDS into the focused input field
//   walkto X Z [FRAMES]  steers the player by touches to within half a unit of X, Z
//   walkto NAME [FRAMES] the same, to where the object NAME stands (an active one of that name,
//                        else any)
//   face X Z | face NAME turns the player by a look drag to face X, Z or the object NAME
//   pad stick left|right X Y   a game controller's stick pushed to X, Y in -1..1 (y forward);
//                        it stays there until the next such command (0 0 lets go)
//   pad trigger left|right V   a trigger pulled to V in 0..1
//   pad button B down|up a controller's button held or let go (a b x y back guide start leftstick
//                        rightstick leftshoulder rightshoulder dpup dpdown dpleft dpright)
//   pad press B          that button down in this frame, up in the next
//   pad connect | pad disconnect   the controller plugged in or pulled out (any other pad
//                        command plugs it in)
//   screenshot FILE      (rendering runs) writes a PNG of this frame
//   quit                 ends the run
// A command naming an object that is not there or not active is an error with its line number.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/app/pad_hud.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace gloam {

// One command, read and checked. Small, so that a script of millions of lines fits.
struct InputCommand {
    enum class Op : std::uint8_t {
        Wait,
        Tap,
        Click,
        Hold,
        Down,
        Move,
        Up,
        Drag,
        Stick,
        Key,
        Text,
        Quit,
        WalkTo,
        Face,
        Screenshot,
        Pad
    };
    int line = 0;
    Op op = Op::Wait;
    bool atName = false;   // down, walkto, face: at the object `name`, not at x, y
    bool keyDown = false;  // key: down or up
    int id = 0;            // the finger, the key, or the controller's button, stick or trigger
    std::uint8_t pad = 0;  // pad: what it does (InputDriver::PadOp)
    int frames = 0;        // frames to wait, hold, drag, push or steer; 0: the command's own default
    float x = 0, y = 0;    // a point (walkto and face: x, z), a move or a push
    std::string name;      // an object's name, the typed text or a file
};

// Reads a script; false with "FILE:LINE: problem" in `error` when a line is malformed.
bool parseInputScript(const std::string& text, const std::string& file, std::vector<InputCommand>& out,
                      std::string& error);

// The name of a controller's button in input scripts ("a", "dpup", ...), and the button of a name
// (PadButton::Count for none).
const char* padButtonName(PadButton b);
PadButton padButtonFromName(const std::string& name);

// Where a finger pressing the touch area `area` lands on the area itself: its middle, or the point
// nearest it that no control on top covers.
Vector2 openSpot(World& world, GameObject& area);

// Feeds a world frame by frame from a script, a recording or random touches.
class InputDriver {
  public:
    explicit InputDriver(World& world);

    void setScript(std::vector<InputCommand> commands, std::string file);
    // Random touches on the HUD for the whole run.
    void setMonkey(std::uint64_t seed);
    // Writes every input event of the run, as an input script that plays it back.
    bool setRecord(const std::string& path, std::string& error);
    // Asked before each command: true ends the reading in mid-frame, and beforeFrame() then
    // returns false with interrupted() set (a stop signal must not wait for a frame of a million
    // commands).
    void setInterrupt(std::function<bool()> stop) { interrupt_ = std::move(stop); }
    bool interrupted() const { return interrupted_; }

    // Before World::tick: runs the commands of this frame and writes the touches into the input.
    // False when the script failed (the error names the line) or asked to quit.
    bool beforeFrame();
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    bool quitRequested() const { return quit_; }
    bool scriptDone() const { return pc_ >= commands_.size() && blockFrames_ == 0 && !steer_.active; }
    // A screenshot the script asked for in this frame, or "".
    std::string takeScreenshotRequest();

    TouchBoard& board() { return board_; }
    // Key events from outside (the desktop's keyboard), so that a recording holds them.
    void keyEvent(KeyCode k, bool down);
    void fingerDown(int id, Vector2 p);
    void fingerMove(int id, Vector2 p);
    void fingerUp(int id);
    // The game controller's state from outside (the desktop's SDL controller), recorded as "pad"
    // commands.
    enum class PadOp : std::uint8_t { Stick, Trigger, Button, Press, Connect, Disconnect };
    void padConnected(bool connected);
    void padButton(PadButton b, bool down);
    void padAxis(PadAxis a, float value);
    const PadHud& padHud() const { return pad_; }

  private:
    bool step();
    bool fail(const InputCommand& c, const std::string& what);
    GameObject* uiObject(const InputCommand& c, const std::string& name);
    int freeFinger() const;
    void monkeyFrame();
    void record(const std::string& line);
    bool steer(const InputCommand& c);

    World& world_;
    TouchBoard board_;
    std::vector<InputCommand> commands_;
    std::string file_;
    size_t pc_ = 0;
    long long frame_ = 0;
    int blockFrames_ = 0;
    std::string error_;
    bool quit_ = false;
    std::string screenshot_;
    std::function<bool()> interrupt_;
    bool interrupted_ = false;

    struct Motion {
        int id;
        Vector2 from, to;
        int frames, done;
        bool releaseAtEnd;
    };
    std::vector<Motion> motions_;
    struct Release {
        int id;
        long long atFrame;
    };
    std::vector<Release> releases_;
    struct Steering {
        bool active = false;
        bool walk = false;
        float x = 0, z = 0;
        int framesLeft = 0;
        int line = 0;
        int stickId = -1, lookId = -1;
        int lastSign = 0;
    } steer_;

    void padCommand(const InputCommand& c);
    PadHud pad_;
    struct PadRelease {
        PadButton button;
        long long atFrame;
    };
    std::vector<PadRelease> padReleases_;

    bool monkey_ = false;
    long long lifted_ = -1;  // the last frame in which a finger lifted
    std::mt19937_64 rng_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> rec_{nullptr, &std::fclose};
    long long lastRecordedFrame_ = 0;
};

}  // namespace gloam
