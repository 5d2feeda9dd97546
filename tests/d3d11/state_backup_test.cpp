// Saving and restoring the program's pipeline state through the context's getters, as a
// library drawing on top of a program does (Dear ImGui's Direct3D 11 backend backs up and
// restores exactly these), and the scissor rectangles honoured when the rasterizer enables them.
#include <gtest/gtest.h>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

// Checks that pipeline state can be read from the context, replaced and put back with the same
// bindings and reference counts, and that scissor rectangles act on drawing as the rasterizer
// state says. One test reads state through the getters right after setting it, then clears the
// context. Another lets SavedState take the bindings, draws with different ones, and compares
// pixels and bindings after Restore. The last counts white pixels for a table of scissor cases.
// Getters hand out references that the caller must give back, so RefCountOf is read before and
// after to show a leak or a lost reference.
const char* const kWhite = "float4 PSMain() : SV_Target { return float4(1, 1, 1, 1); }";

// A reference count read without changing it.
ULONG RefCountOf(IUnknown* object)
{
    // AddRef and Release both return the count after their change, so Release yields the value
    // from before the pair. An object with a single owner goes to 2 and back, and 1 is returned.
    // The caller must hold a reference of its own while asking.
    object->AddRef();
    return object->Release();
}

// Culling is off so that the winding of the drawn shape cannot hide it, which leaves the scissor
// flag as the one setting that differs between callers. The returned pointer carries a reference
// that the caller owns.
ID3D11RasterizerState* MakeRasterizer(ID3D11Device* device, BOOL scissor)
{
    D3D11_RASTERIZER_DESC desc {};
    desc.FillMode = D3D11_FILL_SOLID;
    desc.CullMode = D3D11_CULL_NONE;
    desc.DepthClipEnable = TRUE;
    desc.ScissorEnable = scissor;
    ID3D11RasterizerState* state = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns one. On failure the test goes on with the null pointer.
    EXPECT_EQ(S_OK, device->CreateRasterizerState(&desc, &state));
    return state;
}

class StateBackup : public DrawTest {};

