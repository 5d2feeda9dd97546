// Deferred contexts: a frame recorded on a worker thread and played back on the immediate
// context gives the pixels of the same frame drawn directly; dynamic data mapped on the deferred
// context reaches the draws it was written for; the state rules of FinishCommandList and
// ExecuteCommandList; and the calls a deferred context refuses.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

const char* const kShaders = R"(
cbuffer Colour : register(b0) { float4 colour; };
float4 VSMain(float2 pos : POSITION) : SV_Position { return float4(pos, 0.5, 1); }
float4 PSMain(float4 p : SV_Position) : SV_Target { return colour; }
)";

constexpr UINT kSize = 32;
constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr float kRed[4] = {1, 0, 0, 1};
constexpr float kGreen[4] = {0, 1, 0, 1};
// Two clockwise triangles: the top-left corner, then the bottom-right one.
constexpr float kTopLeft[6] = {-1, 1, 0, 1, -1, -1};
constexpr float kBottomRight[6] = {1, 1, 1, -1, 0, -1};
const Rgba kGreyPixel {128, 128, 128, 255};
const Rgba kRedPixel {255, 0, 0, 255};
const Rgba kGreenPixel {0, 255, 0, 255};

// What a frame draws with, all made on the test's thread.
struct Scene {
    Ref<ID3D11VertexShader> vertexShader;
    Ref<ID3D11PixelShader> pixelShader;
    Ref<ID3D11InputLayout> layout;
    Ref<ID3D11Buffer> vertices; // dynamic, six float2
    Ref<ID3D11Buffer> colour; // dynamic constant buffer
};

// A target of its own for each frame.
struct Target {
    Ref<ID3D11Texture2D> texture;
    Ref<ID3D11RenderTargetView> view;
};

void Write(ID3D11DeviceContext* context, ID3D11Buffer* buffer, D3D11_MAP type, UINT offset, const void* data, UINT size)
{
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, context->Map(buffer, 0, type, 0, &mapped));
    std::memcpy(static_cast<uint8_t*>(mapped.pData) + offset, data, size);
    context->Unmap(buffer, 0);
}

// The frame: grey, a red triangle, then a green one whose vertices and colour are written
// after the first draw, the vertices without overwriting the first triangle's.
void DrawFrame(ID3D11DeviceContext* context, const Scene& scene, ID3D11RenderTargetView* target)
{
    context->ClearRenderTargetView(target, kGrey);
    context->OMSetRenderTargets(1, &target, nullptr);
    const D3D11_VIEWPORT viewport {0, 0, float(kSize), float(kSize), 0, 1};
    context->RSSetViewports(1, &viewport);
    ID3D11Buffer* vertices = scene.vertices.get();
    const UINT stride = 8;
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->IASetInputLayout(scene.layout.get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(scene.vertexShader.get(), nullptr, 0);
    context->PSSetShader(scene.pixelShader.get(), nullptr, 0);
    ID3D11Buffer* colour = scene.colour.get();
    context->PSSetConstantBuffers(0, 1, &colour);
    Write(context, scene.vertices.get(), D3D11_MAP_WRITE_DISCARD, 0, kTopLeft, sizeof(kTopLeft));
    Write(context, scene.colour.get(), D3D11_MAP_WRITE_DISCARD, 0, kRed, sizeof(kRed));
    context->Draw(3, 0);
    Write(context, scene.vertices.get(), D3D11_MAP_WRITE_NO_OVERWRITE, sizeof(kTopLeft), kBottomRight,
          sizeof(kBottomRight));
    Write(context, scene.colour.get(), D3D11_MAP_WRITE_DISCARD, 0, kGreen, sizeof(kGreen));
    context->Draw(3, 3);
}

class DeferredContext : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        const std::vector<uint8_t> vs = Compile(kShaders, "VSMain", "vs_5_0");
        ASSERT_EQ(S_OK, mDevice->CreateVertexShader(vs.data(), vs.size(), nullptr, &mScene.vertexShader));
        mScene.pixelShader.Attach(MakePixelShader(kShaders));
        const D3D11_INPUT_ELEMENT_DESC element {
            "POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
        ASSERT_EQ(S_OK, mDevice->CreateInputLayout(&element, 1, vs.data(), vs.size(), &mScene.layout));
        mScene.vertices.Attach(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, nullptr, 48, D3D11_USAGE_DYNAMIC));
        mScene.colour.Attach(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, nullptr, 16, D3D11_USAGE_DYNAMIC));
        ASSERT_EQ(S_OK, mDevice->CreateDeferredContext(0, &mDeferred));
        mTargetWidth = kSize;
        mTargetHeight = kSize;
    }
    void TearDown() override
    {
        mDeferred.Reset();
        mScene.vertexShader.Reset();
        mScene.pixelShader.Reset();
        mScene.layout.Reset();
        mScene.vertices.Reset();
        mScene.colour.Reset();
        DeviceTest::TearDown();
    }

    void MakeTarget(Target& target)
    {
        const D3D11_TEXTURE2D_DESC desc {
            kSize, kSize, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET,
            0,     0};
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &target.texture));
        EXPECT_EQ(S_OK, mDevice->CreateRenderTargetView(target.texture.get(), nullptr, &target.view));
    }

    // The frame recorded on deferred, on a thread of its own.
    void RecordOnWorker(ID3D11RenderTargetView* target, Ref<ID3D11CommandList>& list)
    {
        std::thread worker([&] {
            DrawFrame(mDeferred.get(), mScene, target);
            EXPECT_EQ(S_OK, mDeferred->FinishCommandList(FALSE, &list));
        });
        worker.join();
    }

    Scene mScene;
    Ref<ID3D11DeviceContext> mDeferred;
};

