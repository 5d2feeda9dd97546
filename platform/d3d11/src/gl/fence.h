// A fence after GPU work that writes a staging resource, so that Map with DO_NOT_WAIT can
// answer "still drawing" instead of blocking.
#pragma once

#include <epoxy/gl.h>

namespace d3d11::gl {

class Fence {
public:
    Fence() = default;
    Fence(const Fence&) = delete;
    Fence& operator=(const Fence&) = delete;
    ~Fence() { Clear(); }

    void Mark()
    {
        Clear();
        mFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    bool Busy()
    {
        if (!mFence)
            return false;
        if (glClientWaitSync(mFence, GL_SYNC_FLUSH_COMMANDS_BIT, 0) == GL_TIMEOUT_EXPIRED)
            return true;
        Clear();
        return false;
    }
    // Deletes the fence; owners call it where their GL context is current.
    void Clear()
    {
        if (mFence)
            glDeleteSync(mFence);
        mFence = nullptr;
    }

private:
    GLsync mFence = nullptr;
};

} // namespace d3d11::gl
