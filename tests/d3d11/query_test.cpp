// Queries and predicates: a timestamp pair is monotonic within a disjoint-free interval,
// events finish with and without flushing, occlusion counts the samples a draw wrote, pipeline
// statistics count what GL saw, a predicate skips rendering by its result, every command that
// Direct3D predicates honours it (Map does not), and misuse gets the runtime's answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

// Writes opaque red to each pixel, which an 8-bit UNORM target stores as 255, 0, 0, 255. Both
// fixtures draw with it, so red against a black clear tells a command that ran from one that was
// skipped.
const char* const kRed = "float4 PSMain() : SV_Target { return float4(1, 0, 0, 1); }";

class Queries : public DrawTest {
protected:
    // The caller owns the returned reference, and the tests hand it straight to a Ref. A failed
    // creation is recorded but does not stop the test, because ASSERT cannot be used in a function
    // that returns a value.
    ID3D11Query* MakeQuery(D3D11_QUERY kind)
    {
        const D3D11_QUERY_DESC desc {kind, 0};
        ID3D11Query* query = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateQuery(&desc, &query));
        return query;
    }

    // GetData until the GPU has got there, as a program polls once a frame; S_OK expected.
    template <typename T>
    T Result(ID3D11Asynchronous* query)
    {
        // Zeroed so that a poll which ends in an error or runs out of time still returns a defined
        // value.
        T data {};
        HRESULT result = S_FALSE;
        // Bounds the wait, so a query that never completes fails the test after ten seconds
        // instead of hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // S_FALSE means not ready yet and is the one answer that keeps the loop going; an error
        // code leaves at once and fails the check below. Flags of 0 let GetData flush, without
        // which the End might never reach the GPU. T must have exactly the size of the query's
        // data.
        while ((result = mContext->GetData(query, &data, sizeof(data), 0)) == S_FALSE &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(S_OK, result);
        return data;
    }
};

TEST_F(Queries, ATimestampPairIsMonotonicWithinADisjointFreeInterval)
{
    UseRenderTarget(64, 64);
    Ref<ID3D11Query> disjoint(MakeQuery(D3D11_QUERY_TIMESTAMP_DISJOINT));
    Ref<ID3D11Query> before(MakeQuery(D3D11_QUERY_TIMESTAMP));
    Ref<ID3D11Query> after(MakeQuery(D3D11_QUERY_TIMESTAMP));
    // The disjoint query has to enclose both timestamps, since its frequency and its Disjoint flag
    // speak only for timestamps taken between its Begin and End.
    mContext->Begin(disjoint.get());
    // A timestamp query has no Begin: End alone asks for the time at which the GPU finishes the
    // preceding work.
    mContext->End(before.get());
    DrawFullScreen(kRed);
    mContext->End(after.get());
    mContext->End(disjoint.get());
    const auto interval = Result<D3D11_QUERY_DATA_TIMESTAMP_DISJOINT>(disjoint.get());
    EXPECT_FALSE(interval.Disjoint);
    // A billion ticks a second makes one tick a nanosecond, so the timestamps below can be read as
    // nanoseconds.
    EXPECT_EQ(1000000000u, interval.Frequency);
    const UINT64 start = Result<UINT64>(before.get());
    const UINT64 end = Result<UINT64>(after.get());
    EXPECT_GT(start, 0u);
    // Equality is allowed because so small a draw may take less time than the timer can resolve.
    EXPECT_GE(end, start);
    // Frequency is 64 bits wide, so the limit of 10,000,000,000 ticks does not overflow. The
    // subtraction is unsigned: an end before the start would wrap to a huge number and fail here
    // as well.
    EXPECT_LT(end - start, 10 * interval.Frequency) << "the draw took longer than ten seconds of GPU time";
}

TEST_F(Queries, AnEventFinishesWithAndWithoutFlushing)
{
    Ref<ID3D11Query> event(MakeQuery(D3D11_QUERY_EVENT));
    // Like a timestamp, an event takes End without Begin; it becomes TRUE once the GPU has passed
    // this point.
    mContext->End(event.get());
    BOOL done = FALSE;
    // Without a flush the GPU may not have started: either answer is right.
    const HRESULT unflushed = mContext->GetData(event.get(), &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH);
    EXPECT_TRUE(unflushed == S_OK || unflushed == S_FALSE);
    // Result polls without DONOTFLUSH, so the event is sure to be submitted even if the call above
    // left it queued.
    EXPECT_TRUE(Result<BOOL>(event.get()));
    // Asking without data only says whether it is done.
    EXPECT_EQ(S_OK, mContext->GetData(event.get(), nullptr, 0, 0));
}

