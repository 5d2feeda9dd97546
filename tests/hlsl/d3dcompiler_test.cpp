// Direct3D's compiler interface: the call forms programs use, the flags that change what is
// compiled, out-pointers on every failing path, blobs, their files and their parts.
#include <d3dcompiler.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "hlsl/bytecode.h"
#include "hlsl/glsl_translation.h"
#include "test_paths.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string BlobText(ID3DBlob* blob)
{
    return blob ? std::string(static_cast<const char*>(blob->GetBufferPointer())) : std::string();
}

hlsl::Bytecode Parsed(ID3DBlob* code)
{
    hlsl::Bytecode bytecode;
    EXPECT_TRUE(code && hlsl::Deserialize(code->GetBufferPointer(), code->GetBufferSize(), bytecode));
    return bytecode;
}

struct Compiled {
    HRESULT hr = E_FAIL;
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;

    Compiled() = default;
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    ~Compiled()
    {
        if (code)
            code->Release();
        if (errors)
            errors->Release();
    }
};

void Compile(Compiled& out, const std::string& source, const char* entry, const char* target, UINT flags1 = 0,
             ID3DInclude* include = nullptr, const char* name = nullptr)
{
    out.hr = D3DCompile(source.data(), source.size(), name, nullptr, include, entry, target, flags1, 0, &out.code,
                        &out.errors);
}

const char* const kVertexShader = "cbuffer vertexBuffer : register(b0) { float4x4 ProjectionMatrix; };\n"
                                  "struct VS_INPUT { float2 pos : POSITION; float4 col : COLOR0; };\n"
                                  "struct PS_INPUT { float4 pos : SV_POSITION; float4 col : COLOR0; };\n"
                                  "PS_INPUT main(VS_INPUT input)\n"
                                  "{\n"
                                  "    PS_INPUT output;\n"
                                  "    output.pos = mul(ProjectionMatrix, float4(input.pos.xy, 0.f, 1.f));\n"
                                  "    output.col = input.col;\n"
                                  "    return output;\n"
                                  "}\n";

// The form a UI library's Direct3D 11 backend uses: no name, no defines, no includes, no
// message blob, flags 0.
TEST(D3DCompile, CompilesWithOnlyTheRequiredArguments)
{
    ID3DBlob* blob = nullptr;
    ASSERT_EQ(
        D3DCompile(kVertexShader, std::strlen(kVertexShader), NULL, NULL, NULL, "main", "vs_4_0", 0, 0, &blob, NULL),
        S_OK);
    const hlsl::Bytecode bytecode = Parsed(blob);
    EXPECT_EQ(bytecode.stage, hlsl::Stage::Vertex);
    ASSERT_EQ(bytecode.inputs.size(), 2u);
    EXPECT_EQ(bytecode.inputs[1].semanticName, "COLOR");
    EXPECT_EQ(blob->Release(), 0u);
}

struct FailingCall {
    const char* name;
    const char* source; // null: pSrcData is null with a size of 4
    const char* entry;
    const char* target;
    UINT flags1;
    HRESULT expected;
    const char* message; // in the error blob; null: no blob
};

class FailingCompile : public ::testing::TestWithParam<FailingCall> {};

// Every out-pointer is written, also when the call is refused before compiling: programs read
// the error blob pointer without initialising it.
TEST_P(FailingCompile, WritesEveryOutPointer)
{
    const FailingCall& call = GetParam();
    auto* const garbage = reinterpret_cast<ID3DBlob*>(0x1234);
    ID3DBlob* code = garbage;
    ID3DBlob* errors = garbage;
    const HRESULT hr = D3DCompile(call.source, call.source ? std::strlen(call.source) : 4, "failing.hlsl", nullptr,
                                  nullptr, call.entry, call.target, call.flags1, 0, &code, &errors);
    EXPECT_EQ(hr, call.expected);
    EXPECT_EQ(code, nullptr);
    if (call.message) {
        ASSERT_NE(errors, nullptr);
        EXPECT_THAT(BlobText(errors), HasSubstr(call.message));
        errors->Release();
    } else {
        EXPECT_EQ(errors, nullptr);
    }
}

const char* const kPixelShader = "float4 main(float4 c : COLOR0) : SV_Target { return c; }\n";

