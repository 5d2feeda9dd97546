// Includes a file in a subfolder with a Windows path; that file includes one relative to itself.
#include "parts\colour.hlsli"

float4 PSMain() : SV_TARGET
{
    return PartColour();
}