TEST_F(Queries, OcclusionCountsTheSamplesADrawWrote)
{
    UseRenderTarget(8, 4);
    Ref<ID3D11Query> occlusion(MakeQuery(D3D11_QUERY_OCCLUSION));
    mContext->Begin(occlusion.get());
    DrawFullScreen(kRed);
    mContext->End(occlusion.get());
    // The triangle covers the 8 by 4 target once with one sample per pixel, hence 8 * 4 = 32.
    EXPECT_EQ(32u, Result<UINT64>(occlusion.get()));
    // Beginning the same query again discards its earlier result. Nothing is drawn this time, so a
    // leftover 32 would show that the restart was ignored.
    mContext->Begin(occlusion.get());
    mContext->End(occlusion.get());
    EXPECT_EQ(0u, Result<UINT64>(occlusion.get()));
}

TEST_F(Queries, PipelineStatisticsCountWhatTheDrawAndTheDispatchDid)
{
    UseRenderTarget(4, 4);
    Ref<ID3D11Query> statistics(MakeQuery(D3D11_QUERY_PIPELINE_STATISTICS));
    mContext->Begin(statistics.get());
    DrawFullScreen(kRed);
    mContext->End(statistics.get());
    const auto counts = Result<D3D11_QUERY_DATA_PIPELINE_STATISTICS>(statistics.get());
    // The full-screen draw is one triangle of three vertices. These input assembler counts follow
    // from the draw call alone and can be checked exactly.
    EXPECT_EQ(3u, counts.IAVertices);
    EXPECT_EQ(1u, counts.IAPrimitives);
    // Shader invocations are lower bounds, because hardware may shade a vertex more than once or
    // run extra pixels along with the 4 * 4 = 16 covered ones.
    EXPECT_GE(counts.VSInvocations, 3u);
    EXPECT_GE(counts.PSInvocations, 16u);
    // No dispatch is issued between Begin and End, so compute must stay at zero.
    EXPECT_EQ(0u, counts.CSInvocations);
}

TEST_F(Queries, APredicateSkipsRenderingWhenItsResultEqualsTheValue)
{
    UseRenderTarget(4, 4);
    const D3D11_QUERY_DESC desc {D3D11_QUERY_OCCLUSION_PREDICATE, 0};
    Ref<ID3D11Predicate> nothingDrawn;
    ASSERT_EQ(S_OK, mDevice->CreatePredicate(&desc, &nothingDrawn));
    // An empty interval passes no samples, which gives the predicate a known result of FALSE.
    mContext->Begin(nothingDrawn.get());
    mContext->End(nothingDrawn.get());
    EXPECT_FALSE(Result<BOOL>(nothingDrawn.get()));

    const FLOAT black[4] = {0, 0, 0, 1};
    // The clear comes before SetPredication because clears are predicated too and would be skipped
    // with the draw.
    mContext->ClearRenderTargetView(mTargetView.get(), black);
    mContext->SetPredication(nothingDrawn.get(), FALSE); // skips: the result is FALSE
    DrawFullScreen(kRed);
    // Copies are also predicated, so predication is taken off before the target is read back.
    mContext->SetPredication(nullptr, FALSE);
    EXPECT_EQ((Rgba {0, 0, 0, 255}), PixelAt(ReadTarget(), 1, 1));

    // The target is still black from the skipped draw, so red afterwards can only come from this
    // second one.
    mContext->SetPredication(nothingDrawn.get(), TRUE); // draws: the result is not TRUE
    DrawFullScreen(kRed);
    ID3D11Predicate* bound = nullptr;
    BOOL value = FALSE;
    // GetPredication adds a reference to the predicate it hands out, which the Release below gives
    // back.
    mContext->GetPredication(&bound, &value);
    EXPECT_EQ(nothingDrawn.get(), bound);
    EXPECT_TRUE(value);
    bound->Release();
    mContext->SetPredication(nullptr, FALSE);
    EXPECT_EQ((Rgba {255, 0, 0, 255}), PixelAt(ReadTarget(), 1, 1));
}

