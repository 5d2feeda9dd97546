// The Direct3D 11 device, its immediate context, the main window's swap chain, the back-buffer
// and depth views and the fixed pipeline state of the whole system.
#pragma once

#include <windows.h>
#include <d3d11.h>

// Releases a platform interface if there is one and clears the pointer: how every framework
// object lets go of what it holds.
template <class Interface>
void SafeRelease(Interface*& pObject)
{
    if (pObject)
    {
        pObject->Release();
        pObject = NULL;
    }
}

class DeviceManager
{
public:
    // Null, after the failure trace, when the device, the swap chain or one of the two views
    // cannot be made: nothing can be drawn without them.
    static DeviceManager* Create(int width, int height, bool fixedSize, HWND window);

    // Rebuilds the back-buffer and depth views and the viewport for the new size; does nothing
    // for a fixed-size manager. False when one of the views could not be rebuilt.
    bool Resize(int width, int height);
    void Clear(float red, float green, float blue, float alpha);
    void Present();
    void BindBackBuffer();
    void Release();

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

    bool CreateBackBufferView();
    bool CreateDepthBuffer(int width, int height);
    void SetViewport(int width, int height);

    ID3D11Device* mpDevice = NULL;
    ID3D11DeviceContext* mpContext = NULL;
    IDXGISwapChain* mpSwapChain = NULL;
    ID3D11RenderTargetView* mpRenderTargetView = NULL;
    ID3D11DepthStencilView* mpRenderTargetDepth = NULL;
    ID3D11DepthStencilState* mpDepthStencilState = NULL;
    ID3D11RasterizerState* mpRasterizerState = NULL;
    ID3D11SamplerState* mpSamplerState = NULL;
    ID3D11BlendState* mpBlendState = NULL;
    bool mFixedSize = false;
    int mWidth = 0;
    int mHeight = 0;
    // Draws of the frame being built, counted by those who draw; Present keeps them as the last frame's.
    int mDrawCalls = 0;
    int mLastFrameDrawCalls = 0;

private:
    void CreateStateObjects();
    void BindStateObjects();
};
