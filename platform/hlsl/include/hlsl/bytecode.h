// Velmora's shader byte code: what the HLSL compiler stand-in produces and what the Direct3D 11
// stand-in consumes. A blob carries the stage, the profile, the input and output signatures,
// the resource bindings, what the constants' declarations say and the SPIR-V;
// Serialize/Deserialize give it a stable byte form so it can travel through ID3D10Blob like
// real byte code.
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
    uint8_t stream = 0; // a geometry shader's output: the stream (0 to 3) it is emitted on
};

enum class ResourceKind : uint8_t { ConstantBuffer, Texture, Sampler, UnorderedAccess };

// The declared object types whose SPIR-V another type shares.
enum class DeclaredType : uint8_t {
    Unknown, // the source was not read, or declares the name otherwise
    Other,
    ByteAddressBuffer, // and RWByteAddressBuffer
    StructuredBuffer, // and RWStructuredBuffer
    AppendStructuredBuffer,
    ConsumeStructuredBuffer,
    SamplerComparisonState,
};
enum class ElementNorm : uint8_t { None, Unorm, Snorm };

// What a resource's declaration in the source says that its SPIR-V does not keep.
struct ResourceDeclaration {
    DeclaredType type = DeclaredType::Unknown;
    bool explicitRegister = false; // ": register(...)" is written
    uint8_t components = 0; // of a texture's element type, 1 to 4; 0 when not known
    ElementNorm norm = ElementNorm::None;
    uint32_t sampleCount = 0; // N of Texture2DMS<T, N>; 0 when not written
    uint32_t arrayLength = 0; // of an array of buffers compiled as one buffer per element; 0 otherwise
};

// What a constant's declaration (a global's or a cbuffer member's) says that its SPIR-V does
// not keep.
struct ConstantDeclaration {
    std::string name;
    bool packOffset = false; // ": packoffset(...)" or ": register(c#)" places it
    uint32_t offset = 0; // where that places it: bytes from the start of its buffer
    // The values of its initialiser, in the order written; empty without one, or when the
    // initialiser is more than numbers, true, false and type constructors.
    std::vector<double> initialValues;
};

struct ResourceBinding {
    ResourceKind kind = ResourceKind::ConstantBuffer;
    std::string name;
    uint32_t slot = 0; // the register number: b#, t#, s#, u#
    uint32_t byteSize = 0; // constant buffers only
    ResourceDeclaration declaration;
};

// Dynamic shader linkage. Each interface slot is a specialisation constant that selects the
// class instance bound there: 0 for none, else 1 + the index of the instance in `instances`.
// Calls through the slot return zero while it is 0. Slots count only the interface variables
// the entry point calls through, as Direct3D's do.
struct ClassType {
    std::string name;
    std::string baseClass; // empty without one
    std::vector<std::string> interfaces; // those it implements, its base class's included
    bool hasData = false; // it or its base class declares data members
};

struct InterfaceVariable {
    std::string name;
    std::string interfaceName;
    uint32_t firstSlot = 0;
    uint32_t firstConstant = 0; // the specialisation constant of its first slot; one per slot after it
    uint32_t elements = 0; // array length; 0 for a single interface
};

constexpr uint32_t kNoRegister = ~0u;

// What a slot can be bound to: a class-typed variable the source declares (one element of it),
// found by GetClassInstance, or, without a variable, an instance CreateClassInstance made. A
// created instance of a class with data has a site per slot: its data is a block of the shader's
// own (at b# dataRegister, past Direct3D's registers) that the device binds at a draw to the
// constant buffer and register the instance names.
struct ClassInstanceSite {
    std::string className;
    std::string variable; // empty for a created instance
    uint32_t element = 0;
    uint32_t elements = 0; // the variable's array length; 0 for a single instance
    uint32_t constantBuffer = 0; // b# of the buffer holding the variable
    uint32_t offset = 0; // its byte offset there
    uint32_t dataRegister = 0; // created, with data: the b# of its block; else 0
    uint32_t slotConstant = 0; // created, with data or resources: the specialisation constant of its slot
    // With texture or sampler members: the t# and s# of its first, the others following in
    // declaration order; kNoRegister without. A created instance's are registers of the
    // shader's own (hlsl::kClassTextureRegisterBase on) that the device binds at a draw.
    uint32_t textureRegister = kNoRegister;
    uint32_t samplerRegister = kNoRegister;

    // A created instance's site of one slot (slotConstant), rather than of every slot.
    bool OfOneSlot() const
    {
        return variable.empty() && (dataRegister || textureRegister != kNoRegister || samplerRegister != kNoRegister);
    }
};

struct ClassLinkageTable {
    std::vector<std::string> interfaces;
    std::vector<ClassType> classes;
    std::vector<InterfaceVariable> variables;
    std::vector<ClassInstanceSite> instances;
    uint32_t slotCount = 0;
};

struct Bytecode {
    Stage stage = Stage::Vertex;
    std::string profile; // "vs_4_0", ...
    std::string entryPoint;
    std::vector<SignatureElement> inputs;
    std::vector<SignatureElement> outputs;
    std::vector<ResourceBinding> resources;
    std::vector<ConstantDeclaration> constants; // only those placed or initialised
    ClassLinkageTable linkage;
    std::vector<uint32_t> spirv;
};

std::vector<uint8_t> Serialize(const Bytecode& bytecode);
// False for anything that is not a well-formed blob of this format (never reads out of bounds).
bool Deserialize(const void* data, size_t size, Bytecode& bytecode);

} // namespace hlsl
