/*
 * Plays a run of the game one frame at a time, while a pump outside owns the loop and feeds in
 * device events. start() readies the input, opens the scene and only then starts the clocks. In
 * frame() the input driver goes first, then the world's tick with the budget's step, then the
 * presenter's draw, readback and swap, and last the store's turn between frames. Reasons to end
 * collect in stopped_, and failures in rc_, which finish() returns. Stop signals reach this path
 * through one flag that is polled, so no work happens inside the handler.
 */
#include "engine/app/session.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/app/input_script.h"
#include "engine/app/system_services.h"
#include "engine/core/images.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/sqlite_store.h"
#include "engine/text/text_layout.h"
#include "engine/ui/ui_dump.h"

namespace gloam {

namespace fs = std::filesystem;

namespace {

// A signal handler may portably write little else than a volatile sig_atomic_t, so the handler
// just stores the signal's number here.
volatile std::sig_atomic_t gStopSignal = 0;
void onStopSignal(int sig) {
    gStopSignal = sig;
}

double msSince(FrameBudget::Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(FrameBudget::Clock::now() - t).count();
}

}  // namespace

void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR; the run
    // notices the signal by polling the flag.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

int stopSignal() {
    return gStopSignal;
}

// The two choices are separate: a scripted run in a window has a fixed step but still waits for
// the frame rate, a headless run has a fixed step and no wait, and plain play has a measured step
// with the wait.
FrameBudget FrameBudget::forRun(const AppOptions& o) {
    // a screenshot or a scripted run is reproducible, and a screenshot need not wait
    bool fixed = o.headless || !o.screenshot.empty() || !o.inputScript.empty() || o.monkey >= 0;
    return FrameBudget(fixed, o.dt, !o.headless && o.screenshot.empty());
}

// A measured step stays within kMinStep and kMaxStep: a 2 s stall advances the world by 0.1 s.
float FrameBudget::step(Clock::time_point now) {
    float dt = step_;
    if (!fixed_) dt = mathf::clamp(std::chrono::duration<float>(now - last_).count(), kMinStep, kMaxStep);
    last_ = now;
    return dt;
}

std::optional<FrameBudget::Clock::time_point> FrameBudget::due(Clock::time_point frameStart,
                                                               int targetFrameRate) const {
    // The check for 0 and less also keeps the division below from dividing by zero.
    if (!paced_ || targetFrameRate <= 0 || targetFrameRate >= 1000) return std::nullopt;
    // Counted from the frame's start, so the frame's own work uses up part of the wait: at 60
    // frames a second the next is due about 16.7 ms after this one began.
    return frameStart +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate));
}

// --stats: with a screen, the frame time split and averaged over every second; headless, the
// frames played and their time at the end.
struct RunSession::Stats {
    Clock::time_point since = Clock::now();
    int frames = 0;
    double frameMs = 0, updateMs = 0, prepareMs = 0, sceneMs = 0, uiMs = 0, effectsMs = 0;
    long long drawCalls = 0, triangles = 0;

    // Sums frames until at least a second has passed since `since`, then prints the averages. 60
    // frames in 1.2 s print as 50.0 fps. The frame is counted before the division, so n is at
    // least 1.
    void add(const FrameTimes& t) {
        ++frames;
        frameMs += t.frameMs;
        updateMs += t.updateMs;
        prepareMs += t.prepareMs;
        sceneMs += t.sceneMs;
        uiMs += t.uiMs;
        effectsMs += t.effectsMs;
        drawCalls += t.drawCalls;
        triangles += t.triangles;
        double elapsed = std::chrono::duration<double>(Clock::now() - since).count();
        if (elapsed < 1.0) return;
        double n = frames;
        std::printf(
            "stats: %.1f fps, frame %.2f ms (update %.2f, prepare %.2f, scene %.2f, ui %.2f, effects %.2f "
            "ms), %.0f draw calls, %.0f triangles\n",
            n / elapsed, frameMs / n, updateMs / n, prepareMs / n, sceneMs / n, uiMs / n, effectsMs / n,
            double(drawCalls) / n, double(triangles) / n);
        // Flushed so that the line shows at once even when stdout is a pipe or a file.
        std::fflush(stdout);
        *this = Stats{};
    }
};

RunSession::RunSession(const AppOptions& opts) : RunSession(opts, setupFor(opts)) {}

