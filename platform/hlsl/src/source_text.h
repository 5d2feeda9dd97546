// HLSL source text as files hold it: editors on Windows often start UTF-8 files with a byte
// order mark, which Direct3D's compiler skips and glslang does not.
#pragma once

#include <string_view>

namespace hlsl {

std::string_view WithoutByteOrderMark(std::string_view text);

} // namespace hlsl
