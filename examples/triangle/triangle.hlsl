// The triangle's shaders: positions pass through unchanged, every pixel is yellow.

float4 VSMain(float4 position : POSITION) : SV_POSITION
{
    return position;
}

float4 PSMain(float4 position : SV_POSITION) : SV_Target
{
    return float4(1.0f, 1.0f, 0.0f, 1.0f);
}
