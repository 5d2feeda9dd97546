#include "shader_object.h"

#include <algorithm>

namespace d3d11::gl {

GLenum ShaderType(hlsl::Stage stage)
{
    switch (stage) {
    case hlsl::Stage::Vertex: return GL_VERTEX_SHADER;
    case hlsl::Stage::Pixel: return GL_FRAGMENT_SHADER;
    case hlsl::Stage::Geometry: return GL_GEOMETRY_SHADER;
    case hlsl::Stage::Hull: return GL_TESS_CONTROL_SHADER;
    case hlsl::Stage::Domain: return GL_TESS_EVALUATION_SHADER;
    case hlsl::Stage::Compute: return GL_COMPUTE_SHADER;
    }
    return GL_VERTEX_SHADER;
}

GLuint CompileShader(hlsl::Stage stage, const std::string& source, std::string& log)
{
    const GLuint shader = glCreateShader(ShaderType(stage));
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    log.assign(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    return 0;
}

} // namespace d3d11::gl