TEST_F(Queries, MisuseGetsTheRuntimesAnswers)
{
    Ref<ID3D11Query> occlusion(MakeQuery(D3D11_QUERY_OCCLUSION));
    DebugOutput output;
    UINT64 samples = 0;
    // The query has been neither begun nor ended, so there is no result to wait for and the call
    // is an error instead of S_FALSE.
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mContext->GetData(occlusion.get(), &samples, sizeof(samples), 0));
    mContext->Begin(occlusion.get());
    mContext->End(occlusion.get());
    // The size must be zero or exactly what GetDataSize reports. An occlusion count is a UINT64 of
    // 8 bytes, so 4 is refused whether or not the result is ready.
    EXPECT_EQ(E_INVALIDARG, mContext->GetData(occlusion.get(), &samples, 4, 0));
    EXPECT_EQ(8u, occlusion->GetDataSize());

    struct Case {
        D3D11_QUERY kind;
        bool predicate;
        // S_FALSE is success here: with a null output pointer the create calls only validate the
        // description, and S_FALSE says that creation would have worked.
        HRESULT expected;
    };
    // An occlusion predicate may be created through either call, while an event or stream-output
    // statistics cannot serve as a predicate. The value 99 names no query kind at all.
    const Case cases[] = {
        {D3D11_QUERY_EVENT, true, E_INVALIDARG},
        {D3D11_QUERY_OCCLUSION_PREDICATE, true, S_FALSE},
        {D3D11_QUERY_OCCLUSION_PREDICATE, false, S_FALSE},
        {D3D11_QUERY_SO_STATISTICS, false, S_FALSE},
        {D3D11_QUERY_SO_STATISTICS_STREAM1, true, E_INVALIDARG},
        {D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM2, true, S_FALSE},
        {static_cast<D3D11_QUERY>(99), false, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        const D3D11_QUERY_DESC desc {c.kind, 0};
        const HRESULT result = c.predicate ? mDevice->CreatePredicate(&desc, nullptr)
                                           : mDevice->CreateQuery(&desc, nullptr);
        EXPECT_EQ(c.expected, result) << "kind " << c.kind << (c.predicate ? " as a predicate" : "");
    }
    // The captured text is dropped, as this test checks return codes only.
    output.Stop();
}

// What each command that Direct3D predicates writes, and how to read it back.
class Predication : public DrawTest {
protected:
    // Names the resource a command leaves its mark on. A new value needs a case in Written and a
    // known starting content in Reset.
    enum class Reads { Target, SecondMip, Depth, Count };
    struct Command {
        const char* name;
        Reads reads;
        // Must issue its work through the context it is given, never through the fixture's
        // mContext, or the played-back half of the test would run on the immediate context and
        // record nothing.
        std::function<void(Predication&, ID3D11DeviceContext*)> run;
    };

    // Every command of SetPredication's list that feature level 11_0 has.
    static std::vector<Command> Commands();

