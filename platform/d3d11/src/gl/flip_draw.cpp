#include "flip_draw.h"

#include <vector>

namespace d3d11::gl {

namespace {

// One triangle over the whole viewport, from the vertex index alone.
const char* const kVertexShader = R"(#version 450 core
void main()
{
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The window's rows count from the bottom; the texture's row 0 is the top row.
const char* const kFragmentShader = R"(#version 450 core
layout(binding = 0) uniform sampler2D image;
layout(location = 0) out vec4 colour;
void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    colour = texelFetch(image, ivec2(pixel.x, textureSize(image, 0).y - 1 - pixel.y), 0);
}
)";

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length) + 1);
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log.data();
}

GLuint CompileStage(GLenum stage, const char* source, std::string& error)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    error = "the present program's " + std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " shader does not compile: " + ShaderLog(shader);
    glDeleteShader(shader);
    return 0;
}

} // namespace

FlipDraw::~FlipDraw()
{
    glDeleteProgram(mProgram);
    glDeleteVertexArrays(1, &mVertexArray);
}

bool FlipDraw::Build(std::string& error)
{
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, kVertexShader, error);
    const GLuint fragment = vertex ? CompileStage(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (!fragment) {
        glDeleteShader(vertex);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        error = "the present program does not link";
        glDeleteProgram(program);
        return false;
    }
    mProgram = program;
    glCreateVertexArrays(1, &mVertexArray);
    return true;
}

bool FlipDraw::Draw(GLuint texture, GLsizei width, GLsizei height, std::string& error)
{
    if (!mProgram) {
        if (mBuildFailed)
            return false;
        mBuildFailed = !Build(error);
        if (mBuildFailed)
            return false;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(mVertexArray);
    glUseProgram(mProgram);
    glBindTextureUnit(0, texture);
    glBindSampler(0, 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(0);
    return true;
}

} // namespace d3d11::gl
