// A shader with an undeclared identifier on line 5.
float4 PSMain() : SV_TARGET
{
    float4 colour = float4(1, 0, 0, 1);
    return colour * brightness;
}