// Members initialise in the order of their declaration: wired_ comes before driver_, which is
// built on the world, and on destruction the driver goes first.
RunSession::RunSession(const AppOptions& opts, const WorldSetup& setup)
    : opts_(opts),
      setup_(setup),
      wired_(makeWorld(setup)),
      driver_(std::make_unique<InputDriver>(*wired_.world)),
      budget_(FrameBudget::forRun(opts)),
      frameLimit_(opts.frames) {
    // A screenshot run with a screen and no --frames plays one frame. With --frames 10 the limit
    // stays, and frame() takes the shot on the tenth.
    if (!opts.headless && !opts.screenshot.empty() && frameLimit_ < 0) frameLimit_ = 1;
    if (opts.stats) stats_ = std::make_unique<Stats>();
    // the screen of --size, --safe-area and --dpi; a window's drawable then gives its own size
    world().setScreenSize(opts.width, opts.height);
    world().setSafeAreaInsets(opts.safeArea);
    world().setScreenDpi(opts.dpi);
}

// Defined here because Stats is complete only in this file, and unique_ptr needs the complete type
// to delete it.
RunSession::~RunSession() = default;

// The input driver's input: the script of --input, the random touches of --monkey and the
// recording of --record. 0 when it is ready, else the exit code, the problem printed.
int RunSession::prepareInput() {
    const AppOptions& o = opts_;
    driver_->setInterrupt([] { return gStopSignal != 0; });
    if (!o.inputScript.empty()) {
        std::error_code ec;
        // Checked first because on some systems a folder opens like a file and fails only on
        // reading, which would blur the message.
        if (fs::is_directory(o.inputScript, ec)) {
            std::fprintf(stderr, "gloam: %s: is a folder, not an input script\n", o.inputScript.c_str());
            return 2;
        }
        std::ifstream f(o.inputScript, std::ios::binary);
        std::string text;
        if (f) text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        if (!f.is_open() || f.bad()) {
            std::fprintf(stderr, "gloam: %s: cannot be read\n", o.inputScript.c_str());
            return 2;
        }
        std::vector<InputCommand> cmds;
        std::string err;
        if (!parseInputScript(text, o.inputScript, cmds, err)) {
            std::fprintf(stderr, "gloam: %s\n", err.c_str());
            // A script that does not parse gives 1; a path or file that cannot be used gives 2.
            return 1;
        }
        driver_->setScript(std::move(cmds), o.inputScript);
    }
    if (o.monkey >= 0) driver_->setMonkey(o.seed);
    if (!o.recordFile.empty()) {
        std::string err;
        if (!driver_->setRecord(o.recordFile, err)) {
            std::fprintf(stderr, "gloam: %s\n", err.c_str());
            return 2;
        }
    }
    return 0;
}

int RunSession::start() {
    SceneManager& sm = *wired_.scenes;
    std::string scene =
        opts_.scene.empty() ? (sm.buildList().empty() ? "" : sm.buildList().front()) : opts_.scene;
    if (sm.indexOf(scene) < 0) {
        std::fprintf(stderr, "gloam: scene \"%s\" is not in the build list (%s/scenes/index.json)\n",
                     scene.c_str(), setup_.assetsDir.c_str());
        return 2;
    }
    // The input is readied before the scene opens, so a bad script ends the start without loading
    // anything.
    if (int rc = prepareInput()) return rc;
    auto problems = sm.openNow(scene);
    for (auto& p : problems)
        std::fprintf(stderr, "%s\n", p.c_str());
    if (!problems.empty()) return 1;
    // The clocks start after the scene has opened, so its loading time enters neither the first
    // measured step nor the headless --stats.
    budget_.start(Clock::now());
    since_ = Clock::now();
    return 0;
}

void RunSession::fingerDown(int id, Vector2 p) {
    driver_->fingerDown(id, p);
    // Remembered so that focusLost() can lift the fingers still down.
    fingers_.insert(id);
}

void RunSession::fingerMove(int id, Vector2 p) {
    driver_->fingerMove(id, p);
}

void RunSession::fingerUp(int id) {
    driver_->fingerUp(id);
    fingers_.erase(id);
}

void RunSession::key(KeyCode k, bool down) {
    driver_->keyEvent(k, down);
    hud_.setKey(k, down);
    // Never set back: from the first key on, frame() updates the HUD's presses before the driver
    // runs.
    keyboard_ = true;
}

void RunSession::keyRepeat(KeyCode k) {
    // Edits the focused field directly, without a new key press going through the driver.
    if (k == KeyCode::Backspace)
        if (InputField* f = focusedInputField(world())) f->backspace();
}

void RunSession::text(const std::string& typed) {
    world().input().addTextInput(typed);
}

