// The IDXGISurface face of 2D textures: one COM object with the texture, offered only for one
// mip level and one array slice, describing and mapping the texture's only subresource.
#include <d3d11.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

constexpr UINT kWidth = 8;
constexpr UINT kHeight = 4;

D3D11_TEXTURE2D_DESC Desc(D3D11_USAGE usage, UINT cpuAccess, UINT bindFlags = 0)
{
    D3D11_TEXTURE2D_DESC desc {};
    desc.Width = kWidth;
    desc.Height = kHeight;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.Usage = usage;
    desc.BindFlags = bindFlags;
    desc.CPUAccessFlags = cpuAccess;
    return desc;
}

D3D11_TEXTURE2D_DESC DefaultDesc()
{
    return Desc(D3D11_USAGE_DEFAULT, 0, D3D11_BIND_SHADER_RESOURCE);
}

ULONG CountOf(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

class Surfaces : public DeviceTest {
protected:
    ID3D11Texture2D* MakeTexture(const D3D11_TEXTURE2D_DESC& desc)
    {
        ID3D11Texture2D* texture = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &texture));
        return texture;
    }
    IDXGISurface* SurfaceOf(ID3D11Texture2D* texture)
    {
        IDXGISurface* surface = nullptr;
        EXPECT_EQ(S_OK, texture->QueryInterface(__uuidof(IDXGISurface), reinterpret_cast<void**>(&surface)));
        return surface;
    }
};

TEST_F(Surfaces, SurfaceAndTextureAreOneObjectWithOneCount)
{
    Ref<ID3D11Texture2D> texture(MakeTexture(DefaultDesc()));
    ASSERT_TRUE(texture);
    IDXGISurface* surface = SurfaceOf(texture.get());
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(2u, CountOf(texture.get()));
    EXPECT_EQ(3u, surface->AddRef());
    EXPECT_EQ(2u, texture->Release());

    Ref<ID3D11Texture2D> back;
    ASSERT_EQ(S_OK, surface->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&back)));
    EXPECT_EQ(texture.get(), back.get());
    Ref<IUnknown> fromTexture;
    Ref<IUnknown> fromSurface;
    ASSERT_EQ(S_OK, texture->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&fromTexture)));
    ASSERT_EQ(S_OK, surface->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&fromSurface)));
    EXPECT_EQ(fromTexture.get(), fromSurface.get());
    Ref<IDXGIObject> object;
    ASSERT_EQ(S_OK, texture->QueryInterface(__uuidof(IDXGIObject), reinterpret_cast<void**>(&object)));
    EXPECT_EQ(static_cast<IDXGIObject*>(surface), object.get());
    back.Reset();
    fromTexture.Reset();
    fromSurface.Reset();
    object.Reset();

    // The last reference may be the surface's: the texture lives until it goes.
    texture.Reset();
    DXGI_SURFACE_DESC desc {};
    EXPECT_EQ(S_OK, surface->GetDesc(&desc));
    EXPECT_EQ(kWidth, desc.Width);
    EXPECT_EQ(0u, surface->Release());
}

TEST_F(Surfaces, OnlyOneLevelOneSliceTexturesHaveTheFace)
{
    struct Case {
        const char* name;
        UINT mipLevels;
        UINT arraySize;
    };
    for (const Case& c : {Case {"two mip levels", 2, 1}, Case {"full mip chain", 0, 1}, Case {"two slices", 1, 2}}) {
        SCOPED_TRACE(c.name);
        D3D11_TEXTURE2D_DESC desc = DefaultDesc();
        desc.MipLevels = c.mipLevels;
        desc.ArraySize = c.arraySize;
        Ref<ID3D11Texture2D> texture(MakeTexture(desc));
        ASSERT_TRUE(texture);
        for (REFIID iid : {__uuidof(IDXGISurface), __uuidof(IDXGIDeviceSubObject), __uuidof(IDXGIObject)}) {
            void* surface = &desc;
            EXPECT_EQ(E_NOINTERFACE, texture->QueryInterface(iid, &surface));
            EXPECT_EQ(nullptr, surface);
        }
        EXPECT_EQ(1u, CountOf(texture.get()));
    }

    D3D11_TEXTURE1D_DESC lineDesc {
        kWidth, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    Ref<ID3D11Texture1D> line;
    ASSERT_EQ(S_OK, mDevice->CreateTexture1D(&lineDesc, nullptr, &line));
    void* surface = nullptr;
    EXPECT_EQ(E_NOINTERFACE, line->QueryInterface(__uuidof(IDXGISurface), &surface));
}

TEST_F(Surfaces, GetDescTellsSizeFormatAndSamples)
{
    D3D11_TEXTURE2D_DESC desc = Desc(D3D11_USAGE_DEFAULT, 0, D3D11_BIND_RENDER_TARGET);
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc = {4, 0};
    Ref<ID3D11Texture2D> texture(MakeTexture(desc));
    ASSERT_TRUE(texture);
    Ref<IDXGISurface> surface(SurfaceOf(texture.get()));
    ASSERT_TRUE(surface);
    DXGI_SURFACE_DESC told {};
    ASSERT_EQ(S_OK, surface->GetDesc(&told));
    EXPECT_EQ(kWidth, told.Width);
    EXPECT_EQ(kHeight, told.Height);
    EXPECT_EQ(DXGI_FORMAT_B8G8R8A8_UNORM, told.Format);
    EXPECT_EQ(4u, told.SampleDesc.Count);
    EXPECT_EQ(0u, told.SampleDesc.Quality);
}

TEST_F(Surfaces, WhatIsWrittenThroughTheSurfaceIsWhatTheContextReads)
{
    Ref<ID3D11Texture2D> staging(MakeTexture(Desc(D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE)));
    ASSERT_TRUE(staging);
    Ref<IDXGISurface> surface(SurfaceOf(staging.get()));
    ASSERT_TRUE(surface);
    DXGI_MAPPED_RECT rect {};
    ASSERT_EQ(S_OK, surface->Map(&rect, DXGI_MAP_WRITE));
    ASSERT_NE(nullptr, rect.pBits);
    ASSERT_GE(rect.Pitch, INT(kWidth * 4));
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            const uint8_t texel[4] = {uint8_t(x * 30), uint8_t(y * 60), uint8_t(x + y), 255};
            std::memcpy(rect.pBits + y * rect.Pitch + x * 4, texel, 4);
        }
    ASSERT_EQ(S_OK, surface->Unmap());

    // Through the GPU and back: the written texels are the texture's contents, not a copy's.
    Ref<ID3D11Texture2D> onGpu(MakeTexture(DefaultDesc()));
    ASSERT_TRUE(onGpu);
    mContext->CopyResource(onGpu.get(), staging.get());
    const std::vector<Rgba> read = ReadPixels(onGpu.get());
    ASSERT_EQ(size_t(kWidth * kHeight), read.size());
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
            EXPECT_EQ((Rgba {uint8_t(x * 30), uint8_t(y * 60), uint8_t(x + y), 255}), read[y * kWidth + x])
                << x << "," << y;

    // And a readable surface sees what the context copied into it.
    Ref<ID3D11Texture2D> readable(MakeTexture(Desc(D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ)));
    ASSERT_TRUE(readable);
    mContext->CopyResource(readable.get(), onGpu.get());
    Ref<IDXGISurface> readSurface(SurfaceOf(readable.get()));
    ASSERT_TRUE(readSurface);
    ASSERT_EQ(S_OK, readSurface->Map(&rect, DXGI_MAP_READ));
    EXPECT_EQ((Rgba {7 * 30, 3 * 60, 10, 255}), *reinterpret_cast<const Rgba*>(rect.pBits + 3 * rect.Pitch + 7 * 4));
    EXPECT_EQ(S_OK, readSurface->Unmap());
}

