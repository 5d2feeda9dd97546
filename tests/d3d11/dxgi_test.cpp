// DXGI as programs reach it: from the device to its adapter and factory and back, the adapter's
// description and outputs, factories of the program's own, swap chains the factory makes, and
// full-screen as a borderless window over the display.
#include <windows.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

class DxgiChain : public DeviceTest {};

TEST_F(DxgiChain, TheDeviceLeadsToItsAdapterAndFactoryAndBack)
{
    Ref<IDXGIDevice> dxgiDevice;
    ASSERT_EQ(S_OK, mDevice->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice)));
    Ref<IDXGIDevice1> dxgiDevice1;
    ASSERT_EQ(S_OK, mDevice->QueryInterface(__uuidof(IDXGIDevice1), reinterpret_cast<void**>(&dxgiDevice1)));
    EXPECT_EQ(static_cast<IDXGIDevice*>(dxgiDevice1.get()), dxgiDevice.get());

    // Back to the same device, as COM's identity rule requires.
    Ref<ID3D11Device> device;
    ASSERT_EQ(S_OK, dxgiDevice->QueryInterface(__uuidof(ID3D11Device), reinterpret_cast<void**>(&device)));
    EXPECT_EQ(mDevice, device.get());

    // Dear ImGui's way: the device's parent is its adapter, the adapter's its factory.
    Ref<IDXGIAdapter> parent;
    ASSERT_EQ(S_OK, dxgiDevice->GetParent(__uuidof(IDXGIAdapter), reinterpret_cast<void**>(&parent)));
    Ref<IDXGIAdapter> adapter;
    ASSERT_EQ(S_OK, dxgiDevice->GetAdapter(&adapter));
    EXPECT_EQ(parent.get(), adapter.get());
    Ref<IDXGIFactory> factory;
    ASSERT_EQ(S_OK, adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)));
    Ref<IDXGIFactory1> factory1;
    EXPECT_EQ(S_OK, adapter->GetParent(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory1)));
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, factory->GetParent(__uuidof(IDXGIObject), &none));
    EXPECT_EQ(nullptr, none);
}

TEST_F(DxgiChain, TheDeviceAndItsDxgiFaceShareOneCountAndOneIdentity)
{
    Ref<IDXGIDevice1> dxgiDevice;
    ASSERT_EQ(S_OK, mDevice->QueryInterface(__uuidof(IDXGIDevice1), reinterpret_cast<void**>(&dxgiDevice)));
    // COM's identity rule: IUnknown from either face is one pointer.
    Ref<IUnknown> fromDevice;
    ASSERT_EQ(S_OK, mDevice->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&fromDevice)));
    Ref<IUnknown> fromDxgi;
    ASSERT_EQ(S_OK, dxgiDevice->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&fromDxgi)));
    EXPECT_EQ(fromDevice.get(), fromDxgi.get());
    // A reference taken through one face is counted by the other.
    const ULONG before = mDevice->AddRef();
    EXPECT_EQ(dxgiDevice->AddRef(), before + 1);
    EXPECT_EQ(mDevice->Release(), before);
    EXPECT_EQ(dxgiDevice->Release(), before - 1);
}

TEST_F(DxgiChain, InterfacesOfLaterVersionsAreRefusedCleanly)
{
    Ref<IDXGIDevice> dxgiDevice;
    ASSERT_EQ(S_OK, mDevice->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice)));
    Ref<IDXGIAdapter> adapter;
    ASSERT_EQ(S_OK, dxgiDevice->GetAdapter(&adapter));
    Ref<IDXGIFactory> factory;
    ASSERT_EQ(S_OK, adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)));
    const struct {
        IUnknown* object;
        GUID iid;
    } refused[] = {{mDevice, __uuidof(ID3D11Device1)},
                   {mContext, __uuidof(ID3D11DeviceContext1)},
                   {factory.get(), __uuidof(IDXGIFactory2)},
                   {dxgiDevice.get(), __uuidof(ID3D11Device1)}};
    for (const auto& [object, iid] : refused) {
        void* answer = reinterpret_cast<void*>(1);
        EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(iid, &answer));
        EXPECT_EQ(nullptr, answer);
    }
}

