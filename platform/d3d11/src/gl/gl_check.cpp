#include "gl_check.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

#include "../debug_message.h"

namespace d3d11::gl {

bool ChecksEnabled()
{
    static const bool enabled = [] {
        const char* value = std::getenv("VELMORA_GL_CHECK");
        return value && std::strcmp(value, "0") != 0 && *value != '\0';
    }();
    return enabled;
}

void CheckErrorsSlow(const char* where)
{
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        Report("GL error 0x%04X after %s", error, where);
}

} // namespace d3d11::gl
