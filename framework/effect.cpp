/*
 * Compiles the stages of an HLSL file into Direct3D 11 shaders and binds them together for
 * drawing. Create runs CompileShader for each stage that has an entry point, and CompileShader
 * passes the compiled blob to CreateStageShader, which makes the device object. A failure in
 * either step comes back as false, and Create then undoes the stages already built and returns
 * null. Release has to be called before an Effect is deleted, because the class has no destructor
 * to let go of its shaders and byte code.
 */
#include "effect.h"

#include <string.h>

#include <d3dx11.h>

#include "checkresult.h"
#include "devicemanager.h"

// Both tables are indexed by ShaderStage, so their order must follow the enum: HullStage is 3 and
// picks "hs_5_0" from the second table. Changing the order on one side alone would compile a stage
// against another stage's profile.
static const char* const kProfilesModel4[] = {"vs_4_0", "ps_4_0", "gs_4_0", "hs_4_0", "ds_4_0"};
static const char* const kProfilesModel5[] = {"vs_5_0", "ps_5_0", "gs_5_0", "hs_5_0", "ds_5_0"};

Effect* Effect::Create(DeviceManager* pDeviceManager, const char* pFilename, const char* pVSEntryPoint,
                       const char* pPSEntryPoint, const char* pGSEntryPoint, const char* pDSEntryPoint,
                       const char* pHSEntryPoint, bool shaderModel5)
{
    Effect* pEffect = new Effect;
    pEffect->mpDeviceManager = pDeviceManager;

    struct StageEntry
    {
        const char* pEntryPoint;
        ShaderStage stage;
    };
    // Each row names its stage explicitly because the parameters put domain before hull, while the
    // enum has hull first.
    const StageEntry stages[] = {
        {pVSEntryPoint, VertexStage}, {pPSEntryPoint, PixelStage}, {pGSEntryPoint, GeometryStage},
        {pDSEntryPoint, DomainStage}, {pHSEntryPoint, HullStage},
    };
    for (const StageEntry& entry : stages)
    {
        if (entry.pEntryPoint && !pEffect->CompileShader(pFilename, entry.pEntryPoint, entry.stage, shaderModel5))
        {
            pEffect->Release();
            delete pEffect;
            return NULL;
        }
    }
    return pEffect;
}

bool Effect::CompileShader(const char* pFilename, const char* pEntryPoint, ShaderStage stage, bool shaderModel5)
{
    const char* model = shaderModel5 ? kProfilesModel5[stage] : kProfilesModel4[stage];

    ID3D10Blob* code = NULL;
    ID3D10Blob* error = NULL;
    HRESULT hr = D3DX11CompileFromFileA(pFilename, NULL, NULL, pEntryPoint, model, 0, 0, NULL, &code, &error, NULL);
    CheckResult(hr, __FILE__, __LINE__,
                L"D3DX11CompileFromFileA( pFilename, NULL, NULL, pEntryPoint, model, 0, 0, NULL, &code, &error,NULL)");
    // A failed compilation may leave code null, so it goes through SafeRelease here, whereas the
    // success path below can call Release on it directly.
    if (FAILED(hr))
    {
        SafeRelease(code);
        SafeRelease(error);
        return false;
    }

    hr = CreateStageShader(code, stage);

    // The compiler's messages are not shown: a failed compilation shows through its trace.
    code->Release();
    SafeRelease(error);
    return SUCCEEDED(hr);
}

HRESULT Effect::CreateStageShader(ID3D10Blob* code, ShaderStage stage)
{
    ID3D11Device* pDevice = mpDeviceManager->mpDevice;
    // Starts as a failure, so a stage that matches no case is not reported as built.
    HRESULT hr = E_INVALIDARG;
    switch (stage)
    {
    case VertexStage:
        // An input layout is validated against the vertex shader's input signature, so this
        // stage's byte code must outlive the blob, which CompileShader releases right after this
        // call. The copy is stored before the shader is created; if creation fails, Create's call
        // to Release frees it.
        mByteCodeSize = (UINT)code->GetBufferSize();
        mpByteCode = new BYTE[mByteCodeSize];
        memcpy(mpByteCode, code->GetBufferPointer(), mByteCodeSize);
        hr = pDevice->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), NULL, &mpVertexShader);
        CheckResult(hr, __FILE__, __LINE__,
                    L"mpDeviceManager->mpDevice->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), "
                    L"NULL, &mpVertexShader)");
        break;
    case PixelStage:
        hr = pDevice->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), NULL, &mpPixelShader);
        CheckResult(hr, __FILE__, __LINE__,
                    L"mpDeviceManager->mpDevice->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), "
                    L"NULL, &mpPixelShader)");
        break;
    case GeometryStage:
        hr = pDevice->CreateGeometryShader(code->GetBufferPointer(), code->GetBufferSize(), NULL, &mpGeometryShader);
        CheckResult(hr, __FILE__, __LINE__,
                    L"mpDeviceManager->mpDevice->CreateGeometryShader(code->GetBufferPointer(), "
                    L"code->GetBufferSize(), NULL, &mpGeometryShader)");
        break;
    case HullStage:
        hr = pDevice->CreateHullShader(code->GetBufferPointer(), code->GetBufferSize(), NULL, &mpHullShader);
        CheckResult(hr, __FILE__, __LINE__,
                    L"mpDeviceManager->mpDevice->CreateHullShader(code->GetBufferPointer(), code->GetBufferSize(), "
                    L"NULL, &mpHullShader)");
        break;
    case DomainStage:
        hr = pDevice->CreateDomainShader(code->GetBufferPointer(), code->GetBufferSize(), NULL, &mpDomainShader);
        CheckResult(hr, __FILE__, __LINE__,
                    L"mpDeviceManager->mpDevice->CreateDomainShader(code->GetBufferPointer(), code->GetBufferSize(), "
                    L"NULL ,&mpDomainShader)");
        break;
    }
    return hr;
}

void Effect::Apply()
{
    ID3D11DeviceContext* pContext = mpDeviceManager->mpContext;
    // Null shaders are set too: a null disables its stage, so a hull or geometry shader bound by
    // another effect does not stay active for this one's draws.
    pContext->VSSetShader(mpVertexShader, NULL, 0);
    pContext->PSSetShader(mpPixelShader, NULL, 0);
    pContext->GSSetShader(mpGeometryShader, NULL, 0);
    pContext->HSSetShader(mpHullShader, NULL, 0);
    pContext->DSSetShader(mpDomainShader, NULL, 0);
}

void Effect::Release()
{
    if (mpByteCode)
    {
        delete[] mpByteCode;
        // Cleared along with the size, so that the byte code getters report null and 0 instead of
        // freed memory.
        mpByteCode = NULL;
        mByteCodeSize = 0;
    }
    SafeRelease(mpVertexShader);
    SafeRelease(mpPixelShader);
    SafeRelease(mpGeometryShader);
    SafeRelease(mpHullShader);
    SafeRelease(mpDomainShader);
}
