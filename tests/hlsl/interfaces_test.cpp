// HLSL interfaces and classes through the compiler: the linkage table the byte code keeps, and
// the sources it refuses with their lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "hlsl/bytecode.h"
#include "hlsl/compiler.h"
#include "hlsl/glsl_translation.h"
#include "test_paths.h"

namespace {

using ::testing::HasSubstr;

hlsl::CompileResult CompileLighting(const char* profile = "ps_5_0")
{
    return hlsl::CompileFile(HlslTestData("lighting_interfaces.hlsl"), "PSMain", profile, {});
}

TEST(Interfaces, SlotsFollowTheInterfaceVariablesInDeclarationOrder)
{
    const hlsl::CompileResult result = CompileLighting();
    ASSERT_TRUE(result.succeeded) << result.messages;
    const hlsl::ClassLinkageTable& linkage = result.bytecode.linkage;
    EXPECT_EQ(linkage.slotCount, 4u);
    ASSERT_EQ(linkage.variables.size(), 3u);
    EXPECT_EQ(linkage.variables[0].name, "g_abstractAmbientLighting");
    EXPECT_EQ(linkage.variables[0].firstSlot, 0u);
    EXPECT_EQ(linkage.variables[1].name, "g_abstractDirectLighting");
    EXPECT_EQ(linkage.variables[1].interfaceName, "iBaseLight");
    EXPECT_EQ(linkage.variables[1].firstSlot, 1u);
    EXPECT_EQ(linkage.variables[1].elements, 2u);
    EXPECT_EQ(linkage.variables[2].firstSlot, 3u);
    EXPECT_THAT(linkage.interfaces, ::testing::ElementsAre("iBaseLight", "iBaseMaterial"));
}

TEST(Interfaces, ClassesKeepTheirBaseTheirInterfacesAndWhetherTheyHoldData)
{
    const hlsl::CompileResult result = CompileLighting();
    ASSERT_TRUE(result.succeeded) << result.messages;
    struct Expected {
        const char* name;
        const char* base;
        const char* interface;
        bool hasData;
    };
    const Expected expected[] = {
        {"cAmbientLight", "", "iBaseLight", true},
        {"cHemiAmbientLight", "cAmbientLight", "iBaseLight", true},
        {"cDirectionalLight", "cAmbientLight", "iBaseLight", true},
        {"cPlainMaterial", "", "iBaseMaterial", false},
        {"cHalfMaterial", "", "iBaseMaterial", false},
    };
    const std::vector<hlsl::ClassType>& classes = result.bytecode.linkage.classes;
    ASSERT_EQ(classes.size(), std::size(expected));
    for (size_t i = 0; i < classes.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(classes[i].name, expected[i].name);
        EXPECT_EQ(classes[i].baseClass, expected[i].base);
        EXPECT_THAT(classes[i].interfaces, ::testing::ElementsAre(expected[i].interface));
        EXPECT_EQ(classes[i].hasData, expected[i].hasData);
    }
}

// HLSL packing: cAmbientLight is a float3 and a bool (16 bytes), cHemiAmbientLight adds two
// float4s (48), each cDirectionalLight one (32). A created instance of a class with data reads
// it from a block of its own per slot, past Direct3D's b0-b13.
TEST(Interfaces, InstancesLieWhereTheConstantBufferPacksThem)
{
    const hlsl::CompileResult result = CompileLighting();
    ASSERT_TRUE(result.succeeded) << result.messages;
    struct Expected {
        const char* className;
        const char* variable;
        uint32_t element;
        uint32_t offset;
        uint32_t dataRegister;
        uint32_t slotConstant;
    };
    const Expected expected[] = {
        {"cAmbientLight", "g_ambientLight", 0, 0, 0, 0},
        {"cHemiAmbientLight", "g_hemiAmbientLight", 0, 16, 0, 0},
        {"cDirectionalLight", "g_directionalLights", 0, 64, 0, 0},
        {"cDirectionalLight", "g_directionalLights", 1, 96, 0, 0},
        // Created: each light class for each of the three iBaseLight slots.
        {"cAmbientLight", "", 0, 0, 14, 0},
        {"cHemiAmbientLight", "", 0, 0, 15, 0},
        {"cDirectionalLight", "", 0, 0, 16, 0},
        {"cAmbientLight", "", 0, 0, 17, 1},
        {"cHemiAmbientLight", "", 0, 0, 18, 1},
        {"cDirectionalLight", "", 0, 0, 19, 1},
        {"cAmbientLight", "", 0, 0, 20, 2},
        {"cHemiAmbientLight", "", 0, 0, 21, 2},
        {"cDirectionalLight", "", 0, 0, 22, 2},
        // Created, without data: one for every slot.
        {"cPlainMaterial", "", 0, 0, 0, 0},
        {"cHalfMaterial", "", 0, 0, 0, 0},
    };
    const std::vector<hlsl::ClassInstanceSite>& sites = result.bytecode.linkage.instances;
    ASSERT_EQ(sites.size(), std::size(expected));
    for (size_t i = 0; i < sites.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sites[i].className, expected[i].className);
        EXPECT_EQ(sites[i].variable, expected[i].variable);
        EXPECT_EQ(sites[i].element, expected[i].element);
        EXPECT_EQ(sites[i].offset, expected[i].offset);
        EXPECT_EQ(sites[i].dataRegister, expected[i].dataRegister);
        EXPECT_EQ(sites[i].slotConstant, expected[i].slotConstant);
        EXPECT_EQ(sites[i].constantBuffer, 0u);
    }
    // Direct3D's reflection lists only the application's constant buffers.
    ASSERT_EQ(result.bytecode.resources.size(), 1u);
    EXPECT_EQ(result.bytecode.resources[0].name, "cbPerFrame");
}