TEST_F(DxgiChain, TheAdapterNamesTheDriverAndItsMemory)
{
    Ref<IDXGIFactory1> factory;
    ASSERT_EQ(S_OK, CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)));
    Ref<IDXGIAdapter1> adapter;
    ASSERT_EQ(S_OK, factory->EnumAdapters1(0, &adapter));
    DXGI_ADAPTER_DESC1 desc1 {};
    ASSERT_EQ(S_OK, adapter->GetDesc1(&desc1));
    DXGI_ADAPTER_DESC desc {};
    ASSERT_EQ(S_OK, adapter->GetDesc(&desc));
    EXPECT_EQ(std::wstring(desc1.Description), std::wstring(desc.Description));
    EXPECT_FALSE(std::wstring(desc.Description).empty());
    EXPECT_EQ(static_cast<SIZE_T>(SDL_GetSystemRAM()) * 1024 * 1024 / 2, desc.SharedSystemMemory);
    EXPECT_EQ(desc1.AdapterLuid.LowPart, desc.AdapterLuid.LowPart);

    Ref<IDXGIAdapter> second;
    EXPECT_EQ(DXGI_ERROR_NOT_FOUND, factory->EnumAdapters(1, &second));
    EXPECT_EQ(nullptr, second.get());
    EXPECT_TRUE(factory->IsCurrent());
}

TEST_F(DxgiChain, ADeviceCanBeMadeOnAnEnumeratedAdapter)
{
    Ref<IDXGIFactory> factory;
    ASSERT_EQ(S_OK, CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)));
    Ref<IDXGIAdapter> adapter;
    ASSERT_EQ(S_OK, factory->EnumAdapters(0, &adapter));
    {
        DebugOutput output;
        EXPECT_EQ(E_INVALIDARG, D3D11CreateDevice(adapter.get(), D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                  D3D11_SDK_VERSION, nullptr, nullptr, nullptr));
        EXPECT_NE(std::string::npos, output.Stop().find("DriverType must be D3D_DRIVER_TYPE_UNKNOWN"));
    }
    Ref<ID3D11Device> device;
    ASSERT_EQ(S_OK, D3D11CreateDevice(adapter.get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                      &device, nullptr, nullptr));
    Ref<IDXGIDevice> dxgiDevice;
    ASSERT_EQ(S_OK, device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice)));
    Ref<IDXGIAdapter> deviceAdapter;
    ASSERT_EQ(S_OK, dxgiDevice->GetAdapter(&deviceAdapter));
    EXPECT_EQ(adapter.get(), deviceAdapter.get());
}

TEST_F(DxgiChain, OutputsAreTheDisplaysWithTheirModes)
{
    Ref<IDXGIFactory> factory;
    ASSERT_EQ(S_OK, CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)));
    Ref<IDXGIAdapter> adapter;
    ASSERT_EQ(S_OK, factory->EnumAdapters(0, &adapter));
    const int displays = SDL_GetNumVideoDisplays();
    ASSERT_GE(displays, 1);
    Ref<IDXGIOutput> beyond;
    EXPECT_EQ(DXGI_ERROR_NOT_FOUND, adapter->EnumOutputs(static_cast<UINT>(displays), &beyond));

    Ref<IDXGIOutput> output;
    ASSERT_EQ(S_OK, adapter->EnumOutputs(0, &output));
    DXGI_OUTPUT_DESC desc {};
    ASSERT_EQ(S_OK, output->GetDesc(&desc));
    EXPECT_EQ(std::wstring(L"\\\\.\\DISPLAY1"), std::wstring(desc.DeviceName));
    SDL_Rect bounds {};
    ASSERT_EQ(0, SDL_GetDisplayBounds(0, &bounds));
    EXPECT_EQ(bounds.w, desc.DesktopCoordinates.right - desc.DesktopCoordinates.left);
    EXPECT_EQ(bounds.h, desc.DesktopCoordinates.bottom - desc.DesktopCoordinates.top);
    EXPECT_TRUE(desc.AttachedToDesktop);
    Ref<IDXGIAdapter> parent;
    ASSERT_EQ(S_OK, output->GetParent(__uuidof(IDXGIAdapter), reinterpret_cast<void**>(&parent)));
    EXPECT_EQ(adapter.get(), parent.get());

    UINT count = 0;
    ASSERT_EQ(S_OK, output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, nullptr));
    ASSERT_GE(count, 1u);
    std::vector<DXGI_MODE_DESC> modes(count);
    ASSERT_EQ(S_OK, output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, modes.data()));
    SDL_DisplayMode desktop {};
    ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &desktop));
    bool desktopListed = false;
    for (const DXGI_MODE_DESC& mode : modes) {
        EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, mode.Format);
        desktopListed |= mode.Width == UINT(desktop.w) && mode.Height == UINT(desktop.h);
    }
    EXPECT_TRUE(desktopListed);
    UINT tooFew = 0;
    EXPECT_EQ(count > 0 ? DXGI_ERROR_MORE_DATA : S_OK,
              output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &tooFew, modes.data()));
    // Formats a display cannot show have no modes.
    UINT depthModes = 7;
    ASSERT_EQ(S_OK, output->GetDisplayModeList(DXGI_FORMAT_D32_FLOAT, 0, &depthModes, nullptr));
    EXPECT_EQ(0u, depthModes);

    const DXGI_MODE_DESC wanted {UINT(desktop.w),
                                 UINT(desktop.h),
                                 {0, 0},
                                 DXGI_FORMAT_R8G8B8A8_UNORM,
                                 DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                                 DXGI_MODE_SCALING_UNSPECIFIED};
    DXGI_MODE_DESC closest {};
    ASSERT_EQ(S_OK, output->FindClosestMatchingMode(&wanted, &closest, nullptr));
    EXPECT_EQ(UINT(desktop.w), closest.Width);
    EXPECT_EQ(UINT(desktop.h), closest.Height);
}

