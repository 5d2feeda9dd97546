// The shaders of one draw: up to one per programmable stage, compiled at run time from one HLSL
// file, plus a private copy of the vertex shader's byte code for matching input layouts.
#pragma once

#include <windows.h>
#include <d3d11.h>

class DeviceManager;

enum ShaderStage
{
    VertexStage = 0,
    PixelStage = 1,
    GeometryStage = 2,
    HullStage = 3,
    DomainStage = 4,
};

class Effect
{
public:
    // Entry points may be null: the effect then has no shader for that stage. Null, after one
    // trace, when a stage fails to build; the stages after it are not attempted.
    static Effect* Create(DeviceManager* pDeviceManager, const char* pFilename, const char* pVSEntryPoint,
                          const char* pPSEntryPoint, const char* pGSEntryPoint, const char* pDSEntryPoint,
                          const char* pHSEntryPoint, bool shaderModel5);

    bool CompileShader(const char* pFilename, const char* pEntryPoint, ShaderStage stage, bool shaderModel5);
    void Apply();
    void Release();

    const void* GetByteCodeBufferPointer() const { return mpByteCode; }
    UINT GetByteCodeBufferSize() const { return mByteCodeSize; }

    DeviceManager* mpDeviceManager = NULL;
    BYTE* mpByteCode = NULL;
    UINT mByteCodeSize = 0;
    ID3D11VertexShader* mpVertexShader = NULL;
    ID3D11PixelShader* mpPixelShader = NULL;
    ID3D11GeometryShader* mpGeometryShader = NULL;
    ID3D11HullShader* mpHullShader = NULL;
    ID3D11DomainShader* mpDomainShader = NULL;

private:
    HRESULT CreateStageShader(ID3D10Blob* code, ShaderStage stage);
};