// Slots other than 0 are used on purpose: a getter that ignored its start slot would return the
// wrong entry here, while at slot 0 it would pass unnoticed.
TEST_F(StateBackup, GettersReturnWhatWasSetWithAReferenceEach)
{
    Ref<ID3D11Buffer> constants(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, nullptr, 16));
    Ref<ID3D11Buffer> vertices(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, nullptr, 64));
    Ref<ID3D11Buffer> indices(MakeBuffer(D3D11_BIND_INDEX_BUFFER, nullptr, 64));
    Ref<ID3D11RasterizerState> rasterizer(MakeRasterizer(mDevice, TRUE));
    const D3D11_SAMPLER_DESC samplerDesc {D3D11_FILTER_MIN_MAG_MIP_POINT,
                                          D3D11_TEXTURE_ADDRESS_WRAP,
                                          D3D11_TEXTURE_ADDRESS_WRAP,
                                          D3D11_TEXTURE_ADDRESS_WRAP,
                                          0,
                                          1,
                                          D3D11_COMPARISON_NEVER,
                                          {},
                                          0,
                                          D3D11_FLOAT32_MAX};
    Ref<ID3D11SamplerState> sampler;
    ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&samplerDesc, &sampler));
    ID3D11Buffer* const constantsArray[] = {constants.get()};
    ID3D11SamplerState* const samplerArray[] = {sampler.get()};

    // Every stage's constant-buffer and sampler getter sees its own setter.
    using SetBuffers = void (ID3D11DeviceContext::*)(UINT, UINT, ID3D11Buffer* const*);
    using GetBuffers = void (ID3D11DeviceContext::*)(UINT, UINT, ID3D11Buffer**);
    // Setter and getter of one stage are paired as member pointers, so a single loop body covers
    // five stages and a getter wired to another stage's slots shows up as a null or a wrong count.
    const std::pair<SetBuffers, GetBuffers> bufferCalls[] = {
        {&ID3D11DeviceContext::VSSetConstantBuffers, &ID3D11DeviceContext::VSGetConstantBuffers},
        {&ID3D11DeviceContext::HSSetConstantBuffers, &ID3D11DeviceContext::HSGetConstantBuffers},
        {&ID3D11DeviceContext::DSSetConstantBuffers, &ID3D11DeviceContext::DSGetConstantBuffers},
        {&ID3D11DeviceContext::GSSetConstantBuffers, &ID3D11DeviceContext::GSGetConstantBuffers},
        {&ID3D11DeviceContext::PSSetConstantBuffers, &ID3D11DeviceContext::PSGetConstantBuffers}};
    for (const auto& [set, get] : bufferCalls) {
        (mContext->*set)(3, 1, constantsArray);
        // Read after the setter, so the references held by this stage and by the stages already
        // visited are included, and the getter's own reference is the sole difference expected
        // below.
        const ULONG before = RefCountOf(constants.get());
        // The value 1 is neither null nor a real object, so an entry the getter leaves untouched
        // is told apart from one it sets to null. Slots 2 and 3 are asked for while slot 3 alone
        // was set: got[0] must become null and got[1] the buffer.
        ID3D11Buffer* got[2] = {reinterpret_cast<ID3D11Buffer*>(1), reinterpret_cast<ID3D11Buffer*>(1)};
        (mContext->*get)(2, 2, got);
        EXPECT_EQ(nullptr, got[0]);
        EXPECT_EQ(constants.get(), got[1]);
        EXPECT_EQ(before + 1, RefCountOf(constants.get()));
        // Gives back the getter's reference; without it the count of 1 expected after ClearState
        // would be off by one for each stage.
        got[1]->Release();
    }
    using SetSamplers = void (ID3D11DeviceContext::*)(UINT, UINT, ID3D11SamplerState* const*);
    using GetSamplers = void (ID3D11DeviceContext::*)(UINT, UINT, ID3D11SamplerState**);
    const std::pair<SetSamplers, GetSamplers> samplerCalls[] = {
        {&ID3D11DeviceContext::VSSetSamplers, &ID3D11DeviceContext::VSGetSamplers},
        {&ID3D11DeviceContext::HSSetSamplers, &ID3D11DeviceContext::HSGetSamplers},
        {&ID3D11DeviceContext::DSSetSamplers, &ID3D11DeviceContext::DSGetSamplers},
        {&ID3D11DeviceContext::GSSetSamplers, &ID3D11DeviceContext::GSGetSamplers},
        {&ID3D11DeviceContext::PSSetSamplers, &ID3D11DeviceContext::PSGetSamplers}};
    for (const auto& [set, get] : samplerCalls) {
        (mContext->*set)(5, 1, samplerArray);
        ID3D11SamplerState* got = nullptr;
        (mContext->*get)(5, 1, &got);
        EXPECT_EQ(sampler.get(), got);
        // A failed expectation does not stop the loop, so a null result has to be skipped here
        // rather than dereferenced.
        if (got)
            got->Release();
    }

    const D3D11_RECT rects[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    mContext->RSSetScissorRects(2, rects);
    UINT count = 0;
    // With a null array the call reports how many rectangles are set. With an array, count goes in
    // as the array's capacity and entries past the rectangles set come back as zeros, which is why
    // got needs no initial values and got[2].right can be compared with 0.
    mContext->RSGetScissorRects(&count, nullptr);
    EXPECT_EQ(2u, count);
    D3D11_RECT got[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE];
    count = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    mContext->RSGetScissorRects(&count, got);
    EXPECT_EQ(6, got[1].top);
    EXPECT_EQ(0, got[2].right);
    EXPECT_EQ(D3D11_DEVICE_CONTEXT_IMMEDIATE, mContext->GetType());
    EXPECT_EQ(0u, mContext->GetContextFlags());

    // ClearState unbinds everything and drops every reference the context held.
    mContext->ClearState();
    mContext->RSGetScissorRects(&count, nullptr);
    EXPECT_EQ(0u, count);
    // The buffer was bound in five stages and the sampler in five, so a count of 1 means that the
    // Ref in this test is the last owner and no stage kept its binding.
    EXPECT_EQ(1u, RefCountOf(constants.get()));
    EXPECT_EQ(1u, RefCountOf(sampler.get()));
}

