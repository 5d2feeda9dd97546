// The byte form of hlsl::Bytecode: a magic, a version and a checksum of what follows, then
// each field in order, little endian; strings and arrays carry their length first. Reading
// checks the checksum, every length against the bytes that remain and the SPIR-V's instruction
// stream, so a damaged or foreign blob is refused, never over-read, and never reaches GLSL
// translation.
#include "hlsl/bytecode.h"

#include <spirv_cross/spirv.h>

#include <algorithm>
#include <bit>

#include "resource_slots.h"
#include "spirv_module.h"

namespace hlsl {
namespace {

constexpr uint32_t kMagic = 0x4C534856; // "VHSL"
constexpr uint32_t kVersion = 7;
constexpr uint32_t kMaxResourceArrayLength = 128; // t0 to t127
constexpr size_t kChecksumOffset = 8;
constexpr size_t kBodyOffset = 12;
// Far above anything a shader declares; it keeps a corrupt count from reserving gigabytes.
constexpr uint32_t kMaxElements = 4096;

// FNV-1a: cheap, and any single changed byte changes it.
uint32_t Checksum(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

class Writer {
public:
    void U8(uint8_t value) { mBytes.push_back(value); }
    void U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            mBytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void String(const std::string& value)
    {
        U32(static_cast<uint32_t>(value.size()));
        mBytes.insert(mBytes.end(), value.begin(), value.end());
    }
    void PatchU32(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            mBytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    std::vector<uint8_t> Take() { return std::move(mBytes); }

private:
    std::vector<uint8_t> mBytes;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : mpData(data), mRemaining(size) {}

    bool U8(uint8_t& value)
    {
        if (mRemaining < 1)
            return false;
        value = *mpData++;
        --mRemaining;
        return true;
    }
    bool U32(uint32_t& value)
    {
        if (mRemaining < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(mpData[i]) << (8 * i);
        mpData += 4;
        mRemaining -= 4;
        return true;
    }
    bool String(std::string& value)
    {
        uint32_t length = 0;
        if (!U32(length) || length > mRemaining)
            return false;
        value.assign(reinterpret_cast<const char*>(mpData), length);
        mpData += length;
        mRemaining -= length;
        return true;
    }
    // A count of elements that each need at least minBytes more bytes.
    bool Count(uint32_t& count, size_t minBytes)
    {
        return U32(count) && count <= kMaxElements && count <= mRemaining / minBytes;
    }
    bool AtEnd() const { return mRemaining == 0; }
    size_t Remaining() const { return mRemaining; }

private:
    const uint8_t* mpData;
    size_t mRemaining;
};

void WriteSignature(Writer& writer, const std::vector<SignatureElement>& elements)
{
    writer.U32(static_cast<uint32_t>(elements.size()));
    for (const SignatureElement& element : elements) {
        writer.String(element.semanticName);
        writer.U32(element.semanticIndex);
        writer.U32(element.registerIndex);
        writer.U8(static_cast<uint8_t>(element.componentType));
        writer.U8(element.mask);
        writer.U8(element.systemValue ? 1 : 0);
        writer.U8(element.stream);
    }
}

bool ReadSignature(Reader& reader, std::vector<SignatureElement>& elements)
{
    constexpr size_t kMinElementBytes = 4 + 4 + 4 + 4;
    uint32_t count = 0;
    if (!reader.Count(count, kMinElementBytes))
        return false;
    elements.resize(count);
    for (SignatureElement& element : elements) {
        uint8_t componentType = 0;
        uint8_t systemValue = 0;
        if (!reader.String(element.semanticName) || !reader.U32(element.semanticIndex) ||
            !reader.U32(element.registerIndex) || !reader.U8(componentType) || !reader.U8(element.mask) ||
            !reader.U8(systemValue) || !reader.U8(element.stream))
            return false;
        if (componentType > static_cast<uint8_t>(ComponentType::Float32) || element.mask > 0xF || systemValue > 1 ||
            element.stream > 3)
            return false;
        element.componentType = static_cast<ComponentType>(componentType);
        element.systemValue = systemValue != 0;
    }
    return true;
}

void WriteStrings(Writer& writer, const std::vector<std::string>& strings)
{
    writer.U32(static_cast<uint32_t>(strings.size()));
    for (const std::string& string : strings)
        writer.String(string);
}

bool ReadStrings(Reader& reader, std::vector<std::string>& strings)
{
    uint32_t count = 0;
    if (!reader.Count(count, 4))
        return false;
    strings.resize(count);
    for (std::string& string : strings) {
        if (!reader.String(string))
            return false;
    }
    return true;
}

void WriteLinkage(Writer& writer, const ClassLinkageTable& linkage)
{
    WriteStrings(writer, linkage.interfaces);
    writer.U32(static_cast<uint32_t>(linkage.classes.size()));
    for (const ClassType& type : linkage.classes) {
        writer.String(type.name);
        writer.String(type.baseClass);
        WriteStrings(writer, type.interfaces);
        writer.U8(type.hasData ? 1 : 0);
    }
    writer.U32(static_cast<uint32_t>(linkage.variables.size()));
    for (const InterfaceVariable& variable : linkage.variables) {
        writer.String(variable.name);
        writer.String(variable.interfaceName);
        writer.U32(variable.firstSlot);
        writer.U32(variable.firstConstant);
        writer.U32(variable.elements);
    }
    writer.U32(static_cast<uint32_t>(linkage.instances.size()));
    for (const ClassInstanceSite& site : linkage.instances) {
        writer.String(site.className);
        writer.String(site.variable);
        writer.U32(site.element);
        writer.U32(site.elements);
        writer.U32(site.constantBuffer);
        writer.U32(site.offset);
        writer.U32(site.dataRegister);
        writer.U32(site.slotConstant);
        writer.U32(site.textureRegister);
        writer.U32(site.samplerRegister);
    }
    writer.U32(linkage.slotCount);
}

bool ReadLinkage(Reader& reader, ClassLinkageTable& linkage)
{
    uint32_t count = 0;
    if (!ReadStrings(reader, linkage.interfaces) || !reader.Count(count, 4 + 4 + 4 + 1))
        return false;
    linkage.classes.resize(count);
    for (ClassType& type : linkage.classes) {
        uint8_t hasData = 0;
        if (!reader.String(type.name) || !reader.String(type.baseClass) || !ReadStrings(reader, type.interfaces) ||
            !reader.U8(hasData) || hasData > 1)
            return false;
        type.hasData = hasData != 0;
    }
    if (!reader.Count(count, 4 * 5))
        return false;
    linkage.variables.resize(count);
    for (InterfaceVariable& variable : linkage.variables) {
        if (!reader.String(variable.name) || !reader.String(variable.interfaceName) ||
            !reader.U32(variable.firstSlot) || !reader.U32(variable.firstConstant) || !reader.U32(variable.elements))
            return false;
    }
    if (!reader.Count(count, 4 * 10))
        return false;
    linkage.instances.resize(count);
    for (ClassInstanceSite& site : linkage.instances) {
        if (!reader.String(site.className) || !reader.String(site.variable) || !reader.U32(site.element) ||
            !reader.U32(site.elements) || !reader.U32(site.constantBuffer) || !reader.U32(site.offset) ||
            !reader.U32(site.dataRegister) || !reader.U32(site.slotConstant) || !reader.U32(site.textureRegister) ||
            !reader.U32(site.samplerRegister))
            return false;
        if (site.elements > kMaxElements || site.element >= std::max(site.elements, 1u))
            return false;
        if (site.dataRegister != 0 && (site.dataRegister < kClassDataRegisterBase || site.dataRegister >= 256 ||
                                       site.slotConstant >= 256 || !site.variable.empty()))
            return false;
    }
    // Every slot a variable names lies below the count, which Direct3D caps at 256 instances.
    if (!reader.U32(linkage.slotCount) || linkage.slotCount > 256)
        return false;
    for (const InterfaceVariable& variable : linkage.variables) {
        if (uint64_t {variable.firstSlot} + std::max(variable.elements, 1u) > linkage.slotCount)
            return false;
    }
    return true;
}

// Each initial value as the 64 bits of its double.
void WriteConstants(Writer& writer, const std::vector<ConstantDeclaration>& constants)
{
    writer.U32(static_cast<uint32_t>(constants.size()));
    for (const ConstantDeclaration& constant : constants) {
        writer.String(constant.name);
        writer.U8(constant.packOffset ? 1 : 0);
        writer.U32(constant.offset);
        writer.U32(static_cast<uint32_t>(constant.initialValues.size()));
        for (double value : constant.initialValues) {
            const auto bits = std::bit_cast<uint64_t>(value);
            writer.U32(static_cast<uint32_t>(bits));
            writer.U32(static_cast<uint32_t>(bits >> 32));
        }
    }
}

bool ReadConstants(Reader& reader, std::vector<ConstantDeclaration>& constants)
{
    uint32_t count = 0;
    if (!reader.Count(count, 4 + 1 + 4 + 4))
        return false;
    constants.resize(count);
    for (ConstantDeclaration& constant : constants) {
        uint8_t packOffset = 0;
        uint32_t values = 0;
        if (!reader.String(constant.name) || !reader.U8(packOffset) || packOffset > 1 || !reader.U32(constant.offset) ||
            !reader.Count(values, 8))
            return false;
        constant.packOffset = packOffset != 0;
        constant.initialValues.resize(values);
        for (double& value : constant.initialValues) {
            uint32_t low = 0;
            uint32_t high = 0;
            if (!reader.U32(low) || !reader.U32(high))
                return false;
            value = std::bit_cast<double>(uint64_t {high} << 32 | low);
        }
    }
    return true;
}

bool ReadDeclaration(Reader& reader, ResourceDeclaration& declaration)
{
    uint8_t type = 0;
    uint8_t explicitRegister = 0;
    uint8_t norm = 0;
    if (!reader.U8(type) || !reader.U8(explicitRegister) || !reader.U8(declaration.components) || !reader.U8(norm) ||
        !reader.U32(declaration.sampleCount) || !reader.U32(declaration.arrayLength) ||
        declaration.arrayLength > kMaxResourceArrayLength)
        return false;
    if (type > static_cast<uint8_t>(DeclaredType::SamplerComparisonState) || explicitRegister > 1 ||
        declaration.components > 4 || norm > static_cast<uint8_t>(ElementNorm::Snorm))
        return false;
    declaration.type = static_cast<DeclaredType>(type);
    declaration.explicitRegister = explicitRegister != 0;
    declaration.norm = static_cast<ElementNorm>(norm);
    return true;
}

} // namespace

std::vector<uint8_t> Serialize(const Bytecode& bytecode)
{
    Writer writer;
    writer.U32(kMagic);
    writer.U32(kVersion);
    writer.U32(0); // the checksum, once the body is written
    writer.U8(static_cast<uint8_t>(bytecode.stage));
    writer.String(bytecode.profile);
    writer.String(bytecode.entryPoint);
    WriteSignature(writer, bytecode.inputs);
    WriteSignature(writer, bytecode.outputs);
    writer.U32(static_cast<uint32_t>(bytecode.resources.size()));
    for (const ResourceBinding& resource : bytecode.resources) {
        writer.U8(static_cast<uint8_t>(resource.kind));
        writer.String(resource.name);
        writer.U32(resource.slot);
        writer.U32(resource.byteSize);
        const ResourceDeclaration& declaration = resource.declaration;
        writer.U8(static_cast<uint8_t>(declaration.type));
        writer.U8(declaration.explicitRegister ? 1 : 0);
        writer.U8(declaration.components);
        writer.U8(static_cast<uint8_t>(declaration.norm));
        writer.U32(declaration.sampleCount);
        writer.U32(declaration.arrayLength);
    }
    WriteConstants(writer, bytecode.constants);
    WriteLinkage(writer, bytecode.linkage);
    writer.U32(static_cast<uint32_t>(bytecode.spirv.size()));
    for (uint32_t word : bytecode.spirv)
        writer.U32(word);
    const std::vector<uint8_t>& bytes = writer.Bytes();
    writer.PatchU32(kChecksumOffset, Checksum(bytes.data() + kBodyOffset, bytes.size() - kBodyOffset));
    return writer.Take();
}

bool Deserialize(const void* data, size_t size, Bytecode& bytecode)
{
    if (!data)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    Reader reader(bytes, size);
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t checksum = 0;
    uint8_t stage = 0;
    Bytecode result;
    if (!reader.U32(magic) || magic != kMagic || !reader.U32(version) || version != kVersion || !reader.U32(checksum) ||
        checksum != Checksum(bytes + kBodyOffset, size - kBodyOffset))
        return false;
    if (!reader.U8(stage) || stage > static_cast<uint8_t>(Stage::Compute))
        return false;
    result.stage = static_cast<Stage>(stage);
    if (!reader.String(result.profile) || !reader.String(result.entryPoint))
        return false;
    if (!ReadSignature(reader, result.inputs) || !ReadSignature(reader, result.outputs))
        return false;

    constexpr size_t kMinResourceBytes = 1 + 4 + 4 + 4 + 4 + 4 + 4;
    uint32_t resourceCount = 0;
    if (!reader.Count(resourceCount, kMinResourceBytes))
        return false;
    result.resources.resize(resourceCount);
    for (ResourceBinding& resource : result.resources) {
        uint8_t kind = 0;
        if (!reader.U8(kind) || kind > static_cast<uint8_t>(ResourceKind::UnorderedAccess) ||
            !reader.String(resource.name) || !reader.U32(resource.slot) || !reader.U32(resource.byteSize))
            return false;
        resource.kind = static_cast<ResourceKind>(kind);
        if (!ReadDeclaration(reader, resource.declaration))
            return false;
    }
    if (!ReadConstants(reader, result.constants) || !ReadLinkage(reader, result.linkage))
        return false;

    uint32_t wordCount = 0;
    if (!reader.U32(wordCount) || wordCount != reader.Remaining() / 4 || reader.Remaining() % 4 != 0)
        return false;
    result.spirv.resize(wordCount);
    for (uint32_t& word : result.spirv)
        reader.U32(word);
    if (!reader.AtEnd() || result.spirv.empty() || result.spirv[0] != SpvMagicNumber ||
        !ForEachInstruction(result.spirv, [](const SpirvInstruction&) {}))
        return false;
    bytecode = std::move(result);
    return true;
}

} // namespace hlsl
