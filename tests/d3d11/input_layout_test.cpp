// Input layouts matched against the vertex shader's signature by semantic, as Direct3D does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

const char* kShader = R"(
struct VSIn { float3 pos : POSITION; float3 normal : NORMAL; float2 uv : TEXCOORD0; };
float4 VSMain(VSIn i) : SV_Position { return float4(i.pos + i.normal * i.uv.x, 1); }
)";

const char* kIntegerShader = R"(
float4 VSMain(float3 pos : POSITION, uint4 bones : BLENDINDICES) : SV_Position { return float4(pos * bones.x, 1); }
)";

using Elements = std::vector<D3D11_INPUT_ELEMENT_DESC>;

D3D11_INPUT_ELEMENT_DESC Element(const char* name, UINT index, DXGI_FORMAT format,
                                 UINT offset = D3D11_APPEND_ALIGNED_ELEMENT)
{
    return {name, index, format, 0, offset, D3D11_INPUT_PER_VERTEX_DATA, 0};
}

struct LayoutCase {
    const char* name;
    const char* shader;
    Elements elements;
    HRESULT expected;
    const char* named = ""; // what the refusal's message names
};

class InputLayouts : public DeviceTest {};

TEST_F(InputLayouts, MatchBySemanticAndComponentType)
{
    const Elements framework = {Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0),
                                Element("NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 12),
                                Element("TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 24)};
    const std::vector<LayoutCase> cases = {
        {"the mesh layout", kShader, framework, S_OK},
        {"names in lower case",
         kShader,
         {Element("position", 0, DXGI_FORMAT_R32G32B32_FLOAT), Element("Normal", 0, DXGI_FORMAT_R32G32B32_FLOAT),
          Element("texcoord", 0, DXGI_FORMAT_R32G32_FLOAT)},
         S_OK},
        {"elements in another order, plus one unused",
         kShader,
         {Element("TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT), Element("COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM),
          Element("NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT), Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT)},
         S_OK},
        {"fewer components than the shader reads",
         kShader,
         {Element("POSITION", 0, DXGI_FORMAT_R32G32_FLOAT), Element("NORMAL", 0, DXGI_FORMAT_R8G8B8A8_UNORM),
          Element("TEXCOORD", 0, DXGI_FORMAT_R16G16_FLOAT)},
         S_OK},
        {"a missing NORMAL",
         kShader,
         {Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT), Element("TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT)},
         E_INVALIDARG,
         "NORMAL0 is not supplied"},
        {"the wrong semantic index",
         kShader,
         {Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT), Element("NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT),
          Element("TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT)},
         E_INVALIDARG,
         "TEXCOORD0 is not supplied"},
        {"an integer format for a float input",
         kShader,
         {Element("POSITION", 0, DXGI_FORMAT_R32G32B32_UINT), Element("NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT),
          Element("TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT)},
         E_INVALIDARG,
         "POSITION0 has Format 7,"},
        {"unsigned integers for an unsigned input",
         kIntegerShader,
         {Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT), Element("BLENDINDICES", 0, DXGI_FORMAT_R8G8B8A8_UINT)},
         S_OK},
        {"unorm for an unsigned input",
         kIntegerShader,
         {Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT), Element("BLENDINDICES", 0, DXGI_FORMAT_R8G8B8A8_UNORM)},
         E_INVALIDARG,
         "BLENDINDICES0 has Format 28,"},
        {"signed for an unsigned input",
         kIntegerShader,
         {Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT), Element("BLENDINDICES", 0, DXGI_FORMAT_R8G8B8A8_SINT)},
         E_INVALIDARG,
         "BLENDINDICES0 has Format 32,"},
        {"a semantic given twice",
         kShader,
         {Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT), Element("NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT),
          Element("TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT), Element("NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT)},
         E_INVALIDARG,
         "NORMAL0 appears twice"},
        {"a format that is no vertex format",
         kShader,
         {Element("POSITION", 0, DXGI_FORMAT_BC1_UNORM), Element("NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT),
          Element("TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT)},
         E_INVALIDARG,
         "Format 71"},
    };
    for (const LayoutCase& test : cases) {
        const std::vector<uint8_t> code = Compile(test.shader, "VSMain", "vs_4_0");
        Ref<ID3D11InputLayout> layout;
        DebugOutput output;
        EXPECT_EQ(test.expected, mDevice->CreateInputLayout(test.elements.data(), UINT(test.elements.size()),
                                                            code.data(), code.size(), &layout))
            << test.name;
        const std::string message = output.Stop();
        EXPECT_EQ(test.expected == S_OK, message.empty()) << test.name;
        EXPECT_EQ(0u, message.rfind(test.expected == S_OK ? "" : "CreateInputLayout: ", 0))
            << test.name << ": " << message;
        EXPECT_NE(std::string::npos, message.find(test.named)) << test.name << ": " << message;
    }
}

TEST_F(InputLayouts, TheMissingInputIsNamed)
{
    const std::vector<uint8_t> code = Compile(kShader, "VSMain", "vs_4_0");
    const Elements elements = {Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT),
                               Element("NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT)};
    Ref<ID3D11InputLayout> layout;
    DebugOutput output;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateInputLayout(elements.data(), 2, code.data(), code.size(), &layout));
    EXPECT_EQ("CreateInputLayout: the vertex shader input TEXCOORD0 is not supplied by the layout\n", output.Stop());
}

// A layout fits the vertex shaders whose inputs sit in the registers of the signature it was
// made for. Drawing with another one is reported once per layout and shader, as Direct3D's
// debug layer reports a linkage error; the draw still runs.
TEST_F(InputLayouts, ADrawWithAShaderTheLayoutDoesNotFitIsReportedOnce)
{
    UseRenderTarget(4, 4);
    const std::vector<uint8_t> code = Compile(kShader, "VSMain", "vs_4_0");
    const Elements elements = {Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT),
                               Element("NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT),
                               Element("TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT)};
    Ref<ID3D11InputLayout> layout;
    ASSERT_EQ(S_OK, mDevice->CreateInputLayout(elements.data(), 3, code.data(), code.size(), &layout));
    const float vertices[3 * 8] = {};
    Ref<ID3D11Buffer> buffer(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, vertices, sizeof(vertices)));
    ID3D11Buffer* buffers[] = {buffer.get()};
    const UINT stride = 8 * sizeof(float), offset = 0;
    mContext->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    Ref<ID3D11PixelShader> pixelShader(MakePixelShader("float4 PSMain() : SV_Target { return 1; }"));
    mContext->PSSetShader(pixelShader.get(), nullptr, 0);

    struct Case {
        const char* name;
        const char* shader;
        bool bindLayout;
        std::string expected;
    };
    const Case cases[] = {
        {"the layout's own signature", kShader, true, ""},
        {"the same inputs in another order",
         "float4 VSMain(float2 uv : TEXCOORD0, float3 pos : POSITION, float3 n : NORMAL) : SV_Position\n"
         "{ return float4(pos + n * uv.x, 1); }",
         true,
         "Draw: the vertex shader reads TEXCOORD0 from register 0, but the bound input layout, made for another "
         "shader's signature, supplies it to register 2\n"
         "Draw: the vertex shader reads POSITION0 from register 1, but the bound input layout, made for another "
         "shader's signature, supplies it to register 0\n"
         "Draw: the vertex shader reads NORMAL0 from register 2, but the bound input layout, made for another "
         "shader's signature, supplies it to register 1\n"},
        {"an input the layout lacks",
         "float4 VSMain(float3 pos : POSITION, float3 n : NORMAL, float2 uv : TEXCOORD0, float4 c : COLOR)\n"
         "  : SV_Position { return float4(pos + n * uv.x, c.x); }",
         true, "Draw: the vertex shader reads COLOR0, which the bound input layout does not supply\n"},
        {"no layout bound", kShader, false,
         "Draw: the vertex shader reads POSITION0, which no bound input layout supplies\n"
         "Draw: the vertex shader reads NORMAL0, which no bound input layout supplies\n"
         "Draw: the vertex shader reads TEXCOORD0, which no bound input layout supplies\n"},
    };
    for (const Case& c : cases) {
        Ref<ID3D11VertexShader> vertexShader(MakeVertexShader(c.shader));
        mContext->VSSetShader(vertexShader.get(), nullptr, 0);
        mContext->IASetInputLayout(c.bindLayout ? layout.get() : nullptr);
        DebugOutput output;
        mContext->Draw(3, 0);
        mContext->Draw(3, 0);
        EXPECT_EQ(c.expected, output.Stop()) << c.name;
    }
    mContext->ClearState();
}

TEST_F(InputLayouts, ByteCodeThatIsNotShaderByteCodeIsRefused)
{
    const Elements elements = {Element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT)};
    const uint8_t garbage[64] = {1, 2, 3};
    Ref<ID3D11InputLayout> layout;
    DebugOutput quiet;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateInputLayout(elements.data(), 1, garbage, sizeof(garbage), &layout));
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateInputLayout(elements.data(), 1, nullptr, 0, &layout));
}

TEST_F(InputLayouts, ShadersRefuseByteCodeOfAnotherStage)
{
    const std::vector<uint8_t> vertex = Compile(kShader, "VSMain", "vs_4_0");
    Ref<ID3D11PixelShader> pixel;
    DebugOutput output;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreatePixelShader(vertex.data(), vertex.size(), nullptr, &pixel));
    EXPECT_NE(std::string::npos, output.Stop().find("is a vertex shader"));
}

} // namespace
} // namespace d3d11_test
