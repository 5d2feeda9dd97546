/*
 * Draws a lit, textured grid, or a run of small two-triangle draws, into an offscreen colour and
 * depth target through Direct3D 11. Create makes the objects and binds the state that stays fixed;
 * each draw method then clears through BeginFrame, writes the constants and issues indexed draws.
 * Both scenes share one vertex, index and constant buffer, so only the constants and the index
 * count tell their draws apart. Finish waits for the GPU, and ReadTarget copies the colour target
 * back. All of these need a Create that returned true.
 */
#include "d3d11_renderer.h"

#include <epoxy/gl.h>
#include <hlsl/bytecode.h>
#include <hlsl/compiler.h>

#include <cstdio>
#include <cstring>

namespace bench {

namespace {

// Vectors stand on the left of mul, so the matrices are row_major and go in as they lie in
// FrameConstants, whose layout must match this cbuffer byte for byte. The normal's w of 0 keeps
// the translation of world out of it. Light runs from 0.2 for surfaces turned away to 1.0 for
// those facing the light: a dot product of 0.5 gives 0.2 + 0.8 * 0.5 = 0.6.
const char* kShader = R"(
cbuffer Frame : register(b0) { row_major float4x4 worldViewProj; row_major float4x4 world; float4 lightDirection; };
Texture2D diffuseMap : register(t0);
SamplerState linearSampler : register(s0);
struct VSIn { float3 pos : POSITION; float3 normal : NORMAL; float2 uv : TEXCOORD0; };
struct VSOut { float4 pos : SV_Position; float3 normal : NORMAL; float2 uv : TEXCOORD0; };
VSOut VSMain(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos, 1), worldViewProj);
    o.normal = mul(float4(i.normal, 0), world).xyz;
    o.uv = i.uv;
    return o;
}
float4 PSMain(VSOut i) : SV_Target
{
    float light = saturate(dot(normalize(i.normal), -lightDirection.xyz));
    return diffuseMap.Sample(linearSampler, i.uv) * (0.2 + 0.8 * light);
}
)";

// Offsets follow from the float sizes: three floats of position end at 12, three of normal at 24,
// and two of texture coordinates at 32. They must match Vertex, and the semantics must match VSIn,
// because CreateInputLayout checks them against the vertex shader's bytecode.
const D3D11_INPUT_ELEMENT_DESC kLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

// Takes the pointer by reference so that it can be nulled. A null is skipped, which lets the
// destructor run after a Create that stopped halfway.
template <typename T>
void SafeRelease(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// Returns success rather than the HRESULT so that calls can be chained with ||, where the first
// failure is reported and stops the rest. The cast prints the code as plain hex, as in 0x80004005
// for E_FAIL.
bool Check(HRESULT result, const char* what)
{
    if (FAILED(result))
        std::fprintf(stderr, "bench_d3d11: %s failed (0x%08X)\n", what, static_cast<unsigned>(result));
    return SUCCEEDED(result);
}

// An empty vector stands for failure, and Create tests for it before it makes the shaders.
std::vector<uint8_t> CompileStage(const char* entryPoint, const char* profile)
{
    const hlsl::CompileResult result = hlsl::CompileSource(kShader, "bench.hlsl", entryPoint, profile, {});
    if (!result.succeeded) {
        std::fprintf(stderr, "bench_d3d11: %s does not compile: %s\n", entryPoint, result.messages.c_str());
        return {};
    }
    return hlsl::Serialize(result.bytecode);
}

} // namespace

