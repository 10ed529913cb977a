#pragma once
// The GL state the renderer's passes draw with, kept in one small cache. A pass states the whole
// of what it needs (`PassState`) before it draws; the cache issues only the calls that change
// something. Nothing a pass sets can leak into the next one, because the next one states every
// field again. Framebuffer, viewport, scissor box and program are tracked the same way.
// `forget()` makes the next calls issue everything: the renderer calls it at the start of every
// frame, since code outside the cache (targets made, screenshots read) binds framebuffers too.
#include <GLES3/gl3.h>

namespace pv {

struct PassState {
    bool depthTest = false;  // GL_LEQUAL against the depth buffer
    bool depthWrite = false;
    bool cullBack = false;       // clockwise triangles face outward (the world is left-handed)
    bool blend = false;          // straight alpha over what is there, alpha kept coverage-like
    bool polygonOffset = false;  // the shadow map's slope bias
    bool scissor = false;        // clipped to the scissor box
};

class GlStateCache {
  public:
    void apply(const PassState& s);
    // Transparent meshes keep their pass but stop writing depth.
    void depthWrite(bool on);
    void framebuffer(GLuint fbo);
    void viewport(int x, int y, int w, int h);
    void scissorBox(int x, int y, int w, int h);
    void program(GLuint id);
    // Clears colour and/or depth of the bound framebuffer inside the scissor box when it is on;
    // depth writes are turned on for it (GL clears only what may be written).
    void clear(bool color, bool depth, float r = 0, float g = 0, float b = 0);
    void forget() { known_ = viewKnown_ = boxKnown_ = fboKnown_ = programKnown_ = false; }

  private:
    static void set(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }
    bool known_ = false;
    PassState s_;
    GLuint fbo_ = 0, program_ = 0;
    int view_[4] = {0, 0, 0, 0}, box_[4] = {0, 0, 0, 0};
    bool viewKnown_ = false, boxKnown_ = false, fboKnown_ = false, programKnown_ = false;
};

}  // namespace pv