TEST_F(DeferredContext, FrameRecordedOnAWorkerEqualsTheFrameDrawnDirectly)
{
    Target direct;
    MakeTarget(direct);
    Target played;
    MakeTarget(played);
    DrawFrame(mContext, mScene, direct.view.get());
    mContext->ClearState();
    Ref<ID3D11CommandList> list;
    RecordOnWorker(played.view.get(), list);
    ASSERT_TRUE(list);
    mContext->ExecuteCommandList(list.get(), FALSE);

    const std::vector<Rgba> expected = ReadPixels(direct.texture.get());
    const std::vector<Rgba> pixels = ReadPixels(played.texture.get());
    EXPECT_EQ(kRedPixel, PixelAt(expected, 2, 2));
    EXPECT_EQ(kGreenPixel, PixelAt(expected, 29, 29));
    EXPECT_EQ(kGreyPixel, PixelAt(expected, 29, 2));
    EXPECT_EQ(kGreyPixel, PixelAt(expected, 2, 29));
    EXPECT_EQ(expected, pixels);
}

TEST_F(DeferredContext, CommandListExecutedTwiceUploadsItsDataEachTime)
{
    Target target;
    MakeTarget(target);
    Ref<ID3D11CommandList> list;
    RecordOnWorker(target.view.get(), list);
    mContext->ExecuteCommandList(list.get(), FALSE);
    const std::vector<Rgba> first = ReadPixels(target.texture.get());
    // What the immediate context writes in between is overwritten by the list's own data.
    Write(mContext, mScene.colour.get(), D3D11_MAP_WRITE_DISCARD, 0, kGrey, sizeof(kGrey));
    Write(mContext, mScene.vertices.get(), D3D11_MAP_WRITE_DISCARD, 0, kBottomRight, sizeof(kBottomRight));
    const float blue[4] = {0, 0, 1, 1};
    mContext->ClearRenderTargetView(target.view.get(), blue);
    mContext->ExecuteCommandList(list.get(), FALSE);
    EXPECT_EQ(kRedPixel, PixelAt(first, 2, 2));
    EXPECT_EQ(first, ReadPixels(target.texture.get()));
}

