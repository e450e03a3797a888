/*
 * Holds the state behind the tools: timing samples for the frame graph, and the inspector, console
 * and scene reloader joined together. beforeFrame() records a played frame, then lets the reloader
 * poll, then runs the queued console lines, so those lines meet the scene as reloaded.
 */
#include "engine/tools/tools.h"

#include "engine/scene/scene_manager.h"

namespace gloam {

void FrameGraph::add(double at, const FrameTimes& t) {
    samples_.push_back({at, t});
    while (!samples_.empty() && samples_.front().at < at - kSeconds)
        samples_.pop_front();
}

// Walks back from the newest sample and averages those within the given seconds. With no samples
// everything stays zero.
FrameTimes FrameGraph::mean(double seconds, double* fps) const {
    FrameTimes m;
    if (fps) *fps = 0;
    if (samples_.empty()) return m;
    double from = samples_.back().at - seconds;
    int n = 0;
    long long draws = 0;
    for (auto it = samples_.rbegin(); it != samples_.rend() && it->at >= from; ++it, ++n) {
        m.frameMs += it->times.frameMs;
        m.updateMs += it->times.updateMs;
        m.sceneMs += it->times.sceneMs;
        m.uiMs += it->times.uiMs;
        m.effectsMs += it->times.effectsMs;
        draws += it->times.drawCalls;
        m.triangles += it->times.triangles;
    }
    if (n == 0) return m;
    m.frameMs /= n;
    m.updateMs /= n;
    m.sceneMs /= n;
    m.uiMs /= n;
    m.effectsMs /= n;
    m.drawCalls = int(draws / n);
    m.triangles /= n;
    double span = samples_.back().at - std::max(from, samples_.front().at);
    // n samples bound n - 1 intervals: 61 samples spread over one second give 60. A single sample
    // has no span and leaves 0.
    if (fps && span > 0) *fps = (n - 1) / span;
    return m;
}

DevTools::DevTools(RunSession& session)
    : session_(session),
      inspector_(session.world()),
      console_(session, session.setup().dataDir + "/" + kHistoryFile) {
    console_.onInspect = [this](GameObject* go) {
        inspectorOpen = true;
        if (go) inspector_.select(go);
    };
    console_.onScreenshot = [this](bool pending) { shots_ += pending ? 1 : -1; };
    reloader_ =
        std::make_unique<SceneReloader>(session.world(), *session.wired().scenes, session.assetsDir());
    if (!reloader_->watch({session.setup().testScenesDir}, watchError_)) {
        session.world().log().error("TOOLS: scene files are not reloaded on change: " + watchError_);
        // Without a reloader beforeFrame() skips polling, and the other tools go on working.
        reloader_.reset();
    }
}

void DevTools::beforeFrame(Clock::time_point now) {
    if (session_.framesPlayed() > seenFrames_) {
        seenFrames_ = session_.framesPlayed();
        graph_.add(std::chrono::duration<double>(now - start_).count(), session_.lastFrameTimes());
    }
    if (reloader_) {
        GameObject* sel = inspector_.selected();
        // The path is copied before the poll because a rebuild can destroy the selected object;
        // the first new object with the same path is then selected.
        std::string path = sel ? Inspector::path(*sel) : "";
        bool reloaded = reloader_->poll(now);
        reloads_ += reloaded ? 1 : 0;
        if (reloaded && !path.empty() && !inspector_.selected()) {
            for (GameObject* go : session_.world().objects())
                if (Inspector::path(*go) == path) {
                    inspector_.select(go);
                    break;
                }
        }
    }
    // Taken out first, so a line that queues more while it runs leaves this list untouched.
    auto lines = std::move(queued_);
    queued_.clear();
    for (auto& [line, typed] : lines)
        console_.submit(line, typed);
}

}  // namespace gloam