    // Builds the resources once per test; Reset then restores their contents between commands
    // without recreating them. The base set-up runs first because it provides the device, and the
    // capture comes last because it draws and ends by clearing the context's state.
    void SetUp() override
    {
        DrawTest::SetUp();
        UseRenderTarget(kSize, kSize);
        UseDepthBuffer();
        // One texture is both render target and unordered access view, so draws, clears, copies
        // and dispatches can all be judged by the same readback.
        mDestination.Attach(MakeTexture(D3D11_BIND_RENDER_TARGET | D3D11_BIND_UNORDERED_ACCESS, 1, 1, 0));
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(mDestination.get(), nullptr, &mDestinationTarget));
        ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(mDestination.get(), nullptr, &mDestinationView));
        // GenerateMips needs a texture with both of these bind flags as well as the misc flag.
        mMips.Attach(MakeTexture(D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE, 2, 1,
                                 D3D11_RESOURCE_MISC_GENERATE_MIPS));
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mMips.get(), nullptr, &mMipsView));
        // A view for each level lets Reset colour the source level and the generated level
        // differently.
        for (UINT level = 0; level < 2; ++level) {
            D3D11_RENDER_TARGET_VIEW_DESC desc {};
            desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
            desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
            desc.Texture2D.MipSlice = level;
            ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(mMips.get(), &desc, &mMipTargets[level]));
        }
        mRed.Attach(MakeTexture(D3D11_BIND_RENDER_TARGET, 1, 1, 0));
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(mRed.get(), nullptr, &mRedTarget));
        // Four samples per pixel make this a valid source for ResolveSubresource, which needs a
        // multisampled one.
        mMultisampled.Attach(MakeTexture(D3D11_BIND_RENDER_TARGET, 1, 4, 0));
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(mMultisampled.get(), nullptr, &mMultisampledTarget));

        const UINT16 indices[] = {0, 1, 2};
        mIndices.Attach(MakeBuffer(D3D11_BIND_INDEX_BUFFER, indices, sizeof(indices)));
        // Both draws' arguments (three vertices, one instance, from 0) and a dispatch's.
        const UINT arguments[] = {3, 1, 0, 0, 0, 1, 1, 1};
        D3D11_BUFFER_DESC argumentsDesc {
            sizeof(arguments), D3D11_USAGE_DEFAULT, 0, 0, D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS, 0};
        const D3D11_SUBRESOURCE_DATA argumentsData {arguments, 0, 0};
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&argumentsDesc, &argumentsData, &mArguments));

        // Sixteen bytes at a stride of 4 give the four elements that the view below covers, so a
        // counter of 3 stays within the buffer.
        D3D11_BUFFER_DESC appendDesc {
            16, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 4};
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&appendDesc, nullptr, &mAppend));
        D3D11_UNORDERED_ACCESS_VIEW_DESC appendView {};
        // A view of a structured buffer must have an unknown format, since the stride already
        // describes its elements.
        appendView.Format = DXGI_FORMAT_UNKNOWN;
        appendView.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        appendView.Buffer.NumElements = 4;
        // The append flag is what gives the view the hidden counter that CopyStructureCount reads.
        appendView.Buffer.Flags = D3D11_BUFFER_UAV_FLAG_APPEND;
        ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(mAppend.get(), &appendView, &mAppendView));
        mCount.Attach(MakeBuffer(0, nullptr, 4));

        mFullScreen.Attach(MakeVertexShader(kFullScreenVertexShader));
        mPixelShader.Attach(MakePixelShader(kRed));
        // The group of 4 by 4 threads matches kSize, so a single group paints the whole texture. A
        // larger kSize would leave part of it untouched.
        const std::vector<uint8_t> compute = Compile(
            "RWTexture2D<unorm float4> target : register(u0);\n"
            "[numthreads(4, 4, 1)] void CSMain(uint3 id : SV_DispatchThreadID) { target[id.xy] = float4(1, 0, 0, 1); }",
            "CSMain", "cs_5_0");
        ASSERT_EQ(S_OK, mDevice->CreateComputeShader(compute.data(), compute.size(), nullptr, &mCompute));
        CaptureFullScreenTriangle();
    }

    // The full-screen triangle's positions, captured from a vertex shader for DrawAuto.
    void CaptureFullScreenTriangle()
    {
        // The ids 0, 1 and 2 give uv (0, 0), (2, 0) and (0, 2), and so the corners (-1, 1), (3, 1)
        // and (-1, -3). That one triangle covers the viewport, and its clockwise order survives
        // the default back-face culling.
        const char* const source = R"(
float4 VSMain(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv.x * 2 - 1, 1 - uv.y * 2, 0.5, 1);
}
float4 VSReplay(float4 pos : POSITION) : SV_Position { return pos; }
)";
        const std::vector<uint8_t> capture = Compile(source, "VSMain", "vs_5_0");
        const std::vector<uint8_t> replay = Compile(source, "VSReplay", "vs_5_0");
        Ref<ID3D11VertexShader> vertex;
        ASSERT_EQ(S_OK, mDevice->CreateVertexShader(capture.data(), capture.size(), nullptr, &vertex));
        // Four float components from component 0 make 16 bytes per vertex, which the stride, the
        // replay input element and the 48-byte buffer all have to agree with.
        const D3D11_SO_DECLARATION_ENTRY position {0, "SV_POSITION", 0, 0, 4, 0};
        const UINT stride = 16;
        Ref<ID3D11GeometryShader> streamOutput;
        // Direct3D accepts vertex shader bytecode here and passes its output straight to the
        // stream. With no rasterized stream the capture draws no pixels, so it needs no render
        // target or viewport.
        ASSERT_EQ(S_OK, mDevice->CreateGeometryShaderWithStreamOutput(capture.data(), capture.size(), &position, 1,
                                                                      &stride, 1, D3D11_SO_NO_RASTERIZED_STREAM,
                                                                      nullptr, &streamOutput));
        ASSERT_EQ(S_OK, mDevice->CreateVertexShader(replay.data(), replay.size(), nullptr, &mReplay));
        const D3D11_INPUT_ELEMENT_DESC element {
            "POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
        ASSERT_EQ(S_OK, mDevice->CreateInputLayout(&element, 1, replay.data(), replay.size(), &mReplayLayout));
        // The buffer is written as a stream-output target and later read as vertices, so it needs
        // both bind flags.
        mCaptured.Attach(MakeBuffer(D3D11_BIND_STREAM_OUTPUT | D3D11_BIND_VERTEX_BUFFER, nullptr, 3 * stride));
        ID3D11Buffer* target = mCaptured.get();
        const UINT offset = 0;
        mContext->SOSetTargets(1, &target, &offset);
        mContext->VSSetShader(vertex.get(), nullptr, 0);
        mContext->GSSetShader(streamOutput.get(), nullptr, 0);
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // Besides filling the buffer, this draw makes the runtime remember how much was written,
        // and DrawAuto takes its vertex count from that.
        mContext->Draw(3, 0);
        // Unbinds the buffer from stream output, as it cannot be an output and a vertex input at
        // the same time.
        mContext->ClearState();
    }

    // The fixture's members would outlive TearDown, so their references are dropped by hand before
    // the base class tears down its own objects. A new resource member needs a line here too.
    void TearDown() override
    {
        mDestination.Reset();
        mDestinationTarget.Reset();
        mDestinationView.Reset();
        mMips.Reset();
        mMipsView.Reset();
        mRed.Reset();
        mRedTarget.Reset();
        mMultisampled.Reset();
        mMultisampledTarget.Reset();
        mIndices.Reset();
        mArguments.Reset();
        mAppend.Reset();
        mAppendView.Reset();
        mCount.Reset();
        mCompute.Reset();
        mCaptured.Reset();
        mReplay.Reset();
        mReplayLayout.Reset();
        for (Ref<ID3D11RenderTargetView>& target : mMipTargets)
            target.Reset();
        DrawTest::TearDown();
    }

    // The returned reference belongs to the caller, who attaches it to a Ref. It is null if
    // creation failed, which is recorded without stopping the test.
    ID3D11Texture2D* MakeTexture(UINT bindFlags, UINT mipLevels, UINT samples, UINT miscFlags)
    {
        const D3D11_TEXTURE2D_DESC desc {
            kSize,     kSize, mipLevels, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {samples, 0}, D3D11_USAGE_DEFAULT,
            bindFlags, 0,     miscFlags};
        ID3D11Texture2D* texture = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &texture));
        return texture;
    }

    // Everything a command writes back to black, zero or the far plane, the sources red, and
    // the append view's hidden counter at 3.
    void Reset()
    {
        // Clears the bindings an earlier command left and any predicate still set, since a
        // predicate could skip the very clears that follow.
        mContext->ClearState();
        const FLOAT black[] = {0, 0, 0, 1};
        mContext->ClearRenderTargetView(mDestinationTarget.get(), black);
        // With level 0 red and level 1 black, red in level 1 proves that GenerateMips ran.
        mContext->ClearRenderTargetView(mMipTargets[0].get(), kRedColour);
        mContext->ClearRenderTargetView(mMipTargets[1].get(), black);
        mContext->ClearRenderTargetView(mRedTarget.get(), kRedColour);
        mContext->ClearRenderTargetView(mMultisampledTarget.get(), kRedColour);
        mContext->ClearDepthStencilView(mDepthView.get(), D3D11_CLEAR_DEPTH, 1, 0);
        const UINT zero = 0;
        mContext->UpdateSubresource(mCount.get(), 0, nullptr, &zero, 0, 0);
        ID3D11UnorderedAccessView* views[] = {mAppendView.get()};
        const UINT three = 3;
        // Binding the view with an initial count is what sets the hidden counter. The ClearState
        // after it unbinds the view again and leaves the counter at 3.
        mContext->CSSetUnorderedAccessViews(0, 1, views, &three);
        mContext->ClearState();
    }

    // Tells whether the command left its mark, looking at the first element only because the
    // commands fill their whole destination. Predication must be off when this is called, as the
    // readback depends on copies.
    bool Written(Reads reads)
    {
        switch (reads) {
        case Reads::Target: return ReadPixels(mDestination.get())[0] == (Rgba {255, 0, 0, 255});
        case Reads::SecondMip: return ReadPixels(mMips.get(), 1)[0] == (Rgba {255, 0, 0, 255});
        case Reads::Depth: return ReadDepth()[0] == 0.25f;
        // The count lives in a default-usage buffer that the CPU cannot map, so it goes through a
        // staging copy. Map with flags of 0 waits until that copy has finished.
        case Reads::Count: {
            D3D11_BUFFER_DESC desc {4, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
            Ref<ID3D11Buffer> staging;
            EXPECT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &staging));
            mContext->CopyResource(staging.get(), mCount.get());
            D3D11_MAPPED_SUBRESOURCE mapped {};
            EXPECT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
            const UINT count = *static_cast<const UINT*>(mapped.pData);
            mContext->Unmap(staging.get(), 0);
            // Reset zeroes this buffer and sets the hidden counter to 3, so 3 appears here only if
            // CopyStructureCount ran.
            return count == 3;
        }
        }
        return false;
    }

    // The full-screen red triangle's state, into the destination.
    void BindDraw(ID3D11DeviceContext* context)
    {
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->IASetIndexBuffer(mIndices.get(), DXGI_FORMAT_R16_UINT, 0);
        context->VSSetShader(mFullScreen.get(), nullptr, 0);
        context->PSSetShader(mPixelShader.get(), nullptr, 0);
        ID3D11RenderTargetView* targets[] = {mDestinationTarget.get()};
        context->OMSetRenderTargets(1, targets, nullptr);
        const D3D11_VIEWPORT viewport {0, 0, kSize, kSize, 0, 1};
        context->RSSetViewports(1, &viewport);
    }

    // Kept apart from BindDraw because the destination cannot be a render target and an unordered
    // access view at once. Reset clears the state between commands, so the two never meet.
    void BindDispatch(ID3D11DeviceContext* context)
    {
        context->CSSetShader(mCompute.get(), nullptr, 0);
        ID3D11UnorderedAccessView* views[] = {mDestinationView.get()};
        context->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    }

    static constexpr UINT kSize = 4;
    static constexpr FLOAT kRedColour[4] = {1, 0, 0, 1};
    Ref<ID3D11Texture2D> mDestination;
    Ref<ID3D11RenderTargetView> mDestinationTarget;
    Ref<ID3D11UnorderedAccessView> mDestinationView;
    Ref<ID3D11Texture2D> mMips;
    Ref<ID3D11ShaderResourceView> mMipsView;
    Ref<ID3D11RenderTargetView> mMipTargets[2];
    Ref<ID3D11Texture2D> mRed;
    Ref<ID3D11RenderTargetView> mRedTarget;
    Ref<ID3D11Texture2D> mMultisampled;
    Ref<ID3D11RenderTargetView> mMultisampledTarget;
    Ref<ID3D11Buffer> mIndices;
    Ref<ID3D11Buffer> mArguments;
    Ref<ID3D11Buffer> mAppend;
    Ref<ID3D11UnorderedAccessView> mAppendView;
    Ref<ID3D11Buffer> mCount;
    Ref<ID3D11ComputeShader> mCompute;
    // Filled once during SetUp and left alone by Reset, so repeated DrawAuto calls replay the same
    // three vertices.
    Ref<ID3D11Buffer> mCaptured;
    Ref<ID3D11VertexShader> mReplay;
    Ref<ID3D11InputLayout> mReplayLayout;
};

