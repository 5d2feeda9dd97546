// Append, consume and counter views: a compute shader appends the odd numbers below a bound,
// CopyStructureCount gives how many, a consume pass takes them back out; initial counts of -1
// keep a hidden counter and other values set it; views that cannot have a counter are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

constexpr UINT kBound = 200; // the odd numbers below it: 100 of them
constexpr UINT kCapacity = 256;
constexpr UINT kKeep = 0xFFFFFFFF;

const char* const kAppendOdd = R"(
AppendStructuredBuffer<uint> odd : register(u0);
[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID)
{
    if (id.x < 200 && (id.x & 1))
        odd.Append(id.x);
}
)";

const char* const kConsume = R"(
ConsumeStructuredBuffer<uint> input : register(u0);
RWStructuredBuffer<uint> output : register(u1);
cbuffer Count : register(b0) { uint count; };
[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID)
{
    if (id.x < count)
        output[id.x] = input.Consume() + 1;
}
)";

const char* const kIncrement = R"(
RWStructuredBuffer<uint> counted : register(u2);
[numthreads(32, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID)
{
    counted[counted.IncrementCounter()] = id.x + 1000;
}
)";

// Neither has a register(): the hidden counter is part of the append view, so the texture is u1.
const char* const kAppendAndMark = R"(
AppendStructuredBuffer<uint> odd;
RWTexture2D<uint> marks;
[numthreads(8, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID)
{
    if (id.x & 1)
        odd.Append(id.x);
    marks[uint2(id.x, 0)] = id.x + 100;
}
)";

std::vector<uint32_t> OddNumbers(UINT bound, UINT add = 0)
{
    std::vector<uint32_t> numbers;
    for (UINT i = 1; i < bound; i += 2)
        numbers.push_back(i + add);
    return numbers;
}

class CounterViews : public DeviceTest {
protected:
    ID3D11Buffer* MakeStructured(UINT elements)
    {
        const D3D11_BUFFER_DESC desc {elements * 4,
                                      D3D11_USAGE_DEFAULT,
                                      D3D11_BIND_UNORDERED_ACCESS,
                                      0,
                                      D3D11_RESOURCE_MISC_BUFFER_STRUCTURED,
                                      4};
        ID3D11Buffer* buffer = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &buffer));
        return buffer;
    }

    ID3D11UnorderedAccessView* MakeView(ID3D11Buffer* buffer, UINT flags, UINT elements = kCapacity)
    {
        D3D11_UNORDERED_ACCESS_VIEW_DESC desc {};
        desc.Format = DXGI_FORMAT_UNKNOWN;
        desc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        desc.Buffer.NumElements = elements;
        desc.Buffer.Flags = flags;
        ID3D11UnorderedAccessView* view = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateUnorderedAccessView(buffer, &desc, &view));
        return view;
    }

    void Dispatch(const char* source, UINT firstSlot, std::vector<ID3D11UnorderedAccessView*> views,
                  std::vector<UINT> initialCounts, UINT groups)
    {
        const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
        Ref<ID3D11ComputeShader> shader;
        ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader));
        mContext->CSSetShader(shader.get(), nullptr, 0);
        mContext->CSSetUnorderedAccessViews(firstSlot, UINT(views.size()), views.data(), initialCounts.data());
        mContext->Dispatch(groups, 1, 1);
        std::vector<ID3D11UnorderedAccessView*> none(views.size(), nullptr);
        mContext->CSSetUnorderedAccessViews(firstSlot, UINT(none.size()), none.data(), nullptr);
    }

    std::vector<uint32_t> ReadWords(ID3D11Buffer* buffer, UINT first, UINT count)
    {
        const std::vector<uint8_t> bytes = ReadBuffer(buffer);
        std::vector<uint32_t> words(count);
        std::memcpy(words.data(), bytes.data() + first * 4, count * 4);
        return words;
    }

    // CopyStructureCount into a staging buffer, at an offset other than 0.
    UINT Count(ID3D11UnorderedAccessView* view)
    {
        const D3D11_BUFFER_DESC desc {16, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
        Ref<ID3D11Buffer> staging;
        EXPECT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &staging));
        mContext->CopyStructureCount(staging.get(), 8, view);
        D3D11_MAPPED_SUBRESOURCE mapped {};
        EXPECT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
        UINT count = 0;
        std::memcpy(&count, static_cast<const uint8_t*>(mapped.pData) + 8, 4);
        mContext->Unmap(staging.get(), 0);
        return count;
    }

    static std::vector<uint32_t> Sorted(std::vector<uint32_t> words)
    {
        std::sort(words.begin(), words.end());
        return words;
    }
};

