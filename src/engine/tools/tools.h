// The level builders' tools on a run session, without their window: the inspector's model, the
// console, the scene files reloaded on change and the frame graph's figures. The overlay
// (engine/tools/overlay.h) draws them with Dear ImGui in the desktop build; tests drive this part
// headless. Everything the tools change in the world they change between frames.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/session.h"
#include "engine/tools/console.h"
#include "engine/tools/object_editor.h"
#include "engine/tools/scene_reload.h"

namespace gloam {

// The frames of the last seconds, for the graph of --stats on screen.
class FrameGraph {
  public:
    static constexpr double kSeconds = 5;
    struct Sample {
        double at;  // seconds
        FrameTimes times;
    };
    void add(double at, const FrameTimes& t);
    const std::deque<Sample>& samples() const { return samples_; }
    // The mean of the frames of the last `seconds`, and how many frames a second they made.
    FrameTimes mean(double seconds, double* fps = nullptr) const;

  private:
    std::deque<Sample> samples_;
};

class DevTools {
  public:
    using Clock = std::chrono::steady_clock;
    // The console's history lives in the run's data folder.
    static constexpr const char* kHistoryFile = "console_history.txt";

    explicit DevTools(RunSession& session);

    // Between frames, before the session's next frame: the last frame's figures, the file changes
    // (a reload, the selection kept on the object of the same path) and the console's queued lines.
    void beforeFrame(Clock::time_point now);
    // A line for the console to run before the next frame; one that was not typed (--console)
    // stays out of the history.
    void queue(const std::string& line, bool typed = true) { queued_.push_back({line, typed}); }
    // Scene reloads so far (what the overlay keeps of the old scene's objects goes with them).
    int reloads() const { return reloads_; }

    RunSession& session() { return session_; }
    Inspector& inspector() { return inspector_; }
    Console& console() { return console_; }
    FrameGraph& graph() { return graph_; }
    // Null when the files cannot be watched (watchError() says why).
    SceneReloader* reloader() { return reloader_.get(); }
    const std::string& watchError() const { return watchError_; }

    // What is open: the inspector takes the pointer, the console the keyboard.
    bool inspectorOpen = false, consoleOpen = false;
    // A screenshot of the console's is on its way: the tools stay off that frame.
    bool screenshotPending() const { return shots_ > 0; }

  private:
    RunSession& session_;
    Inspector inspector_;
    Console console_;
    FrameGraph graph_;
    std::unique_ptr<SceneReloader> reloader_;
    std::string watchError_;
    std::vector<std::pair<std::string, bool>> queued_;
    int reloads_ = 0;
    long long seenFrames_ = 0;
    int shots_ = 0;
    Clock::time_point start_ = Clock::now();
};

}  // namespace gloam