void RunSession::mouseButton(int button, bool down) {
    world().input().setMouseButton(button, down);
}

void RunSession::mousePosition(Vector2 p) {
    world().input().setMousePosition(p);
}

void RunSession::padConnected(bool connected) {
    driver_->padConnected(connected);
}

void RunSession::padButton(PadButton b, bool down) {
    driver_->padButton(b, down);
}

void RunSession::padAxis(PadAxis a, float value) {
    driver_->padAxis(a, value);
}

void RunSession::resize(int width, int height) {
    world().setScreenSize(width, height);
}

void RunSession::setDisplayDpi(float dpi) {
    if (opts_.dpi <= 0) world().setScreenDpi(dpi);
}

void RunSession::focusLost() {
    hud_.releaseAll(*driver_);
    // Calls the driver and not this class's fingerUp(), which would erase from the set while the
    // loop walks it.
    for (int id : fingers_)
        driver_->fingerUp(id);
    fingers_.clear();
    // The keys, buttons and axes to release are read from the world's input, and the releases go
    // through the driver as real ones do.
    for (int k = 1; k < int(KeyCode::Count); ++k)
        if (world().input().key(KeyCode(k))) driver_->keyEvent(KeyCode(k), false);
    // the controller stays plugged in, but what it held is let go
    const Input& in = world().input();
    for (int b = 0; b < int(PadButton::Count); ++b)
        if (in.padButton(PadButton(b))) driver_->padButton(PadButton(b), false);
    for (int a = 0; a < int(PadAxis::Count); ++a)
        if (in.padAxis(PadAxis(a)) != 0) driver_->padAxis(PadAxis(a), 0);
}

void RunSession::background() {
    if (auto* store = world().storeModule()) {
        store->flush();
        // Taking the count here keeps the next frame() from reporting this flush as a commit of
        // its own.
        framesOnDisk_ = store->framesOnDisk();  // the caller writes back what the flush wrote
    }
}

bool RunSession::typing() {
    return focusedInputField(world()) != nullptr;
}

// Call it before the frame's device events. The time taken here is the base for both frameMs and
// nextFrameDue().
void RunSession::beginFrame() {
    frameStart_ = Clock::now();
    world().input().beginFrame();
}

void RunSession::frame() {
    // Cleared before the early returns, so a frame that does not play never repeats the last one's
    // commit.
    committed_ = false;
    if (!running()) return;
    // Stops before the tick, so this frame is neither played nor counted.
    if (quit_ || stopSignal()) {
        stopped_ = true;
        return;
    }
    if (keyboard_) hud_.update(world(), *driver_);
    // False has three outcomes. If a script with a waiting `done` failed, its callback hears the
    // error and the frame goes on. Any other failure sets the exit code to 1. Then, unless the
    // driver asked to quit, the run stops here; if it did, this frame still plays and the check at
    // the end of frame() stops the run.
    if (!driver_->beforeFrame()) {
        if (driver_->failed() && scriptDone_) {
            // a script the tools started: it ends, the run goes on
            std::string error = driver_->error();
            driver_->setScript({}, "");
            // Emptied before the call, so the callback may start another script with playScript()
            // without its new `done` being lost or told it was replaced.
            std::exchange(scriptDone_, nullptr)(error);
        } else {
            if (driver_->failed()) {
                std::fprintf(stderr, "gloam: %s\n", driver_->error().c_str());
                rc_ = 1;
            }
            if (!driver_->quitRequested()) {
                stopped_ = true;
                return;
            }
        }
    }
    if (scriptDone_ && driver_->scriptDone()) std::exchange(scriptDone_, nullptr)("");
    auto tickStart = Clock::now();
    world().tick(budget_.step(tickStart));
    double updateMs = msSince(tickStart);
    if (presenter_) {
        presenter_->draw(world());
        std::string shot = driver_->takeScreenshotRequest();
        // played_ does not count this frame yet, hence the + 1: with a limit of 10 the shot falls
        // where played_ is 9.
        if (!opts_.screenshot.empty() && played_ + 1 == frameLimit_) shot = opts_.screenshot;
        std::string error;
        // A failed shot changes the exit code but the run goes on; a failed shot for the tools
        // below is told only to its callback and leaves rc_ alone.
        if (!shot.empty() && !screenshot(shot, error)) rc_ = 1;
        if (shotDone_) {
            screenshot(std::exchange(shotPath_, ""), error);
            std::exchange(shotDone_, nullptr)(error);
        }
        // Comes after the readbacks, because a buffer swap may leave the back buffer's contents
        // undefined.
        presenter_->present();
    } else if (shotDone_) {
        std::exchange(shotDone_, nullptr)("a run without a screen draws no frame to take");
    }
    world().endFrame();
    if (StoreModule* store = world().storeModule()) {
        store->betweenFrames();
        std::uint64_t onDisk = store->framesOnDisk();
        // Compares the store's count with the one last seen: 41 before and 42 now means something
        // reached the disk.
        committed_ = onDisk != framesOnDisk_;
        framesOnDisk_ = onDisk;
    }
    ++played_;
    last_ = FrameTimes{};
    // Measured from beginFrame(), so it covers the device events and present() as well as the
    // tick.
    last_.frameMs = msSince(frameStart_);
    last_.updateMs = updateMs;
    if (presenter_) {
        FrameStats s = presenter_->stats();
        last_.prepareMs = s.prepareMs;
        last_.sceneMs = s.sceneMs;
        last_.uiMs = s.uiMs;
        last_.effectsMs = s.effectsMs;
        last_.drawCalls = s.drawCalls;
        last_.triangles = s.triangles;
    }
    if (stats_ && presenter_) stats_->add(last_);
    // Checked at the end, so the frame in which the quit was asked for is drawn, committed and
    // counted.
    if (driver_->quitRequested() || wired_.system->quitRequested()) stopped_ = true;
}

