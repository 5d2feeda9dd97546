#include "framework_scene.h"

#include <windows.h>
#include <d3d11.h>

#include <epoxy/gl.h>

#include <cstring>

#include "demo.h"
#include "devicemanager.h"

namespace {

// What the module instance handle points at; nothing reads through it.
HINSTANCE__ gModule {};

} // namespace

namespace bench {

FrameworkScene::FrameworkScene() = default;
FrameworkScene::~FrameworkScene() = default;

bool FrameworkScene::Create()
{
    mDemo = std::make_unique<Demo>(&gModule);
    mDemo->Init();
    return mDemo->mpDeviceManager && mDemo->mpEffect && mDemo->mpConstantBuffer && mDemo->mpMesh;
}

void FrameworkScene::DrawFrame()
{
    mDemo->Update(0.0f);
    mDemo->Render();
}

void FrameworkScene::Finish()
{
    mDemo->mpDeviceManager->mpContext->Flush();
    glFinish(); // the stand-in's context is current after its calls
}

std::vector<uint32_t> FrameworkScene::ReadFrame()
{
    std::vector<uint32_t> pixels;
    DeviceManager& device = *mDemo->mpDeviceManager;
    ID3D11Texture2D* backBuffer = NULL;
    if (FAILED(device.mpSwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), (LPVOID*)&backBuffer)))
        return pixels;
    D3D11_TEXTURE2D_DESC desc {};
    backBuffer->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = NULL;
    if (SUCCEEDED(device.mpDevice->CreateTexture2D(&desc, NULL, &staging))) {
        device.mpContext->CopyResource(staging, backBuffer);
        D3D11_MAPPED_SUBRESOURCE mapped {};
        if (SUCCEEDED(device.mpContext->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
            pixels.resize(size_t(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y)
                std::memcpy(&pixels[size_t(y) * desc.Width],
                            static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch, desc.Width * 4);
            device.mpContext->Unmap(staging, 0);
        }
        staging->Release();
    }
    backBuffer->Release();
    return pixels;
}

} // namespace bench
