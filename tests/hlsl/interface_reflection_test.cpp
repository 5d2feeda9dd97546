// D3DReflect of a shader with interfaces: its interface slots, where each interface variable's
// slots start (what an application reads to fill the class-instance array of *SetShader), and
// the class and interface types.
#include <d3dcompiler.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

class InterfaceReflection : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream file("tests/hlsl/data/lighting_interfaces.hlsl");
        std::stringstream source;
        source << file.rdbuf();
        const std::string text = source.str();
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        const HRESULT hr = D3DCompile(text.data(), text.size(), "lighting_interfaces.hlsl", NULL, NULL, "PSMain",
                                      "ps_5_0", 0, 0, &code, &errors);
        ASSERT_EQ(S_OK, hr) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        ASSERT_EQ(S_OK, D3DReflect(code->GetBufferPointer(), code->GetBufferSize(), IID_ID3D11ShaderReflection,
                                   reinterpret_cast<void**>(&mReflection)));
        code->Release();
    }
    void TearDown() override
    {
        if (mReflection)
            mReflection->Release();
    }

    D3D11_SHADER_TYPE_DESC TypeOf(const char* variable)
    {
        D3D11_SHADER_TYPE_DESC desc {};
        EXPECT_EQ(S_OK, mReflection->GetVariableByName(variable)->GetType()->GetDesc(&desc)) << variable;
        return desc;
    }

    ID3D11ShaderReflection* mReflection = nullptr;
};

TEST_F(InterfaceReflection, EachInterfaceVariableNamesItsFirstSlotAndEachElementItsOwn)
{
    EXPECT_EQ(4u, mReflection->GetNumInterfaceSlots());
    const struct {
        const char* variable;
        UINT arrayIndex;
        UINT slot;
    } cases[] = {
        {"g_abstractAmbientLighting", 0, 0},
        {"g_abstractDirectLighting", 0, 1},
        {"g_abstractDirectLighting", 1, 2},
        {"g_abstractMaterial", 0, 3},
        {"g_abstractDirectLighting", 2, ~0u}, // beyond the array
        {"g_vNormal", 0, ~0u}, // not an interface
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.slot, mReflection->GetVariableByName(c.variable)->GetInterfaceSlot(c.arrayIndex))
            << c.variable << "[" << c.arrayIndex << "]";
}

TEST_F(InterfaceReflection, InterfaceVariablesLieInTheBufferOfInterfacePointers)
{
    ID3D11ShaderReflectionConstantBuffer* pointers = mReflection->GetConstantBufferByName("$ThisPointer");
    D3D11_SHADER_BUFFER_DESC desc {};
    ASSERT_EQ(S_OK, pointers->GetDesc(&desc));
    EXPECT_EQ(D3D_CT_INTERFACE_POINTERS, desc.Type);
    EXPECT_EQ(3u, desc.Variables);
    const D3D11_SHADER_TYPE_DESC type = TypeOf("g_abstractDirectLighting");
    EXPECT_EQ(D3D_SVC_INTERFACE_POINTER, type.Class);
    EXPECT_EQ(D3D_SVT_INTERFACE_POINTER, type.Type);
    EXPECT_STREQ("iBaseLight", type.Name);
    EXPECT_EQ(2u, type.Elements);
}

TEST_F(InterfaceReflection, ClassTypesNameTheirBaseAndTheInterfacesTheyImplement)
{
    const D3D11_SHADER_TYPE_DESC hemi = TypeOf("g_hemiAmbientLight");
    EXPECT_EQ(D3D_SVC_INTERFACE_CLASS, hemi.Class);
    EXPECT_STREQ("cHemiAmbientLight", hemi.Name);
    ID3D11ShaderReflectionType* type = mReflection->GetVariableByName("g_hemiAmbientLight")->GetType();
    D3D11_SHADER_TYPE_DESC base {};
    ASSERT_NE(nullptr, type->GetBaseClass());
    ASSERT_EQ(S_OK, type->GetBaseClass()->GetDesc(&base));
    EXPECT_STREQ("cAmbientLight", base.Name);
    ASSERT_EQ(1u, type->GetNumInterfaces());
    D3D11_SHADER_TYPE_DESC implemented {};
    ASSERT_EQ(S_OK, type->GetInterfaceByIndex(0)->GetDesc(&implemented));
    EXPECT_STREQ("iBaseLight", implemented.Name);
    EXPECT_EQ(nullptr, type->GetInterfaceByIndex(1));

    ID3D11ShaderReflectionType* light = mReflection->GetVariableByName("g_abstractAmbientLighting")->GetType();
    ID3D11ShaderReflectionType* material = mReflection->GetVariableByName("g_abstractMaterial")->GetType();
    EXPECT_EQ(S_OK, type->ImplementsInterface(light));
    EXPECT_EQ(S_FALSE, type->ImplementsInterface(material));
    EXPECT_EQ(nullptr, mReflection->GetVariableByName("g_vNormal")->GetType()->GetBaseClass());
}

} // namespace
