// One run of the game, whichever front end drives it: the world wired for the run, the scene of
// --scene (else the first of the build list), the input script, the monkey and the recording, the
// keyboard on the HUD, the frame budget, the stop signals, screenshots, --stats, the store's flush
// on quit and on going to the background, and the exit code.
//
// A front end is a pump over a session: it turns its device's events into the session's touches,
// keys and text, and shows the frames. It owns no loop of the game's: the headless run and the
// window call the pump's body in a loop, a browser page calls it once per animation frame (it can
// neither block nor sleep, and simply leaves the pacing to the browser).
//
//   RunSession session(opts);                  // the world for the run
//   session.setPresenter(&screen);             // a front end with a screen; headless has none
//   session.resize(w, h);                      // and whenever the drawable's size changes
//   if (int rc = session.start()) return rc;   // the scene opens; the input is ready
//
//   // the pump's body, once a frame while session.running():
//   session.beginFrame();                      // a new frame of input
//   ...device events: session.fingerDown/Move/Up(), key(), keyRepeat(), text(), mouseButton(),
//      mousePosition(), padConnected(), padButton(), padAxis(), resize(), focusLost(),
//      background(), requestQuit()
//   session.frame();                           // input driver, the world's step, draw, screenshot,
//                                              // present, end of frame (the store's commit)
//   if (session.storeCommitted()) ...          // a page mirroring the store's folder writes it back
//   if (auto due = session.nextFrameDue()) ... // a pump that may sleep waits until then
//
//   return session.finish();                   // the store flushed, the exit code
//
// An SDL front end hands each event to SdlInput (engine/app/sdl_input.h), which makes the input
// calls above. A browser page runs the body from its animation-frame callback, calls finish() and
// cancels the callback once running() is false, and calls background() when it is hidden, so
// that the store reaches its folder before the page writes the folder back.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/keyboard_hud.h"

namespace gloam {

class InputDriver;
struct InputCommand;
struct Bitmap;
struct FrameStats;

// SIGINT, SIGTERM and SIGHUP from now on end the run at the next frame (and a frame's input in
// the middle): the run stops, the store is flushed and the program exits 0.
void catchStopSignals();
// The stop signal that has arrived, or 0.
int stopSignal();

// A frame's step and when the next frame is due. A scripted or screenshot run is reproducible: a
// fixed step (--dt). Otherwise the step is the real time since the last, clamped so that a stall (a
// dragged window) is no leap. A paced run waits for the target frame rate; 0 and less, or 1000 and
// more, mean as fast as it goes.
class FrameBudget {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr float kMinStep = 1e-4f, kMaxStep = 0.1f;

    FrameBudget(bool fixed, float fixedStep, bool paced) : fixed_(fixed), paced_(paced), step_(fixedStep) {}
    // The budget of a run with these options: fixed when headless, scripted, a monkey's or a
    // screenshot's; paced in a window, unless only the screenshot matters.
    static FrameBudget forRun(const AppOptions& opts);
    bool fixed() const { return fixed_; }
    bool paced() const { return paced_; }
    // The real clock starts here.
    void start(Clock::time_point now) { last_ = now; }
    // The step of the frame that begins at `now`.
    float step(Clock::time_point now);
    // When the frame after the one that began at `frameStart` is due; none: at once.
    std::optional<Clock::time_point> due(Clock::time_point frameStart, int targetFrameRate) const;

  private:
    bool fixed_, paced_;
    float step_;
    Clock::time_point last_{};
};

// What a front end with a screen does for the session's frames.
class FramePresenter {
  public:
    virtual ~FramePresenter() = default;
    // Draws the world's frame (the 3-D view and the UI) into the back buffer.
    virtual void draw(World& world) = 0;
    // What draw() drew, for a screenshot; false when it cannot be read back.
    virtual bool readFrame(Bitmap& out) = 0;
    // Shows the drawn frame.
    virtual void present() = 0;
    // The renderer's figures of the last frame, for --stats.
    virtual FrameStats stats() const = 0;
};

// What one frame took, in milliseconds: the whole frame's work (without the wait for the pace), the
// world's step, and the renderer's figures: its own preparing, the 3-D view, the UI and the image effects.
struct FrameTimes {
    double frameMs = 0, updateMs = 0, prepareMs = 0, sceneMs = 0, uiMs = 0, effectsMs = 0;
    int drawCalls = 0;
    long long triangles = 0;
};

class RunSession {
  public:
    using Clock = FrameBudget::Clock;