TEST_F(CounterViews, TheOddNumbersAppendedAreCountedAndConsumedBack)
{
    Ref<ID3D11Buffer> buffer(MakeStructured(kCapacity));
    Ref<ID3D11UnorderedAccessView> append(MakeView(buffer.get(), D3D11_BUFFER_UAV_FLAG_APPEND));
    Dispatch(kAppendOdd, 0, {append.get()}, {0}, 4);
    const UINT appended = Count(append.get());
    ASSERT_EQ(kBound / 2, appended);
    EXPECT_EQ(OddNumbers(kBound), Sorted(ReadWords(buffer.get(), 0, appended)));

    // The consume pass keeps the count (-1) and takes every number out again.
    Ref<ID3D11Buffer> output(MakeStructured(kCapacity));
    Ref<ID3D11UnorderedAccessView> outputView(MakeView(output.get(), 0));
    const D3D11_BUFFER_DESC constantDesc {16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    const UINT count[4] = {appended, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial {count, 0, 0};
    Ref<ID3D11Buffer> constants;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&constantDesc, &initial, &constants));
    ID3D11Buffer* constantBuffer = constants.get();
    mContext->CSSetConstantBuffers(0, 1, &constantBuffer);
    Dispatch(kConsume, 0, {append.get(), outputView.get()}, {kKeep, 0}, 4);
    EXPECT_EQ(OddNumbers(kBound, 1), Sorted(ReadWords(output.get(), 0, appended)));
    EXPECT_EQ(0u, Count(append.get())) << "every appended number was consumed";
}

TEST_F(CounterViews, ImplicitRegistersLeaveNoSlotForTheHiddenCounter)
{
    Ref<ID3D11Buffer> buffer(MakeStructured(kCapacity));
    Ref<ID3D11UnorderedAccessView> append(MakeView(buffer.get(), D3D11_BUFFER_UAV_FLAG_APPEND));
    const D3D11_TEXTURE2D_DESC desc {
        8, 1, 1, 1, DXGI_FORMAT_R32_UINT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, 0};
    Ref<ID3D11Texture2D> marks;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &marks));
    Ref<ID3D11UnorderedAccessView> marksView;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(marks.get(), nullptr, &marksView));
    Dispatch(kAppendAndMark, 0, {append.get(), marksView.get()}, {0, kKeep}, 1);
    ASSERT_EQ(4u, Count(append.get()));
    EXPECT_EQ(OddNumbers(8), Sorted(ReadWords(buffer.get(), 0, 4)));
    const std::vector<uint8_t> bytes = ReadBytes(marks.get(), 0, 4);
    std::vector<uint32_t> written(8);
    std::memcpy(written.data(), bytes.data(), 32);
    EXPECT_EQ((std::vector<uint32_t> {100, 101, 102, 103, 104, 105, 106, 107}), written);
}

