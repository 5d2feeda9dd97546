// GL shader objects compiled from translated GLSL.
#pragma once

#include <epoxy/gl.h>
#include <hlsl/bytecode.h>

#include <string>

namespace d3d11::gl {

GLenum ShaderType(hlsl::Stage stage);

// 0, with the driver's log, when the GLSL does not compile.
GLuint CompileShader(hlsl::Stage stage, const std::string& source, std::string& log);

} // namespace d3d11::gl
