#include "gl_context.h"

#include <epoxy/gl.h>
#include <win32_sdl.h>

namespace d3d11::gl {

namespace {

void RequestCoreContext()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

} // namespace

GlContext::GlContext(SDL_Window* window, bool ownsWindow, SDL_GLContext context)
    : mWindow(window), mOwnsWindow(ownsWindow), mContext(context)
{
}

std::unique_ptr<GlContext> GlContext::Create(SDL_Window* window, std::string& error)
{
    const bool ownsWindow = window == nullptr;
    if (ownsWindow) {
        if (!win32::EnsureVideo()) {
            error = "no video driver is available";
            return nullptr;
        }
        RequestCoreContext();
        // Rendering goes to framebuffer objects, so the hidden window needs no depth buffer. Its
        // pixel format is the application windows' own, so that the context can present to them.
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            error = std::string("SDL_CreateWindow: ") + SDL_GetError();
            return nullptr;
        }
    }
    RequestCoreContext();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
        if (ownsWindow)
            SDL_DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<GlContext> result(new GlContext(window, ownsWindow, context));
    result->MakeCurrent();
    if (epoxy_gl_version() < 45) {
        error = "OpenGL 4.5 is required, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    return result;
}

std::unique_ptr<GlContext> GlContext::CreateShared(std::string& error)
{
    MakeCurrent();
    RequestCoreContext();
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!context) {
        error = std::string("SDL_GL_CreateContext (shared): ") + SDL_GetError();
        SDL_DestroyWindow(window);
        MakeCurrent();
        return nullptr;
    }
    return std::unique_ptr<GlContext>(new GlContext(window, true, context));
}

GlContext::~GlContext()
{
    if (SDL_GL_GetCurrentContext() == mContext)
        SDL_GL_MakeCurrent(mWindow, nullptr);
    SDL_GL_DeleteContext(mContext);
    if (mOwnsWindow)
        SDL_DestroyWindow(mWindow);
}

void GlContext::SetSwapInterval(int interval)
{
    if (interval == mSwapInterval)
        return;
    MakeCurrent();
    SDL_GL_SetSwapInterval(interval); // may fail (-1) under Xvfb; presenting still works
    mSwapInterval = interval;
}

} // namespace d3d11::gl
