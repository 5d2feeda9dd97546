#include "element_codec.h"

#include <array>
#include <string>

#include "../debug_message.h"

namespace d3d11::gl {

namespace {

constexpr GLuint kGroupSize = 64;

// What both programs share: the uniforms, and Direct3D's reading rules. An n-bit SNORM value c
// is max(c / (2^(n-1) - 1), -1), so both of the two most negative codes read -1; UNORM is
// c / (2^n - 1); the 11- and 10-bit floats are halves without a sign and with 6 and 5 mantissa
// bits, shifted into a half's place.
constexpr const char* kCommon = R"(#version 450
layout(local_size_x = 64) in;
layout(location = 0) uniform uint firstByte;
layout(location = 1) uniform uint elementCount;
layout(location = 2) uniform uint elementBytes;
layout(location = 3) uniform uint layoutKind;
layout(location = 4) uniform uint components;
layout(location = 5) uniform uint stride;

float Snorm(uint word, uint shift, uint bits)
{
    int code = bitfieldExtract(int(word), int(shift), int(bits));
    return max(float(code) / float((1 << (bits - 1u)) - 1), -1.0);
}

float Unorm(uint word, uint shift, uint bits)
{
    return float(bitfieldExtract(word, int(shift), int(bits))) / float((1u << bits) - 1u);
}

float SmallFloat(uint word, uint shift, uint bits)
{
    return unpackHalf2x16(bitfieldExtract(word, int(shift), int(bits)) << (15u - bits)).x;
}

// Component c of the 32-bit formats (BGRA, 10:10:10:2, 11:11:10): where it lies and how it reads.
const uint kBgraShift[4] = uint[4](16u, 8u, 0u, 24u); // red is the third byte
const uint kPackedShift[4] = uint[4](0u, 10u, 20u, 30u);
const uint kPackedBits[4] = uint[4](10u, 10u, 10u, 2u);
const uint kSmallShift[3] = uint[3](0u, 11u, 22u);
const uint kSmallBits[3] = uint[3](11u, 11u, 10u);

uint FieldShift(uint c)
{
    if (layoutKind == 1u)
        return kBgraShift[c];
    if (layoutKind == 4u)
        return kSmallShift[c];
    return kPackedShift[c];
}

uint FieldBits(uint c)
{
    if (layoutKind == 1u)
        return 8u;
    if (layoutKind == 4u)
        return kSmallBits[c];
    return kPackedBits[c];
}

uint DecodedPacked(uint word, uint c)
{
    if (layoutKind == 3u)
        return bitfieldExtract(word, int(FieldShift(c)), int(FieldBits(c)));
    if (layoutKind == 4u)
        return floatBitsToUint(SmallFloat(word, FieldShift(c), FieldBits(c)));
    return floatBitsToUint(Unorm(word, FieldShift(c), FieldBits(c)));
}
)";

constexpr const char* kDecoder = R"(
layout(std430, binding = 0) readonly buffer Source { uint sourceWords[]; };
layout(std430, binding = 1) writeonly buffer Decoded { uint decodedWords[]; };

void main()
{
    uint element = gl_GlobalInvocationID.x;
    if (element >= elementCount)
        return;
    uint address = firstByte + element * elementBytes;
    uint out0 = element * stride;
    if (layoutKind == 0u) {
        uint componentBytes = elementBytes / components;
        for (uint c = 0u; c < components; ++c) {
            uint at = address + c * componentBytes;
            decodedWords[out0 + c] = floatBitsToUint(Snorm(sourceWords[at >> 2], (at & 3u) * 8u, componentBytes * 8u));
        }
        return;
    }
    uint word = sourceWords[address >> 2];
    for (uint c = 0u; c < components; ++c)
        decodedWords[out0 + c] = DecodedPacked(word, c);
}
)";

// Direct3D's writing rules: NaN writes 0 to a normalized format, which clamps to its range,
// scales by its largest code and rounds to the nearest; unsigned integers clamp to their bits;
// the small floats take the half of the value with its mantissa rounded to nearest even,
// negatives as 0. One invocation a 32-bit word of the destination, so that no two write one.
constexpr const char* kEncoder = R"(
layout(std430, binding = 0) buffer Destination { uint destinationWords[]; };
layout(std430, binding = 1) readonly buffer Decoded { uint decodedWords[]; };

uint Normalized(uint value, uint bits, bool signedCode)
{
    float f = uintBitsToFloat(value);
    if (isnan(f))
        return 0u;
    if (signedCode) {
        float largest = float((1 << (bits - 1u)) - 1);
        return uint(int(round(clamp(f, -1.0, 1.0) * largest))) & ((1u << bits) - 1u);
    }
    return uint(round(clamp(f, 0.0, 1.0) * float((1u << bits) - 1u)));
}

uint SmallFloatBits(uint value, uint bits)
{
    float f = uintBitsToFloat(value);
    uint halfBits = packHalf2x16(vec2(f, 0.0)) & 0xFFFFu;
    uint dropped = 15u - bits;
    if (isnan(f))
        return (1u << bits) - 1u;
    if ((halfBits & 0x8000u) != 0u)
        return 0u;
    if ((halfBits & 0x7C00u) == 0x7C00u)
        return halfBits >> dropped; // infinity
    uint rounded = halfBits + ((1u << (dropped - 1u)) - 1u) + ((halfBits >> dropped) & 1u);
    return min(rounded >> dropped, 0x1Fu << (bits - 5u)); // a carry past the largest finite is infinity
}

