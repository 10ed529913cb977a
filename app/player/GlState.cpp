/*
 * Drops GL calls that would set what is already set, by comparing each request with the last one
 * issued. Only apply() writes s_, so depthWrite() and clear() go through it to keep that record
 * true. Each tracked kind has its own known flag, and while it is false the next request is issued
 * even if the remembered values match.
 */
#include "app/player/GlState.h"

namespace pv {

void GlStateCache::apply(const PassState& s) {
    if (!known_) {
        // Once per context: the fixed parts every pass shares.
        glDepthFunc(GL_LEQUAL);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        // Alpha has its own source factor so that coverage adds up: 0.5 drawn over 0.5 leaves 0.5
        // + 0.5 * 0.5 = 0.75, where GL_SRC_ALPHA would leave 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glPolygonOffset(2.0f, 4.0f);
    }
    if (!known_ || s.depthTest != s_.depthTest) set(GL_DEPTH_TEST, s.depthTest);
    if (!known_ || s.depthWrite != s_.depthWrite) glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    if (!known_ || s.cullBack != s_.cullBack) set(GL_CULL_FACE, s.cullBack);
    if (!known_ || s.blend != s_.blend) set(GL_BLEND, s.blend);
    if (!known_ || s.polygonOffset != s_.polygonOffset) set(GL_POLYGON_OFFSET_FILL, s.polygonOffset);
    if (!known_ || s.scissor != s_.scissor) set(GL_SCISSOR_TEST, s.scissor);
    s_ = s;
    known_ = true;
}

void GlStateCache::depthWrite(bool on) {
    PassState s = s_;
    s.depthWrite = on;
    apply(s);
}

void GlStateCache::framebuffer(GLuint fbo) {
    if (fboKnown_ && fbo == fbo_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    fbo_ = fbo, fboKnown_ = true;
}

void GlStateCache::viewport(int x, int y, int w, int h) {
    if (viewKnown_ && view_[0] == x && view_[1] == y && view_[2] == w && view_[3] == h) return;
    glViewport(x, y, w, h);
    view_[0] = x, view_[1] = y, view_[2] = w, view_[3] = h, viewKnown_ = true;
}

void GlStateCache::scissorBox(int x, int y, int w, int h) {
    if (boxKnown_ && box_[0] == x && box_[1] == y && box_[2] == w && box_[3] == h) return;
    glScissor(x, y, w, h);
    box_[0] = x, box_[1] = y, box_[2] = w, box_[3] = h, boxKnown_ = true;
}

void GlStateCache::program(GLuint id) {
    if (programKnown_ && id == program_) return;
    glUseProgram(id);
    program_ = id, programKnown_ = true;
}

void GlStateCache::clear(bool color, bool depth, float r, float g, float b) {
    GLbitfield bits = 0;
    if (color) {
        glClearColor(r, g, b, 1);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // Depth writes stay on after the clear, so a pass that must not write depth applies its
        // state afterwards.
        depthWrite(true);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits) glClear(bits);
}

}  // namespace pv
