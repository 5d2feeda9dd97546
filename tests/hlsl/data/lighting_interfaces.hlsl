// Dynamic shader linkage as Microsoft's "Interfaces and Classes" page lays it out: a light
// interface, classes implementing it (one derived from another), their instances in a constant
// buffer, and interface variables the application binds to them.
interface iBaseLight
{
    float3 IlluminateAmbient(float3 vNormal);
    float3 IlluminateDiffuse(float3 vNormal);
};

interface iBaseMaterial
{
    float3 GetAmbientColor();
};

class cAmbientLight : iBaseLight
{
    float3 m_vLightColor;
    bool m_bEnable;
    float3 IlluminateAmbient(float3 vNormal) { return m_bEnable ? m_vLightColor : (float3)0; }
    float3 IlluminateDiffuse(float3 vNormal) { return (float3)0; }
};

class cHemiAmbientLight : cAmbientLight
{
    float4 m_vGroundColor;
    float4 m_vDirUp;
    float3 IlluminateAmbient(float3 vNormal)
    {
        float thetha = (dot(vNormal, m_vDirUp.xyz) + 1.0f) / 2.0f;
        return lerp(m_vGroundColor.xyz, m_vLightColor, thetha);
    }
};

class cDirectionalLight : cAmbientLight
{
    float4 m_vLightDir;
    float3 IlluminateDiffuse(float3 vNormal) { return m_vLightColor * saturate(dot(vNormal, m_vLightDir.xyz)); }
};

class cPlainMaterial : iBaseMaterial
{
    float3 GetAmbientColor() { return float3(1.0f, 1.0f, 1.0f); }
};

class cHalfMaterial : iBaseMaterial
{
    float3 GetAmbientColor() { return float3(0.5f, 0.5f, 0.5f); }
};

cbuffer cbPerFrame : register(b0)
{
    cAmbientLight g_ambientLight;
    cHemiAmbientLight g_hemiAmbientLight;
    cDirectionalLight g_directionalLights[2];
    float4 g_vNormal;
};

iBaseLight g_abstractAmbientLighting;
iBaseLight g_abstractDirectLighting[2];
iBaseMaterial g_abstractMaterial;

float4 PSMain(float4 position : SV_Position) : SV_Target
{
    float3 normal = g_vNormal.xyz;
    float3 light = g_abstractAmbientLighting.IlluminateAmbient(normal);
    for (uint i = 0; i < 2; ++i)
        light += g_abstractDirectLighting[i].IlluminateDiffuse(normal);
    return float4(light * g_abstractMaterial.GetAmbientColor(), 1.0f);
}
