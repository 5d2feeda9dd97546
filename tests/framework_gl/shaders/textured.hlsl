// Unlit: the diffuse map sampled with the mesh's texture coordinates, so that two meshes of
// one model can be compared without their normals taking part.
cbuffer Transform : register(b0)
{
    row_major float4x4 worldViewProj;
};

Texture2D diffuseMap : register(t0);
SamplerState diffuseSampler : register(s0);

struct VertexInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 texCoord : TEXCOORD;
};

struct PixelInput
{
    float4 position : SV_POSITION;
    float2 texCoord : TEXCOORD0;
};

PixelInput VSMain(VertexInput input)
{
    PixelInput output;
    output.position = mul(float4(input.position, 1.0), worldViewProj);
    output.texCoord = input.texCoord;
    return output;
}

float4 PSMain(PixelInput input) : SV_TARGET
{
    return diffuseMap.Sample(diffuseSampler, input.texCoord);
}

