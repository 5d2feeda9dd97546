/*
 * Wraps one Direct3D buffer that the CPU fills by mapping it. Create makes the buffer on the
 * manager's device, and Update writes through the same manager's context, so the manager must
 * outlive this object. Update needs the buffer and so cannot follow Release.
 */
#include "constantbuffer.h"

#include <stdio.h>
#include <string.h>

#include "checkresult.h"
#include "devicemanager.h"

ConstantBuffer* ConstantBuffer::Create(DeviceManager* pDeviceManager, UINT byteWidth)
{
    ConstantBuffer* pConstBuf = new ConstantBuffer;
    pConstBuf->mpDeviceManager = pDeviceManager;

    D3D11_BUFFER_DESC bd = {};
    bd.ByteWidth = byteWidth;
    bd.Usage = D3D11_USAGE_DYNAMIC;
    bd.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    bd.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    bd.MiscFlags = 0;
    bd.StructureByteStride = 0;

    HRESULT hr = pConstBuf->mpDeviceManager->mpDevice->CreateBuffer(&bd, NULL, &pConstBuf->mpBuffer);
    CheckResult(hr, __FILE__, __LINE__,
                L"hr = pConstBuf->mpDeviceManager->mpDevice->CreateBuffer( &bd, NULL, &pConstBuf->mpBuffer )");
    if (FAILED(hr))
    {
        // No buffer was made, so deleting the wrapper is all the cleanup there is.
        delete pConstBuf;
        return NULL;
    }
    return pConstBuf;
}

void ConstantBuffer::Update(const void* pData, UINT count)
{
    // Writing past the mapped memory would corrupt whatever lies behind it.
    D3D11_BUFFER_DESC bd;
    mpBuffer->GetDesc(&bd);
    // A count equal to the width passes: 64 bytes fit a 64-byte buffer, 80 are refused.
    if (count > bd.ByteWidth)
    {
        char line[128];
        snprintf(line, sizeof(line),
                 "ConstantBuffer::Update: %u bytes do not fit the %u-byte buffer; nothing written\n", count,
                 bd.ByteWidth);
        OutputDebugStringA(line);
        return;
    }

    D3D11_MAPPED_SUBRESOURCE subRes;
    // Discard hands out fresh memory, so draws already queued keep the old values; bytes beyond
    // count are left undefined.
    HRESULT hr = mpDeviceManager->mpContext->Map(mpBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &subRes);
    CheckResult(hr, __FILE__, __LINE__,
                L"hr = mpDeviceManager->mpContext->Map(mpBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &subRes)");
    if (SUCCEEDED(hr))
        memcpy(subRes.pData, pData, count);
    mpDeviceManager->mpContext->Unmap(mpBuffer, 0);
}

// Frees the GPU buffer only; the wrapper itself stays allocated.
void ConstantBuffer::Release()
{
    SafeRelease(mpBuffer);
}