// Objects come in order of need: views after their textures, the input layout after the vertex
// bytecode. On failure the members made so far stay set, and the destructor releases them.
bool D3D11Renderer::Create()
{
    if (!Check(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &mDevice,
                                 nullptr, &mContext),
               "D3D11CreateDevice"))
        return false;
    const D3D11_TEXTURE2D_DESC targetDesc {
        kWidth, kHeight, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    const D3D11_TEXTURE2D_DESC depthDesc {
        kWidth, kHeight, 1, 1, DXGI_FORMAT_D32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL, 0, 0};
    if (!Check(mDevice->CreateTexture2D(&targetDesc, nullptr, &mTarget), "CreateTexture2D") ||
        !Check(mDevice->CreateRenderTargetView(mTarget, nullptr, &mTargetView), "CreateRenderTargetView") ||
        !Check(mDevice->CreateTexture2D(&depthDesc, nullptr, &mDepth), "CreateTexture2D") ||
        !Check(mDevice->CreateDepthStencilView(mDepth, nullptr, &mDepthView), "CreateDepthStencilView"))
        return false;

    // Both stages are compiled before either is tested, so one run reports the errors of both.
    const std::vector<uint8_t> vertexCode = CompileStage("VSMain", "vs_4_0");
    const std::vector<uint8_t> pixelCode = CompileStage("PSMain", "ps_4_0");
    if (vertexCode.empty() || pixelCode.empty() ||
        !Check(mDevice->CreateVertexShader(vertexCode.data(), vertexCode.size(), nullptr, &mVertexShader),
               "CreateVertexShader") ||
        !Check(mDevice->CreatePixelShader(pixelCode.data(), pixelCode.size(), nullptr, &mPixelShader),
               "CreatePixelShader") ||
        !Check(mDevice->CreateInputLayout(kLayout, 3, vertexCode.data(), vertexCode.size(), &mLayout),
               "CreateInputLayout"))
        return false;

    // CreateBuffer copies the initial data, so the mesh need not outlive this function. The 2
    // bytes per index below match the DXGI_FORMAT_R16_UINT given at each draw.
    const Mesh grid = MakeGrid(kGridQuads);
    mIndexCount = UINT(grid.indices.size());
    const D3D11_BUFFER_DESC vertexDesc {
        UINT(grid.vertices.size() * sizeof(Vertex)), D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    const D3D11_BUFFER_DESC indexDesc {
        UINT(grid.indices.size() * 2), D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
    // The buffer is rewritten before each draw, hence dynamic usage with CPU write access. The
    // shader's cbuffer takes 64 + 64 + 16 = 144 bytes, a multiple of 16 as Direct3D 11 demands of
    // constant buffers.
    const D3D11_BUFFER_DESC constantDesc {
        sizeof(FrameConstants), D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    const D3D11_SUBRESOURCE_DATA vertexData {grid.vertices.data(), 0, 0};
    const D3D11_SUBRESOURCE_DATA indexData {grid.indices.data(), 0, 0};
    if (!Check(mDevice->CreateBuffer(&vertexDesc, &vertexData, &mVertices), "CreateBuffer") ||
        !Check(mDevice->CreateBuffer(&indexDesc, &indexData, &mIndices), "CreateBuffer") ||
        !Check(mDevice->CreateBuffer(&constantDesc, nullptr, &mConstants), "CreateBuffer"))
        return false;

    const std::vector<uint32_t> texels = MakeCheckerTexture(256);
    const D3D11_TEXTURE2D_DESC textureDesc {
        256, 256, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    const D3D11_SUBRESOURCE_DATA textureData {texels.data(), 256 * 4, 0};
    // The last two fields hold the level of detail at 0, the texture's only level. Coordinates
    // outside 0 to 1 repeat the texture.
    const D3D11_SAMPLER_DESC samplerDesc {D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                                          D3D11_TEXTURE_ADDRESS_WRAP,
                                          D3D11_TEXTURE_ADDRESS_WRAP,
                                          D3D11_TEXTURE_ADDRESS_WRAP,
                                          0,
                                          0,
                                          D3D11_COMPARISON_NEVER,
                                          {},
                                          0,
                                          0};
    // With FrontCounterClockwise off, triangles that appear counter-clockwise are back faces and
    // are culled. Depth clipping is off too, so geometry beyond the near or far plane is not cut
    // away there.
    const D3D11_RASTERIZER_DESC rasterizerDesc {
        D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0, 0, FALSE, FALSE, FALSE, FALSE};
    // LESS_EQUAL lets a fragment at the cleared depth of 1.0 through, and lets a later draw
    // overwrite an earlier one at equal depth.
    const D3D11_DEPTH_STENCIL_DESC depthStateDesc {
        TRUE, D3D11_DEPTH_WRITE_MASK_ALL, D3D11_COMPARISON_LESS_EQUAL, FALSE, 0, 0, {}, {}};
    if (!Check(mDevice->CreateTexture2D(&textureDesc, &textureData, &mTexture), "CreateTexture2D") ||
        !Check(mDevice->CreateShaderResourceView(mTexture, nullptr, &mTextureView), "CreateShaderResourceView") ||
        !Check(mDevice->CreateSamplerState(&samplerDesc, &mSampler), "CreateSamplerState") ||
        !Check(mDevice->CreateRasterizerState(&rasterizerDesc, &mRasterizer), "CreateRasterizerState") ||
        !Check(mDevice->CreateDepthStencilState(&depthStateDesc, &mDepthState), "CreateDepthStencilState"))
        return false;

    // The fixed state, bound once as the device manager binds it.
    mContext->OMSetRenderTargets(1, &mTargetView, mDepthView);
    const D3D11_VIEWPORT viewport {0, 0, float(kWidth), float(kHeight), 0, 1};
    mContext->RSSetViewports(1, &viewport);
    mContext->RSSetState(mRasterizer);
    mContext->OMSetDepthStencilState(mDepthState, 0);
    mContext->PSSetSamplers(0, 1, &mSampler);
    return true;
}

// ClearState comes first because the context holds references to what is bound; the device goes
// last, after the objects it made.
D3D11Renderer::~D3D11Renderer()
{
    if (mContext)
        mContext->ClearState();
    SafeRelease(mContext);
    SafeRelease(mDepthState);
    SafeRelease(mRasterizer);
    SafeRelease(mSampler);
    SafeRelease(mTextureView);
    SafeRelease(mTexture);
    SafeRelease(mConstants);
    SafeRelease(mIndices);
    SafeRelease(mVertices);
    SafeRelease(mLayout);
    SafeRelease(mPixelShader);
    SafeRelease(mVertexShader);
    SafeRelease(mDepthView);
    SafeRelease(mDepth);
    SafeRelease(mTargetView);
    SafeRelease(mTarget);
    SafeRelease(mDevice);
}

// Clears the targets and binds what both scenes share. Slot 0 is set for both stages because the
// vertex shader reads the matrices from it and the pixel shader the light direction.
void D3D11Renderer::BeginFrame()
{
    const float blue[4] = {0, 0, 1, 0};
    mContext->ClearRenderTargetView(mTargetView, blue);
    mContext->ClearDepthStencilView(mDepthView, D3D11_CLEAR_DEPTH, 1.0f, 0);
    mContext->VSSetShader(mVertexShader, nullptr, 0);
    mContext->PSSetShader(mPixelShader, nullptr, 0);
    mContext->VSSetConstantBuffers(0, 1, &mConstants);
    mContext->PSSetConstantBuffers(0, 1, &mConstants);
}

// Discarding hands back fresh storage, so draws already queued keep the values they were issued
// with and the CPU need not wait for them. The old contents are lost, so the whole structure is
// written each time. If Map fails, nothing is written and the caller draws regardless.
void D3D11Renderer::UpdateConstants(const FrameConstants& constants)
{
    D3D11_MAPPED_SUBRESOURCE mapped {};
    if (SUCCEEDED(mContext->Map(mConstants, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
        std::memcpy(mapped.pData, &constants, sizeof(constants));
        mContext->Unmap(mConstants, 0);
    }
}

void D3D11Renderer::DrawGrid(int frame)
{
    BeginFrame();
    UpdateConstants(GridConstants(frame));
    // What Mesh::DrawSubset does for each subset.
    const UINT stride = sizeof(Vertex);
    const UINT offset = 0;
    mContext->PSSetShaderResources(0, 1, &mTextureView);
    mContext->IASetIndexBuffer(mIndices, DXGI_FORMAT_R16_UINT, 0);
    mContext->IASetInputLayout(mLayout);
    mContext->IASetVertexBuffers(0, 1, &mVertices, &stride, &offset);
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    mContext->DrawIndexed(mIndexCount, 0, 0);
}

// All the bindings are repeated for each draw although they do not change, so a draw here costs
// the same calls as the single one in DrawGrid.
void D3D11Renderer::DrawSmallQuads()
{
    BeginFrame();
    const UINT stride = sizeof(Vertex);
    const UINT offset = 0;
    for (int i = 0; i < kSmallDraws; ++i) {
        UpdateConstants(SmallDrawConstants(i));
        mContext->PSSetShaderResources(0, 1, &mTextureView);
        mContext->IASetIndexBuffer(mIndices, DXGI_FORMAT_R16_UINT, 0);
        mContext->IASetInputLayout(mLayout);
        mContext->IASetVertexBuffers(0, 1, &mVertices, &stride, &offset);
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // Six indices are the first two triangles of the shared index buffer; only the constants
        // differ from draw to draw.
        mContext->DrawIndexed(6, 0, 0);
    }
}

void D3D11Renderer::Finish()
{
    // Flush submits what the context has queued, so that the wait below covers it.
    mContext->Flush();
    glFinish(); // the stand-in's context is current after its calls
}

} // namespace bench

namespace bench {

std::vector<uint32_t> D3D11Renderer::ReadTarget()
{
    D3D11_TEXTURE2D_DESC desc {};
    // Starting from the target's own description keeps size and format equal, as CopyResource
    // requires. Staging usage allows no bind flags, so those are cleared.
    mTarget->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    std::vector<uint32_t> pixels;
    if (!Check(mDevice->CreateTexture2D(&desc, nullptr, &staging), "CreateTexture2D"))
        return pixels;
    mContext->CopyResource(staging, mTarget);
    D3D11_MAPPED_SUBRESOURCE mapped {};
    if (Check(mContext->Map(staging, 0, D3D11_MAP_READ, 0, &mapped), "Map")) {
        pixels.resize(size_t(kWidth) * kHeight);
        // The mapped rows may be padded, so each is found through RowPitch and packed to kWidth
        // texels in the result.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[size_t(y) * kWidth],
                        static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch, kWidth * 4);
        mContext->Unmap(staging, 0);
    }
    // Reached whether or not Map succeeded; after a failed Map the result is empty.
    staging->Release();
    return pixels;
}

} // namespace bench