// ExecuteCommandList clears the immediate context's state before the list (no inheritance) and
// after it; RestoreContextState TRUE puts the earlier state back.
TEST_F(DeferredContext, ExecuteCommandListRestoresOrClearsTheImmediateState)
{
    for (const BOOL restore : {TRUE, FALSE}) {
        SCOPED_TRACE(restore ? "RestoreContextState TRUE" : "RestoreContextState FALSE");
        Target target;
        MakeTarget(target);
        // The list draws with state it never set: nothing may be drawn.
        mDeferred->Draw(3, 0);
        Ref<ID3D11CommandList> list;
        ASSERT_EQ(S_OK, mDeferred->FinishCommandList(FALSE, &list));

        ID3D11RenderTargetView* view = target.view.get();
        mContext->ClearRenderTargetView(view, kGrey);
        mContext->OMSetRenderTargets(1, &view, nullptr);
        const D3D11_VIEWPORT viewport {1, 2, 7, 5, 0, 1};
        mContext->RSSetViewports(1, &viewport);
        ID3D11Buffer* vertices = mScene.vertices.get();
        const UINT stride = 8;
        const UINT offset = 0;
        mContext->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
        mContext->IASetInputLayout(mScene.layout.get());
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->VSSetShader(mScene.vertexShader.get(), nullptr, 0);
        mContext->PSSetShader(mScene.pixelShader.get(), nullptr, 0);
        const float factor[4] = {0.25f, 0.5f, 0.75f, 1};
        mContext->OMSetBlendState(nullptr, factor, 0xFF);
        Ref<ID3D11Buffer> streamOut(MakeBuffer(D3D11_BIND_STREAM_OUTPUT, nullptr, 64));
        ID3D11Buffer* streamTargets[] = {streamOut.get()};
        const UINT streamOffsets[] = {0};
        mContext->SOSetTargets(1, streamTargets, streamOffsets);
        mContext->ExecuteCommandList(list.get(), restore);

        EXPECT_EQ(kGreyPixel, PixelAt(ReadPixels(target.texture.get()), 4, 4));
        Ref<ID3D11RenderTargetView> boundView;
        mContext->OMGetRenderTargets(1, &boundView, nullptr);
        Ref<ID3D11PixelShader> boundShader;
        mContext->PSGetShader(&boundShader, nullptr, nullptr);
        Ref<ID3D11Buffer> boundVertices;
        UINT boundStride = 0;
        UINT boundOffset = 0;
        mContext->IAGetVertexBuffers(0, 1, &boundVertices, &boundStride, &boundOffset);
        UINT viewportCount = 0;
        mContext->RSGetViewports(&viewportCount, nullptr);
        float boundFactor[4] = {};
        UINT sampleMask = 0;
        mContext->OMGetBlendState(nullptr, boundFactor, &sampleMask);
        D3D11_PRIMITIVE_TOPOLOGY topology {};
        mContext->IAGetPrimitiveTopology(&topology);
        Ref<ID3D11Buffer> boundStreamOut;
        mContext->SOGetTargets(1, &boundStreamOut);
        if (restore) {
            EXPECT_EQ(view, boundView.get());
            EXPECT_EQ(mScene.pixelShader.get(), boundShader.get());
            EXPECT_EQ(vertices, boundVertices.get());
            EXPECT_EQ(8u, boundStride);
            ASSERT_EQ(1u, viewportCount);
            D3D11_VIEWPORT boundViewport {};
            mContext->RSGetViewports(&viewportCount, &boundViewport);
            EXPECT_EQ(7.0f, boundViewport.Width);
            EXPECT_EQ(0.25f, boundFactor[0]);
            EXPECT_EQ(0xFFu, sampleMask);
            EXPECT_EQ(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, topology);
            EXPECT_EQ(streamOut.get(), boundStreamOut.get());
        } else {
            EXPECT_FALSE(boundView);
            EXPECT_FALSE(boundShader);
            EXPECT_FALSE(boundVertices);
            EXPECT_EQ(0u, viewportCount);
            EXPECT_EQ(1.0f, boundFactor[0]);
            EXPECT_EQ(D3D11_DEFAULT_SAMPLE_MASK, sampleMask);
            EXPECT_EQ(D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED, topology);
            EXPECT_FALSE(boundStreamOut);
        }
        mContext->ClearState();
    }
}

