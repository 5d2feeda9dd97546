// Built with nothing but pkg-config's flags for the installed stand-ins: a device, a vertex
// shader compiled from memory, a matrix product and a result-code name, one of each library.
#include <windows.h>
#include <d3d11.h>
#include <d3dx11.h>
#include <dxerr.h>
#include <xnamath.h>

#include <cstdio>

int main()
{
    ID3D11Device* device = nullptr;
    HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                   &device, nullptr, nullptr);
    if (FAILED(hr)) {
        std::fprintf(stderr, "D3D11CreateDevice failed: %ls\n", DXGetErrorStringW(hr));
        return 1;
    }

    const char source[] = "float4 VSMain(float4 position : POSITION) : SV_POSITION { return position; }";
    ID3D10Blob* code = nullptr;
    hr = D3DX11CompileFromMemory(source, sizeof(source) - 1, "probe.hlsl", nullptr, nullptr, "VSMain", "vs_4_0", 0, 0,
                                 nullptr, &code, nullptr, nullptr);
    ID3D11VertexShader* shader = nullptr;
    if (SUCCEEDED(hr)) {
        hr = device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader);
        code->Release();
    }
    if (shader)
        shader->Release();
    device->Release();

    const XMMATRIX twice = XMMatrixMultiply(XMMatrixIdentity(), XMMatrixIdentity());
    XMFLOAT4X4 stored;
    XMStoreFloat4x4(&stored, twice);
    std::printf("vertex shader: %ls, matrix diagonal: %g %g %g %g\n", DXGetErrorStringW(hr), stored._11, stored._22,
                stored._33, stored._44);
    return FAILED(hr) ? 1 : 0;
}