TEST(Interfaces, TheTableSurvivesTheByteForm)
{
    const hlsl::CompileResult result = CompileLighting();
    ASSERT_TRUE(result.succeeded) << result.messages;
    const std::vector<uint8_t> bytes = hlsl::Serialize(result.bytecode);
    hlsl::Bytecode read;
    ASSERT_TRUE(hlsl::Deserialize(bytes.data(), bytes.size(), read));
    EXPECT_EQ(hlsl::Serialize(read), bytes);
    EXPECT_EQ(read.linkage.slotCount, 4u);
    EXPECT_EQ(read.linkage.instances.size(), result.bytecode.linkage.instances.size());
}

TEST(Interfaces, EachSlotIsASpecialisationConstantOfTheGlsl)
{
    const hlsl::CompileResult result = CompileLighting();
    ASSERT_TRUE(result.succeeded) << result.messages;
    hlsl::GlslShader glsl;
    std::string error;
    ASSERT_TRUE(hlsl::TranslateToGlsl(result.bytecode, glsl, error)) << error;
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_THAT(glsl.source, HasSubstr("SPIRV_CROSS_CONSTANT_ID_" + std::to_string(slot)));
}

TEST(Interfaces, ShaderModel4RefusesInterfaceVariables)
{
    const hlsl::CompileResult result = CompileLighting("ps_4_0");
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("shader model 5"));
}

constexpr const char* kLight = "interface iLight { float3 Shade(float3 n); };\n"; // line 1

struct RefusedCase {
    const char* what;
    std::string source;
    const char* message; // with the line it names
};

