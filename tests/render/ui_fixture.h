// Shared by the UI render tests: a headless game world with a small UI scene built from JSON, the
// UI drawn into an offscreen framebuffer of the program's GL context, and what it drew read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "engine/render/ui_renderer.h"
#include "engine/scene/loader.h"
#include "render_fixture.h"
#include "support/harness.h"

namespace gloam::rtest {

// Canvases of these tests use the frame's own size as reference resolution, so that layout
// numbers are pixels.
constexpr int kUiW = 320, kUiH = 180;

class UiScene {
  public:
    UiScene() { h.world().setScreenSize(kUiW, kUiH); }
    ~UiScene() {
        if (fbo) {
            glDeleteFramebuffers(1, &fbo);
            glDeleteTextures(1, &color);
        }
    }

    // Builds and starts the objects of a scene document; false (with the problems) when it does not load.
    ::testing::AssertionResult load(const std::string& json) {
        std::string err;
        auto doc = parseJson(json, "ui test scene", err);
        if (!doc) return ::testing::AssertionFailure() << err;
        SceneLoader loader(h.world(), test::assetsDir());
        BuildResult r = loader.build("UiTest", *doc);
        if (!r.ok()) {
            std::string all;
            for (auto& p : r.problems)
                all += p + "\n";
            return ::testing::AssertionFailure() << all;
        }
        ids = r.ids;
        h.world().introduce(r.roots);
        return ::testing::AssertionSuccess();
    }

    GameObject* id(const std::string& name) {
        auto it = ids.find(name);
        return it == ids.end() ? nullptr : it->second;
    }
    template <class T>
    T* get(const std::string& objectId) {
        GameObject* go = id(objectId);
        return go ? go->getComponent<T>() : nullptr;
    }

    bool initRenderer() {
        std::string err;
        if (!ui.init(err)) {
            ADD_FAILURE() << err;
            return false;
        }
        return true;
    }

    // The UI over a black frame; rows top first, as rtest::Image has them.
    Image draw() {
        if (!fbo) {
            glGenTextures(1, &color);
            glBindTexture(GL_TEXTURE_2D, color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kUiW, kUiH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, kUiW, kUiH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ui.render(h.world(), kUiW, kUiH);
        Image img;
        img.w = kUiW;
        img.h = kUiH;
        std::vector<unsigned char> rows(size_t(kUiW) * kUiH * 4);
        glReadPixels(0, 0, kUiW, kUiH, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        img.rgba.resize(rows.size());
        for (int y = 0; y < kUiH; ++y)
            std::copy_n(&rows[size_t(kUiH - 1 - y) * kUiW * 4], size_t(kUiW) * 4,
                        &img.rgba[size_t(y) * kUiW * 4]);
        EXPECT_EQ(gl::takeErrors(), "");
        return img;
    }

    // One frame of the game with the input driver feeding it.
    void frame(int n = 1) { h.frames(n); }

    test::Harness h;
    UiRenderer ui;
    std::map<std::string, GameObject*> ids;

  private:
    GLuint fbo = 0, color = 0;
};

// The share of pixels brighter than `threshold` inside a screen rectangle (origin bottom left).
inline float litShare(const Image& img, Rect r, float threshold = 0.2f) {
    int n = 0, lit = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x) {
            if (x < 0 || y < 0 || x >= img.w || y >= img.h) continue;
            ++n;
            if (img.lum(x, img.h - 1 - y) > threshold) ++lit;
        }
    return n ? float(lit) / float(n) : 0.0f;
}

// The colour at a screen point (origin bottom left), 0..1.
inline Color pixel(const Image& img, int x, int y) {
    const unsigned char* p = &img.rgba[(size_t(img.h - 1 - y) * size_t(img.w) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// A canvas at the frame's size around the given children (JSON objects, comma separated).
inline std::string canvas(const std::string& children, int sortingOrder = 0,
                          const std::string& id = "canvas") {
    return R"({"id": ")" + id +
           R"(", "name": "Canvas", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": )" +
           std::to_string(sortingOrder) + R"(, "referenceResolution": [320, 180]}], "children": [)" +
           children + "]}";
}

// A UI element anchored at its parent's bottom left, at x, y with size w x h (pixels); with
// `centred` x, y is its centre.
inline std::string element(const std::string& id, float x, float y, float w, float h,
                           const std::string& components, const std::string& extra = "",
                           bool centred = false) {
    char buf[256];
    float pv = centred ? 0.5f : 0.0f;
    std::snprintf(
        buf, sizeof buf,
        R"("rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [%g, %g], "anchoredPosition": [%g, %g], "sizeDelta": [%g, %g]})",
        pv, pv, x, y, w, h);
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", )" + buf + R"(, "components": [)" +
           components + "]" + (extra.empty() ? "" : ", " + extra) + "}";
}

inline std::string scene(const std::string& objects) {
    return R"({"objects": [)" + objects + "]}";
}

}  // namespace gloam::rtest