// An entry binds what it needs and issues one predicated command that turns its destination from
// the Reset value to the one Written looks for. Setting state is not predicated, so the command
// itself is all that a predicate can suppress.
std::vector<Predication::Command> Predication::Commands()
{
    return {
        {"Draw", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             t.BindDraw(c);
             c->Draw(3, 0);
         }},
        {"DrawIndexed", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             t.BindDraw(c);
             c->DrawIndexed(3, 0, 0);
         }},
        {"DrawInstanced", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             t.BindDraw(c);
             c->DrawInstanced(3, 1, 0, 0);
         }},
        {"DrawIndexedInstanced", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             t.BindDraw(c);
             c->DrawIndexedInstanced(3, 1, 0, 0, 0);
         }},
        {"DrawInstancedIndirect", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             t.BindDraw(c);
             c->DrawInstancedIndirect(t.mArguments.get(), 0);
         }},
        {"DrawIndexedInstancedIndirect", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             t.BindDraw(c);
             // Shares the buffer with the non-indexed draw: the extra fifth value is the start
             // instance, and both layouts read as three vertices or indices and one instance.
             c->DrawIndexedInstancedIndirect(t.mArguments.get(), 0);
         }},
        {"DrawAuto", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             // Has to come before the replay shader is set, since BindDraw binds the ordinary
             // full-screen vertex shader to the same stage.
             t.BindDraw(c);
             ID3D11Buffer* captured = t.mCaptured.get();
             const UINT stride = 16;
             const UINT offset = 0;
             c->IASetVertexBuffers(0, 1, &captured, &stride, &offset);
             c->IASetInputLayout(t.mReplayLayout.get());
             c->VSSetShader(t.mReplay.get(), nullptr, 0);
             // No count is passed: the 48 bytes captured at a stride of 16 give three vertices.
             c->DrawAuto();
         }},
        {"Dispatch", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             t.BindDispatch(c);
             c->Dispatch(1, 1, 1);
         }},
        {"DispatchIndirect", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             t.BindDispatch(c);
             // Skips the five draw arguments, so the group counts are read from byte 20.
             c->DispatchIndirect(t.mArguments.get(), 5 * sizeof(UINT));
         }},
        {"CopyResource", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) { c->CopyResource(t.mDestination.get(), t.mRed.get()); }},
        {"CopySubresourceRegion", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             c->CopySubresourceRegion(t.mDestination.get(), 0, 0, 0, 0, t.mRed.get(), 0, nullptr);
         }},
        {"CopyStructureCount", Predication::Reads::Count,
         [](Predication& t, ID3D11DeviceContext* c) { c->CopyStructureCount(t.mCount.get(), 0, t.mAppendView.get()); }},
        {"UpdateSubresource", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             // Sixteen red texels, with a row pitch of four texels since the rows are packed
             // without padding.
             const std::vector<Rgba> red(kSize * kSize, Rgba {255, 0, 0, 255});
             c->UpdateSubresource(t.mDestination.get(), 0, nullptr, red.data(), kSize * sizeof(Rgba), 0);
         }},
        {"ClearRenderTargetView", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             c->ClearRenderTargetView(t.mDestinationTarget.get(), kRedColour);
         }},
        {"ClearDepthStencilView", Predication::Reads::Depth,
         [](Predication& t, ID3D11DeviceContext* c) {
             c->ClearDepthStencilView(t.mDepthView.get(), D3D11_CLEAR_DEPTH, 0.25f, 0);
         }},
        {"ClearUnorderedAccessViewUint", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             // The Uint clear stores raw channel values without conversion, so red is 255 here,
             // where the Float clear below takes 1 and converts it.
             const UINT red[] = {255, 0, 0, 255};
             c->ClearUnorderedAccessViewUint(t.mDestinationView.get(), red);
         }},
        {"ClearUnorderedAccessViewFloat", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             c->ClearUnorderedAccessViewFloat(t.mDestinationView.get(), kRedColour);
         }},
        {"GenerateMips", Predication::Reads::SecondMip,
         [](Predication& t, ID3D11DeviceContext* c) { c->GenerateMips(t.mMipsView.get()); }},
        {"ResolveSubresource", Predication::Reads::Target,
         [](Predication& t, ID3D11DeviceContext* c) {
             // Averaging four red samples gives exact red again, so the usual comparison still
             // holds.
             c->ResolveSubresource(t.mDestination.get(), 0, t.mMultisampled.get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
         }},
    };
}

