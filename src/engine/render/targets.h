// Textures and offscreen targets shared by the renderer's passes.
#pragma once

#include "engine/render/gl.h"

namespace gloam::gl {

// A 2-D texture with one filter and one wrap mode for both directions.
GLuint makeTexture(int w, int h, GLenum internal, GLenum format, GLenum type, const void* data, GLenum filter,
                   GLenum wrap);

// An offscreen target: one colour texture and, when asked, a depth texture.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;

    // A depth-only target compares in the sampler (a shadow map); false when GL calls the
    // framebuffer incomplete.
    bool make(int width, int height, GLenum colorFormat, bool withDepth, bool depthOnly = false);
    void release();
    void bind() const {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
    }
};

}  // namespace gloam::gl