// The program's state, saved the way Dear ImGui's backend saves it.
struct SavedState {
    // Both counts start as the capacity of the arrays below, because the getters read them as
    // input before overwriting them with the number in use. A SavedState therefore serves one
    // Save; a second would offer the smaller count as capacity.
    UINT scissorCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    UINT viewportCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    D3D11_RECT scissors[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE];
    D3D11_VIEWPORT viewports[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE];
    ID3D11RasterizerState* rasterizer = nullptr;
    ID3D11BlendState* blend = nullptr;
    FLOAT blendFactor[4];
    UINT sampleMask = 0;
    ID3D11DepthStencilState* depthStencil = nullptr;
    UINT stencilRef = 0;
    ID3D11ShaderResourceView* psView = nullptr;
    ID3D11SamplerState* psSampler = nullptr;
    ID3D11PixelShader* ps = nullptr;
    ID3D11VertexShader* vs = nullptr;
    ID3D11GeometryShader* gs = nullptr;
    // Also capacities on input, here of the shared instances array, and the number of class
    // instances on output.
    UINT psInstances = 256, vsInstances = 256, gsInstances = 256;
    ID3D11ClassInstance* instances[256];
    ID3D11Buffer* vsConstants = nullptr;
    D3D11_PRIMITIVE_TOPOLOGY topology {};
    ID3D11Buffer* indexBuffer = nullptr;
    DXGI_FORMAT indexFormat {};
    UINT indexOffset = 0;
    ID3D11Buffer* vertexBuffer = nullptr;
    UINT stride = 0, offset = 0;
    ID3D11InputLayout* layout = nullptr;

    // Takes a reference on each object that is bound and leaves null where nothing is. Those
    // references are given back by Restore, so a Save without a Restore leaks them.
    void Save(ID3D11DeviceContext* context)
    {
        context->RSGetScissorRects(&scissorCount, scissors);
        context->RSGetViewports(&viewportCount, viewports);
        context->RSGetState(&rasterizer);
        context->OMGetBlendState(&blend, blendFactor, &sampleMask);
        context->OMGetDepthStencilState(&depthStencil, &stencilRef);
        context->PSGetShaderResources(0, 1, &psView);
        context->PSGetSamplers(0, 1, &psSampler);
        context->PSGetShader(&ps, instances, &psInstances);
        context->VSGetShader(&vs, instances, &vsInstances);
        context->VSGetConstantBuffers(0, 1, &vsConstants);
        context->GSGetShader(&gs, instances, &gsInstances);
        context->IAGetPrimitiveTopology(&topology);
        context->IAGetIndexBuffer(&indexBuffer, &indexFormat, &indexOffset);
        context->IAGetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
        context->IAGetInputLayout(&layout);
    }

