/*
 * Brings up SDL video, a window and an OpenGL ES 3 context, in that order, and releases them in
 * reverse. When a step of open() fails, failure_ gets the kind of problem, the message is filled
 * in if requested, and whatever was already created is closed. The handles double as state:
 * close() clears each one, so it can be repeated, and the size, swap and fullscreen calls check
 * the window first.
 */
#include "app/player/GlContext.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <cstdio>

namespace pv {

GlContext::~GlContext() { close(); }

bool GlContext::open(const GlContextOptions& o, std::string* error) {
    close();
    failure_ = Failure::None;
    // ES contexts through EGL on X11 as well, so the same GL library serves every video driver.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // SDL otherwise asks X11 window managers to suspend compositing for its windows.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failure_ = Failure::NoDisplay;
        if (error)
            *error = std::string("no display: SDL could not start its video driver (") + SDL_GetError() +
                     "); set DISPLAY or WAYLAND_DISPLAY, use SDL_VIDEODRIVER=offscreen, or run with --headless";
        return false;
    }
    videoInit_ = true;
    // SDL falls back to its offscreen driver when it finds no display. A window nobody can see is
    // only wanted when asked for by name (screenshots, CI) or for a hidden window.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool invisibleDriver = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // An offscreen driver passes if the window is hidden or SDL_VIDEODRIVER names that same
    // driver. With the variable unset and a visible window wanted, it counts as having no display.
    if (invisibleDriver && !o.hidden && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        failure_ = Failure::NoDisplay;
        if (error)
            *error = "no display: neither an X11 nor a Wayland display was found (DISPLAY and WAYLAND_DISPLAY); "
                     "use SDL_VIDEODRIVER=offscreen to render without one, or run with --headless";
        close();
        return false;
    }
    // These have to be set before the window is created, since SDL chooses the window's pixel
    // format from them. The colour and depth sizes are minimums.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, o.msaaSamples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, o.msaaSamples);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(o.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
        failure_ = Failure::NoDisplay;
        if (error) *error = std::string("no display: the window could not be opened (") + SDL_GetError() + ")";
        close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        failure_ = Failure::NoGles3;
        if (error)
            *error = std::string("OpenGL ES 3.0 is not available: no context could be created (") + SDL_GetError() +
                     "); install Mesa's EGL and DRI drivers (libegl-mesa0, libgl1-mesa-dri)";
        close();
        return false;
    }
    // glGetString needs a current context, so this comes before the version check.
    SDL_GL_MakeCurrent(window_, context_);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    // A context can be created and still report something else. "OpenGL ES 3.2 ..." parses as 3
    // and 2 and passes; a desktop string starting with "4.6" does not match the prefix and is
    // refused.
    if (!version || std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) != 2 || major < 3) {
        failure_ = Failure::NoGles3;
        if (error)
            *error = std::string("OpenGL ES 3.0 is not available: the driver offers \"") +
                     (version ? version : "nothing") + "\"";
        close();
        return false;
    }
    return true;
}

// The context goes before its window, and the window before the video subsystem that both depend
// on.
void GlContext::close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInit_ = false;
}

// Size in pixels, the one for the GL viewport. On a high-DPI display it can exceed windowSize(),
// which is in window coordinates. Both give 0 x 0 without a window.
void GlContext::drawableSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

void GlContext::windowSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

// The swap interval belongs to the current context, so call this after open(). False means the
// driver refused it.
bool GlContext::enableVsync() { return SDL_GL_SetSwapInterval(1) == 0; }

void GlContext::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void GlContext::setFullscreen(bool on) {
    if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool GlContext::fullscreen() const {
    // The desktop flag includes the plain fullscreen bit, so testing for non-zero accepts either
    // mode.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

}  // namespace pv
