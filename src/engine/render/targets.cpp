/*
 * Creates 2D textures and the framebuffers that draw into them. A target's make drops what it held
 * before, then attaches colour, depth or both from makeTexture; release deletes them.
 */
#include "engine/render/targets.h"

namespace gloam::gl {

GLuint makeTexture(int w, int h, GLenum internal, GLenum format, GLenum type, const void* data, GLenum filter,
                   GLenum wrap) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are read as tightly packed: a one-byte format 3 wide has 3-byte rows, which the default
    // alignment of 4 would misread. The setting stays in force afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, type, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrap));
    return t;
}

bool Target::make(int width, int height, GLenum colorFormat, bool withDepth, bool depthOnly) {
    release();
    w = width;
    h = height;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (!depthOnly) {
        GLenum type = GL_UNSIGNED_BYTE;
        // GLES 3.0 refuses unsigned bytes for a half-float format.
        if (colorFormat == GL_RGBA16F) type = GL_HALF_FLOAT;
        color = makeTexture(w, h, colorFormat, GL_RGBA, type, nullptr, GL_LINEAR, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    }
    if (withDepth || depthOnly) {
        // GLES 3.0 can't filter depth linearly without compare mode, so plain depth takes nearest.
        depth = makeTexture(w, h, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr,
                            depthOnly ? GL_LINEAR : GL_NEAREST, GL_CLAMP_TO_EDGE);
        if (depthOnly) {
            // Relies on makeTexture leaving the depth texture bound; sampling then yields the
            // result of reference <= stored depth.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    }
    GLenum none = GL_NONE, c0 = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, depthOnly ? &none : &c0);
    if (depthOnly) glReadBuffer(GL_NONE);
    // On false the objects stay allocated until release or the next make.
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

void Target::release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteTextures(1, &depth);
    // Zeroed names make a repeated release skip the deletes.
    fbo = color = depth = 0;
    w = h = 0;
}

}  // namespace gloam::gl
