// Triangle patches passed through a hull and a domain shader unchanged (tessellation factor 1),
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
    float edges[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};

ControlPoint VSMain(VertexInput input)
{
    ControlPoint output;
    output.position = input.position;
    return output;
}

PatchConstants PatchConstantsMain(InputPatch<ControlPoint, 3> patch)
{
    PatchConstants output;
    output.edges[0] = 1.0;
    output.edges[1] = 1.0;
    output.edges[2] = 1.0;
    output.inside = 1.0;
    return output;
}

[domain("tri")]
[partitioning("integer")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("PatchConstantsMain")]
ControlPoint HSMain(InputPatch<ControlPoint, 3> patch, uint id : SV_OutputControlPointID)
{
    return patch[id];
}

[domain("tri")]
float4 DSMain(PatchConstants constants, float3 barycentric : SV_DomainLocation,
              const OutputPatch<ControlPoint, 3> patch) : SV_POSITION
{
    float3 position = barycentric.x * patch[0].position + barycentric.y * patch[1].position +
                      barycentric.z * patch[2].position;
    return float4(position, 1.0);
}

float4 PSMain(float4 position : SV_POSITION) : SV_TARGET
{
    return colour;
}