// The deferred context answers its getters from its own state; FinishCommandList with
// RestoreDeferredContextState TRUE keeps that state for the next list, FALSE resets it.
TEST_F(DeferredContext, FinishCommandListKeepsOrResetsTheDeferredState)
{
    struct Case {
        BOOL restore;
        Rgba drawn; // by a second list that only clears and draws
    };
    for (const Case& c : {Case {TRUE, kRedPixel}, Case {FALSE, kGreyPixel}}) {
        SCOPED_TRACE(c.restore ? "RestoreDeferredContextState TRUE" : "RestoreDeferredContextState FALSE");
        Target target;
        MakeTarget(target);
        Write(mContext, mScene.vertices.get(), D3D11_MAP_WRITE_DISCARD, 0, kTopLeft, sizeof(kTopLeft));
        Write(mContext, mScene.colour.get(), D3D11_MAP_WRITE_DISCARD, 0, kRed, sizeof(kRed));
        DrawFrame(mDeferred.get(), mScene, target.view.get());
        Ref<ID3D11PixelShader> recorded;
        mDeferred->PSGetShader(&recorded, nullptr, nullptr);
        EXPECT_EQ(mScene.pixelShader.get(), recorded.get());
        Ref<ID3D11PixelShader> immediate;
        mContext->PSGetShader(&immediate, nullptr, nullptr);
        EXPECT_FALSE(immediate);
        Ref<ID3D11CommandList> first;
        ASSERT_EQ(S_OK, mDeferred->FinishCommandList(c.restore, &first));

        Ref<ID3D11PixelShader> kept;
        mDeferred->PSGetShader(&kept, nullptr, nullptr);
        EXPECT_EQ(c.restore ? mScene.pixelShader.get() : nullptr, kept.get());
        // A second list that only clears and draws, with the state the first one ended with.
        Write(mDeferred.get(), mScene.colour.get(), D3D11_MAP_WRITE_DISCARD, 0, kRed, sizeof(kRed));
        mDeferred->ClearRenderTargetView(target.view.get(), kGrey);
        mDeferred->Draw(3, 0);
        Ref<ID3D11CommandList> second;
        ASSERT_EQ(S_OK, mDeferred->FinishCommandList(FALSE, &second));
        mContext->ExecuteCommandList(second.get(), FALSE);
        EXPECT_EQ(c.drawn, PixelAt(ReadPixels(target.texture.get()), 2, 2));
    }
}

// A dynamic texture mapped with WRITE_DISCARD on a deferred context: the rows and slices written
// in the pitches Map gave arrive whole, read back through a staging copy the list also records.
TEST_F(DeferredContext, MapDiscardOfDynamicTexturesUploadsEveryRowAndSlice)
{
    struct Case {
        const char* what;
        UINT depth; // 0: a 2D texture
    };
    for (const Case& c : {Case {"2D", 0}, Case {"3D", 3}}) {
        SCOPED_TRACE(c.what);
        constexpr UINT kWidth = 5;
        constexpr UINT kHeight = 6;
        // [0] dynamic, written on the deferred context; [1] staging, read back.
        Ref<ID3D11Texture2D> flat[2];
        Ref<ID3D11Texture3D> volume[2];
        ID3D11Resource* made[2] = {};
        for (int i = 0; i < 2; ++i) {
            const D3D11_USAGE usage = i ? D3D11_USAGE_STAGING : D3D11_USAGE_DYNAMIC;
            const UINT bind = i ? 0 : D3D11_BIND_SHADER_RESOURCE;
            const UINT access = i ? D3D11_CPU_ACCESS_READ : D3D11_CPU_ACCESS_WRITE;
            if (c.depth) {
                const D3D11_TEXTURE3D_DESC desc {kWidth, kHeight, c.depth, 1, DXGI_FORMAT_R8G8B8A8_UNORM,
                                                 usage,  bind,    access,  0};
                ASSERT_EQ(S_OK, mDevice->CreateTexture3D(&desc, nullptr, &volume[i]));
                made[i] = volume[i].get();
            } else {
                const D3D11_TEXTURE2D_DESC desc {kWidth, kHeight, 1,    1,      DXGI_FORMAT_R8G8B8A8_UNORM,
                                                 {1, 0}, usage,   bind, access, 0};
                ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &flat[i]));
                made[i] = flat[i].get();
            }
        }
        ID3D11Resource* dynamic = made[0];
        ID3D11Resource* staging = made[1];
        const UINT slices = c.depth ? c.depth : 1;
        auto texel = [](UINT x, UINT y, UINT z) { return 0xFF000000u | (z << 16) | (y << 8) | x; };
        D3D11_MAPPED_SUBRESOURCE mapped {};
        ASSERT_EQ(S_OK, mDeferred->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        ASSERT_GE(mapped.RowPitch, kWidth * 4);
        for (UINT z = 0; z < slices; ++z) {
            for (UINT y = 0; y < kHeight; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(mapped.pData) + z * mapped.DepthPitch +
                                                        y * mapped.RowPitch);
                for (UINT x = 0; x < kWidth; ++x)
                    row[x] = texel(x, y, z);
            }
        }
        mDeferred->Unmap(dynamic, 0);
        mDeferred->CopyResource(staging, dynamic);
        Ref<ID3D11CommandList> list;
        ASSERT_EQ(S_OK, mDeferred->FinishCommandList(FALSE, &list));
        mContext->ExecuteCommandList(list.get(), FALSE);

        ASSERT_EQ(S_OK, mContext->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
        UINT wrong = 0;
        for (UINT z = 0; z < slices; ++z) {
            for (UINT y = 0; y < kHeight; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(mapped.pData) +
                                                                    z * mapped.DepthPitch + y * mapped.RowPitch);
                for (UINT x = 0; x < kWidth; ++x)
                    wrong += row[x] != texel(x, y, z);
            }
        }
        mContext->Unmap(staging, 0);
        EXPECT_EQ(0u, wrong);
    }
}