// Needs a presenter and a frame drawn but not yet presented. `error` is cleared first, so it does
// not carry over an earlier shot's problem.
bool RunSession::screenshot(const std::string& path, std::string& error) {
    Bitmap image;
    error.clear();
    bool read = presenter_->readFrame(image) && image.width > 0 && image.height > 0;
    if (!read) error = path + ": the frame could not be read back";
    if (read) {
        // Alpha is the fourth byte of each pixel: indices 3, 7, 11 and so on.
        for (size_t i = 3; i < image.rgba.size(); i += 4)
            image.rgba[i] = 255;  // the screen is opaque
    }
    if (read && writePng(path, image, error)) {
        std::printf("gloam: wrote %s (frame %lld)\n", path.c_str(), played_ + 1);
        return true;
    }
    std::fprintf(stderr, "gloam: %s\n", error.c_str());
    return false;
}

void RunSession::playScript(std::vector<InputCommand> commands, std::string file,
                            std::function<void(const std::string&)> done) {
    // The script being replaced reports first, while `file` still holds its name; the next line
    // moves it away.
    if (scriptDone_) std::exchange(scriptDone_, nullptr)("replaced by " + file);
    driver_->setScript(std::move(commands), std::move(file));
    scriptDone_ = std::move(done);
}

void RunSession::requestScreenshot(std::string path, std::function<void(const std::string&)> done) {
    // One request is held at a time: a second before the next frame ends the first with this
    // message.
    if (shotDone_) std::exchange(shotDone_, nullptr)("replaced by " + path);
    shotPath_ = std::move(path);
    shotDone_ = std::move(done);
}

void RunSession::setStats(bool on) {
    // Turning it on twice keeps the sums of the second under way.
    if (on && !stats_) stats_ = std::make_unique<Stats>();
    if (!on) stats_.reset();
}

std::optional<RunSession::Clock::time_point> RunSession::nextFrameDue() const {
    return budget_.due(frameStart_, wired_.system->targetFrameRate());
}

bool RunSession::dumpUi() {
    Font font;
    std::string error;
    FontOptions measure;
    // The layout is measured with a font of its own, so the dump needs no presenter and works
    // headless.
    measure.measureOnly = true;
    if (font.init(error, measure)) {
        TextLayouter texts(font);
        if (writeUiDump(world(), texts, opts_.dumpUi, error)) return true;
    }
    std::fprintf(stderr, "gloam: --dump-ui: %s\n", error.c_str());
    return false;
}

// The dump comes before the flush, and a failed dump sets the exit code without skipping the
// flush. The headless time is read last and so includes both: 600 frames in 3 s print as 5.000 ms
// a frame, and no frames print as 0.
int RunSession::finish() {
    if (!opts_.dumpUi.empty() && !dumpUi()) rc_ = 1;
    background();
    if (stats_ && !presenter_) {
        double seconds = std::chrono::duration<double>(Clock::now() - since_).count();
        std::printf("stats: %lld frames played in %.2f s (%.3f ms a frame)\n", played_, seconds,
                    played_ ? seconds * 1000.0 / double(played_) : 0.0);
    }
    return rc_;
}

}  // namespace gloam
