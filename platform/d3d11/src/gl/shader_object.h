// GL shader objects compiled from translated GLSL.
#pragma once

#include <epoxy/gl.h>
#include <hlsl/bytecode.h>

#include <string>

#include "stream_output_capture.h"

namespace d3d11::gl {

GLenum ShaderType(hlsl::Stage stage);

// 0, with the driver's log, when the GLSL does not compile. A vertex, domain or geometry shader
// gets a float uniform (FlipYUniform) by which it multiplies the y of each position it writes,
// and, when it is the stage stream output captures, the capture's copies.
GLuint CompileShader(hlsl::Stage stage, const std::string& source, std::string& log,
                     const CaptureCopies* capture = nullptr);

// The y-flip uniform of a pre-rasterisation stage, or null for the others. It is 1 unless the
// program sets it: the program sets -1 in its last stage before the rasterizer.
const char* FlipYUniform(hlsl::Stage stage);

} // namespace d3d11::gl