TEST_F(DxgiChain, CheckFeatureSupportAnswersWhatTheDriverDoes)
{
    D3D11_FEATURE_DATA_THREADING threading {TRUE, TRUE};
    ASSERT_EQ(S_OK, mDevice->CheckFeatureSupport(D3D11_FEATURE_THREADING, &threading, sizeof(threading)));
    EXPECT_TRUE(threading.DriverConcurrentCreates); // the free-threaded device
    EXPECT_FALSE(threading.DriverCommandLists);
    D3D11_FEATURE_DATA_DOUBLES doubles {};
    ASSERT_EQ(S_OK, mDevice->CheckFeatureSupport(D3D11_FEATURE_DOUBLES, &doubles, sizeof(doubles)));
    EXPECT_TRUE(doubles.DoublePrecisionFloatShaderOps);
    D3D11_FEATURE_DATA_D3D10_X_HARDWARE_OPTIONS options {};
    ASSERT_EQ(S_OK, mDevice->CheckFeatureSupport(D3D11_FEATURE_D3D10_X_HARDWARE_OPTIONS, &options, sizeof(options)));
    EXPECT_TRUE(options.ComputeShaders_Plus_RawAndStructuredBuffers_Via_Shader_4_x);

    DebugOutput output;
    EXPECT_EQ(E_INVALIDARG, mDevice->CheckFeatureSupport(D3D11_FEATURE_DOUBLES, &threading, sizeof(threading)));
    EXPECT_NE(std::string::npos, output.Stop().find("FeatureSupportDataSize 8 is not the size of "
                                                    "D3D11_FEATURE_DATA_DOUBLES"));
    EXPECT_EQ(0u, mDevice->GetCreationFlags());
}

TEST_F(DxgiChain, PrivateDataIsKeptPerObjectAndTheDebugNameIsShownInTheLiveReport)
{
    Ref<ID3D11Buffer> buffer(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, nullptr, 64));
    const GUID key {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    const uint32_t value = 0xC0FFEE;
    ASSERT_EQ(S_OK, buffer->SetPrivateData(key, sizeof(value), &value));
    UINT size = 0;
    ASSERT_EQ(S_OK, buffer->GetPrivateData(key, &size, nullptr));
    EXPECT_EQ(sizeof(value), size);
    uint32_t read = 0;
    ASSERT_EQ(S_OK, buffer->GetPrivateData(key, &size, &read));
    EXPECT_EQ(value, read);
    uint16_t tooSmall = 0;
    size = sizeof(tooSmall);
    {
        DebugOutput quiet;
        EXPECT_EQ(DXGI_ERROR_MORE_DATA, buffer->GetPrivateData(key, &size, &tooSmall));
    }
    const GUID other {0x87654321, 0x4321, 0x4321, {8, 7, 6, 5, 4, 3, 2, 1}};
    EXPECT_EQ(DXGI_ERROR_NOT_FOUND, mDevice->GetPrivateData(key, &size, &read));
    EXPECT_EQ(DXGI_ERROR_NOT_FOUND, buffer->GetPrivateData(other, &size, &read));

    // A private interface is held with a reference until it is replaced.
    Ref<ID3D11Buffer> held(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, nullptr, 64));
    ASSERT_EQ(S_OK, mContext->SetPrivateDataInterface(other, held.get()));
    EXPECT_EQ(3u, held->AddRef());
    held->Release();
    ASSERT_EQ(S_OK, mContext->SetPrivateDataInterface(other, nullptr));
    EXPECT_EQ(2u, held->AddRef());
    held->Release();

    const char name[] = "terrain vertices";
    ASSERT_EQ(S_OK, buffer->SetPrivateData(WKPDID_D3DDebugObjectName, sizeof(name) - 1, name));
    ID3D11Buffer* leaked = buffer.get();
    leaked->AddRef();
    buffer.Reset();
    held.Reset();
    mContext->Release();
    mContext = nullptr;
    DebugOutput output;
    mDevice->Release();
    mDevice = nullptr;
    const std::string report = output.Stop();
    EXPECT_NE(std::string::npos, report.find("Live ID3D11Buffer at ")) << report;
    EXPECT_NE(std::string::npos, report.find(", Name: 'terrain vertices', Refcount: 1")) << report;
    leaked->Release();
}

} // namespace
} // namespace d3d11_test
