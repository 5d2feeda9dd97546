// The device is free-threaded: textures, views, shaders and states created and released on
// eight threads at once, while the immediate context draws with what they hand over, arrive
// whole on the immediate context, and a release on a worker leaves nothing stale behind.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 4;

const char* const kSampleShader = R"(
Texture2D tex : register(t0);
SamplerState smp : register(s0);
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
float4 PSMain(VSOut i) : SV_Target { return tex.Sample(smp, i.uv); }
)";

Rgba ColourOf(int thread, int round)
{
    return {uint8_t(20 + thread * 25), uint8_t(40 + round * 50), uint8_t(thread * 7 + round), 255};
}

// What a worker hands to the immediate context: a texture's view and a pixel shader to draw it
// with, both made on the worker; the worker keeps its own references until the frame is drawn.
struct Handover {
    Rgba colour;
    ID3D11ShaderResourceView* view;
    ID3D11PixelShader* shader;
    std::promise<void> drawn;
};

class FreeThreaded : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        mShaderCode = Compile(kSampleShader, "PSMain", "ps_5_0");
    }

    // One worker's rounds: everything is created and finally released on this thread.
    void Work(int thread)
    {
        for (int round = 0; round < kRounds; ++round) {
            const Rgba colour = ColourOf(thread, round);
            const std::vector<Rgba> texels(16, colour);
            const D3D11_TEXTURE2D_DESC desc {
                4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
            const D3D11_SUBRESOURCE_DATA initial {texels.data(), 16, 0};
            Ref<ID3D11Texture2D> texture;
            Ref<ID3D11ShaderResourceView> view;
            Ref<ID3D11PixelShader> shader;
            Ref<ID3D11Buffer> constants;
            Ref<ID3D11SamplerState> sampler;
            const D3D11_BUFFER_DESC constantsDesc {
                64, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
            const D3D11_SAMPLER_DESC samplerDesc {D3D11_FILTER_MIN_MAG_MIP_POINT,
                                                  D3D11_TEXTURE_ADDRESS_CLAMP,
                                                  D3D11_TEXTURE_ADDRESS_CLAMP,
                                                  D3D11_TEXTURE_ADDRESS_CLAMP,
                                                  0,
                                                  1,
                                                  D3D11_COMPARISON_NEVER,
                                                  {0, 0, 0, 0},
                                                  0,
                                                  0};
            if (mDevice->CreateTexture2D(&desc, &initial, &texture) != S_OK ||
                mDevice->CreateShaderResourceView(texture.get(), nullptr, &view) != S_OK ||
                mDevice->CreatePixelShader(mShaderCode.data(), mShaderCode.size(), nullptr, &shader) != S_OK ||
                mDevice->CreateBuffer(&constantsDesc, nullptr, &constants) != S_OK ||
                mDevice->CreateSamplerState(&samplerDesc, &sampler) != S_OK) {
                ++mFailedCreations;
                continue;
            }
            texture.Reset(); // the view keeps it
            auto handover = std::make_shared<Handover>(Handover {colour, view.get(), shader.get(), {}});
            std::future<void> drawn = handover->drawn.get_future();
            {
                const std::lock_guard lock(mQueueMutex);
                mQueue.push_back(handover);
            }
            mQueueChanged.notify_one();
            drawn.wait();
            // The last references go here, after the immediate context linked a program with the
            // shader and drew from the view.
        }
        {
            const std::lock_guard lock(mQueueMutex);
            ++mFinished;
        }
        mQueueChanged.notify_one();
    }

    std::shared_ptr<Handover> NextHandover()
    {
        std::unique_lock lock(mQueueMutex);
        mQueueChanged.wait(lock, [this] { return !mQueue.empty() || mFinished == kThreads; });
        if (mQueue.empty())
            return nullptr;
        std::shared_ptr<Handover> next = mQueue.front();
        mQueue.pop_front();
        return next;
    }

    std::vector<uint8_t> mShaderCode;
    std::atomic<int> mFailedCreations {0};
    std::mutex mQueueMutex;
    std::condition_variable mQueueChanged;
    std::deque<std::shared_ptr<Handover>> mQueue;
    int mFinished = 0;
};

TEST_F(FreeThreaded, EightThreadsCreateAndReleaseWhileFramesDraw)
{
    UseRenderTarget(2, 2);
    mFullScreen.Attach(MakeVertexShader(kFullScreenVertexShader));
    std::vector<std::thread> workers;
    for (int thread = 0; thread < kThreads; ++thread)
        workers.emplace_back([this, thread] { Work(thread); });

    int frames = 0;
    while (std::shared_ptr<Handover> handover = NextHandover()) {
        mContext->VSSetShader(mFullScreen.get(), nullptr, 0);
        mContext->PSSetShader(handover->shader, nullptr, 0);
        mContext->PSSetShaderResources(0, 1, &handover->view);
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->Draw(3, 0);
        EXPECT_EQ(handover->colour, PixelAt(ReadTarget(), 1, 1)) << "frame " << frames;
        ID3D11ShaderResourceView* noView = nullptr;
        mContext->PSSetShaderResources(0, 1, &noView);
        mContext->PSSetShader(nullptr, nullptr, 0);
        handover->drawn.set_value();
        ++frames;
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(0, mFailedCreations.load());
    EXPECT_EQ(kThreads * kRounds, frames);

    // The programs and caches of the objects released on the workers are gone, and a draw after
    // them still works.
    const std::vector<Rgba> texels(16, Rgba {9, 99, 199, 255});
    const D3D11_TEXTURE2D_DESC desc {
        4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial {texels.data(), 16, 0};
    Ref<ID3D11Texture2D> texture;
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &initial, &texture));
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.get(), nullptr, &view));
    ID3D11ShaderResourceView* views[] = {view.get()};
    mContext->PSSetShaderResources(0, 1, views);
    DrawFullScreen(kSampleShader);
    EXPECT_EQ((Rgba {9, 99, 199, 255}), PixelAt(ReadTarget(), 0, 0));
}

// References are counted atomically: a count taken and given back on many threads at once ends
// where it began.
TEST_F(FreeThreaded, ReferenceCountsHoldUnderConcurrentAddRefAndRelease)
{
    const D3D11_BUFFER_DESC desc {64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    Ref<ID3D11Buffer> buffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &buffer));
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&buffer] {
            for (int i = 0; i < 20000; ++i) {
                buffer->AddRef();
                buffer->Release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    buffer->AddRef();
    EXPECT_EQ(1u, buffer->Release());
}

} // namespace
} // namespace d3d11_test