INSTANTIATE_TEST_SUITE_P(
    Calls, FailingCompile,
    ::testing::Values(
        FailingCall {"NullSource", nullptr, "main", "ps_4_0", 0, E_INVALIDARG, nullptr},
        FailingCall {"NullTarget", kPixelShader, "main", nullptr, 0, E_INVALIDARG, nullptr},
        FailingCall {"NullEntryPoint", kPixelShader, nullptr, "ps_4_0", 0, E_INVALIDARG, nullptr},
        FailingCall {"BothMatrixPackings", kPixelShader, "main", "ps_4_0",
                     D3DCOMPILE_PACK_MATRIX_ROW_MAJOR | D3DCOMPILE_PACK_MATRIX_COLUMN_MAJOR, E_INVALIDARG, nullptr},
        FailingCall {"StrictAndBackwardsCompatible", kPixelShader, "main", "ps_4_0",
                     D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY, E_INVALIDARG, nullptr},
        FailingCall {"BothFlowControlPreferences", kPixelShader, "main", "ps_4_0",
                     D3DCOMPILE_AVOID_FLOW_CONTROL | D3DCOMPILE_PREFER_FLOW_CONTROL, E_INVALIDARG, nullptr},
        FailingCall {"UnknownProfile", kPixelShader, "main", "ps_9_9", 0, E_FAIL, "unknown profile 'ps_9_9'"},
        FailingCall {"MissingEntryPoint", kPixelShader, "PSMain", "ps_4_0", 0, E_FAIL, "'PSMain' not found"},
        FailingCall {"SyntaxError", "float4 main( : SV_Target { }", "main", "ps_4_0", 0, E_FAIL,
                     "failing.hlsl:1: error"},
        FailingCall {"IncludeWithoutHandler", "#include \"a.hlsli\"\n", "main", "ps_4_0", 0, E_FAIL,
                     "needs an include handler"}),
    [](const ::testing::TestParamInfo<FailingCall>& param) { return std::string(param.param.name); });

const char* const kMatrixShader = "cbuffer C : register(b0) { float4x4 M; };\n"
                                  "float4 main(float4 p : POSITION) : SV_Position { return mul(p, M); }\n";

TEST(CompileFlags, MatrixPackingChangesTheCodeAndColumnMajorIsTheDefault)
{
    Compiled plain;
    Compiled rowMajor;
    Compiled columnMajor;
    Compile(plain, kMatrixShader, "main", "vs_4_0");
    Compile(rowMajor, kMatrixShader, "main", "vs_4_0", D3DCOMPILE_PACK_MATRIX_ROW_MAJOR);
    Compile(columnMajor, kMatrixShader, "main", "vs_4_0", D3DCOMPILE_PACK_MATRIX_COLUMN_MAJOR);
    ASSERT_EQ(plain.hr, S_OK);
    ASSERT_EQ(rowMajor.hr, S_OK) << BlobText(rowMajor.errors);
    ASSERT_EQ(columnMajor.hr, S_OK) << BlobText(columnMajor.errors);
    hlsl::GlslShader plainGlsl;
    hlsl::GlslShader rowGlsl;
    hlsl::GlslShader columnGlsl;
    std::string error;
    ASSERT_TRUE(hlsl::TranslateToGlsl(Parsed(plain.code), plainGlsl, error)) << error;
    ASSERT_TRUE(hlsl::TranslateToGlsl(Parsed(rowMajor.code), rowGlsl, error)) << error;
    ASSERT_TRUE(hlsl::TranslateToGlsl(Parsed(columnMajor.code), columnGlsl, error)) << error;
    EXPECT_NE(rowGlsl.source, plainGlsl.source);
    EXPECT_EQ(columnGlsl.source, plainGlsl.source);
}

TEST(CompileFlags, MatrixPackingKeepsTheLinesOfMessages)
{
    Compiled compiled;
    Compile(compiled, "float4 main() : SV_Position\n{\n    return undefinedName;\n}\n", "main", "vs_4_0",
            D3DCOMPILE_PACK_MATRIX_ROW_MAJOR, nullptr, "lines.hlsl");
    EXPECT_EQ(compiled.hr, E_FAIL);
    EXPECT_THAT(BlobText(compiled.errors), HasSubstr("lines.hlsl:3: error"));
}