TEST_F(CounterViews, InitialCountsSetTheHiddenCounterAndMinusOneKeepsIt)
{
    struct Case {
        const char* what;
        UINT firstCount;
        UINT secondCount;
        UINT expected; // after two passes of kIncrement's 64 threads
        UINT firstIndex; // where the second pass's first value lands
    };
    const Case cases[] = {
        {"0, then -1 goes on", 0, kKeep, 128, 64},
        {"5, then -1 goes on", 5, kKeep, 133, 69},
        {"0, then 0 starts over", 0, 0, 64, 0},
        {"0, then 100", 0, 100, 164, 100},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Ref<ID3D11Buffer> buffer(MakeStructured(kCapacity));
        Ref<ID3D11UnorderedAccessView> counted(MakeView(buffer.get(), D3D11_BUFFER_UAV_FLAG_COUNTER));
        Dispatch(kIncrement, 2, {counted.get()}, {test.firstCount}, 2);
        EXPECT_EQ(test.firstCount + 64, Count(counted.get()));
        Dispatch(kIncrement, 2, {counted.get()}, {test.secondCount}, 2);
        EXPECT_EQ(test.expected, Count(counted.get()));
        std::vector<uint32_t> second = Sorted(ReadWords(buffer.get(), test.firstIndex, 64));
        EXPECT_EQ(1000u, second.front());
        EXPECT_EQ(1063u, second.back());
    }
}

TEST_F(CounterViews, PixelShaderViewsTakeInitialCountsToo)
{
    UseRenderTarget(8, 8);
    Ref<ID3D11Buffer> buffer(MakeStructured(kCapacity));
    Ref<ID3D11UnorderedAccessView> append(MakeView(buffer.get(), D3D11_BUFFER_UAV_FLAG_APPEND));
    ID3D11RenderTargetView* target = mTargetView.get();
    ID3D11UnorderedAccessView* view = append.get();
    const UINT initial = 7;
    mContext->OMSetRenderTargetsAndUnorderedAccessViews(1, &target, nullptr, 1, 1, &view, &initial);
    EXPECT_EQ(7u, Count(append.get()));
    mContext->OMSetRenderTargetsAndUnorderedAccessViews(1, &target, nullptr, 1, 1, &view, &kKeep);
    EXPECT_EQ(7u, Count(append.get()));
}

TEST_F(CounterViews, ViewsThatCannotHaveACounterAreRefused)
{
    struct Case {
        const char* what;
        UINT miscFlags;
        DXGI_FORMAT format;
        UINT viewFlags;
    };
    const Case cases[] = {
        {"append on a typed buffer", 0, DXGI_FORMAT_R32_UINT, D3D11_BUFFER_UAV_FLAG_APPEND},
        {"counter on a raw view", D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, DXGI_FORMAT_R32_TYPELESS,
         D3D11_BUFFER_UAV_FLAG_COUNTER | D3D11_BUFFER_UAV_FLAG_RAW},
        {"append and counter at once", D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, DXGI_FORMAT_UNKNOWN,
         D3D11_BUFFER_UAV_FLAG_APPEND | D3D11_BUFFER_UAV_FLAG_COUNTER},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const D3D11_BUFFER_DESC desc {
            256, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS,
            0,   test.miscFlags,      test.miscFlags == D3D11_RESOURCE_MISC_BUFFER_STRUCTURED ? 4u : 0u};
        Ref<ID3D11Buffer> buffer;
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &buffer));
        D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc {};
        viewDesc.Format = test.format;
        viewDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        viewDesc.Buffer.NumElements = 64;
        viewDesc.Buffer.Flags = test.viewFlags;
        DebugOutput output;
        ID3D11UnorderedAccessView* view = nullptr;
        EXPECT_EQ(E_INVALIDARG, mDevice->CreateUnorderedAccessView(buffer.get(), &viewDesc, &view));
        EXPECT_EQ(nullptr, view);
        EXPECT_EQ(0u, output.Stop().find("CreateUnorderedAccessView: "));
    }
    // A view without a counter has nothing to copy: the destination keeps its bytes.
    Ref<ID3D11Buffer> structured(MakeStructured(64));
    Ref<ID3D11UnorderedAccessView> plain(MakeView(structured.get(), 0, 64));
    const UINT sentinel[4] = {9, 9, 9, 9};
    Ref<ID3D11Buffer> destination(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, sentinel, sizeof(sentinel)));
    DebugOutput output;
    mContext->CopyStructureCount(destination.get(), 0, plain.get());
    EXPECT_EQ(0u, output.Stop().find("CopyStructureCount: "));
    EXPECT_EQ((std::vector<uint32_t> {9, 9, 9, 9}), ReadWords(destination.get(), 0, 4));
}

} // namespace
} // namespace d3d11_test
