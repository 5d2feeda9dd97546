// GL error checks for debugging: off by default so that the draw path never synchronises;
// VELMORA_GL_CHECK=1 in the environment turns them on.
#pragma once

namespace d3d11::gl {

bool ChecksEnabled();
void CheckErrorsSlow(const char* where);

inline void CheckErrors(const char* where)
{
    if (ChecksEnabled())
        CheckErrorsSlow(where);
}

} // namespace d3d11::gl