TEST(CompileFlags, WarningsAreErrorsFailsACompileThatOnlyWarns)
{
    const std::string source = std::string("#pragma pack_matrix(diagonal)\n") + kPixelShader;
    Compiled lenient;
    Compiled strict;
    Compile(lenient, source, "main", "ps_4_0");
    Compile(strict, source, "main", "ps_4_0", D3DCOMPILE_WARNINGS_ARE_ERRORS);
    EXPECT_EQ(lenient.hr, S_OK);
    EXPECT_THAT(BlobText(lenient.errors), HasSubstr("warning"));
    EXPECT_EQ(strict.hr, E_FAIL);
    EXPECT_EQ(strict.code, nullptr);
    EXPECT_THAT(BlobText(strict.errors), HasSubstr("error"));
}

// Answers every #include with one file's text.
class OneFileInclude final : public ID3DInclude {
public:
    explicit OneFileInclude(const char* text) : mText(text) {}
    HRESULT STDMETHODCALLTYPE Open(D3D_INCLUDE_TYPE, LPCSTR, LPCVOID, LPCVOID* ppData, UINT* pBytes) override
    {
        *ppData = mText;
        *pBytes = static_cast<UINT>(std::strlen(mText));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close(LPCVOID) override { return S_OK; }

private:
    const char* mText;
};

// Direct3D's compiler says nothing of initialised cbuffer members and globals, whose values it
// keeps as reflection's default values, in the source or in an included file.
TEST(CompileFlags, InitialisedConstantsCompileWithWarningsAsErrors)
{
    OneFileInclude included("cbuffer Included { float4 shade = float4(0.5, 0.5, 0.5, 1); };\n");
    Compiled withInclude;
    Compile(withInclude, "#include \"shade.hlsli\"\nfloat4 main() : SV_Target { return shade; }\n", "main", "ps_4_0",
            D3DCOMPILE_WARNINGS_ARE_ERRORS, &included);
    EXPECT_EQ(withInclude.hr, S_OK) << BlobText(withInclude.errors);
    const char* source = "cbuffer C { float4 tint = float4(1, 1, 1, 1); float gain : packoffset(c1) = 2; };\n"
                         "float bias = 0.25;\n"
                         "const float scale = 0.5;\n"
                         "float4 main() : SV_Target { return tint * gain * scale + bias; }\n";
    Compiled lenient;
    Compiled strict;
    Compile(lenient, source, "main", "ps_4_0");
    Compile(strict, source, "main", "ps_4_0", D3DCOMPILE_WARNINGS_ARE_ERRORS);
    EXPECT_EQ(lenient.hr, S_OK);
    EXPECT_THAT(BlobText(lenient.errors), Not(HasSubstr("initializer")));
    ASSERT_EQ(strict.hr, S_OK) << BlobText(strict.errors);
    EXPECT_THAT(BlobText(strict.errors), Not(HasSubstr("initializer")));
    ID3D11ShaderReflection* reflection = nullptr;
    ASSERT_EQ(D3DReflect(strict.code->GetBufferPointer(), strict.code->GetBufferSize(), IID_ID3D11ShaderReflection,
                         reinterpret_cast<void**>(&reflection)),
              S_OK);
    const float expected[] = {2, 0.25f};
    const char* const names[] = {"gain", "bias"};
    for (int i = 0; i < 2; ++i) {
        D3D11_SHADER_VARIABLE_DESC desc {};
        ASSERT_EQ(reflection->GetVariableByName(names[i])->GetDesc(&desc), S_OK);
        ASSERT_NE(desc.DefaultValue, nullptr) << names[i];
        float value = 0;
        std::memcpy(&value, desc.DefaultValue, sizeof(value));
        EXPECT_EQ(value, expected[i]) << names[i];
    }
    reflection->Release();
}

TEST(CompileFlags, StrictnessRefusesDirect3D9Semantics)
{
    const std::string source = "float4 main(float2 t : TEXCOORD0) : COLOR { return t.xyxy; }\n";
    Compiled lenient;
    Compiled strict;
    Compile(lenient, source, "main", "ps_4_0");
    Compile(strict, source, "main", "ps_4_0", D3DCOMPILE_ENABLE_STRICTNESS);
    EXPECT_EQ(lenient.hr, S_OK);
    EXPECT_EQ(strict.hr, E_FAIL);
    EXPECT_THAT(BlobText(strict.errors), HasSubstr("COLOR"));
    EXPECT_THAT(BlobText(strict.errors), HasSubstr("SV_Target"));
    Compiled modern;
    Compile(modern, kPixelShader, "main", "ps_4_0", D3DCOMPILE_ENABLE_STRICTNESS);
    EXPECT_EQ(modern.hr, S_OK) << BlobText(modern.errors);
}

// Debug information, optimisation levels and the hints are accepted as Direct3D accepts them.
TEST(CompileFlags, HintsAreAccepted)
{
    for (UINT flags : {UINT(D3DCOMPILE_DEBUG | D3DCOMPILE_SKIP_OPTIMIZATION), UINT(D3DCOMPILE_OPTIMIZATION_LEVEL0),
                       UINT(D3DCOMPILE_OPTIMIZATION_LEVEL2), UINT(D3DCOMPILE_OPTIMIZATION_LEVEL3),
                       UINT(D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_IEEE_STRICTNESS | D3DCOMPILE_SKIP_VALIDATION),
                       UINT(D3DCOMPILE_PREFER_FLOW_CONTROL | D3DCOMPILE_PARTIAL_PRECISION |
                            D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY | D3DCOMPILE_RESOURCES_MAY_ALIAS)}) {
        Compiled compiled;
        Compile(compiled, kVertexShader, "main", "vs_5_0", flags);
        EXPECT_EQ(compiled.hr, S_OK) << std::hex << flags << " " << BlobText(compiled.errors);
    }
}

TEST(D3DCompile, StandardIncludeOpensFilesNextToTheSource)
{
    const std::string path = HlslTestData("include/main.hlsl");
    Compiled compiled;
    Compile(compiled, "#include \"include/main.hlsl\"\n", "PSMain", "ps_4_0", 0, D3D_COMPILE_STANDARD_FILE_INCLUDE,
            "tests/hlsl/data/source.hlsl");
    EXPECT_EQ(compiled.hr, S_OK) << BlobText(compiled.errors);
}

TEST(D3DCompile2, RefusesSecondaryDataAndOtherwiseCompiles)
{
    ID3DBlob* code = reinterpret_cast<ID3DBlob*>(0x1234);
    ID3DBlob* errors = reinterpret_cast<ID3DBlob*>(0x1234);
    const int data = 0;
    EXPECT_EQ(D3DCompile2(kPixelShader, std::strlen(kPixelShader), NULL, NULL, NULL, "main", "ps_4_0", 0, 0,
                          D3DCOMPILE_SECDATA_MERGE_UAV_SLOTS, &data, sizeof(data), &code, &errors),
              E_NOTIMPL);
    EXPECT_EQ(code, nullptr);
    EXPECT_EQ(errors, nullptr);
    ASSERT_EQ(D3DCompile2(kPixelShader, std::strlen(kPixelShader), NULL, NULL, NULL, "main", "ps_4_0", 0, 0, 0, NULL, 0,
                          &code, &errors),
              S_OK);
    code->Release();
}

TEST(D3DCompileFromFile, CompilesAFileAndNamesWhatItCannotRead)
{
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    ASSERT_EQ(D3DCompileFromFile(L"tests\\hlsl\\data\\include\\main.hlsl", NULL, D3D_COMPILE_STANDARD_FILE_INCLUDE,
                                 "PSMain", "ps_5_0", 0, 0, &code, &errors),
              S_OK)
        << BlobText(errors);
    EXPECT_EQ(Parsed(code).stage, hlsl::Stage::Pixel);
    code->Release();

    EXPECT_EQ(
        D3DCompileFromFile(L"tests/hlsl/data/no_such_file.hlsl", NULL, NULL, "main", "ps_5_0", 0, 0, &code, &errors),
        static_cast<HRESULT>(0x80070002));
    EXPECT_EQ(code, nullptr);
    EXPECT_THAT(BlobText(errors), HasSubstr("no_such_file.hlsl"));
    errors->Release();

    // A device is refused before a byte of it is read.
    EXPECT_EQ(D3DCompileFromFile(L"/dev/zero", NULL, NULL, "main", "ps_5_0", 0, 0, &code, &errors), E_FAIL);
    EXPECT_EQ(code, nullptr);
    EXPECT_THAT(BlobText(errors), HasSubstr("/dev/zero: error: '/dev/zero' is a character device, not a regular file"));
    errors->Release();
}

TEST(D3DPreprocess, ExpandsMacrosAndReportsErrors)
{
    const char* source = "#define COLOUR float4(1, 0, 0, 1)\nfloat4 main() : SV_Target { return COLOUR; }\n";
    const D3D_SHADER_MACRO defines[] = {{"UNUSED", "2"}, {NULL, NULL}};
    ID3DBlob* text = nullptr;
    ID3DBlob* errors = nullptr;
    ASSERT_EQ(D3DPreprocess(source, std::strlen(source), "pre.hlsl", defines, NULL, &text, &errors), S_OK);
    EXPECT_THAT(BlobText(text), HasSubstr("return float4(1, 0, 0, 1);"));
    EXPECT_EQ(errors, nullptr);
    text->Release();

    const char* broken = "#error broken\n";
    EXPECT_EQ(D3DPreprocess(broken, std::strlen(broken), "pre.hlsl", NULL, NULL, &text, &errors), E_FAIL);
    EXPECT_EQ(text, nullptr);
    EXPECT_THAT(BlobText(errors), HasSubstr("pre.hlsl:1: error"));
    errors->Release();
}

TEST(Blobs, AreMadeWrittenAndReadBack)
{
    ID3DBlob* blob = nullptr;
    ASSERT_EQ(D3DCreateBlob(5, &blob), S_OK);
    EXPECT_EQ(blob->GetBufferSize(), 5u);
    std::memcpy(blob->GetBufferPointer(), "bytes", 5);

    char folder[] = "/tmp/d3dcompiler_test_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/blob.bin";
    const std::wstring widePath(path.begin(), path.end());
    EXPECT_EQ(D3DWriteBlobToFile(blob, widePath.c_str(), FALSE), S_OK);
    EXPECT_EQ(D3DWriteBlobToFile(blob, widePath.c_str(), FALSE), static_cast<HRESULT>(0x80070050));
    EXPECT_EQ(D3DWriteBlobToFile(blob, widePath.c_str(), TRUE), S_OK);
    blob->Release();

    ID3DBlob* read = nullptr;
    ASSERT_EQ(D3DReadFileToBlob(widePath.c_str(), &read), S_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(read->GetBufferPointer()), read->GetBufferSize()), "bytes");
    read->Release();
    EXPECT_EQ(D3DReadFileToBlob(L"/dev/zero", &read), E_FAIL);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(D3DReadFileToBlob(L"/tmp/no/such/blob.bin", &read), static_cast<HRESULT>(0x80070002));
    unlink(path.c_str());
    rmdir(folder);
}

