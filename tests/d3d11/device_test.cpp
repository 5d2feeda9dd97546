// Device creation, interface queries, the reference rules and the live-object report.
#include <gtest/gtest.h>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

// With neither a device nor a context requested, creation does its checks, writes the feature
// level and returns S_FALSE instead of S_OK. A null level list stands for defaults that leave out
// 11_1, so the answer is 11_0.
TEST(DeviceCreation, WithoutOutputsOnlyReportsTheFeatureLevel)
{
    D3D_FEATURE_LEVEL level {};
    EXPECT_EQ(S_FALSE, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                         nullptr, &level, nullptr));
    EXPECT_EQ(D3D_FEATURE_LEVEL_11_0, level);
}

TEST(DeviceCreation, TakesTheFirstRequestedLevelItSupports)
{
    // The list is tried in order: 11_1 is passed over and 10_1 is the next entry, so it wins. 11_0
    // cannot be the answer, although the test above got it, because it is not in the list.
    const D3D_FEATURE_LEVEL requested[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
    D3D_FEATURE_LEVEL level {};
    EXPECT_EQ(S_FALSE, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, requested, 3, D3D11_SDK_VERSION,
                                         nullptr, &level, nullptr));
    EXPECT_EQ(D3D_FEATURE_LEVEL_10_1, level);
}

TEST(DeviceCreation, RefusesInvalidArguments)
{
    // A number that is no feature level at all is an invalid argument, while 11_1 is a real level
    // that this device does not offer and gets DXGI_ERROR_UNSUPPORTED. The two failures stay
    // distinct.
    const D3D_FEATURE_LEVEL bogus[] = {static_cast<D3D_FEATURE_LEVEL>(0x1234)};
    const D3D_FEATURE_LEVEL only111[] = {D3D_FEATURE_LEVEL_11_1};
    DebugOutput quiet;
    EXPECT_EQ(E_INVALIDARG, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, 6, nullptr,
                                              nullptr, nullptr));
    // D3D_DRIVER_TYPE_UNKNOWN is valid only together with an explicit adapter, and here the
    // adapter is null.
    EXPECT_EQ(E_INVALIDARG, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, nullptr, 0,
                                              D3D11_SDK_VERSION, nullptr, nullptr, nullptr));
    EXPECT_EQ(E_INVALIDARG, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, bogus, 1,
                                              D3D11_SDK_VERSION, nullptr, nullptr, nullptr));
    EXPECT_EQ(DXGI_ERROR_UNSUPPORTED, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, only111, 1,
                                                        D3D11_SDK_VERSION, nullptr, nullptr, nullptr));
    // No swap chain description is given. D3D11CreateDevice without outputs can succeed with
    // S_FALSE, but this call has to refuse.
    EXPECT_EQ(E_INVALIDARG,
              D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                            D3D11_SDK_VERSION, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// TEST_F takes the suite name from the fixture class, so the empty subclass gives these tests a
// name of their own while DeviceTest supplies mDevice and mContext.
class DeviceObjects : public DeviceTest {};

TEST_F(DeviceObjects, AnswerTheirInterfaceIdsAndNoOthers)
{
    const D3D11_BUFFER_DESC desc {64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    Ref<ID3D11Buffer> buffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &buffer));
    for (const GUID& iid :
         {__uuidof(IUnknown), __uuidof(ID3D11DeviceChild), __uuidof(ID3D11Resource), __uuidof(ID3D11Buffer)}) {
        void* answer = nullptr;
        EXPECT_EQ(S_OK, buffer->QueryInterface(iid, &answer));
        EXPECT_EQ(static_cast<void*>(buffer.get()), answer);
        // A successful QueryInterface added a reference; returning it in each round leaves the
        // buffer with the one it started with.
        buffer->Release();
    }
    // Starts as a non-null value, so the check below shows that a refused query overwrites the
    // output with null.
    void* texture = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, buffer->QueryInterface(__uuidof(ID3D11Texture2D), &texture));
    EXPECT_EQ(nullptr, texture);

    Ref<ID3D11Device> owner;
    buffer->GetDevice(&owner);
    EXPECT_EQ(mDevice, owner.get());
    Ref<ID3D11DeviceContext> context;
    mDevice->GetImmediateContext(&context);
    EXPECT_EQ(mContext, context.get());
}

TEST_F(DeviceObjects, CreationWithoutOutputOnlyValidates)
{
    const D3D11_BUFFER_DESC good {64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    // The ByteWidth of 0 is the only difference from good, so the error shows that the description
    // is checked even with nowhere to put a buffer.
    const D3D11_BUFFER_DESC bad {0, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    DebugOutput quiet;
    EXPECT_EQ(S_FALSE, mDevice->CreateBuffer(&good, nullptr, nullptr));
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateBuffer(&bad, nullptr, nullptr));
}

TEST_F(DeviceObjects, AViewKeepsItsTextureAlive)
{
    D3D11_TEXTURE2D_DESC desc {
        4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // A raw pointer, so that the test can give up the creator's reference itself and read the
    // count Release returns.
    ID3D11Texture2D* texture = nullptr;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &texture));
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture, nullptr, &view));
    EXPECT_EQ(1u, texture->Release()); // the view's reference remains

    Ref<ID3D11Resource> viewed;
    view->GetResource(&viewed);
    // The test's own reference is gone by now; the pointer may still be compared because view, and
    // now viewed too, hold the texture.
    EXPECT_EQ(static_cast<ID3D11Resource*>(texture), viewed.get());
    D3D11_TEXTURE2D_DESC read {};
    static_cast<ID3D11Texture2D*>(viewed.get())->GetDesc(&read);
    EXPECT_EQ(4u, read.Width);
}

