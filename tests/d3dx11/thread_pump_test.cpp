// The thread pump: loads, image information and compiles queued from several threads, their
// device objects and results delivered only by ProcessDeviceWorkItems or WaitForAllItems on the
// caller's thread, failures through *pHResult, purging, and the stages a program's own loader
// and processor see.
#include <d3dx11.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "d3d11_test_support.h"

namespace {

using d3d11_test::Ref;

const char* const kPng = "/usr/share/assimp/models/LWO/LWO2/boxuv.png"; // 512 x 512
const char* const kDds = "tests/d3dx11/data/bc3_64x32.dds";

std::vector<uint8_t> FileBytes(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class ThreadPumpTest : public d3d11_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(D3DX11CreateThreadPump(2, 3, &mPump), S_OK);
    }
    void TearDown() override
    {
        mPump.Reset();
        DeviceTest::TearDown();
    }

    // Waits, without a time limit, until n items have reached the device queue.
    void WaitForDeviceQueue(UINT n)
    {
        UINT io = 0, process = 0, device = 0;
        while (mPump->GetQueueStatus(&io, &process, &device) == S_OK && device < n)
            std::this_thread::yield();
    }

    Ref<ID3DX11ThreadPump> mPump;
};

TEST_F(ThreadPumpTest, ItemsQueuedFromSeveralThreadsAllCompleteOnWaitForAllItems)
{
    constexpr int kThreads = 4;
    const std::vector<uint8_t> dds = FileBytes(kDds);
    std::array<Ref<ID3D11ShaderResourceView>, kThreads> views;
    std::array<Ref<ID3D11Resource>, kThreads> textures;
    std::array<D3DX11_IMAGE_INFO, kThreads> infos = {};
    std::array<HRESULT, kThreads * 3> results;
    results.fill(E_FAIL);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            D3DX11_IMAGE_LOAD_INFO small;
            small.Width = 32;
            small.Height = 32;
            EXPECT_EQ(
                D3DX11CreateShaderResourceViewFromFileA(mDevice, kPng, &small, mPump.get(), &views[t], &results[t * 3]),
                S_OK);
            EXPECT_EQ(D3DX11CreateTextureFromMemory(mDevice, dds.data(), dds.size(), NULL, mPump.get(), &textures[t],
                                                    &results[t * 3 + 1]),
                      S_OK);
            EXPECT_EQ(D3DX11GetImageInfoFromFileA(kPng, mPump.get(), &infos[t], &results[t * 3 + 2]), S_OK);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(mPump->WaitForAllItems(), S_OK);
    EXPECT_EQ(mPump->GetWorkItemCount(), 0u);
    for (HRESULT result : results)
        EXPECT_EQ(result, S_OK);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_TRUE(views[t]);
        Ref<ID3D11Resource> resource;
        views[t]->GetResource(&resource);
        Ref<ID3D11Texture2D> texture;
        ASSERT_EQ(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture)), S_OK);
        D3D11_TEXTURE2D_DESC desc = {};
        texture->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 32u);
        EXPECT_EQ(desc.MipLevels, 6u);
        ASSERT_TRUE(textures[t]);
        Ref<ID3D11Texture2D> compressed;
        ASSERT_EQ(textures[t]->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&compressed)), S_OK);
        compressed->GetDesc(&desc);
        EXPECT_EQ(desc.Format, DXGI_FORMAT_BC3_UNORM);
        EXPECT_EQ(infos[t].Width, 512u);
        EXPECT_EQ(infos[t].ImageFileFormat, D3DX11_IFF_PNG);
    }
}

TEST_F(ThreadPumpTest, TheDeviceObjectAndResultArriveOnlyWithProcessDeviceWorkItems)
{
    Ref<ID3D11Resource> texture;
    HRESULT result = S_OK;
    ASSERT_EQ(D3DX11CreateTextureFromFileA(mDevice, kDds, NULL, mPump.get(), &texture, &result), S_OK);
    EXPECT_EQ(mPump->GetWorkItemCount(), 1u);
    WaitForDeviceQueue(1);
    EXPECT_EQ(result, E_PENDING);
    EXPECT_FALSE(texture);
    ASSERT_EQ(mPump->ProcessDeviceWorkItems(1), S_OK);
    EXPECT_EQ(result, S_OK);
    EXPECT_TRUE(texture);
    EXPECT_EQ(mPump->GetWorkItemCount(), 0u);
}

