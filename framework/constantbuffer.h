// A dynamic GPU constant buffer of fixed byte width that the CPU rewrites whole.
#pragma once

#include <windows.h>
#include <d3d11.h>

class DeviceManager;

class ConstantBuffer
{
public:
    // Null, after one trace, when the platform refuses the width (constant buffers take
    // multiples of 16 bytes).
    static ConstantBuffer* Create(DeviceManager* pDeviceManager, UINT byteWidth);

    // Replaces the content with count bytes from pData; a count beyond the buffer's width is
    // refused with a debugger line.
    void Update(const void* pData, UINT count);
    ID3D11Buffer* GetBuffer() const { return mpBuffer; }
    void Release();

    ID3D11Buffer* mpBuffer = NULL;
    DeviceManager* mpDeviceManager = NULL;
};