TEST(BlobParts, SignaturesKeepTheirElementsAndCarryNoCode)
{
    Compiled compiled;
    Compile(compiled, kVertexShader, "main", "vs_4_0");
    ASSERT_EQ(compiled.hr, S_OK);
    const void* data = compiled.code->GetBufferPointer();
    const SIZE_T size = compiled.code->GetBufferSize();

    ID3DBlob* inputs = nullptr;
    ASSERT_EQ(D3DGetInputSignatureBlob(data, size, &inputs), S_OK);
    const hlsl::Bytecode inputPart = Parsed(inputs);
    EXPECT_EQ(inputPart.inputs.size(), 2u);
    EXPECT_TRUE(inputPart.outputs.empty());
    EXPECT_LT(inputPart.spirv.size(), Parsed(compiled.code).spirv.size());
    inputs->Release();

    ID3DBlob* both = nullptr;
    ASSERT_EQ(D3DGetInputAndOutputSignatureBlob(data, size, &both), S_OK);
    EXPECT_EQ(Parsed(both).outputs.size(), 2u);
    both->Release();

    ID3DBlob* part = reinterpret_cast<ID3DBlob*>(0x1234);
    EXPECT_EQ(D3DGetBlobPart(data, size, D3D_BLOB_PDB, 0, &part), E_FAIL);
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(D3DGetBlobPart("not byte code", 13, D3D_BLOB_INPUT_SIGNATURE_BLOB, 0, &part), E_INVALIDARG);
    EXPECT_EQ(D3DGetBlobPart(data, size, D3D_BLOB_INPUT_SIGNATURE_BLOB, 1, &part), E_INVALIDARG);
}

} // namespace
