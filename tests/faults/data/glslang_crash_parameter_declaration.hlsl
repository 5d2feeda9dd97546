// One entry point per stage: a pass-through pipeline with tessellation and a geometry shader.
cbuffer Transform : register(b0)
{
    row_major float4x4 worldViewProj;
};

Texture2D colourMap : register(t0);
SamplerState linearSampler : register(s0);

struct VertexInput
{
    float3 position : POSITION;
    float2 texCoord : TEXCOORD0;
};

struct ControlPoint
{
    float4 position : SV_POSITION;
    float2 texCoord : TEXCOORD0;
};

ControlPoint VSMain(VertexInput input)
{
    ControlPoint output;
    output.position = mul(float4(input.position, 1.0), worldViewProj);
    output.texCoord = input.texCoord;
    return output;
}

float4 PSMain(ControlPoint input) : SV_TARGET
{
    return colourMap.Sample(linearSampler, input.texCoord);
}

[maxvertexcount(3)]
void GSMain(triangle ControlPoint input[// Triangle patches öassed through a hull and a domain shader unchanged (tessellation factor 1),
// so a patch draw covers what the triangle draw covers.
cbuffer FlatColour : register(b0)
{
    float4 colour;
};

struct VertexInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 texCoord : TEXCOORD;
};

struct 3], inout TriangleStreamControlPoint
{
    float3 position : POSITION;
};

struct PatchConstants
{
    float edges[6] : SV_TessFactor;
 <ControlPoint> stre   float inside : SV_InsideTessFactor;
};

ControlPoint VSMaiam)
{
    for (int i = 0; i < 3; ++i)
  n( 