    // A run of these options on the world they describe (the store's folder, assets and test scenes).
    explicit RunSession(const AppOptions& opts);
    RunSession(const AppOptions& opts, const WorldSetup& setup);
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    World& world() { return *wired_.world; }
    const WiredWorld& wired() const { return wired_; }
    InputDriver& input() { return *driver_; }
    const std::string& assetsDir() const { return setup_.assetsDir; }
    const WorldSetup& setup() const { return setup_; }
    const FrameBudget& budget() const { return budget_; }

    void setPresenter(FramePresenter* presenter) { presenter_ = presenter; }
    // Opens the run's scene with its input ready: 0, else the exit code (the problem printed).
    int start();

    // The device's input, between beginFrame() and frame(). Finger ids are the game's: 0 and up
    // for fingers, -1 for the mouse.
    void fingerDown(int id, Vector2 p);
    void fingerMove(int id, Vector2 p);
    void fingerUp(int id);
    // A key of a real keyboard: into the input, and pressing the HUD's controls as a finger would.
    void key(KeyCode k, bool down);
    // A held key's repeat: a held Backspace goes on deleting; other repeats change nothing.
    void keyRepeat(KeyCode k);
    void text(const std::string& typed);
    void mouseButton(int button, bool down);  // 1 right, 2 middle (the left one is finger -1)
    void mousePosition(Vector2 p);
    // The game controller: plugged in or out (out lets go of what it held), its buttons and axes
    // (sticks -1..1 with y up, triggers 0..1). It presses the HUD's controls and works the menus.
    void padConnected(bool connected);
    bool padConnected() { return world().input().padConnected(); }
    void padButton(PadButton b, bool down);
    void padAxis(PadAxis a, float value);
    void resize(int width, int height);
    // The pixels per inch the display reports (0: it does not say); --dpi has the last word.
    void setDisplayDpi(float dpi);
    // The device no longer reaches the game (the window lost the focus): what was held is let go.
    void focusLost();
    // The game goes to the background (or may be closed without warning): the store is flushed.
    void background();
    // The player closed the window: the run ends before the next frame.
    void requestQuit() { quit_ = true; }
    // An input field has the focus: a system keyboard is wanted.
    bool typing();

    void beginFrame();
    // One frame of the game, unless the run has ended (a stop signal, a quit, the input's end or
    // failure, the last of --frames).
    void frame();
    bool running() const { return !stopped_ && (frameLimit_ < 0 || played_ < frameLimit_); }
    long long framesPlayed() const { return played_; }
    // Changes to the store reached the disk since the frame before (the writer may write a frame's
    // changes while the next frame plays).
    bool storeCommitted() const { return committed_; }
    // When the next frame is due by the target frame rate; none: at once.
    std::optional<Clock::time_point> nextFrameDue() const;
    // Ends the run: --dump-ui written, the store flushed, the headless --stats; the program's exit
    // code.
    int finish();

    // The tools' way in (engine/tools), between frames:
    // An input script started in the middle of the run, in place of what the input played. Its
    // end and its failure do not end the run: `done` hears "" once it has played, or its error.
    void playScript(std::vector<InputCommand> commands, std::string file,
                    std::function<void(const std::string& error)> done);
    // A PNG of the next frame drawn; `done` hears "" once it is written, or what went wrong.
    void requestScreenshot(std::string path, std::function<void(const std::string& error)> done);
    // --stats from now on, or no more.
    void setStats(bool on);
    bool statsOn() const { return stats_ != nullptr; }
    // The figures of the last frame played.
    const FrameTimes& lastFrameTimes() const { return last_; }

  private:
    int prepareInput();
    // Writes what the presenter drew; false with the problem printed and in `error`.
    bool screenshot(const std::string& path, std::string& error);
    bool dumpUi();

    AppOptions opts_;
    WorldSetup setup_;
    WiredWorld wired_;
    std::unique_ptr<InputDriver> driver_;
    FramePresenter* presenter_ = nullptr;
    FrameBudget budget_;
    KeyboardHud hud_;
    bool keyboard_ = false;  // a real keyboard has spoken: the HUD follows its keys
    std::set<int> fingers_;  // the device's fingers down
    long long frameLimit_ = -1;
    long long played_ = 0;
    bool stopped_ = false, quit_ = false, committed_ = false;
    std::uint64_t framesOnDisk_ = 0;  // the store's, at the end of the last frame
    int rc_ = 0;
    Clock::time_point frameStart_{}, since_{};
    struct Stats;
    std::unique_ptr<Stats> stats_;
    FrameTimes last_;
    std::function<void(const std::string&)> scriptDone_;
    std::string shotPath_;
    std::function<void(const std::string&)> shotDone_;
};

}  // namespace gloam
