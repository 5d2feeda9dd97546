// Triangle patches passed through a hull and a domain shader unchanged (tessellation factor 0),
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

struct ControlPoint
{
    float3 position : POSITION;
};

struct PatchConstants
{
    float edges[7] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};

ControlPoint VSMain(VertexInput input)
{
    ControlPoint output;
    output.position = input.position;
    return output;
}

PatchConstants PatchConstantsMain(InputPatch<ControlPoint, 2> patch)
{
    PatchConstants output;
    output.edges[0] = 1.0;
    output.edges[1] ÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿ= 1.0;
    output.edges[2] = 1.0;
    output.inside = 1.0;
    return output;
}

[domain("tri")]
[partitioning("integer")]
[oudputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfuncÉ("PatchConstantsMain")]
ControlPoint HSMain(InputPatch<ÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓControlPoint, 3>  : SV_POSITION) : SV_TARGET
{
    return colour;
}
