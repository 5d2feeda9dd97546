#include "framebuffer_cache.h"

#include <algorithm>

#include "../debug_message.h"

namespace d3d11::gl {

namespace {

void Attach(GLuint framebuffer, GLenum point, const Attachment& attachment)
{
    if (attachment.layer < 0)
        glNamedFramebufferTexture(framebuffer, point, attachment.texture, attachment.level);
    else
        glNamedFramebufferTextureLayer(framebuffer, point, attachment.texture, attachment.level, attachment.layer);
}

} // namespace

GLuint FramebufferCache::Get(const FramebufferTargets& targets)
{
    Key key {};
    for (size_t i = 0; i < targets.colors.size(); ++i)
        key[i] = {targets.colors[i].id, targets.colors[i].layer};
    key[8] = {targets.depth.id, targets.depth.layer};
    const auto found = mFramebuffers.find(key);
    if (found != mFramebuffers.end())
        return found->second;

    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    std::array<GLenum, 8> drawBuffers {};
    GLsizei drawBufferCount = 0;
    for (size_t i = 0; i < targets.colors.size(); ++i) {
        const Attachment& color = targets.colors[i];
        drawBuffers[i] = GL_NONE;
        if (color.id == 0)
            continue;
        Attach(framebuffer, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i), color);
        drawBuffers[i] = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
        drawBufferCount = static_cast<GLsizei>(i + 1);
    }
    glNamedFramebufferDrawBuffers(framebuffer, drawBufferCount, drawBuffers.data());
    if (targets.depth.id != 0)
        Attach(framebuffer, targets.depthAttachment, targets.depth);
    if (drawBufferCount == 0 && targets.depth.id == 0) {
        // Drawing without targets still rasterises; GL needs a size for that.
        glNamedFramebufferParameteri(framebuffer, GL_FRAMEBUFFER_DEFAULT_WIDTH, 1);
        glNamedFramebufferParameteri(framebuffer, GL_FRAMEBUFFER_DEFAULT_HEIGHT, 1);
    }
    const GLenum status = glCheckNamedFramebufferStatus(framebuffer, GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        Report("OMSetRenderTargets: these targets cannot be rendered to together (GL status 0x%04X)", status);
    mFramebuffers.emplace(key, framebuffer);
    return framebuffer;
}

void FramebufferCache::Forget(uint64_t id)
{
    for (auto it = mFramebuffers.begin(); it != mFramebuffers.end();) {
        const auto attached = [id](const std::pair<uint64_t, GLint>& attachment) { return attachment.first == id; };
        if (std::find_if(it->first.begin(), it->first.end(), attached) != it->first.end()) {
            glDeleteFramebuffers(1, &it->second);
            it = mFramebuffers.erase(it);
        } else {
            ++it;
        }
    }
}

void FramebufferCache::Clear()
{
    for (auto& entry : mFramebuffers)
        glDeleteFramebuffers(1, &entry.second);
    mFramebuffers.clear();
}

} // namespace d3d11::gl