// With DriverCommandLists FALSE, Direct3D documents that UpdateSubresource on a deferred context
// applies the destination box's offset to pSrcData: a program passes the whole source image (or
// buffer) and gets the box's part of it, where the immediate context takes the part's start.
TEST_F(DeferredContext, UpdateSubresourceTakesTheSourceAtTheBoxOffset)
{
    std::vector<uint32_t> image(kSize * kSize);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    const D3D11_TEXTURE2D_DESC desc {
        kSize, kSize, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    Ref<ID3D11Texture2D> direct;
    Ref<ID3D11Texture2D> played;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &direct));
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &played));
    const D3D11_BOX box {8, 4, 0, 20, 13, 1};
    const UINT rowPitch = kSize * 4;
    mContext->UpdateSubresource(direct.get(), 0, &box, &image[box.top * kSize + box.left], rowPitch, 0);
    mDeferred->UpdateSubresource(played.get(), 0, &box, image.data(), rowPitch, 0);

    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 1);
    Ref<ID3D11Buffer> directBuffer(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, nullptr, 64));
    Ref<ID3D11Buffer> playedBuffer(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, nullptr, 64));
    const D3D11_BOX range {16, 0, 0, 40, 1, 1};
    mContext->UpdateSubresource(directBuffer.get(), 0, &range, bytes.data() + range.left, 0, 0);
    mDeferred->UpdateSubresource(playedBuffer.get(), 0, &range, bytes.data(), 0, 0);

    Ref<ID3D11CommandList> list;
    ASSERT_EQ(S_OK, mDeferred->FinishCommandList(FALSE, &list));
    mContext->ExecuteCommandList(list.get(), FALSE);
    const std::vector<uint8_t> expected = ReadBytes(direct.get(), 0, 4);
    EXPECT_EQ(expected, ReadBytes(played.get(), 0, 4));
    uint32_t texel = 0;
    std::memcpy(&texel, &expected[(5 * kSize + 9) * 4], 4);
    EXPECT_EQ(image[5 * kSize + 9], texel);

    const D3D11_BUFFER_DESC stagingDesc {64, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    std::vector<std::vector<uint8_t>> contents;
    for (ID3D11Buffer* buffer : {directBuffer.get(), playedBuffer.get()}) {
        Ref<ID3D11Buffer> staging;
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&stagingDesc, nullptr, &staging));
        mContext->CopyResource(staging.get(), buffer);
        D3D11_MAPPED_SUBRESOURCE mapped {};
        ASSERT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
        const auto* data = static_cast<const uint8_t*>(mapped.pData);
        contents.emplace_back(data + range.left, data + range.right);
        mContext->Unmap(staging.get(), 0);
    }
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + range.left, bytes.begin() + range.right), contents[0]);
    EXPECT_EQ(contents[0], contents[1]);
}

