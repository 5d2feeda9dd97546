/*
 * Checks constant buffers against a real device: the description they are created with, and the
 * bytes a pixel shader reads from them. The fixture loads an effect once per test, and DrawWith
 * turns a buffer's first four floats into a pixel colour that the tests compare. Tests pair
 * Release with delete before they end, since the base TearDown fails when the device still reports
 * live objects.
 */
#include <windows.h>
#include <d3d11.h>

#include <gtest/gtest.h>

#include "constantbuffer.h"
#include "device_test_support.h"
#include "effect.h"

using namespace velmora_test;

namespace {

class ConstantBufferTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // The base class makes mpDeviceManager, which the effect is created with.
        DeviceTest::SetUp();
        mpEffect = Effect::Create(mpDeviceManager, "tests/framework_gl/shaders/flat.hlsl", "VSFullScreen", "PSMain",
                                  NULL, NULL, NULL, false);
        ASSERT_NE(mpEffect, nullptr);
    }

    void TearDown() override
    {
        // Null when SetUp failed, since TearDown runs even then. The effect has to go before the
        // base TearDown releases the device and checks for leftovers.
        if (mpEffect) {
            mpEffect->Release();
            delete mpEffect;
        }
        DeviceTest::TearDown();
    }

    // The colour the pixel shader reads from the buffer in slot 0, as drawn over the target.
    Rgba DrawWith(ConstantBuffer* pConstantBuffer)
    {
        mpDeviceManager->Clear(0, 0, 0, 0);
        mpEffect->Apply();
        ID3D11Buffer* buffers[1] = {pConstantBuffer->GetBuffer()};
        mpDeviceManager->mpContext->PSSetConstantBuffers(0, 1, buffers);
        // Without an input layout the vertex shader receives no vertex data, so it has to produce
        // the three positions by itself.
        mpDeviceManager->mpContext->IASetInputLayout(NULL);
        mpDeviceManager->mpContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mpDeviceManager->mpContext->Draw(3, 0);
        std::vector<Rgba> pixels = ReadBackBuffer(*mpDeviceManager);
        // The first and last pixels are opposite corners of the target, so a triangle that missed
        // one of them would show the cleared colour there.
        EXPECT_EQ(pixels.front(), pixels.back()) << "the triangle should cover the whole target";
        // For the 64 x 48 target this is index 1536, the first pixel of row 24.
        return pixels[pixels.size() / 2];
    }

    Effect* mpEffect = NULL;
};

TEST_F(ConstantBufferTest, CreateMakesADynamicWritableBufferOfExactlyTheWidth)
{
    ConstantBuffer* pConstantBuffer = ConstantBuffer::Create(mpDeviceManager, 144);
    ASSERT_NE(pConstantBuffer, nullptr);

    D3D11_BUFFER_DESC desc;
    pConstantBuffer->GetBuffer()->GetDesc(&desc);
    EXPECT_EQ(desc.ByteWidth, 144u);
    EXPECT_EQ(desc.Usage, D3D11_USAGE_DYNAMIC);
    EXPECT_EQ(desc.BindFlags, UINT(D3D11_BIND_CONSTANT_BUFFER));
    EXPECT_EQ(desc.CPUAccessFlags, UINT(D3D11_CPU_ACCESS_WRITE));
    EXPECT_EQ(desc.MiscFlags, 0u);
    pConstantBuffer->Release();
    delete pConstantBuffer;
}

// Direct3D 11 takes constant buffer widths in multiples of 16 only, and 100 is 6 * 16 + 4. The
// capture starts before Create because it also answers the message box a failure may raise.
TEST_F(ConstantBufferTest, WidthThatIsNoMultipleOf16TracesOnceAndGivesNull)
{
    DebugOutputCapture capture;
    ConstantBuffer* pConstantBuffer = ConstantBuffer::Create(mpDeviceManager, 100);
    std::string output = capture.Stop();

    EXPECT_EQ(pConstantBuffer, nullptr);
    EXPECT_EQ(CountTraces(output), 1) << output;
    // This text has spaces around its equals sign, so CountTraces, which looks for "hr=", does not
    // count it.
    EXPECT_NE(output.find("hr = pConstBuf->mpDeviceManager->mpDevice->CreateBuffer( &bd, NULL, &pConstBuf->mpBuffer )"),
              std::string::npos)
        << output;
}

TEST_F(ConstantBufferTest, ShaderSeesExactlyTheBytesOfTheLatestUpdate)
{
    ConstantBuffer* pConstantBuffer = ConstantBuffer::Create(mpDeviceManager, 144);
    ASSERT_NE(pConstantBuffer, nullptr);
    // 36 floats of 4 bytes fill the 144 bytes; those not listed are zero.
    float constants[36] = {1.0f, 0.0f, 0.0f, 1.0f};

    pConstantBuffer->Update(constants, sizeof(constants));
    EXPECT_EQ(DrawWith(pConstantBuffer), (Rgba {255, 0, 0, 255}));

    // Red, blue and alpha all change, so a value kept from the first update would show in the
    // second colour.
    constants[0] = 0.0f;
    constants[2] = 1.0f;
    constants[3] = 0.0f;
    pConstantBuffer->Update(constants, sizeof(constants));
    EXPECT_EQ(DrawWith(pConstantBuffer), (Rgba {0, 0, 255, 0}));

    pConstantBuffer->Release();
    delete pConstantBuffer;
}

TEST_F(ConstantBufferTest, UpdateLargerThanTheBufferIsRefusedAndLeavesTheContent)
{
    ConstantBuffer* pConstantBuffer = ConstantBuffer::Create(mpDeviceManager, 16);
    ASSERT_NE(pConstantBuffer, nullptr);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    pConstantBuffer->Update(green, sizeof(green));
    // Eight floats make 32 bytes, twice the buffer. They are all 1, so even a partial copy would
    // turn the green to white.
    const float tooMany[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    DebugOutputCapture capture;
    pConstantBuffer->Update(tooMany, sizeof(tooMany));
    std::string output = capture.Stop();

    EXPECT_NE(output.find("32 bytes do not fit the 16-byte buffer"), std::string::npos) << output;
    EXPECT_EQ(DrawWith(pConstantBuffer), (Rgba {0, 255, 0, 255}));
    pConstantBuffer->Release();
    delete pConstantBuffer;
}

TEST_F(ConstantBufferTest, SecondReleaseDoesNothing)
{
    ConstantBuffer* pConstantBuffer = ConstantBuffer::Create(mpDeviceManager, 16);
    ASSERT_NE(pConstantBuffer, nullptr);

    pConstantBuffer->Release();
    // Release leaves the object itself allocated, so a second call and GetBuffer are still valid
    // until the delete.
    pConstantBuffer->Release();

    EXPECT_EQ(pConstantBuffer->GetBuffer(), nullptr);
    delete pConstantBuffer;
}

} // namespace