class RefusedInterfaces : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedInterfaces, FailWithTheLineAndTheReason)
{
    const hlsl::CompileResult result = hlsl::CompileSource(GetParam().source, "linkage.hlsl", "main", "ps_5_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr(GetParam().message));
}

const std::string kMain = "float4 main() : SV_Target { return float4(gLight.Shade((float3)0), 1); }\n";

INSTANTIATE_TEST_SUITE_P(
    Sources, RefusedInterfaces,
    ::testing::Values(
        RefusedCase {"MissingMethod", std::string(kLight) + "class cNone : iLight\n{\n};\niLight gLight;\n" + kMain,
                     "linkage.hlsl:2: error: class 'cNone' does not implement 'iLight::Shade'"},
        RefusedCase {"UnknownMethod",
                     std::string(kLight) +
                         "iLight gLight;\nfloat4 main() : SV_Target\n{\n    return gLight.Tint();\n}\n",
                     "linkage.hlsl:5: error: interface 'iLight' has no method 'Tint'"},
        RefusedCase {"InitialisedVariable",
                     std::string(kLight) +
                         "class cA : iLight { float3 Shade(float3 n) { return n; } };\ncA a;\n"
                         "iLight gLight = a;\n" +
                         kMain,
                     "linkage.hlsl:4: error: the interface variable 'gLight' cannot be initialised"},
        RefusedCase {"MemberAccess",
                     std::string(kLight) + "iLight gLight;\nfloat4 main() : SV_Target\n{\n    return gLight.x;\n}\n",
                     "linkage.hlsl:5: error: the interface variable 'gLight' can only be called through (gLight."
                     "Method(...)) or given to a parameter or local of type 'iLight' (gLight)"},
        RefusedCase {"UnknownMethodThroughAParameter",
                     std::string(kLight) + "float3 Tinted(iLight light)\n{\n    return light.Tint();\n}\n",
                     "linkage.hlsl:4: error: interface 'iLight' has no method 'Tint'"},
        RefusedCase {"MemberAccessThroughALocal",
                     std::string(kLight) + "iLight gLight;\nfloat4 main() : SV_Target\n{\n    iLight l = gLight;\n"
                                           "    return l.x;\n}\n",
                     "linkage.hlsl:6: error: 'l' of interface 'iLight' can only be called through (l.Method(...))"},
        RefusedCase {"ArrayWithoutIndex", std::string(kLight) + "iLight gLight[2];\n" + kMain,
                     "linkage.hlsl:3: error: the interface variable 'gLight' can only be called through"},
        RefusedCase {"CallBeforeAnInterface",
                     std::string(kLight) + "iLight gLight;\n" + kMain + "interface iOther { float Other(); };\n",
                     "linkage.hlsl:3: error: a call through the interface variable 'gLight' must come after every "
                     "interface declaration (the last ends on line 4)"},
        RefusedCase {"MoreSlotsThanAShaderHas", std::string(kLight) + "iLight gLight[300];\n" + kMain,
                     "linkage.hlsl:2: error: the array 'gLight' has 300 elements, more than the 256 it can have"},
        RefusedCase {"MoreCreatedDataThanRegisters",
                     std::string(kLight) +
                         "class cA : iLight { float3 m; float3 Shade(float3 n) { return m; } };\niLight gLight[243];\n"
                         "float4 main() : SV_Target { return float4(gLight[0].Shade((float3)0), 1); }\n",
                     "linkage.hlsl:3: error: the created instances of classes with data, textures or samplers need "
                     "more than the 242 blocks, 128 textures or 240 samplers a shader can hold"},
        RefusedCase {"TexturesInABaseClass",
                     std::string(kLight) +
                         "class cT { Texture2D mT; };\nclass cD : cT, iLight\n{\n"
                         "    float3 Shade(float3 n) { return n; }\n};\niLight gLight;\n" +
                         kMain,
                     "linkage.hlsl:3: error: class 'cD' derives from 'cT', which has texture or sampler members"},
        RefusedCase {"AnArrayOfTextureMembers",
                     std::string(kLight) +
                         "class cT : iLight\n{\n    Texture2D mT[2];\n"
                         "    float3 Shade(float3 n) { return n; }\n};\niLight gLight;\n" +
                         kMain,
                     "linkage.hlsl:4: error: the texture member 'mT' of class 'cT' must be a single Texture2D without "
                     "an initialiser"},
        RefusedCase {"InsideAConstantBuffer", std::string(kLight) + "cbuffer cb\n{\n    iLight gLight;\n};\n" + kMain,
                     "linkage.hlsl:4: error: an interface variable must be a global outside constant buffers"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.what); });

// Classes, their instances and further interface variables may follow the functions that call
// through the interfaces.
TEST(Interfaces, ClassesAndInstancesMayComeAfterTheCalls)
{
    const std::string source = std::string(kLight) + "iLight gLight;\n" + kMain +
                               "class cA : iLight { float3 mTint; float3 Shade(float3 n) { return n * mTint; } };\n"
                               "cbuffer cb { cA gA; };\n";
    const hlsl::CompileResult result = hlsl::CompileSource(source, "linkage.hlsl", "main", "ps_5_0", {});
    ASSERT_TRUE(result.succeeded) << result.messages;
    ASSERT_EQ(result.bytecode.linkage.instances.size(), 2u);
    EXPECT_EQ(result.bytecode.linkage.instances[0].variable, "gA");
}

// Direct3D counts the interfaces an entry point uses: a stage compiled from a file of several
// has slots for its own calls only, numbered in declaration order.
TEST(Interfaces, OnlyTheInterfaceVariablesTheEntryPointCallsTakeSlots)
{
    const std::string source = std::string(kLight) +
                               "class cA : iLight { float3 Shade(float3 n) { return n; } };\n"
                               "iLight gUnused;\niLight gLights[2];\niLight gLight;\n"
                               "float4 other() : SV_Target { return float4(gUnused.Shade((float3)0), 1); }\n" +
                               kMain + "float4 none() : SV_Target { return 0; }\n";
    hlsl::CompileResult result = hlsl::CompileSource(source, "linkage.hlsl", "main", "ps_5_0", {});
    ASSERT_TRUE(result.succeeded) << result.messages;
    ASSERT_EQ(result.bytecode.linkage.variables.size(), 1u);
    EXPECT_EQ(result.bytecode.linkage.variables[0].name, "gLight");
    EXPECT_EQ(result.bytecode.linkage.variables[0].firstSlot, 0u);
    EXPECT_EQ(result.bytecode.linkage.slotCount, 1u);
    result = hlsl::CompileSource(source, "linkage.hlsl", "none", "ps_5_0", {});
    ASSERT_TRUE(result.succeeded) << result.messages;
    EXPECT_EQ(result.bytecode.linkage.slotCount, 0u);
}

// Files a test hands to #include.
class TestIncludes : public hlsl::IncludeHandler {
public:
    explicit TestIncludes(std::map<std::string, std::string> files) : mFiles(std::move(files)) {}
    bool Open(bool, const std::string& name, const std::string&, std::string& content) override
    {
        const auto found = mFiles.find(name);
        if (found == mFiles.end())
            return false;
        content = found->second;
        return true;
    }

private:
    std::map<std::string, std::string> mFiles;
};

TEST(Interfaces, InterfacesAndClassesMayComeFromAnIncludedFile)
{
    TestIncludes includes(
        {{"light.hlsli", std::string(kLight) + "class cA : iLight\n{\n    float3 mTint;\n"
                                               "    float3 Shade(float3 n) { return n * mTint; }\n};\n"}});
    const std::string source = "#include \"light.hlsli\"\ncbuffer cb { cA gA; };\niLight gLight;\n" + kMain;
    const hlsl::CompileResult result = hlsl::CompileSource(source, "linkage.hlsl", "main", "ps_5_0", {}, &includes);
    ASSERT_TRUE(result.succeeded) << result.messages;
    EXPECT_EQ(result.bytecode.linkage.slotCount, 1u);
    ASSERT_EQ(result.bytecode.linkage.classes.size(), 1u);
    EXPECT_EQ(result.bytecode.linkage.instances.front().variable, "gA");
}

TEST(Interfaces, MessagesNameTheIncludedFileAndItsLine)
{
    TestIncludes includes({{"light.hlsli", std::string(kLight) + "class cNone : iLight\n{\n};\n"}});
    const std::string source = "#include \"light.hlsli\"\niLight gLight;\n" + kMain;
    const hlsl::CompileResult result = hlsl::CompileSource(source, "linkage.hlsl", "main", "ps_5_0", {}, &includes);
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("light.hlsli:2: error: class 'cNone' does not implement 'iLight::Shade'"));