TEST_F(DeviceObjects, TheContextKeepsBoundObjectsUntilUnboundOrClearState)
{
    const D3D11_BUFFER_DESC desc {16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &buffer));
    mContext->PSSetConstantBuffers(0, 1, &buffer);
    EXPECT_EQ(3u, buffer->AddRef()); // the creator's, the context's and this one
    EXPECT_EQ(2u, buffer->Release());

    ID3D11Buffer* bound = nullptr;
    // The getter adds a reference for the caller, which the Release below returns. Without that,
    // the count after unbinding would be 1 instead of 0.
    mContext->PSGetConstantBuffers(0, 1, &bound);
    EXPECT_EQ(buffer, bound);
    bound->Release();

    ID3D11Buffer* none = nullptr;
    mContext->PSSetConstantBuffers(0, 1, &none);
    EXPECT_EQ(0u, buffer->Release()); // unbinding gave up the context's reference

    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &buffer));
    mContext->VSSetConstantBuffers(3, 1, &buffer);
    // The creator's reference goes first this time, leaving slot 3 of the vertex stage as the
    // buffer's lasting owner.
    buffer->Release();
    mContext->VSGetConstantBuffers(3, 1, &bound);
    ASSERT_EQ(buffer, bound); // still alive: the context holds it
    bound->Release();
    mContext->ClearState();
    // bound still has the old address, so null here proves that the getter wrote the empty slot.
    // ClearState dropped the last reference, hence buffer must not be dereferenced after it.
    mContext->VSGetConstantBuffers(3, 1, &bound);
    EXPECT_EQ(nullptr, bound);
}

TEST(LiveObjectReport, NamesEveryObjectStillAliveWhenTheDeviceGoes)
{
    // A device of the test's own, because the test must make the last release itself and see what
    // it prints.
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                      &device, nullptr, &context));
    const D3D11_BUFFER_DESC desc {64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    ID3D11Buffer* leaked = nullptr;
    ASSERT_EQ(S_OK, device->CreateBuffer(&desc, nullptr, &leaked));
    const D3D11_SAMPLER_DESC sampler {D3D11_FILTER_MIN_MAG_MIP_POINT,
                                      D3D11_TEXTURE_ADDRESS_WRAP,
                                      D3D11_TEXTURE_ADDRESS_WRAP,
                                      D3D11_TEXTURE_ADDRESS_WRAP,
                                      0,
                                      0,
                                      D3D11_COMPARISON_NEVER,
                                      {},
                                      0,
                                      0};
    ID3D11SamplerState* bound = nullptr;
    ASSERT_EQ(S_OK, device->CreateSamplerState(&sampler, &bound));
    context->PSSetSamplers(0, 1, &bound);
    bound->Release(); // only the context holds it now
    context->Release();

    // Capturing starts just before the device's last release, so the report holds what that
    // release prints and nothing from the setup.
    DebugOutput output;
    // The count is 0 although leaked lives on: a child object does not show in the count the
    // device returns.
    EXPECT_EQ(0u, device->Release());
    const std::string report = output.Stop();
    EXPECT_NE(std::string::npos, report.find("Live ID3D11Buffer")) << report;
    // The 1 is the creator's reference in leaked, as this buffer was never bound.
    EXPECT_NE(std::string::npos, report.find("Refcount: 1")) << report;
    // A binding of a context nobody holds is no leak.
    EXPECT_EQ(std::string::npos, report.find("ID3D11SamplerState")) << report;

    // The leaked object still works, and releasing it ends the device quietly.
    D3D11_BUFFER_DESC read {};
    leaked->GetDesc(&read);
    EXPECT_EQ(64u, read.ByteWidth);
    DebugOutput after;
    EXPECT_EQ(0u, leaked->Release());
    EXPECT_EQ("", after.Stop());
}

TEST(LiveObjectReport, AContextStillHeldIsReportedAndEndsTheDeviceWhenReleased)
{
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                      &device, nullptr, &context));
    const D3D11_BUFFER_DESC desc {16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    ASSERT_EQ(S_OK, device->CreateBuffer(&desc, nullptr, &buffer));
    context->PSSetConstantBuffers(0, 1, &buffer);
    // Now the binding alone holds the buffer, so reading it back after the device's release shows
    // that the context kept its state.
    buffer->Release();

    DebugOutput output;
    EXPECT_EQ(0u, device->Release());
    const std::string report = output.Stop();
    EXPECT_NE(std::string::npos, report.find("Live ID3D11DeviceContext")) << report;

    // The context still works on its bindings, and its last release ends everything quietly.
    ID3D11Buffer* bound = nullptr;
    context->PSGetConstantBuffers(0, 1, &bound);
    EXPECT_EQ(buffer, bound);
    bound->Release();
    DebugOutput after;
    // This takes the binding down too, and with it the buffer's last reference, so nothing is left
    // to report.
    EXPECT_EQ(0u, context->Release());
    EXPECT_EQ("", after.Stop());
}

} // namespace
} // namespace d3d11_test