uint Encoded(uint value, uint c)
{
    if (layoutKind == 3u)
        return min(value, (1u << FieldBits(c)) - 1u);
    if (layoutKind == 4u)
        return SmallFloatBits(value, FieldBits(c));
    return Normalized(value, FieldBits(c), false);
}

void main()
{
    uint firstWord = firstByte >> 2;
    uint endByte = firstByte + elementCount * elementBytes;
    uint wordIndex = firstWord + gl_GlobalInvocationID.x;
    if (wordIndex * 4u >= endByte)
        return;
    uint word = destinationWords[wordIndex];
    uint result = word;
    if (layoutKind == 0u) {
        uint componentBytes = elementBytes / components;
        for (uint at = max(wordIndex * 4u, firstByte); at < min(wordIndex * 4u + 4u, endByte); at += componentBytes) {
            uint offset = at - firstByte;
            uint slot = (offset / elementBytes) * stride + (offset % elementBytes) / componentBytes;
            uint shift = (at & 3u) * 8u;
            uint bits = componentBytes * 8u;
            uint value = decodedWords[slot];
            if (floatBitsToUint(Snorm(word, shift, bits)) != value)
                result = bitfieldInsert(result, Normalized(value, bits, true), int(shift), int(bits));
        }
    } else {
        uint element = (wordIndex * 4u - firstByte) / 4u;
        for (uint c = 0u; c < components; ++c) {
            uint value = decodedWords[element * stride + c];
            if (DecodedPacked(word, c) != value)
                result = bitfieldInsert(result, Encoded(value, c), int(FieldShift(c)), int(FieldBits(c)));
        }
    }
    if (result != word)
        destinationWords[wordIndex] = result;
}
)";

GLuint Build(const char* body)
{
    const std::array<const char*, 2> sources {kCommon, body};
    const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
    glCompileShader(shader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) {
        glDeleteShader(shader);
        return program;
    }
    std::string log(2048, '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    glDeleteShader(shader);
    Report("Draw: the %s of typed buffer elements (SNORM, BGRA and packed formats) does not link; those views "
           "read and write nothing: %s",
           body == kDecoder ? "decoder" : "encoder", log.c_str());
    glDeleteProgram(program);
    return 0;
}

struct StorageBinding {
    GLint buffer = 0;
    GLint64 start = 0;
    GLint64 size = 0;
};

StorageBinding SavedBinding(GLuint index)
{
    StorageBinding binding;
    glGetIntegeri_v(GL_SHADER_STORAGE_BUFFER_BINDING, index, &binding.buffer);
    glGetInteger64i_v(GL_SHADER_STORAGE_BUFFER_START, index, &binding.start);
    glGetInteger64i_v(GL_SHADER_STORAGE_BUFFER_SIZE, index, &binding.size);
    return binding;
}

void Restore(GLuint index, const StorageBinding& binding)
{
    if (binding.buffer != 0 && binding.size > 0)
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, index, static_cast<GLuint>(binding.buffer), binding.start,
                          binding.size);
    else
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, static_cast<GLuint>(binding.buffer));
}

} // namespace

void ElementCodec::Run(Program& program, const char* source, const ElementDecode& decode, GLuint binding0,
                       GLuint binding1, uint64_t firstByte, uint32_t count, uint32_t invocations)
{
    if (!program.name && !program.failed) {
        program.name = Build(source);
        program.failed = program.name == 0;
    }
    if (!program.name)
        return;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    const StorageBinding saved0 = SavedBinding(0);
    const StorageBinding saved1 = SavedBinding(1);
    glUseProgram(program.name);
    glProgramUniform1ui(program.name, 0, static_cast<GLuint>(firstByte));
    glProgramUniform1ui(program.name, 1, count);
    glProgramUniform1ui(program.name, 2, decode.elementBytes);
    glProgramUniform1ui(program.name, 3, static_cast<GLuint>(decode.layout));
    glProgramUniform1ui(program.name, 4, decode.components);
    glProgramUniform1ui(program.name, 5, decode.stride);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, binding0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, binding1);
    glDispatchCompute((invocations + kGroupSize - 1) / kGroupSize, 1, 1);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glUseProgram(static_cast<GLuint>(current));
    Restore(0, saved0);
    Restore(1, saved1);
}

void ElementCodec::Decode(const ElementDecode& decode, GLuint source, uint64_t firstByte, uint32_t count,
                          GLuint decoded)
{
    Run(mDecoder, kDecoder, decode, source, decoded, firstByte, count, count);
}

void ElementCodec::Encode(const ElementDecode& decode, GLuint decoded, GLuint destination, uint64_t firstByte,
                          uint32_t count)
{
    const uint64_t endByte = firstByte + uint64_t {count} * decode.elementBytes;
    const auto words = static_cast<uint32_t>((endByte + 3) / 4 - firstByte / 4);
    Run(mEncoder, kEncoder, decode, destination, decoded, firstByte, count, words);
}

void ElementCodec::Clear()
{
    glDeleteProgram(mDecoder.name);
    glDeleteProgram(mEncoder.name);
    mDecoder = {};
    mEncoder = {};
}

} // namespace d3d11::gl