    // Each object is set first and released afterwards: the saved reference keeps it alive until
    // the context holds its own. The pointers are not cleared, so Restore may run once per Save.
    void Restore(ID3D11DeviceContext* context)
    {
        auto release = [](IUnknown* object) {
            if (object)
                object->Release();
        };
        context->RSSetScissorRects(scissorCount, scissors);
        context->RSSetViewports(viewportCount, viewports);
        context->RSSetState(rasterizer);
        release(rasterizer);
        context->OMSetBlendState(blend, blendFactor, sampleMask);
        release(blend);
        context->OMSetDepthStencilState(depthStencil, stencilRef);
        release(depthStencil);
        context->PSSetShaderResources(0, 1, &psView);
        release(psView);
        context->PSSetSamplers(0, 1, &psSampler);
        release(psSampler);
        // The instance array is passed as null, which fits a saved count of 0, the case the test
        // below sets up and checks for the pixel shader.
        context->PSSetShader(ps, nullptr, psInstances);
        release(ps);
        context->VSSetShader(vs, nullptr, vsInstances);
        release(vs);
        context->VSSetConstantBuffers(0, 1, &vsConstants);
        release(vsConstants);
        context->GSSetShader(gs, nullptr, gsInstances);
        release(gs);
        context->IASetPrimitiveTopology(topology);
        context->IASetIndexBuffer(indexBuffer, indexFormat, indexOffset);
        release(indexBuffer);
        context->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
        release(vertexBuffer);
        context->IASetInputLayout(layout);
        release(layout);
    }
};

TEST_F(StateBackup, ALibraryDrawingBetweenSaveAndRestoreLeavesTheProgramsStateAsItWas)
{
    UseRenderTarget(16, 16);
    Ref<ID3D11VertexShader> programVs(MakeVertexShader(kFullScreenVertexShader));
    Ref<ID3D11PixelShader> programPs(MakePixelShader("float4 PSMain() : SV_Target { return float4(0, 1, 0, 1); }"));
    Ref<ID3D11Buffer> constants(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, nullptr, 16));
    Ref<ID3D11Buffer> vertices(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, nullptr, 64));
    Ref<ID3D11Buffer> indices(MakeBuffer(D3D11_BIND_INDEX_BUFFER, nullptr, 64));
    Ref<ID3D11RasterizerState> rasterizer(MakeRasterizer(mDevice, FALSE));
    mContext->VSSetShader(programVs.get(), nullptr, 0);
    mContext->PSSetShader(programPs.get(), nullptr, 0);
    ID3D11Buffer* const constantsArray[] = {constants.get()};
    mContext->VSSetConstantBuffers(0, 1, constantsArray);
    ID3D11Buffer* const vertexArray[] = {vertices.get()};
    const UINT stride = 12;
    const UINT offset = 4;
    mContext->IASetVertexBuffers(0, 1, vertexArray, &stride, &offset);
    mContext->IASetIndexBuffer(indices.get(), DXGI_FORMAT_R32_UINT, 8);
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    mContext->RSSetState(rasterizer.get());
    const FLOAT factor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // A null blend state stands for the default one, yet factor and mask are still stored with it,
    // so they can be checked after the restore although there is no object to compare.
    mContext->OMSetBlendState(nullptr, factor, 0xF0F0F0F0);
    // Taken while the objects are bound, so the context's reference is part of the number.
    // Equality after Restore rules out both a leaked getter reference and a binding that was not
    // put back.
    const ULONG constantsRefs = RefCountOf(constants.get());
    const ULONG shaderRefs = RefCountOf(programVs.get());

    SavedState saved;
    saved.Save(mContext);
    EXPECT_EQ(0u, saved.psInstances);

    // The library's own drawing: its own state, scissored to the top left quarter.
    Ref<ID3D11RasterizerState> scissored(MakeRasterizer(mDevice, TRUE));
    mContext->RSSetState(scissored.get());
    // Right and bottom are exclusive, so on the 16 x 16 target pixel 7 is the last one covered in
    // each direction and pixel 8 the first one left alone, which the three samples below probe.
    const D3D11_RECT quarter {0, 0, 8, 8};
    mContext->RSSetScissorRects(1, &quarter);
    mContext->IASetIndexBuffer(nullptr, DXGI_FORMAT_R16_UINT, 0);
    DrawFullScreen(kWhite);
    saved.Restore(mContext);

    const std::vector<Rgba> pixels = ReadTarget();
    EXPECT_EQ((Rgba {255, 255, 255, 255}), PixelAt(pixels, 7, 7));
    EXPECT_EQ((Rgba {0, 0, 0, 0}), PixelAt(pixels, 8, 7));
    EXPECT_EQ((Rgba {0, 0, 0, 0}), PixelAt(pixels, 7, 8));

    // Everything is back, with the references the program had.
    EXPECT_EQ(constantsRefs, RefCountOf(constants.get()));
    EXPECT_EQ(shaderRefs, RefCountOf(programVs.get()));
    Ref<ID3D11RasterizerState> state;
    mContext->RSGetState(&state);
    EXPECT_EQ(rasterizer.get(), state.get());
    Ref<ID3D11PixelShader> ps;
    mContext->PSGetShader(&ps, nullptr, nullptr);
    EXPECT_EQ(programPs.get(), ps.get());
    Ref<ID3D11Buffer> indexBuffer;
    DXGI_FORMAT format {};
    UINT indexOffset = 0;
    mContext->IAGetIndexBuffer(&indexBuffer, &format, &indexOffset);
    EXPECT_EQ(indices.get(), indexBuffer.get());
    EXPECT_EQ(DXGI_FORMAT_R32_UINT, format);
    EXPECT_EQ(8u, indexOffset);
    FLOAT gotFactor[4] = {};
    UINT mask = 0;
    mContext->OMGetBlendState(nullptr, gotFactor, &mask);
    EXPECT_EQ(0.75f, gotFactor[2]);
    EXPECT_EQ(0xF0F0F0F0u, mask);
    Ref<ID3D11Buffer> vertexBuffer;
    UINT gotStride = 0;
    UINT gotOffset = 0;
    mContext->IAGetVertexBuffers(0, 1, &vertexBuffer, &gotStride, &gotOffset);
    EXPECT_EQ(vertices.get(), vertexBuffer.get());
    EXPECT_EQ(12u, gotStride);
    EXPECT_EQ(4u, gotOffset);
}

