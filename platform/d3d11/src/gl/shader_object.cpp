#include "shader_object.h"

#include <algorithm>

namespace d3d11::gl {

namespace {

// Direct3D's rows grow downwards and its top-left rule takes the edge at the smaller row. GL's
// rasterizer takes that edge only under the lower-left clip origin, so the device draws with it
// and the last stage before the rasterizer turns clip space upside down (y' = -y): row 0 of every
// render target stays Direct3D's top row, and pixel centres on an edge follow Direct3D's rule in
// every direction. The entry point is renamed and wrapped; a geometry shader flips each vertex
// it emits. Stream output's copies (see stream_output_capture.h) run just before the flip.
std::string WithFlippedY(hlsl::Stage stage, const std::string& source, const CaptureCopies* capture)
{
    const char* uniform = FlipYUniform(stage);
    const std::string entry = "void main()";
    const size_t main = source.find(entry);
    if (!uniform || main == std::string::npos)
        return source;
    // Declarations go after the leading preprocessor lines (#version, #extension and the like).
    size_t declarations = 0;
    while (declarations < source.size() && (source[declarations] == '#' || source[declarations] == '\n')) {
        const size_t end = source.find('\n', declarations);
        declarations = end == std::string::npos ? source.size() : end + 1;
    }
    if (declarations > main)
        return source;
    const std::string name(uniform);
    std::string header = "uniform float " + name + " = 1.0;\n";
    if (capture)
        header += capture->declarations;
    std::string wrapper;
    if (stage == hlsl::Stage::Geometry) {
        // EmitStreamVertex takes a constant stream, so each stream's copies are chosen by it.
        std::string copies;
        for (size_t stream = 0; capture && stream < capture->copies.size(); ++stream) {
            if (capture->copies[stream].empty())
                continue;
            copies += "(stream) == " + std::to_string(stream) + " ? (";
            for (const std::string& copy : capture->copies[stream])
                copies += copy + ", ";
            copies += "0) : ";
        }
        header += "#define velmora_Copies(stream) (" + copies + "0)\n";
        header += "#define EmitVertex() (velmora_Copies(0), gl_Position.y *= " + name + ", EmitVertex())\n";
        header += "#define EmitStreamVertex(stream) (velmora_Copies(stream), gl_Position.y *= " + name +
                  ", EmitStreamVertex(stream))\n";
    } else {
        std::string copies;
        for (const std::string& copy : capture ? capture->copies[0] : std::vector<std::string> {})
            copies += "    " + copy + ";\n";
        wrapper = "\nvoid main()\n{\n    velmora_main();\n" + copies + "    gl_Position.y *= " + name + ";\n}\n";
    }
    std::string patched = source.substr(0, declarations) + header + source.substr(declarations, main - declarations);
    patched += stage == hlsl::Stage::Geometry ? entry : "void velmora_main()";
    patched += source.substr(main + entry.size()) + wrapper;
    return patched;
}

} // namespace

const char* FlipYUniform(hlsl::Stage stage)
{
    switch (stage) {
    case hlsl::Stage::Vertex: return "velmora_FlipY_VS";
    case hlsl::Stage::Domain: return "velmora_FlipY_DS";
    case hlsl::Stage::Geometry: return "velmora_FlipY_GS";
    default: return nullptr;
    }
}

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

GLuint CompileShader(hlsl::Stage stage, const std::string& source, std::string& log, const CaptureCopies* capture)
{
    const GLuint shader = glCreateShader(ShaderType(stage));
    const std::string flipped = WithFlippedY(stage, source, capture);
    const char* text = flipped.c_str();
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
