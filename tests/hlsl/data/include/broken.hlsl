// Includes a file that does not exist.
#include "missing.hlsli"

float4 PSMain() : SV_TARGET { return 1.0; }