    TestIncludes good({{"light.hlsli", std::string(kLight) + "class cA : iLight { float3 Shade(float3 n) "
                                                             "{ return n; } };\n"}});
    const std::string wrongMain = "#include \"light.hlsli\"\niLight gLight;\n"
                                  "float4 main() : SV_Target { return float4(gLight.Shade((float3)0), undeclared); }\n";
    const hlsl::CompileResult mainError = hlsl::CompileSource(wrongMain, "linkage.hlsl", "main", "ps_5_0", {}, &good);
    EXPECT_FALSE(mainError.succeeded);
    EXPECT_THAT(mainError.messages, HasSubstr("linkage.hlsl:3:"));
    EXPECT_THAT(mainError.messages, HasSubstr("undeclared"));
}

// The rewrite keeps every line where it was, so glslang's own errors name the author's lines.
TEST(Interfaces, ErrorsAfterTheRewriteKeepTheirLines)
{
    const std::string source = std::string(kLight) +
                               "class cA : iLight\n{\n    float3 Shade(float3 n) { return n; }\n};\n"
                               "iLight gLight;\n"
                               "float4 main() : SV_Target\n{\n    float3 c = gLight.Shade((float3)1);\n"
                               "    return float4(c, undeclared);\n}\n";
    const hlsl::CompileResult result = hlsl::CompileSource(source, "linkage.hlsl", "main", "ps_5_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("linkage.hlsl:10:"));
    EXPECT_THAT(result.messages, HasSubstr("undeclared"));
}

// Parameters and locals of an interface type, and the interface variables given to them, keep
// the lines of what follows them.
TEST(Interfaces, ParametersAndLocalsKeepTheLinesOfTheirErrors)
{
    const std::string source = std::string(kLight) +
                               "class cA : iLight\n{\n    float3 Shade(float3 n) { return n; }\n};\n"
                               "iLight gLights[2];\n"
                               "float3 Lit(iLight light, float3 n) { return light.Shade(n); }\n"
                               "float4 main() : SV_Target\n{\n    iLight first = gLights[0], second = gLights[1];\n"
                               "    float3 c = Lit(first, (float3)1) + second.Shade((float3)1);\n"
                               "    return float4(c, undeclared);\n}\n";
    const hlsl::CompileResult result = hlsl::CompileSource(source, "linkage.hlsl", "main", "ps_5_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("linkage.hlsl:12:"));
    EXPECT_THAT(result.messages, HasSubstr("undeclared"));
    EXPECT_THAT(result.messages, ::testing::Not(HasSubstr("linkage.hlsl:11:")));
}

} // namespace