TEST_F(DeferredContext, RefusesWhatOnlyTheImmediateContextDoes)
{
    struct MapCase {
        const char* what;
        D3D11_USAGE usage;
        UINT bindFlags;
        D3D11_MAP type;
    };
    const MapCase cases[] = {
        {"a default-usage buffer", D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, D3D11_MAP_WRITE_DISCARD},
        {"a staging buffer", D3D11_USAGE_STAGING, 0, D3D11_MAP_READ},
        {"reading a dynamic buffer", D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_MAP_READ},
        {"D3D11_MAP_WRITE on a dynamic buffer", D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_MAP_WRITE},
        {"no overwrite before a discard", D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_MAP_WRITE_NO_OVERWRITE},
        {"no overwrite of a constant buffer", D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER,
         D3D11_MAP_WRITE_NO_OVERWRITE},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.what);
        UINT access = c.usage == D3D11_USAGE_DYNAMIC ? D3D11_CPU_ACCESS_WRITE : 0;
        if (c.usage == D3D11_USAGE_STAGING)
            access = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
        const D3D11_BUFFER_DESC desc {64, c.usage, c.bindFlags, access, 0, 0};
        Ref<ID3D11Buffer> buffer;
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &buffer));
        D3D11_MAPPED_SUBRESOURCE mapped {};
        DebugOutput output;
        EXPECT_EQ(E_INVALIDARG, mDeferred->Map(buffer.get(), 0, c.type, 0, &mapped));
        EXPECT_NE(std::string::npos, output.Stop().find("Map: "));
    }

    D3D11_QUERY_DESC queryDesc {D3D11_QUERY_EVENT, 0};
    Ref<ID3D11Query> query;
    ASSERT_EQ(S_OK, mDevice->CreateQuery(&queryDesc, &query));
    mDeferred->End(query.get());
    BOOL done = FALSE;
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mDeferred->GetData(query.get(), &done, sizeof(done), 0));
    Ref<ID3D11CommandList> list;
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mContext->FinishCommandList(FALSE, &list));
    EXPECT_FALSE(list);
    EXPECT_EQ(D3D11_DEVICE_CONTEXT_DEFERRED, mDeferred->GetType());
    EXPECT_EQ(D3D11_DEVICE_CONTEXT_IMMEDIATE, mContext->GetType());
    Ref<ID3D11DeviceContext> other;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateDeferredContext(1, &other));
    EXPECT_EQ(S_FALSE, mDevice->CreateDeferredContext(0, nullptr));
    D3D11_FEATURE_DATA_THREADING threading {};
    ASSERT_EQ(S_OK, mDevice->CheckFeatureSupport(D3D11_FEATURE_THREADING, &threading, sizeof(threading)));
    EXPECT_TRUE(threading.DriverConcurrentCreates);
    EXPECT_FALSE(threading.DriverCommandLists);
    // A list ended with a resource still mapped is refused.
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, mDeferred->Map(mScene.colour.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mDeferred->FinishCommandList(FALSE, &list));
    mDeferred->Unmap(mScene.colour.get(), 0);
    EXPECT_EQ(S_OK, mDeferred->FinishCommandList(FALSE, nullptr));
}

TEST(DeferredContextDevice, SingleThreadedDeviceHasNoDeferredContexts)
{
    ID3D11Device* device = nullptr;
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_SINGLETHREADED,
                                      nullptr, 0, D3D11_SDK_VERSION, &device, nullptr, nullptr));
    ID3D11DeviceContext* deferred = nullptr;
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, device->CreateDeferredContext(0, &deferred));
    EXPECT_EQ(nullptr, deferred);
    device->Release();
}

// Four workers record on deferred contexts of their own while the immediate context keeps
// drawing; every list then plays back to its own frame.
TEST_F(DeferredContext, FourWorkersRecordWhileTheImmediateContextDraws)
{
    constexpr int kWorkers = 4;
    struct Worker {
        Ref<ID3D11DeviceContext> deferred;
        Target target;
        Ref<ID3D11CommandList> list;
    };
    std::vector<Worker> workers(kWorkers);
    for (Worker& worker : workers) {
        ASSERT_EQ(S_OK, mDevice->CreateDeferredContext(0, &worker.deferred));
        MakeTarget(worker.target);
    }
    Target busy;
    MakeTarget(busy);
    std::atomic<int> finished {0};
    std::vector<std::thread> threads;
    for (Worker& worker : workers) {
        threads.emplace_back([&] {
            for (int round = 0; round < 3; ++round) {
                DrawFrame(worker.deferred.get(), mScene, worker.target.view.get());
                EXPECT_EQ(S_OK, worker.deferred->FinishCommandList(FALSE, &worker.list));
            }
            ++finished;
        });
    }
    int frames = 0;
    while (finished < kWorkers || frames == 0) {
        DrawFrame(mContext, mScene, busy.view.get());
        mContext->ClearState();
        ++frames;
    }
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<Rgba> expected = ReadPixels(busy.texture.get());
    for (Worker& worker : workers) {
        mContext->ExecuteCommandList(worker.list.get(), FALSE);
        EXPECT_EQ(expected, ReadPixels(worker.target.texture.get()));
    }
}

} // namespace
} // namespace d3d11_test