// Each command runs unless the predicate's result equals the value, on the immediate context
// and played back from a deferred one, for an occlusion predicate that found samples or none,
// a hint whose result is in (which then skips as the others do) and a stream-output overflow
// predicate (whose streams did not overflow).
TEST_F(Predication, EveryPredicatedCommandRunsOnlyWhenTheResultDiffersFromTheValue)
{
    struct Predicate {
        const char* name;
        D3D11_QUERY kind;
        UINT miscFlags;
        // Whether the full-screen triangle is drawn between Begin and End, which decides the
        // outcome of the occlusion predicates. The field after it holds the outcome the commands
        // are judged against.
        bool drawsInside;
        bool result;
    };
    const Predicate predicates[] = {
        {"samples passed", D3D11_QUERY_OCCLUSION_PREDICATE, 0, true, true},
        {"no samples passed", D3D11_QUERY_OCCLUSION_PREDICATE, 0, false, false},
        {"hint, samples passed", D3D11_QUERY_OCCLUSION_PREDICATE, D3D11_QUERY_MISC_PREDICATEHINT, true, true},
        {"no overflow", D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM0, 0, false, false},
    };
    Ref<ID3D11DeviceContext> deferred;
    ASSERT_EQ(S_OK, mDevice->CreateDeferredContext(0, &deferred));
    for (const Predicate& p : predicates) {
        const D3D11_QUERY_DESC desc {p.kind, p.miscFlags};
        Ref<ID3D11Predicate> predicate;
        ASSERT_EQ(S_OK, mDevice->CreatePredicate(&desc, &predicate));
        // Also clears the state left by the previous predicate's last command, so the draw inside
        // the interval starts from known bindings.
        Reset();
        mContext->Begin(predicate.get());
        if (p.drawsInside) {
            BindDraw(mContext);
            mContext->Draw(3, 0);
        }
        mContext->End(predicate.get());
        // Only the hint has nonzero flags and is waited for. A hint whose result is not in yet
        // lets commands run regardless, which would make the expectation depend on timing; for the
        // others Direct3D itself honours the result.
        while (p.miscFlags && mContext->GetData(predicate.get(), nullptr, 0, 0) == S_FALSE)
            std::this_thread::yield();
        // Four predicates, two values, two contexts and 19 commands make 304 runs, so the trace
        // below names the combination that failed.
        for (const BOOL value : {TRUE, FALSE}) {
            for (const bool playedBack : {false, true}) {
                for (const Command& command : Commands()) {
                    SCOPED_TRACE(std::string(command.name) + ", " + p.name + (value ? ", TRUE" : ", FALSE") +
                                 (playedBack ? ", played back" : ", immediate"));
                    // Runs on the immediate context before any predicate is set, so the
                    // destination is known to be unwritten even when the previous command did run.
                    Reset();
                    ID3D11DeviceContext* context = playedBack ? deferred.get() : mContext;
                    // For playback the predicate is recorded into the command list itself, because
                    // a list does not take over the predication set on the context that executes
                    // it.
                    context->SetPredication(predicate.get(), value);
                    command.run(*this, context);
                    // Ends predication before Written reads back; in the played-back case this
                    // becomes the last command of the list.
                    context->SetPredication(nullptr, FALSE);
                    if (playedBack) {
                        Ref<ID3D11CommandList> list;
                        // FALSE returns the deferred context to default state, so the next command
                        // is recorded without this one's bindings.
                        ASSERT_EQ(S_OK, deferred->FinishCommandList(FALSE, &list));
                        mContext->ExecuteCommandList(list.get(), FALSE);
                    }
                    // The command should have run exactly when result and value differ. A result
                    // of true with TRUE expects nothing written, and false with TRUE expects red.
                    // Comparing with FALSE first turns the BOOL into a bool.
                    EXPECT_EQ(p.result != (value != FALSE), Written(command.reads));
                }
            }
        }
    }
}

