// Framebuffer objects by the views attached to them and their layers (a view may attach a
// different layer, or all, from one draw to the next), built once per combination.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <map>
#include <utility>

namespace d3d11::gl {

struct Attachment {
    uint64_t id = 0; // the view's object id; 0 = nothing attached
    GLuint texture = 0;
    GLint level = 0;
    GLint layer = -1; // one layer of an array or 3D texture; -1 = every layer (a layered attachment)
};

struct FramebufferTargets {
    std::array<Attachment, 8> colors;
    Attachment depth;
    GLenum depthAttachment = GL_DEPTH_ATTACHMENT;
};

class FramebufferCache {
public:
    FramebufferCache() = default;
    FramebufferCache(const FramebufferCache&) = delete;
    FramebufferCache& operator=(const FramebufferCache&) = delete;
    ~FramebufferCache() { Clear(); }

    GLuint Get(const FramebufferTargets& targets);
    void Forget(uint64_t id);
    void Clear();

private:
    using Key = std::array<std::pair<uint64_t, GLint>, 9>; // (view id, layer) per attachment
    std::map<Key, GLuint> mFramebuffers;
};

} // namespace d3d11::gl
