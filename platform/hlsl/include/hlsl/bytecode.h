// Velmora's shader byte code: what the HLSL compiler stand-in produces and what the Direct3D 11
// stand-in consumes. A blob carries the stage, the profile, the input and output signatures,
// the resource bindings and the SPIR-V; Serialize/Deserialize give it a stable byte form so it
// can travel through ID3D10Blob like real byte code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hlsl {

enum class Stage : uint8_t { Vertex, Pixel, Geometry, Hull, Domain, Compute };

// Values as D3D_REGISTER_COMPONENT_TYPE numbers them.
enum class ComponentType : uint8_t { Unknown = 0, UInt32 = 1, SInt32 = 2, Float32 = 3 };

struct SignatureElement {
    std::string semanticName; // upper case, without the index: "TEXCOORD"
    uint32_t semanticIndex = 0;
    uint32_t registerIndex = 0; // the GL location of a stage input or output; 0 for built-ins
    ComponentType componentType = ComponentType::Unknown;
    uint8_t mask = 0; // components used: x = 1, y = 2, z = 4, w = 8
    bool systemValue = false; // SV_ semantics; all but SV_Target become GL built-ins, without a location
};

enum class ResourceKind : uint8_t { ConstantBuffer, Texture, Sampler, UnorderedAccess };

struct ResourceBinding {
    ResourceKind kind = ResourceKind::ConstantBuffer;
    std::string name;
    uint32_t slot = 0; // the register number: b#, t#, s#, u#
    uint32_t byteSize = 0; // constant buffers only
};

struct Bytecode {
    Stage stage = Stage::Vertex;
    std::string profile; // "vs_4_0", ...
    std::string entryPoint;
    std::vector<SignatureElement> inputs;
    std::vector<SignatureElement> outputs;
    std::vector<ResourceBinding> resources;
    std::vector<uint32_t> spirv;
};

std::vector<uint8_t> Serialize(const Bytecode& bytecode);
// False for anything that is not a well-formed blob of this format (never reads out of bounds).
bool Deserialize(const void* data, size_t size, Bytecode& bytecode);

struct Define {
    std::string name;
    std::string value;
};

// How a compile reads the source, as the compile flags of Direct3D's compiler ask.
enum class MatrixPacking : uint8_t { Default, RowMajor, ColumnMajor };

struct CompileOptions {
    MatrixPacking matrixPacking = MatrixPacking::Default; // Default: column-major, as HLSL has it
    bool warningsAreErrors = false;
    // Refuses Direct3D 9 syntax that the system-value semantics replaced (COLOR and DEPTH as
    // pixel outputs, POSITION as a vertex output, VPOS and VFACE).
    bool strict = false;
    // Without an include handler, #include is looked for next to the including file; false
    // fails it instead.
    bool searchIncludesNextToFile = true;
};

struct CompileResult {
    bool succeeded = false;
    Bytecode bytecode;
    std::string messages; // "file:line: message" lines, also warnings on success
    bool sourceMissing = false; // CompileFile could not open the file itself
};

// Opens #include files in place of the default search (a file next to the one that includes
// it). includingFile is the name under which the including file was compiled: the source name
// for the top-level file, else the name this handler was asked to open.
class IncludeHandler {
public:
    virtual ~IncludeHandler() = default;
    // False when the file cannot be opened; content may then say why, for the message.
    virtual bool Open(bool systemInclude, const std::string& name, const std::string& includingFile,
                      std::string& content) = 0;
    // The name under which an opened file is compiled, which its own includes get as
    // includingFile: the name it was asked by, unless the handler knows it by another.
    virtual std::string CompiledName(const std::string& name, const std::string& /*includingFile*/) { return name; }
};

// The stage comes from the profile (vs/ps/gs/cs with 4_0, 4_1, 5_0; hs/ds only with 5_0).
// #include resolves relative to the including file; a backslash in a path separates folders, as
// on Windows. Under a 4_x profile, constructs that need shader model 5 fail with a message naming
// their line. One compiler instance is kept alive.
CompileResult CompileFile(const std::string& path, const std::string& entryPoint, const std::string& profile,
                          const std::vector<Define>& defines, IncludeHandler* includes = nullptr,
                          const CompileOptions& options = {});
CompileResult CompileSource(const std::string& source, const std::string& sourceName, const std::string& entryPoint,
                            const std::string& profile, const std::vector<Define>& defines,
                            IncludeHandler* includes = nullptr, const CompileOptions& options = {});

// The source after the preprocessor (macros expanded, includes read), for D3DPreprocess; the
// messages hold the errors.
struct PreprocessResult {
    bool succeeded = false;
    std::string text;
    std::string messages;
};
PreprocessResult PreprocessSource(const std::string& source, const std::string& sourceName,
                                  const std::vector<Define>& defines, IncludeHandler* includes = nullptr,
                                  const CompileOptions& options = {});

// GLSL 4.50 for one stage, with Direct3D's per-stage slots mapped onto GL bindings.
struct GlslUniformBlock {
    uint32_t slot = 0; // the HLSL b# register
    std::string glName; // the block (or, when flattened, the vec4 array uniform) in the GLSL
    bool flattened = false; // HLSL packing std140 cannot express: upload with glProgramUniform4fv
    uint32_t vec4Count = 0; // size of the flattened array
    uint32_t glBinding = 0; // for real blocks: the uniform-buffer binding the GLSL declares
};

struct GlslSampler {
    std::string glName; // the combined sampler uniform
    uint32_t textureSlot = 0; // t#
    int32_t samplerSlot = -1; // s#, or -1 for a texture read without a sampler (Load)
};

struct GlslShader {
    std::string source;
    std::vector<GlslUniformBlock> uniformBlocks;
    std::vector<GlslSampler> samplers;
};

// Uniform-buffer bindings are UniformBufferBinding(stage, slot), so that each stage has its own b0.
inline uint32_t UniformBufferBinding(Stage stage, uint32_t slot)
{
    return static_cast<uint32_t>(stage) * 14u + slot;
}

bool TranslateToGlsl(const Bytecode& bytecode, GlslShader& shader, std::string& error);

// A domain shader's GLSL with the tessellation its hull shader declares ([partitioning] and
// [outputtopology]): GL reads spacing and winding from the evaluation stage, Direct3D from the
// hull shader. TranslateToGlsl alone leaves GL's defaults, equal spacing and counter-clockwise.
bool TranslateDomainToGlsl(const Bytecode& domain, const Bytecode& hull, GlslShader& shader, std::string& error);

} // namespace hlsl
