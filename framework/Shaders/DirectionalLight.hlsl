// One directional key light with a softer fill and a sky/ground ambient, over a diffuse
// texture. Texels whose alpha is below 1 glow: they keep their own colour whatever the light,
// which is how thrusters and lamps are painted into a model's textures.

cbuffer FrameConstants : register(b0)
{
    // The CPU uploads each matrix row by row and transforms row vectors (v' = v * M).
    row_major float4x4 worldViewProj;
    row_major float4x4 worldMatrix;
    // Points from the surface towards the light; w is 0.
    float4 lightDirection;
};

// The key light's colour; w is 1.
cbuffer LightConstants : register(b1)
{
    float4 lightColour;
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
    float3 worldNormal : NORMAL;
    float2 texCoord : TEXCOORD0;
};

PixelInput VSMain(VertexInput input)
{
    PixelInput output;
    output.position = mul(float4(input.position, 1.0), worldViewProj);
    output.worldNormal = mul(float4(input.normal, 0.0), worldMatrix).xyz;
    output.texCoord = input.texCoord;
    return output;
}

float4 PSMain(PixelInput input) : SV_TARGET
{
    float3 fillColour = float3(0.32, 0.36, 0.45);
    float3 skyAmbient = float3(0.30, 0.33, 0.40);
    float3 groundAmbient = float3(0.10, 0.09, 0.09);

    float3 n = normalize(input.worldNormal);
    float3 toKey = normalize(lightDirection.xyz);
    // The fill comes from the key's mirror image across the xy plane, so the faces the key
    // leaves dark still show their shape.
    float3 toFill = float3(toKey.x, toKey.y, -toKey.z);

    float key = saturate(dot(n, toKey));
    float fill = saturate(dot(n, toFill));
    float3 ambient = lerp(groundAmbient, skyAmbient, 0.5 + 0.5 * n.y);
    float3 light = ambient + key * lightColour.rgb + fill * fillColour;

    float4 albedo = diffuseMap.Sample(diffuseSampler, input.texCoord);
    float glow = 1.0 - albedo.a;
    float3 colour = lerp(albedo.rgb * light, albedo.rgb, glow);
    return float4(colour, 1.0);
}
