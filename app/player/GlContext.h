#pragma once
// An SDL2 window with a current OpenGL ES 3.0 context. The player opens a visible, resizable one;
// tests and screenshot runs open a hidden one (SDL's offscreen driver needs no X server).
#include <string>

struct SDL_Window;

namespace pv {

struct GlContextOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool hidden = false;
    bool resizable = true;
    int msaaSamples = 0;  // of the window's own buffer; the renderer multisamples its own target
    const char* title = "Parvolo";
};

class GlContext {
public:
    enum class Failure { None, NoDisplay, NoGles3 };

    GlContext() = default;
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Initialises SDL video, opens the window and makes an ES 3.0 context current. On failure
    // `error` names the problem and failure() says which kind it was.
    bool open(const GlContextOptions& options, std::string* error);
    void close();

    SDL_Window* window() const { return window_; }
    Failure failure() const { return failure_; }
    // Size of the window's drawable in pixels (larger than the window on high-DPI screens).
    void drawableSize(int& w, int& h) const;
    void windowSize(int& w, int& h) const;
    // Asks for vsync; false when the driver cannot (the loop then paces itself).
    bool enableVsync();
    void swap();
    void setFullscreen(bool on);
    bool fullscreen() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoInit_ = false;
    Failure failure_ = Failure::None;
};

}  // namespace pv
