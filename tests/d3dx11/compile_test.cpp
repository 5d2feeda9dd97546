// D3DX11's compilation entry points: blobs, result codes and the optional result out-parameter.
#include <d3dx11.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hlsl/bytecode.h"

namespace {

using ::testing::HasSubstr;

std::string BlobText(ID3D10Blob* blob)
{
    return blob ? std::string(static_cast<const char*>(blob->GetBufferPointer())) : std::string();
}

TEST(CompileFromFile, SuccessGivesByteCodeTheDeviceCanRead)
{
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    HRESULT result = E_FAIL;
    const HRESULT hr = D3DX11CompileFromFileA("tests\\hlsl\\data\\stages.hlsl", NULL, NULL, "VSMain", "vs_4_0", 0, 0,
                                              NULL, &code, &errors, &result);
    ASSERT_EQ(hr, S_OK) << BlobText(errors);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(errors, nullptr);
    ASSERT_NE(code, nullptr);
    hlsl::Bytecode bytecode;
    ASSERT_TRUE(hlsl::Deserialize(code->GetBufferPointer(), code->GetBufferSize(), bytecode));
    EXPECT_EQ(bytecode.stage, hlsl::Stage::Vertex);
    EXPECT_EQ(bytecode.inputs.size(), 2u);
    EXPECT_EQ(code->Release(), 0u);
}

TEST(CompileFromFile, ErrorsComeBackAsFileAndLineText)
{
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    HRESULT result = S_OK;
    const HRESULT hr = D3DX11CompileFromFileA("tests/hlsl/data/syntax_error.hlsl", NULL, NULL, "PSMain", "ps_4_0", 0, 0,
                                              NULL, &code, &errors, &result);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_THAT(BlobText(errors), HasSubstr("tests/hlsl/data/syntax_error.hlsl:5: error"));
    // The text is NUL-terminated inside the blob.
    EXPECT_EQ(static_cast<const char*>(errors->GetBufferPointer())[errors->GetBufferSize() - 1], '\0');
    errors->Release();
}

TEST(CompileFromFile, MissingFileIsFileNotFound)
{
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    const HRESULT hr = D3DX11CompileFromFileA("Framework\\Shaders\\NoSuchFile.hlsl", NULL, NULL, "VSMain", "vs_4_0", 0,
                                              0, NULL, &code, &errors, NULL);
    EXPECT_EQ(hr, D3D11_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_THAT(BlobText(errors), HasSubstr("NoSuchFile.hlsl"));
    errors->Release();
}

TEST(CompileFromFile, ShaderModel5SourceFailsUnderModel4Profile)
{
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    const D3D10_SHADER_MACRO defines[] = {{"COUNT_BITS", "1"}, {NULL, NULL}};
    const char* source = "float4 PSMain(float4 v : TEXCOORD0) : SV_Target\n"
                         "{\n"
                         "#ifdef COUNT_BITS\n"
                         "    v.x = countbits(asuint(v.x));\n"
                         "#endif\n"
                         "    return v;\n"
                         "}\n";
    EXPECT_EQ(D3DX11CompileFromMemory(source, strlen(source), "bits.hlsl", defines, NULL, "PSMain", "ps_4_0", 0, 0,
                                      NULL, &code, &errors, NULL),
              E_FAIL);
    EXPECT_THAT(BlobText(errors), HasSubstr("bits.hlsl:4: error: shader model 5.0 is needed for countbits"));
    errors->Release();

    EXPECT_EQ(D3DX11CompileFromMemory(source, strlen(source), "bits.hlsl", defines, NULL, "PSMain", "ps_5_0", 0, 0,
                                      NULL, &code, &errors, NULL),
              S_OK);
    code->Release();
    // Without the define the construct is gone and model 4 is enough.
    EXPECT_EQ(D3DX11CompileFromMemory(source, strlen(source), "bits.hlsl", NULL, NULL, "PSMain", "ps_4_0", 0, 0, NULL,
                                      &code, NULL, NULL),
              S_OK);
    code->Release();
}

// Serves include files from memory and records how the compiler called it.
class MemoryIncludes final : public ID3DInclude {
public:
    struct Call {
        D3D_INCLUDE_TYPE type;
        std::string name;
        LPCVOID parent;
    };

    explicit MemoryIncludes(std::map<std::string, std::string> files) : mFiles(std::move(files)) {}
    virtual ~MemoryIncludes() = default;

    HRESULT STDMETHODCALLTYPE Open(D3D_INCLUDE_TYPE type, LPCSTR name, LPCVOID parent, LPCVOID* data,
                                   UINT* bytes) override
    {
        mCalls.push_back({type, name, parent});
        const auto found = mFiles.find(name);
        if (found == mFiles.end())
            return E_FAIL;
        *data = found->second.data();
        *bytes = static_cast<UINT>(found->second.size());
        ++mOpen;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close(LPCVOID) override
    {
        --mOpen;
        return S_OK;
    }

    const std::string& Data(const std::string& name) const { return mFiles.at(name); }
    std::map<std::string, std::string> mFiles;
    std::vector<Call> mCalls;
    int mOpen = 0;
};

TEST(CompileFromMemory, IncludeHandlerOpensEveryIncludeAndIsClosedAfterwards)
{
    MemoryIncludes includes({{"colour.hlsli", "#include <shared.hlsli>\nfloat4 Colour() { return SHARED; }\n"},
                             {"shared.hlsli", "#define SHARED float4(0, 0, 1, 1)\n"}});
    const char* source = "#include \"colour.hlsli\"\nfloat4 PSMain() : SV_Target { return Colour(); }\n";
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    ASSERT_EQ(D3DX11CompileFromMemory(source, strlen(source), "main.hlsl", NULL, &includes, "PSMain", "ps_4_0", 0, 0,
                                      NULL, &code, &errors, NULL),
              S_OK)
        << BlobText(errors);
    code->Release();
    ASSERT_GE(includes.mCalls.size(), 2u);
    EXPECT_EQ(includes.mCalls[0].type, D3D_INCLUDE_LOCAL);
    EXPECT_EQ(includes.mCalls[0].name, "colour.hlsli");
    EXPECT_EQ(includes.mCalls[0].parent, nullptr);
    EXPECT_EQ(includes.mCalls[1].type, D3D_INCLUDE_SYSTEM);
    EXPECT_EQ(includes.mCalls[1].name, "shared.hlsli");
    EXPECT_EQ(includes.mCalls[1].parent, includes.Data("colour.hlsli").data());
    EXPECT_EQ(includes.mOpen, 0);
}

TEST(CompileFromMemory, IncludeTheHandlerCannotOpenFailsTheCompile)
{
    MemoryIncludes includes({});
    const char* source = "#include \"missing.hlsli\"\nfloat4 PSMain() : SV_Target { return 1; }\n";
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    EXPECT_EQ(D3DX11CompileFromMemory(source, strlen(source), "main.hlsl", NULL, &includes, "PSMain", "ps_4_0", 0, 0,
                                      NULL, &code, &errors, NULL),
              E_FAIL);
    EXPECT_EQ(code, nullptr);
    EXPECT_THAT(BlobText(errors), HasSubstr("main.hlsl:1: error"));
    EXPECT_THAT(BlobText(errors), HasSubstr("missing.hlsli"));
    errors->Release();
    EXPECT_EQ(includes.mOpen, 0);
}

struct RefusedCall {
    const char* name;
    const char* entryPoint;
    const char* profile;
    UINT flags1;
    bool withCodeOut;
    HRESULT expected;
};

class RefusedCompile : public ::testing::TestWithParam<RefusedCall> {};

TEST_P(RefusedCompile, FailsWithTheResultAndLeavesNoBlob)
{
    const RefusedCall& call = GetParam();
    ID3D10Blob* code = nullptr;
    HRESULT result = S_OK;
    const HRESULT hr = D3DX11CompileFromFileA("tests/hlsl/data/stages.hlsl", NULL, NULL, call.entryPoint, call.profile,
                                              call.flags1, 0, NULL, call.withCodeOut ? &code : NULL, NULL, &result);
    EXPECT_EQ(hr, call.expected);
    EXPECT_EQ(result, call.expected);
    EXPECT_EQ(code, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Arguments, RefusedCompile,
                         ::testing::Values(RefusedCall {"NullEntryPoint", nullptr, "vs_4_0", 0, true, E_INVALIDARG},
                                           RefusedCall {"NullProfile", "VSMain", nullptr, 0, true, E_INVALIDARG},
                                           RefusedCall {"NullCodeOut", "VSMain", "vs_4_0", 0, false, E_INVALIDARG},
                                           RefusedCall {"FlagsThatExcludeEachOther", "VSMain", "vs_4_0",
                                                        (1u << 11) | (1u << 12), true, E_INVALIDARG},
                                           RefusedCall {"HullProfileOfModel4", "HSMain", "hs_4_0", 0, true, E_FAIL}),
                         [](const ::testing::TestParamInfo<RefusedCall>& param) {
                             return std::string(param.param.name);
                         });

TEST(Blob, AnswersItsInterfacesAndCountsReferences)
{
    ID3D10Blob* code = nullptr;
    ASSERT_EQ(D3DX11CompileFromFileA("tests/hlsl/data/stages.hlsl", NULL, NULL, "PSMain", "ps_4_0", 0, 0, NULL, &code,
                                     NULL, NULL),
              S_OK);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(code->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(code));
    ID3D10Blob* again = nullptr;
    ASSERT_EQ(code->QueryInterface(IID_ID3D10Blob, reinterpret_cast<void**>(&again)), S_OK);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(code->QueryInterface(IID_ID3D11Device, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(unknown->Release(), 2u);
    EXPECT_EQ(again->Release(), 1u);
    EXPECT_EQ(code->Release(), 0u);
}

} // namespace
