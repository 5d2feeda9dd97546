// The GL 4.5 core context a device renders with: on the window of a swap chain, or on a hidden
// window of its own for a device without one.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace d3d11::gl {

class GlContext {
public:
    // window null: a hidden 1 x 1 window is made (and owned) for the context.
    static std::unique_ptr<GlContext> Create(SDL_Window* window, std::string& error);
    // A context on a hidden window of its own that shares this one's objects, for device calls
    // made on other threads. This context stays current on the calling thread.
    std::unique_ptr<GlContext> CreateShared(std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    void MakeCurrent()
    {
        if (SDL_GL_GetCurrentContext() != mContext)
            SDL_GL_MakeCurrent(mWindow, mContext);
    }
    // Current on window, to draw into that window's default framebuffer.
    void MakeCurrentOn(SDL_Window* window)
    {
        if (SDL_GL_GetCurrentContext() != mContext || SDL_GL_GetCurrentWindow() != window)
            SDL_GL_MakeCurrent(window, mContext);
    }
    // Leaves the calling thread without a current context, so that another thread may take this one.
    void ReleaseCurrent() { SDL_GL_MakeCurrent(mWindow, nullptr); }
    void SetSwapInterval(int interval);

private:
    GlContext(SDL_Window* window, bool ownsWindow, SDL_GLContext context);

    SDL_Window* mWindow;
    bool mOwnsWindow;
    SDL_GLContext mContext;
    int mSwapInterval = -1;
};

} // namespace d3d11::gl