TEST_F(Surfaces, MapRefusesWhatTheTextureOrTheFlagsDoNotAllow)
{
    struct Case {
        const char* name;
        D3D11_TEXTURE2D_DESC desc;
        UINT flags;
        HRESULT expected;
    };
    const Case cases[] = {
        {"no CPU access", DefaultDesc(), DXGI_MAP_READ, E_INVALIDARG},
        {"write to read-only staging", Desc(D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ), DXGI_MAP_WRITE, E_INVALIDARG},
        {"read of write-only staging", Desc(D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE), DXGI_MAP_READ, E_INVALIDARG},
        {"discard of staging", Desc(D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE), DXGI_MAP_WRITE | DXGI_MAP_DISCARD,
         E_INVALIDARG},
        {"no flags", Desc(D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ), 0, DXGI_ERROR_INVALID_CALL},
        {"discard without write", Desc(D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE, D3D11_BIND_SHADER_RESOURCE),
         DXGI_MAP_DISCARD, DXGI_ERROR_INVALID_CALL},
        {"discard and read", Desc(D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE, D3D11_BIND_SHADER_RESOURCE),
         DXGI_MAP_READ | DXGI_MAP_WRITE | DXGI_MAP_DISCARD, DXGI_ERROR_INVALID_CALL},
        {"dynamic without discard", Desc(D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE, D3D11_BIND_SHADER_RESOURCE),
         DXGI_MAP_WRITE, E_INVALIDARG},
        {"dynamic discard", Desc(D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE, D3D11_BIND_SHADER_RESOURCE),
         DXGI_MAP_WRITE | DXGI_MAP_DISCARD, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ID3D11Texture2D> texture(MakeTexture(c.desc));
        ASSERT_TRUE(texture);
        Ref<IDXGISurface> surface(SurfaceOf(texture.get()));
        ASSERT_TRUE(surface);
        DebugOutput quiet;
        DXGI_MAPPED_RECT rect {};
        EXPECT_EQ(c.expected, surface->Map(&rect, c.flags));
        EXPECT_EQ(SUCCEEDED(c.expected) ? S_OK : DXGI_ERROR_INVALID_CALL, surface->Unmap());
    }
}

TEST_F(Surfaces, DeviceParentAndPrivateDataAreTheTexturesOwn)
{
    Ref<ID3D11Texture2D> texture(MakeTexture(DefaultDesc()));
    ASSERT_TRUE(texture);
    Ref<IDXGISurface> surface(SurfaceOf(texture.get()));
    ASSERT_TRUE(surface);
    Ref<ID3D11Device> device;
    ASSERT_EQ(S_OK, surface->GetDevice(__uuidof(ID3D11Device), reinterpret_cast<void**>(&device)));
    EXPECT_EQ(mDevice, device.get());
    Ref<IDXGIDevice> parent;
    ASSERT_EQ(S_OK, surface->GetParent(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&parent)));
    Ref<IDXGIDevice> dxgiDevice;
    ASSERT_EQ(S_OK, mDevice->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice)));
    EXPECT_EQ(dxgiDevice.get(), parent.get());

    const GUID key = {0x1f2e3d4c, 0x5b6a, 0x4789, {0x9a, 0x8b, 0x7c, 0x6d, 0x5e, 0x4f, 0x30, 0x21}};
    const char name[] = "sky";
    ASSERT_EQ(S_OK, surface->SetPrivateData(key, sizeof name, name));
    char read[sizeof name] {};
    UINT size = sizeof read;
    ASSERT_EQ(S_OK, texture->GetPrivateData(key, &size, read));
    EXPECT_STREQ(name, read);
}

} // namespace
} // namespace d3d11_test
