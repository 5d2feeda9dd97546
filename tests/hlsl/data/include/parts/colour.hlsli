#include "../shared/constants.hlsli"

float4 PartColour() { return float4(SHARED_RED, 0.0, 0.0, 1.0); }
