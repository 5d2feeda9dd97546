// Queries and predicates: a timestamp pair is monotonic within a disjoint-free interval,
// events finish with and without flushing, occlusion counts the samples a draw wrote, pipeline
// statistics count what GL saw, a predicate skips rendering by its result, and misuse gets the
// runtime's answers.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

const char* const kRed = "float4 PSMain() : SV_Target { return float4(1, 0, 0, 1); }";

class Queries : public DrawTest {
protected:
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
        T data {};
        HRESULT result = S_FALSE;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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
    mContext->Begin(disjoint.get());
    mContext->End(before.get());
    DrawFullScreen(kRed);
    mContext->End(after.get());
    mContext->End(disjoint.get());
    const auto interval = Result<D3D11_QUERY_DATA_TIMESTAMP_DISJOINT>(disjoint.get());
    EXPECT_FALSE(interval.Disjoint);
    EXPECT_EQ(1000000000u, interval.Frequency);
    const UINT64 start = Result<UINT64>(before.get());
    const UINT64 end = Result<UINT64>(after.get());
    EXPECT_GT(start, 0u);
    EXPECT_GE(end, start);
    EXPECT_LT(end - start, 10 * interval.Frequency) << "the draw took longer than ten seconds of GPU time";
}

TEST_F(Queries, AnEventFinishesWithAndWithoutFlushing)
{
    Ref<ID3D11Query> event(MakeQuery(D3D11_QUERY_EVENT));
    mContext->End(event.get());
    BOOL done = FALSE;
    // Without a flush the GPU may not have started: either answer is right.
    const HRESULT unflushed = mContext->GetData(event.get(), &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH);
    EXPECT_TRUE(unflushed == S_OK || unflushed == S_FALSE);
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
    EXPECT_EQ(32u, Result<UINT64>(occlusion.get()));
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
    EXPECT_EQ(3u, counts.IAVertices);
    EXPECT_EQ(1u, counts.IAPrimitives);
    EXPECT_GE(counts.VSInvocations, 3u);
    EXPECT_GE(counts.PSInvocations, 16u);
    EXPECT_EQ(0u, counts.CSInvocations);
}

TEST_F(Queries, APredicateSkipsRenderingWhenItsResultEqualsTheValue)
{
    UseRenderTarget(4, 4);
    const D3D11_QUERY_DESC desc {D3D11_QUERY_OCCLUSION_PREDICATE, 0};
    Ref<ID3D11Predicate> nothingDrawn;
    ASSERT_EQ(S_OK, mDevice->CreatePredicate(&desc, &nothingDrawn));
    mContext->Begin(nothingDrawn.get());
    mContext->End(nothingDrawn.get());
    EXPECT_FALSE(Result<BOOL>(nothingDrawn.get()));

    const FLOAT black[4] = {0, 0, 0, 1};
    mContext->ClearRenderTargetView(mTargetView.get(), black);
    mContext->SetPredication(nothingDrawn.get(), FALSE); // skips: the result is FALSE
    DrawFullScreen(kRed);
    mContext->SetPredication(nullptr, FALSE);
    EXPECT_EQ((Rgba {0, 0, 0, 255}), PixelAt(ReadTarget(), 1, 1));

    mContext->SetPredication(nothingDrawn.get(), TRUE); // draws: the result is not TRUE
    DrawFullScreen(kRed);
    ID3D11Predicate* bound = nullptr;
    BOOL value = FALSE;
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
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mContext->GetData(occlusion.get(), &samples, sizeof(samples), 0));
    mContext->Begin(occlusion.get());
    mContext->End(occlusion.get());
    EXPECT_EQ(E_INVALIDARG, mContext->GetData(occlusion.get(), &samples, 4, 0));
    EXPECT_EQ(8u, occlusion->GetDataSize());

    struct Case {
        D3D11_QUERY kind;
        bool predicate;
        HRESULT expected;
    };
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
    output.Stop();
}

} // namespace
} // namespace d3d11_test
