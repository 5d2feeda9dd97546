#include <gtest/gtest.h>

#include <random>

#include "hlsl/bytecode.h"
#include "hlsl/compiler.h"
#include "test_paths.h"

namespace {

hlsl::Bytecode CompiledVertexShader()
{
    const hlsl::CompileResult result = hlsl::CompileFile(HlslTestData("stages.hlsl"), "VSMain", "vs_4_0", {});
    EXPECT_TRUE(result.succeeded) << result.messages;
    return result.bytecode;
}

TEST(BytecodeFormat, RoundTripKeepsEveryField)
{
    const hlsl::Bytecode original = CompiledVertexShader();
    const std::vector<uint8_t> bytes = hlsl::Serialize(original);
    hlsl::Bytecode copy;
    ASSERT_TRUE(hlsl::Deserialize(bytes.data(), bytes.size(), copy));
    EXPECT_EQ(copy.stage, original.stage);
    EXPECT_EQ(copy.profile, "vs_4_0");
    EXPECT_EQ(copy.entryPoint, "VSMain");
    ASSERT_EQ(copy.inputs.size(), original.inputs.size());
    for (size_t i = 0; i < copy.inputs.size(); ++i) {
        EXPECT_EQ(copy.inputs[i].semanticName, original.inputs[i].semanticName);
        EXPECT_EQ(copy.inputs[i].semanticIndex, original.inputs[i].semanticIndex);
        EXPECT_EQ(copy.inputs[i].registerIndex, original.inputs[i].registerIndex);
        EXPECT_EQ(copy.inputs[i].componentType, original.inputs[i].componentType);
        EXPECT_EQ(copy.inputs[i].mask, original.inputs[i].mask);
        EXPECT_EQ(copy.inputs[i].systemValue, original.inputs[i].systemValue);
    }
    EXPECT_EQ(copy.outputs.size(), original.outputs.size());
    ASSERT_EQ(copy.resources.size(), original.resources.size());
    EXPECT_EQ(copy.resources[0].name, original.resources[0].name);
    EXPECT_EQ(copy.resources[0].byteSize, original.resources[0].byteSize);
    EXPECT_EQ(copy.spirv, original.spirv);
    EXPECT_EQ(hlsl::Serialize(copy), bytes);
}

TEST(BytecodeFormat, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> bytes = hlsl::Serialize(CompiledVertexShader());
    for (size_t size = 0; size < bytes.size(); ++size) {
        // A copy of exactly size bytes, so that a read past it is caught by the sanitizers.
        const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        hlsl::Bytecode bytecode;
        EXPECT_FALSE(hlsl::Deserialize(truncated.data(), truncated.size(), bytecode)) << "size " << size;
    }
}

TEST(BytecodeFormat, TrailingBytesAreRefused)
{
    std::vector<uint8_t> bytes = hlsl::Serialize(CompiledVertexShader());
    bytes.push_back(0);
    hlsl::Bytecode bytecode;
    EXPECT_FALSE(hlsl::Deserialize(bytes.data(), bytes.size(), bytecode));
}

TEST(BytecodeFormat, ForeignBytesAreRefused)
{
    const uint8_t dxbc[] = {'D', 'X', 'B', 'C', 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    hlsl::Bytecode bytecode;
    EXPECT_FALSE(hlsl::Deserialize(dxbc, sizeof(dxbc), bytecode));
    EXPECT_FALSE(hlsl::Deserialize(nullptr, 16, bytecode));
    EXPECT_FALSE(hlsl::Deserialize(dxbc, 0, bytecode));
}

TEST(BytecodeFormat, EveryChangedByteIsRefused)
{
    const std::vector<uint8_t> original = hlsl::Serialize(CompiledVertexShader());
    for (size_t at = 0; at < original.size(); ++at) {
        std::vector<uint8_t> bytes = original;
        bytes[at] ^= 0x5A;
        hlsl::Bytecode bytecode;
        EXPECT_FALSE(hlsl::Deserialize(bytes.data(), bytes.size(), bytecode)) << "byte " << at;
    }
}

TEST(BytecodeFormat, CorruptedBytesNeverReadOutOfBounds)
{
    const std::vector<uint8_t> original = hlsl::Serialize(CompiledVertexShader());
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = original;
        const int flips = 1 + round % 8;
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        hlsl::Bytecode bytecode;
        if (hlsl::Deserialize(bytes.data(), bytes.size(), bytecode)) {
            EXPECT_EQ(hlsl::Serialize(bytecode), bytes);
        }
    }
}

TEST(BytecodeFormat, HugeCountsAreRefusedWithoutAllocating)
{
    std::vector<uint8_t> bytes = hlsl::Serialize(CompiledVertexShader());
    // Byte 13 starts the profile string's length.
    bytes[13] = bytes[14] = bytes[15] = bytes[16] = 0xFF;
    hlsl::Bytecode bytecode;
    EXPECT_FALSE(hlsl::Deserialize(bytes.data(), bytes.size(), bytecode));
}

// Byte code comes from the application, which may write its own with a valid checksum: a
// linkage table whose entries point outside itself is refused before the device indexes it.
TEST(BytecodeFormat, LinkageTablesPointingOutsideThemselvesAreRefused)
{
    struct Case {
        const char* what;
        void (*damage)(hlsl::ClassLinkageTable&);
    };
    const Case cases[] = {
        {"a slot beyond the count", [](hlsl::ClassLinkageTable& t) { t.variables[0].firstSlot = 1; }},
        {"an array beyond the count", [](hlsl::ClassLinkageTable& t) { t.variables[0].elements = 2; }},
        {"more slots than a shader has", [](hlsl::ClassLinkageTable& t) { t.slotCount = 257; }},
        {"an element beyond its array", [](hlsl::ClassLinkageTable& t) { t.instances[0].element = 2; }},
        {"an element far beyond its array", [](hlsl::ClassLinkageTable& t) { t.instances[0].element = ~0u; }},
        {"a created instance's data among Direct3D's registers",
         [](hlsl::ClassLinkageTable& t) {
             t.instances[0].variable.clear();
             t.instances[0].dataRegister = 3;
         }},
        {"a declared instance with a data block of its own",
         [](hlsl::ClassLinkageTable& t) { t.instances[0].dataRegister = 20; }},
        {"a created instance for a slot beyond a shader's",
         [](hlsl::ClassLinkageTable& t) {
             t.instances[0].variable.clear();
             t.instances[0].dataRegister = 20;
             t.instances[0].slotConstant = 256;
         }},
    };
    hlsl::Bytecode valid = CompiledVertexShader();
    valid.linkage.interfaces = {"iLight"};
    valid.linkage.classes = {{"cA", "", {"iLight"}, true}};
    valid.linkage.variables = {{"gLight", "iLight", 0, 0, 0}};
    valid.linkage.instances = {{"cA", "gA", 1, 2, 0, 16}};
    valid.linkage.slotCount = 1;
    std::vector<uint8_t> bytes = hlsl::Serialize(valid);
    hlsl::Bytecode read;
    ASSERT_TRUE(hlsl::Deserialize(bytes.data(), bytes.size(), read));
    for (const Case& c : cases) {
        hlsl::Bytecode damaged = valid;
        c.damage(damaged.linkage);
        bytes = hlsl::Serialize(damaged);
        EXPECT_FALSE(hlsl::Deserialize(bytes.data(), bytes.size(), read)) << c.what;
    }
}

} // namespace