struct FailedItem {
    const char* name;
    const char* path;
    UINT firstMipLevel;
    HRESULT expected;
};

class FailedThroughPump : public ThreadPumpTest, public ::testing::WithParamInterface<FailedItem> {};

TEST_P(FailedThroughPump, ReportsItsFailureInPHResult)
{
    const FailedItem& item = GetParam();
    D3DX11_IMAGE_LOAD_INFO info;
    info.FirstMipLevel = item.firstMipLevel;
    Ref<ID3D11ShaderResourceView> view;
    HRESULT result = S_OK;
    ASSERT_EQ(D3DX11CreateShaderResourceViewFromFileA(mDevice, item.path, &info, mPump.get(), &view, &result), S_OK);
    ASSERT_EQ(mPump->WaitForAllItems(), S_OK);
    EXPECT_EQ(result, item.expected);
    EXPECT_FALSE(view);
}

INSTANTIATE_TEST_SUITE_P(
    Items, FailedThroughPump,
    ::testing::Values(FailedItem {"MissingFile", "tests/d3dx11/data/no_such_file.png", D3DX11_DEFAULT,
                                  D3D11_ERROR_FILE_NOT_FOUND},
                      FailedItem {"NotAnImage", "tests/d3dx11/data/not_an_image.png", D3DX11_DEFAULT, E_FAIL},
                      FailedItem {"Folder", "tests/d3dx11/data", D3DX11_DEFAULT, D3D11_ERROR_FILE_NOT_FOUND},
                      FailedItem {"MipLevelPastTheChain", kPng, 40, E_INVALIDARG}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ThreadPumpTest, CompilesGiveTheirBlobsAndErrorsOnCompletion)
{
    const char kBroken[] = "float4 PSMain() : SV_Target { return undefined; }";
    Ref<ID3D10Blob> shader;
    Ref<ID3D10Blob> brokenShader;
    Ref<ID3D10Blob> errors;
    HRESULT fileResult = S_OK;
    HRESULT brokenResult = S_OK;
    ASSERT_EQ(D3DX11CompileFromFileA("tests/hlsl/data/stages.hlsl", NULL, NULL, "PSMain", "ps_4_0", 0, 0, mPump.get(),
                                     &shader, NULL, &fileResult),
              S_OK);
    ASSERT_EQ(D3DX11CompileFromMemory(kBroken, sizeof(kBroken) - 1, "broken.hlsl", NULL, NULL, "PSMain", "ps_4_0", 0, 0,
                                      mPump.get(), &brokenShader, &errors, &brokenResult),
              S_OK);
    ASSERT_EQ(mPump->WaitForAllItems(), S_OK);
    EXPECT_EQ(fileResult, S_OK);
    ASSERT_TRUE(shader);
    EXPECT_GT(shader->GetBufferSize(), 0u);
    EXPECT_EQ(brokenResult, E_FAIL);
    EXPECT_FALSE(brokenShader);
    ASSERT_TRUE(errors);
    EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("broken.hlsl"), std::string::npos);
}

// A program's own loader and processor, recording the thread of each stage.
struct Stages {
    std::atomic<int> destroyed {0};
    std::thread::id load, process, create;
};