// One row of the table: the rectangles to set, whether the rasterizer honours them, and how many
// of the 64 pixels of an 8 x 8 target must turn white.
struct ScissorCase {
    const char* name;
    BOOL enable;
    std::vector<D3D11_RECT> rects;
    int coveredPixels;
};

TEST_F(StateBackup, ScissorRectanglesLimitDrawingOnlyWhenTheRasterizerEnablesThem)
{
    // The counts follow from exclusive right and bottom edges. {2, 3, 6, 5} covers (6 - 2) * (5 -
    // 3) = 8 pixels; {-4, -4, 2, 100} is cut to columns 0 and 1 over 8 rows, which gives 16.
    const ScissorCase cases[] = {
        {"disabled: the rectangle is ignored", FALSE, {{2, 3, 6, 5}}, 64},
        {"enabled: only the rectangle", TRUE, {{2, 3, 6, 5}}, 8},
        {"enabled with no rectangle: nothing", TRUE, {}, 0},
        {"enabled, rectangle beyond the target: clipped to it", TRUE, {{-4, -4, 2, 100}}, 16},
        {"enabled, inverted rectangle: nothing", TRUE, {{6, 6, 2, 2}}, 0},
    };
    UseRenderTarget(8, 8);
    for (const ScissorCase& test : cases) {
        SCOPED_TRACE(test.name);
        const float black[4] = {0, 0, 0, 0};
        // Clearing is not subject to the scissor, so it wipes what the previous case drew even
        // though that case's rectangles are still set.
        mContext->ClearRenderTargetView(mTargetView.get(), black);
        Ref<ID3D11RasterizerState> state(MakeRasterizer(mDevice, test.enable));
        mContext->RSSetState(state.get());
        mContext->RSSetScissorRects(static_cast<UINT>(test.rects.size()), test.rects.data());
        DrawFullScreen(kWhite);
        int covered = 0;
        // The clear leaves red at 0 and the shader writes 1, so a red of 255 marks a covered
        // pixel.
        for (const Rgba& pixel : ReadTarget())
            covered += pixel.r == 255;
        EXPECT_EQ(test.coveredPixels, covered);
    }
}

} // namespace
} // namespace d3d11_test
