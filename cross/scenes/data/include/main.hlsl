// Includes a file in a subfolder by a Windows path; that file includes one relative to itself.
// Macros only: Wine 8's compiler cannot call user-defined functions.
#include "parts\colour.hlsli"

float4 PSMain() : SV_Target
{
    return PART_COLOUR;
}