class RecordingLoader : public ID3DX11DataLoader {
public:
    explicit RecordingLoader(Stages& stages) : mStages(stages) {}
    virtual ~RecordingLoader() = default;
    HRESULT STDMETHODCALLTYPE Load() override
    {
        mStages.load = std::this_thread::get_id();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Decompress(void** ppData, SIZE_T* pcBytes) override
    {
        *ppData = mBytes;
        *pcBytes = sizeof(mBytes);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Destroy() override
    {
        ++mStages.destroyed;
        return S_OK;
    }

private:
    Stages& mStages;
    char mBytes[4] = {1, 2, 3, 4};
};

class RecordingProcessor : public ID3DX11DataProcessor {
public:
    explicit RecordingProcessor(Stages& stages) : mStages(stages) {}
    virtual ~RecordingProcessor() = default;
    HRESULT STDMETHODCALLTYPE Process(void* pData, SIZE_T cBytes) override
    {
        mStages.process = std::this_thread::get_id();
        mSum = 0;
        for (SIZE_T i = 0; i < cBytes; ++i)
            mSum += static_cast<char*>(pData)[i];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateDeviceObject(void** ppDataObject) override
    {
        mStages.create = std::this_thread::get_id();
        *ppDataObject = &mSum;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Destroy() override
    {
        ++mStages.destroyed;
        return S_OK;
    }

private:
    Stages& mStages;
    int mSum = 0;
};

TEST_F(ThreadPumpTest, AProgramsLoaderAndProcessorRunInTheirStagesThreads)
{
    Stages stages;
    RecordingLoader loader(stages);
    RecordingProcessor processor(stages);
    HRESULT result = S_OK;
    void* object = nullptr;
    ASSERT_EQ(mPump->AddWorkItem(&loader, &processor, &result, &object), S_OK);
    ASSERT_EQ(mPump->WaitForAllItems(), S_OK);
    EXPECT_EQ(result, S_FALSE); // CreateDeviceObject's own result
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(*static_cast<int*>(object), 10);
    EXPECT_EQ(stages.destroyed, 2);
    EXPECT_NE(stages.load, std::this_thread::get_id());
    EXPECT_NE(stages.process, std::this_thread::get_id());
    EXPECT_EQ(stages.create, std::this_thread::get_id());
}

// A processor whose Process throws, as a program's own might.
class ThrowingProcessor : public RecordingProcessor {
public:
    using RecordingProcessor::RecordingProcessor;
    HRESULT STDMETHODCALLTYPE Process(void*, SIZE_T) override { throw std::runtime_error("broken processor"); }
};

TEST_F(ThreadPumpTest, AnExceptionFromAProgramsProcessorEndsOnlyItsItem)
{
    Stages stages;
    RecordingLoader loader(stages);
    ThrowingProcessor processor(stages);
    HRESULT result = S_OK;
    ASSERT_EQ(mPump->AddWorkItem(&loader, &processor, &result, NULL), S_OK);
    Ref<ID3D11Resource> texture;
    HRESULT loaded = S_OK;
    ASSERT_EQ(D3DX11CreateTextureFromFileA(mDevice, kDds, NULL, mPump.get(), &texture, &loaded), S_OK);
    ASSERT_EQ(mPump->WaitForAllItems(), S_OK);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(stages.destroyed, 2);
    EXPECT_EQ(loaded, S_OK);
    EXPECT_TRUE(texture);
}

TEST_F(ThreadPumpTest, PurgedItemsEndWithEAbortAndNoDeviceObject)
{
    std::array<Ref<ID3D11Resource>, 6> textures;
    std::array<HRESULT, 6> results;
    for (size_t i = 0; i < textures.size(); ++i)
        ASSERT_EQ(D3DX11CreateTextureFromFileA(mDevice, kPng, NULL, mPump.get(), &textures[i], &results[i]), S_OK);
    ASSERT_EQ(mPump->PurgeAllItems(), S_OK);
    EXPECT_EQ(mPump->GetWorkItemCount(), 0u);
    for (size_t i = 0; i < textures.size(); ++i) {
        EXPECT_EQ(results[i], E_ABORT);
        EXPECT_FALSE(textures[i]);
    }
}

TEST_F(ThreadPumpTest, AddWorkItemNeedsALoaderAndAProcessor)
{
    d3d11_test::DebugOutput output;
    EXPECT_EQ(mPump->AddWorkItem(NULL, NULL, NULL, NULL), E_INVALIDARG);
    EXPECT_NE(output.Stop().find("pDataLoader and pDataProcessor are required"), std::string::npos);
    ID3DX11ThreadPump* none = nullptr;
    EXPECT_EQ(D3DX11CreateThreadPump(0, 0, NULL), E_INVALIDARG);
    ASSERT_EQ(D3DX11CreateThreadPump(0, 0, &none), S_OK);
    none->Release();
}

} // namespace
