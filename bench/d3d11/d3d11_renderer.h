// The scenes drawn through the Direct3D 11 stand-in, as the framework draws its meshes.
#pragma once

#include <d3d11.h>

#include <vector>

#include "bench_scene.h"

namespace bench {

class D3D11Renderer {
public:
    // False (after a message on stderr) when the device or its objects cannot be made.
    bool Create();
    ~D3D11Renderer();

    void DrawGrid(int frame);
    void DrawSmallQuads();
    // Waits until the GPU has finished the frame, so that frames are timed whole.
    void Finish();
    // The target's pixels, RGBA8 rows from the top, read back through a staging copy.
    std::vector<uint32_t> ReadTarget();

private:
    void BeginFrame();
    void UpdateConstants(const FrameConstants& constants);

    ID3D11Device* mDevice = nullptr;
    ID3D11DeviceContext* mContext = nullptr;
    ID3D11Texture2D* mTarget = nullptr;
    ID3D11RenderTargetView* mTargetView = nullptr;
    ID3D11Texture2D* mDepth = nullptr;
    ID3D11DepthStencilView* mDepthView = nullptr;
    ID3D11VertexShader* mVertexShader = nullptr;
    ID3D11PixelShader* mPixelShader = nullptr;
    ID3D11InputLayout* mLayout = nullptr;
    ID3D11Buffer* mVertices = nullptr;
    ID3D11Buffer* mIndices = nullptr;
    ID3D11Buffer* mConstants = nullptr;
    ID3D11Texture2D* mTexture = nullptr;
    ID3D11ShaderResourceView* mTextureView = nullptr;
    ID3D11SamplerState* mSampler = nullptr;
    ID3D11RasterizerState* mRasterizer = nullptr;
    ID3D11DepthStencilState* mDepthState = nullptr;
    UINT mIndexCount = 0;
};

} // namespace bench
