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
void GSMain(triangle ControlPoint input[3], inout TriangleStream<ControlPoint> stream)
{
    for (int i = 0; i < 3; ++i)
        stream.Append(input[i]);
}

struct PatchConstants
{
    float edges[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};

PatchConstants PatchConstantsMain(InputPatch<ControlPoint, 3> patch)
{
    PatchConstants constants;
    constants.edges[0] = 1.0;
    constants.edges[1] = 1.0;
    constants.edges[2] = 1.0;
    constants.inside = 1.0;
    return constants;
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
ControlPoint DSMain(PatchConstants constants, float3 barycentric : SV_DomainLocation,
                    const OutputPatch<ControlPoint, 3> patch)
{
    ControlPoint output;
    output.position = barycentric.x * patch[0].position + barycentric.y * patch[1].position +
                      barycentric.z * patch[2].position;
    output.texCoord = barycentric.x * patch[0].texCoord + barycentric.y * patch[1].texCoord +
                      barycentric.z * patch[2].texCoord;
    return output;
}

RWStructuredBuffer<float> results : register(u0);

[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID)
{
    results[id.x] = results[id.x] * 2.0;
}
