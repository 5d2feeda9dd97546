// Positions are already in clip space; every pixel gets the colour in b0. Used to see which
// triangles a draw covered.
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

float4 VSMain(VertexInput input) : SV_POSITION
{
    return float4(input.position, 1.0);
}

float4 PSMain(float4 position : SV_POSITION) : SV_TARGET
{
    return colour;
}

// Needs an input the mesh layout does not provide.
float4 VSNeedsColour(float3 position : POSITION, float4 tint : COLOR) : SV_POSITION
{
    return float4(position, 1.0) * tint;
}

// Needs NORMAL as four integers: the layout's three floats do not fit.
float4 VSNeedsIntegerNormal(float3 position : POSITION, int4 normal : NORMAL) : SV_POSITION
{
    return float4(position, (float)normal.x);
}

// One triangle that covers the whole target, made from the vertex number alone.
float4 VSFullScreen(uint id : SV_VertexID) : SV_POSITION
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}

struct GeometryOutput
{
    float4 position : SV_POSITION;
};

// Passes each triangle through unchanged.
[maxvertexcount(3)]
void GSMain(triangle float4 input[3] : SV_POSITION, inout TriangleStream<GeometryOutput> stream)
{
    for (int i = 0; i < 3; ++i)
    {
        GeometryOutput output;
        output.position = input[i];
        stream.Append(output);
    }
}
