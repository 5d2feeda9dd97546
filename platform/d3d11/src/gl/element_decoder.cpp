#include "element_decoder.h"

#include <string>

#include "../debug_message.h"

namespace d3d11::gl {

namespace {

constexpr GLuint kGroupSize = 64;

// Direct3D's rules: an n-bit SNORM value c is max(c / (2^(n-1) - 1), -1), so both of the two most
// negative codes read -1; UNORM is c / (2^n - 1); the 11- and 10-bit floats are halves without a
// sign and with 6 and 5 mantissa bits, shifted into a half's place.
constexpr const char* kSource = R"(#version 450
layout(local_size_x = 64) in;
layout(std430, binding = 0) readonly buffer Source { uint sourceWords[]; };
layout(std430, binding = 1) writeonly buffer Decoded { uint decodedWords[]; };
layout(location = 0) uniform uint firstByte;
layout(location = 1) uniform uint elementCount;
layout(location = 2) uniform uint elementBytes;
layout(location = 3) uniform uint layoutKind;
layout(location = 4) uniform uint components;

uint Word(uint byteAddress) { return sourceWords[byteAddress >> 2]; }

float Snorm(uint byteAddress, uint bits)
{
    int code = bitfieldExtract(int(Word(byteAddress)), int((byteAddress & 3u) * 8u), int(bits));
    return max(float(code) / float((1 << (bits - 1u)) - 1), -1.0);
}

float SmallFloat(uint bits, uint mantissaBits)
{
    return unpackHalf2x16(bits << (10u - mantissaBits)).x;
}

void main()
{
    uint element = gl_GlobalInvocationID.x;
    if (element >= elementCount)
        return;
    uint address = firstByte + element * elementBytes;
    uint out0 = element * components;
    uint word = Word(address);
    if (layoutKind == 0u) {
        uint componentBytes = elementBytes / components;
        for (uint c = 0u; c < components; ++c)
            decodedWords[out0 + c] = floatBitsToUint(Snorm(address + c * componentBytes, componentBytes * 8u));
    } else if (layoutKind == 1u) {
        vec4 bgra = unpackUnorm4x8(word);
        decodedWords[out0 + 0u] = floatBitsToUint(bgra.z);
        decodedWords[out0 + 1u] = floatBitsToUint(bgra.y);
        decodedWords[out0 + 2u] = floatBitsToUint(bgra.x);
        decodedWords[out0 + 3u] = floatBitsToUint(bgra.w);
    } else if (layoutKind == 2u) {
        for (uint c = 0u; c < 3u; ++c)
            decodedWords[out0 + c] = floatBitsToUint(float(bitfieldExtract(word, int(c * 10u), 10)) / 1023.0);
        decodedWords[out0 + 3u] = floatBitsToUint(float(word >> 30) / 3.0);
    } else if (layoutKind == 3u) {
        for (uint c = 0u; c < 3u; ++c)
            decodedWords[out0 + c] = bitfieldExtract(word, int(c * 10u), 10);
        decodedWords[out0 + 3u] = word >> 30;
    } else {
        decodedWords[out0 + 0u] = floatBitsToUint(SmallFloat(bitfieldExtract(word, 0, 11), 6u));
        decodedWords[out0 + 1u] = floatBitsToUint(SmallFloat(bitfieldExtract(word, 11, 11), 6u));
        decodedWords[out0 + 2u] = floatBitsToUint(SmallFloat(bitfieldExtract(word, 22, 10), 5u));
    }
}
)";

GLuint Build()
{
    const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    glShaderSource(shader, 1, &kSource, nullptr);
    glCompileShader(shader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked)
        return program;
    std::string log(1024, '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    Report("Draw: the decoder of typed buffer elements (SNORM, BGRA and packed formats) does not link; they read as "
           "zero: %s",
           log.c_str());
    glDeleteProgram(program);
    return 0;
}

} // namespace

void ElementDecoder::Decode(const ElementDecode& decode, GLuint source, uint64_t firstByte, uint32_t count,
                            GLuint destination)
{
    if (!mProgram && !mFailed) {
        mProgram = Build();
        mFailed = mProgram == 0;
    }
    if (!mProgram)
        return;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(mProgram);
    glProgramUniform1ui(mProgram, 0, static_cast<GLuint>(firstByte));
    glProgramUniform1ui(mProgram, 1, count);
    glProgramUniform1ui(mProgram, 2, decode.elementBytes);
    glProgramUniform1ui(mProgram, 3, static_cast<GLuint>(decode.layout));
    glProgramUniform1ui(mProgram, 4, decode.components);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, source);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, destination);
    glDispatchCompute((count + kGroupSize - 1) / kGroupSize, 1, 1);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glUseProgram(static_cast<GLuint>(current));
}

void ElementDecoder::Clear()
{
    glDeleteProgram(mProgram);
    mProgram = 0;
    mFailed = false;
}

} // namespace d3d11::gl