// Map is not a predicated command, and Begin and End of the predicate while it is set are
// invalid: the runtime reports them and the result stays what it was.
TEST_F(Predication, MapRunsAndTheSetPredicateCannotBeBegunOrEnded)
{
    const D3D11_QUERY_DESC desc {D3D11_QUERY_OCCLUSION_PREDICATE, 0};
    Ref<ID3D11Predicate> predicate;
    ASSERT_EQ(S_OK, mDevice->CreatePredicate(&desc, &predicate));
    // The triangle passes samples, so the result is TRUE, and setting the predicate with TRUE
    // below makes it skip.
    mContext->Begin(predicate.get());
    BindDraw(mContext);
    mContext->Draw(3, 0);
    mContext->End(predicate.get());
    mContext->SetPredication(predicate.get(), TRUE); // skips everything predicated

    Ref<ID3D11Buffer> dynamic(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, nullptr, 16, D3D11_USAGE_DYNAMIC));
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, mContext->Map(dynamic.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    const UINT written = 7;
    // This value reaches the buffer only if Map and Unmap work while the predicate is skipping.
    std::memcpy(mapped.pData, &written, sizeof(written));
    mContext->Unmap(dynamic.get(), 0);

    // Capture starts just before the misuse. Begin and End return nothing, so the debug messages
    // are the only direct sign that they were refused.
    DebugOutput output;
    mContext->Begin(predicate.get());
    mContext->End(predicate.get());
    const std::string messages = output.Stop();
    EXPECT_NE(std::string::npos, messages.find("Begin: the predicate is set for predication")) << messages;
    EXPECT_NE(std::string::npos, messages.find("End: the predicate is set for predication")) << messages;
    // Must come before the staging copy further down, which the predicate would otherwise skip.
    mContext->SetPredication(nullptr, FALSE);
    BOOL passed = FALSE;
    while (mContext->GetData(predicate.get(), &passed, sizeof(passed), 0) == S_FALSE)
        std::this_thread::yield();
    // Had the refused Begin and End taken effect, they would have enclosed no draw and the result
    // would now be FALSE.
    EXPECT_TRUE(passed);

    // The dynamic buffer is open to the CPU for writing only, so its contents are read through a
    // staging buffer. CopyResource needs both to have the same size, here 16 bytes.
    D3D11_BUFFER_DESC stagingDesc {16, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    Ref<ID3D11Buffer> staging;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&stagingDesc, nullptr, &staging));
    mContext->CopyResource(staging.get(), dynamic.get());
    ASSERT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    EXPECT_EQ(written, *static_cast<const UINT*>(mapped.pData));
    mContext->Unmap(staging.get(), 0);
}

} // namespace
} // namespace d3d11_test
