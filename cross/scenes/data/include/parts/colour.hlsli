#include "../shared/red.hlsli"

#define PART_COLOUR float4(SHARED_RED, 0.0, 0.0, 1.0)
