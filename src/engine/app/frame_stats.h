// The frame time split, averaged over a second and printed with --stats by the window's and the
// page's front ends alike (so that a frame in the browser compares with the same frame native).
#pragma once

#include <chrono>
#include <cstdio>

#include "engine/render/renderer.h"

namespace gloam {

struct StatsPrinter {
    using WallClock = std::chrono::steady_clock;
    WallClock::time_point since = WallClock::now();
    int frames = 0;
    double frameMs = 0, updateMs = 0, prepareMs = 0, sceneMs = 0, uiMs = 0, effectsMs = 0;
    long long drawCalls = 0, triangles = 0;

    void add(double frame, double update, const FrameStats& s) {
        ++frames;
        frameMs += frame;
        updateMs += update;
        prepareMs += s.prepareMs;
        sceneMs += s.sceneMs;
        uiMs += s.uiMs;
        effectsMs += s.effectsMs;
        drawCalls += s.drawCalls;
        triangles += s.triangles;
        double elapsed = std::chrono::duration<double>(WallClock::now() - since).count();
        if (elapsed < 1.0) return;
        double n = frames;
        std::printf(
            "stats: %.1f fps, frame %.2f ms (update %.2f, prepare %.2f, scene %.2f, ui %.2f, effects %.2f "
            "ms), "
            "%.0f draw calls, %.0f triangles\n",
            n / elapsed, frameMs / n, updateMs / n, prepareMs / n, sceneMs / n, uiMs / n, effectsMs / n,
            double(drawCalls) / n, double(triangles) / n);
        std::fflush(stdout);
        *this = StatsPrinter{};
    }
};

}  // namespace gloam
