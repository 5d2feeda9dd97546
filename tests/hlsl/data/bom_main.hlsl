// Saved with a UTF-8 byte order mark and CRLF line ends, as Windows editors do.
#include "bom_include.hlsli"

float4 PSMain() : SV_TARGET
{
    return IncludedColour();
}
